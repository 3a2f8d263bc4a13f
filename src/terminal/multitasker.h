#pragma once
#include "core/run.h"

namespace qubix {

// Finds no multitasker on this machine: both flags stay 0.
void detectMultitasker(Run& run);
// Yields the processor.
void releaseTimeSlice(Run& run);
// One turn of a wait loop: counts towards the time-slice release (every
// tenth turn when SLICE was given) and is a safe point for the tick.
void pollingStep(Run& run);
// Sleeps until the console, the link or a signal has input, the next tick is
// due, or the monotonic deadline comes. Never spins.
void waitForInput(Run& run, double deadline);
// The same sleep for a pause that leaves typed keys pending: only a signal,
// the next tick or the deadline wakes it.
void waitForTime(Run& run, double deadline);
// A moment's sleep right after an echo has been handed to the line, unless
// more input is waiting; nothing is flushed or painted first.
void pauseAfterEcho(Run& run);

}  // namespace qubix

#pragma once
// Every wait of the door: the turn of a polling loop, the sleep until input
// or a deadline, the pause after an echo. None of them spins.

#include "core/run.h"

namespace qubix {

// Finds no multitasker on this machine: both flags stay 0.
void detectMultitasker(Run& run);
// Yields the processor.
void releaseTimeSlice(Run& run);
// One turn of a wait loop: counts towards the time-slice release (every
// tenth turn when SLICE was given) and is a safe point for the tick.
void pollingStep(Run& run);
// Sleeps until the console, the link or a signal has input, or the monotonic
// deadline comes. The ticks that fall due meanwhile are run in the sleep, a
// safe point; one that cannot run there, or a carrier lost at a tick, ends
// it. Never spins.
void waitForInput(Run& run, double deadline);
// The same sleep for a pause that leaves typed keys pending: only a signal
// or the deadline wakes it, and the ticks are run in it the same way.
void waitForTime(Run& run, double deadline);
// A moment's sleep right after an echo has been handed to the line, unless
// more input is waiting; nothing is flushed or painted first.
void pauseAfterEcho(Run& run);

}  // namespace qubix

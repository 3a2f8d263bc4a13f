#pragma once
// How the door asks the kernel's scheduler to treat it.

namespace qubix {

// The time slice the door asks for: the shortest a normal process may have.
constexpr unsigned long kShortSliceNs = 100'000;

// Asks for short time slices for the calling thread (the door has no
// other), keeping its policy and its nice value. The door sleeps nearly all
// the time and runs briefly for each key; with a short slice its wake-up gets
// an early deadline, so it runs as soon as the kernel's terminal worker hands
// it a key, and the worker that carries the echo away does not preempt it
// before it is back asleep (which would send the caller's side of the echo to
// another, idle processor). A process that the BBS started with another
// policy (batch, idle, real time) is left as it is. Kernels without custom
// slices (before Linux 6.12) take the request and ignore it. True when the
// kernel took it.
bool askForShortTimeSlices();

}  // namespace qubix

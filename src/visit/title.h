#pragma once
// The title page shown to every caller after the start screen.

#include "core/run.h"

namespace qubix {

// Shows QX8.ANS with the door's name, version and warning between separator
// bars, then T2.Ans as well for the sysop playing locally at the console, and
// waits for any key.
void showTitle(Run& run);

}  // namespace qubix

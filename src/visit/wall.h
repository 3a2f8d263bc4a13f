#pragma once
// The wall: eight lines that callers leave for each other, kept in the wall
// file (layout in records/record_file.h).

#include "core/run.h"

namespace qubix {

// Shows the wall (QX12.ANS, QX13.ANS and its eight lines as stored) until the
// caller presses Q. A adds a line: the message (nothing typed adds nothing)
// and a signature, the caller's alias when none is typed. The new line goes
// at the bottom and the oldest scrolls off, in one locked write so that lines
// added at once on two nodes both stay. * hangs up; other keys are waited
// past.
void showWall(Run& run);

}  // namespace qubix

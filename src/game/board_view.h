#pragma once
#include "session/run.h"

namespace qubix {

void drawPlayScreen(Run& run);
// The evaluation pass: rebuilds the touch table, draws the board, judges it,
// and shows the solved or lost screen.
void evaluateBoard(Run& run);
void drawBevelFrame(Run& run, int left, int top, int right, int bottom);

}  // namespace qubix

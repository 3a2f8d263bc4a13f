#pragma once
// Where a room's outcome is decided: the evaluation pass that judges the
// board after it is drawn, and the caller's shift that leads to it.

#include <string>

#include "core/run.h"

namespace qubix {

// The evaluation pass: rebuilds the touch table, draws the board, judges it,
// and shows the solved or lost screen. Leaves the game result. The score of a
// lost room is offered by the shift whose pass lost it, not here.
void evaluateBoard(Run& run);
// The play screen drawn whole (drawPlayScreen), then an evaluation pass.
void redrawRoom(Run& run);

// The game's shift: shiftZone, the score, then the evaluation pass with its
// drawing. A shift that solves the room saves it first (saveSolvedRoom); a
// pass that judges the room lost is followed by the score's offer to the
// high-score table. A key of anything but one character is ignored.
void applyShift(Run& run, const std::string& key);

}  // namespace qubix

#pragma once
// The play screen: the board drawn as raised zones coloured by phase, the
// score and level-room fields, and the solved and lost screens.

#include <string>

#include "core/run.h"

namespace qubix {

// Clears the screen, shows the play screen and the zone-set title, then makes
// an evaluation pass.
void drawPlayScreen(Run& run);
// The evaluation pass: rebuilds the touch table, draws the board, judges it,
// and shows the solved or lost screen. Leaves the game result. The score of a
// lost room is offered by the shift whose pass lost it, not here.
void evaluateBoard(Run& run);
// A box with a lit top and left and a shadowed bottom and right, its inside
// cleared; columns left..right - 1.
void drawBevelFrame(Run& run, int left, int top, int right, int bottom);

// The score field: a blank (or a minus sign) and the digits, cut or filled to
// 10 characters.
std::string scoreField(std::int32_t score);
// The level-room field: " 2-7 ", " 10-3".
std::string levelRoomField(int level, int room);

// The game's shift: shiftZone, the score, then the evaluation pass with its
// drawing. A shift that solves the room saves it first (saveSolvedRoom); a
// pass that judges the room lost is followed by the score's offer to the
// high-score table. A key of anything but one character is ignored.
void applyShift(Run& run, const std::string& key);

}  // namespace qubix

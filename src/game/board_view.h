#pragma once
// Drawing the play screen: the board drawn as raised zones coloured by phase,
// the score and level-room fields, and the solved and lost screens.

#include <cstdint>
#include <string>

#include "core/run.h"

namespace qubix {

// Clears the screen, shows the play screen and the zone-set title.
void drawPlayScreen(Run& run);
// The board: every cell as its zone's raised piece coloured by phase.
void drawBoard(Run& run);
// The score and level-room fields under the board.
void drawScoreFields(Run& run);
// The solved screen and the lost box, each waiting for a key.
void showSolved(Run& run);
void showLost(Run& run);
// A box with a lit top and left and a shadowed bottom and right, its inside
// cleared; columns left..right - 1.
void drawBevelFrame(Run& run, int left, int top, int right, int bottom);

// The score field: a blank (or a minus sign) and the digits, cut or filled to
// 10 characters.
std::string scoreField(std::int32_t score);
// The level-room field: " 2-7 ", " 10-3".
std::string levelRoomField(int level, int room);

}  // namespace qubix

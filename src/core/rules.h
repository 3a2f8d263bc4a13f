#pragma once
// The rules of the puzzle, free of drawing and I/O so the room tool can use
// them: the neighbours of a cell, the touch table, a shift, the score and the
// judgement.


#include "core/game_state.h"

namespace qubix {

enum class Judgement { Playing = 0, Lost = 1, Solved = 2 };

enum class Side { Above, Below, Left, Right };
// The neighbour cell (1..240) of cell 1..240 on that side, 0 when there is
// none. Left and right follow reading order: cell 20 and cell 21 are
// neighbours.
int neighbourCell(int cell, Side side);
// The character of cell 1..240 in upper case (letters a..z only), as cells
// are compared.
unsigned char cellCharacter(const GameState& game, int cell);

void addTouch(GameState& game, int a, int b);
// Empties the touch table and fills it from the board in discovery order.
void buildTouchTable(GameState& game);
// Applies a shift to the phases, using the touch table as the last
// buildTouchTable left it; returns the points earned, or -1 when the key is
// ignored (not a letter, or a phase character outside "1".."6").
int shiftZone(GameState& game, unsigned char key);
Judgement judgeBoard(const GameState& game);

}  // namespace qubix

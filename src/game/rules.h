#pragma once
// The rules of the puzzle, free of drawing and I/O so the room tool can use
// them: the touch table, a shift, the score and the judgement.

#include <cstdint>
#include <string>

#include "session/run.h"

namespace qubix {

enum class Judgement { Playing = 0, Lost = 1, Solved = 2 };

void addTouch(GameState& game, int a, int b);
void buildTouchTable(GameState& game);
// Applies a shift to the phases; returns the points earned, or -1 when the
// key is ignored (not a letter, or a phase outside "1".."6").
int shiftZone(GameState& game, unsigned char key);
Judgement judgeBoard(const GameState& game);

// The game's shift: shiftZone, then the evaluation pass with its drawing.
void applyShift(Run& run, const std::string& key);

}  // namespace qubix

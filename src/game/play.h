#pragma once
// A game through one zone set: the level finder, the room chooser, the play
// loop, and the sequence of rooms that the main flow runs.

#include "core/run.h"

namespace qubix {

// Sets the level to the first one with an unsolved room, or completes the
// zone set (cleared record, bonus, game result 1).
void findLevel(Run& run);
// Sets the room from the caller's digit, or leaves game result 4 on Escape.
void chooseRoom(Run& run);
// Reads the caller's keys in a room until it is solved (2), lost or given up
// (1), or restarted (3). Escape offers the score and ends the run.
void playRoom(Run& run);
// A game of the main loop: levels and rooms until the game ends.
// Returns with the score offered to the high-score table.
void playGame(Run& run);

}  // namespace qubix

#pragma once
// A game through one zone set: the level finder, the room chooser, the play
// loop, and the sequence of rooms that the main flow runs.

#include "core/run.h"

namespace qubix {

enum class LevelFound { Level, ZoneSetComplete };
// Sets the level to the first one with an unsolved room, or completes the
// zone set (cleared record, bonus, level 1 again) and says so.
LevelFound findLevel(Run& run);

enum class RoomChoice { Chosen, Left };
// Sets the room from the caller's digit; Escape leaves the chooser.
RoomChoice chooseRoom(Run& run);

enum class RoomEnd { Solved, Restart, GameOver };
// Reads the caller's keys in a room until it is solved, lost or given up
// (the game is over), or restarted. Escape offers the score and ends the run.
RoomEnd playRoom(Run& run);

// A game of the main loop: levels and rooms until the game ends.
// Returns with the score offered to the high-score table.
void playGame(Run& run);

}  // namespace qubix

#pragma once
#include "session/run.h"

namespace qubix {

enum GameResult { kNothing = 0, kGameOver = 1, kRoomSolved = 2, kRestartRoom = 3,
                  kLeftRoomChooser = 4, kLeftZoneSetChooser = 5 };

void findLevel(Run& run);
void chooseRoom(Run& run);
void playRoom(Run& run);
// Steps 6.1 to 6.4 of the main loop: levels and rooms until the game ends.
void playGame(Run& run);

}  // namespace qubix

#pragma once
// The current caller: alias, progress file and strings, the last searches'
// results and the score. Kept by the records and the game.

#include <array>
#include <cstdint>
#include <string>

#include "core/constants.h"

namespace qubix {

// The current caller.
struct PlayerState {
  std::string alias;
  std::string progressFile;
  std::array<std::string, kLevels> progress;  // kProgressLength characters each
  std::string foundName;
  int freeSlot = 0;
  int progressRecord = 0;
  std::int32_t score = 0;
  // PlayersLock objects alive: while above 0 this node holds PLAYERS.DAT
  // locked and the player-file operations take no lock of their own.
  int playersLockDepth = 0;

  PlayerState() { progress.fill(std::string(kProgressLength, ' ')); }
};

}  // namespace qubix

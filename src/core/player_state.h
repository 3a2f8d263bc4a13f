#pragma once
// The current caller: alias, progress file and strings, the last searches'
// results and the score. Kept by the records and the game.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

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
  // The data files this node holds locked (names in upper case, one entry
  // per FileStep alive): a step on a file already held takes no lock of its
  // own.
  std::vector<std::string> lockedFiles;

  PlayerState() { progress.fill(std::string(kProgressLength, ' ')); }
};

}  // namespace qubix

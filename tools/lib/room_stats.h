#pragma once
// Figures of a room that tell how it plays, beyond whether it can be won:
// how a caller who only avoids losing at once fares, the zones at phase 1
// that give a first foothold, and a form of the puzzle that is the same for
// two rooms when one is the other drawn differently.

#include <cstddef>
#include <string>
#include <vector>

#include "room_solver.h"
#include "zone_set.h"

namespace qubix::rooms {

struct RoomStats {
  RoomAnalysis analysis;
  int footholds = 0;    // zones on the board at phase 1 at the start
  int loseAtOnce = 0;   // first moves that lose the room on the spot
  // The chance of winning for a caller who presses, each time, any key that
  // does not lose at once, all such keys alike. Exact, or when the room has
  // too many positions an estimate from a fixed number of games played with
  // a fixed seed: the same figure on every run.
  double chance = 0;
  bool estimated = false;
  // The zones with their phases and who lowers whom, the same for two rooms
  // when one is the other with its zones lettered otherwise, however the
  // boards are drawn (turned, mirrored, stretched). Empty for a room without
  // zones and one whose form the search gave up on: like no other.
  std::string puzzle;
};

RoomStats roomStats(const Room& room);

// The chance alone, and the puzzle's form alone, for the maker. Past
// exactPositions positions the chance is estimated.
inline constexpr size_t kExactPositions = 400'000;
double safePlayChance(const Room& room, bool* estimated = nullptr, size_t exactPositions = kExactPositions);
std::string puzzleForm(const Room& room);

// Groups of two or more rooms of the set (indexes into set.rooms) that are
// alike; each group ascending, the groups by their first room.
std::vector<std::vector<int>> roomsAlike(const std::vector<RoomStats>& stats);

}  // namespace qubix::rooms

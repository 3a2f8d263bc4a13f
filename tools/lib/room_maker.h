#pragma once
// Making zone sets: drawn boards, phases from a chosen solution, and levels
// whose difficulty rises.
//
// A board is laid out on the 18 x 12 cells between a blank first and last
// column: the blank columns keep the reading-order neighbours (column 20 of
// one row and column 1 of the next) apart, so every touch of the rules is one
// the caller can see, and give every zone a left edge for its letter. Boards
// are cut into rectangles, mostly mirrored left to right (sometimes also top
// to bottom, or framed by rings); pieces on the mirror line may join their
// mirror image, neighbours may join into L shapes, mirrored pairs may share a
// letter, and some pieces stay blank. The phases come from a count vector of
// shifts chosen first, so every made room can be solved; the exact solver then
// measures it and the level's plan accepts it or not.

#include <cstdint>
#include <string>

#include "zone_set.h"

namespace qubix::rooms {

// The seed of the shipped DEFAULT.DAT.
constexpr std::uint64_t kDefaultSeed = 1994;

// What a level asks of its rooms, as measured by analyseRoom.
struct LevelPlan {
  int minZones, maxZones;
  int minShifts, maxShifts;  // the fewest shifts that win
  int minTraps, maxTraps;
  long long maxSolutions;
};

LevelPlan levelPlan(int level);

// A zone set of levels x 9 rooms, the same for the same seed, and the first
// levels the same whatever the number of levels. Rooms within a level go
// from the easiest to the hardest by the chance of winning by safe play; no
// two rooms of the set are alike (roomsAlike). The first level teaches one
// idea a room (see roomPlan); rooms that start with a foothold, a zone at
// phase 1, grow fewer level by level up to the ninth.
RoomSet makeRoomSet(int levels, std::uint64_t seed);

// The seed of the zone set of the day, from the date alone (mm-dd-yyyy), so
// every board makes the same rooms on the same day; 0 when the text is not
// such a date.
std::uint64_t daySeed(const std::string& date);

// The layout of a board's zones, the same for two boards when one is the
// other stretched (rows or columns repeated), turned, mirrored, or with its
// zones lettered otherwise.
std::string layoutShape(const std::string& board);
// Which zones touch, and with phases their starting phases: the same for two
// rooms when one is the other with its zones lettered otherwise, however they
// are drawn. Meant for small rooms: empty for more than eight zones.
std::string puzzleShape(const Room& room, bool withPhases);

// Board checks that the maker applies, also used by check and the tests.
// True when every zone shows its letter somewhere on the drawn board.
bool everyLetterShows(const std::string& board);
// True when every touch of the rules is a touch on the drawn grid (none
// comes only from the reading-order wrap between rows) and no zone touches
// more than the ten zones its touch list can hold.
bool touchesAreVisible(const std::string& board);
// Cells of the board that belong to a zone.
int filledCells(const std::string& board);

}  // namespace qubix::rooms

#pragma once
// Room files: a header record with the level count, then a board and a phase
// record of 240 bytes for each room. The door only ever reads them.

#include <string>

#include "session/run.h"

namespace qubix {

constexpr int kRoomRecord = 240;
constexpr int kBoardColumns = 20;
constexpr int kBoardRows = 12;
constexpr int kCells = kBoardColumns * kBoardRows;
constexpr int kZones = 26;
constexpr int kTouchSlots = 10;

// The level count a header record gives: the numeric value of its first two
// characters.
int levelCountOf(const std::string& header);
// The level count from the header of the chosen zone set's room file.
void readLevelCount(Run& run);
// Reads records 2n and 2n + 1 into the board and phase texts.
void loadRoom(Run& run, int roomNumber);
// Zone number 1..26 of a letter (either case), 0 for anything else.
int zoneNumber(unsigned char ch);
// Phase of zone 1..26: the value of its phase digit, 0 for a non-digit.
int zonePhase(const GameState& game, int zone);
// Stores phase 0..9 of zone 1..26 as one digit.
void setZonePhase(GameState& game, int zone, int phase);

}  // namespace qubix

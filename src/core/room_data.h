#pragma once
// Room files, read as values: a header record with the level count, then a
// board and a phase record of 240 bytes for each room. No I/O here; the game
// reads the records and the room tool builds them.

#include <string>

#include "core/game_state.h"

namespace qubix {

// The level count of a room file's header record: the numeric value of its
// first two characters.
int levelCountOf(const std::string& header);
// Record numbers of room n's board and phases (from 1; the header is record 1).
inline long boardRecordOf(int roomNumber) { return 2L * roomNumber; }
inline long phaseRecordOf(int roomNumber) { return 2L * roomNumber + 1; }
// Zone number 1..26 of a letter (either case), 0 for anything else.
int zoneNumber(unsigned char ch);
// Phase of zone 1..26: the value of its phase digit, 0 for a non-digit.
int zonePhase(const GameState& game, int zone);
// Stores phase 0..9 of zone 1..26 as one digit.
void setZonePhase(GameState& game, int zone, int phase);

}  // namespace qubix

#pragma once
// Room files: a header record with the level count, then a board and a phase
// record of 240 bytes for each room.

#include <string>

#include "session/run.h"

namespace qubix {

constexpr int kRoomRecord = 240;

void readLevelCount(Run& run);
void loadRoom(Run& run, int roomNumber);
// Zone number 1..26 of a letter (either case), 0 for anything else.
int zoneNumber(unsigned char ch);
int zonePhase(const GameState& game, int zone);
void setZonePhase(GameState& game, int zone, int phase);

}  // namespace qubix

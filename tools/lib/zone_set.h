#pragma once
// A whole room file in memory, read and written in the door's layout: record
// 1 a header whose first two characters are the level count, then for room n
// (9 x level + room - 9) the board as record 2n and the phases as record
// 2n + 1, each 240 bytes.

#include <string>
#include <vector>

#include "core/constants.h"
#include "room_solver.h"

namespace qubix::rooms {

struct RoomSet {
  int levelCount = 0;      // as the header says
  std::vector<Room> rooms;  // 9 per played level, in room-number order
};

// The levels the door plays: the header's count, at least 1, at most 10.
int playedLevels(int levelCount);

// Reads every played room; records past the end of the file read as zero
// bytes, as in the door. FileError when the file cannot be read.
RoomSet readRoomSet(const std::string& path);
std::string roomSetBytes(const RoomSet& set);
void writeRoomSet(const std::string& path, const RoomSet& set);

const Room& roomAt(const RoomSet& set, int level, int room);

}  // namespace qubix::rooms

#include "zone_set.h"

#include <algorithm>

#include "core/room_data.h"
#include "platform/dir_files.h"

namespace qubix::rooms {
namespace {

std::pair<std::string, std::string> splitPath(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::string record(std::string bytes) {
  bytes.resize(kRoomRecord, ' ');
  return bytes;
}

}  // namespace

int playedLevels(int levelCount) { return std::clamp(levelCount, 1, kLevels); }


RoomSet readRoomSet(const std::string& path) {
  auto [folder, name] = splitPath(path);
  DirFiles files(folder);
  RoomSet set;
  set.levelCount = levelCountOf(files.readRecord(name, 1, kRoomRecord, false));
  int rooms = playedLevels(set.levelCount) * kRoomsPerLevel;
  for (int n = 1; n <= rooms; ++n) {
    Room room;
    room.board = files.readRecord(name, 2L * n, kRoomRecord, false);
    room.phases = files.readRecord(name, 2L * n + 1, kRoomRecord, false);
    room.board.resize(kRoomRecord, '\0');
    room.phases.resize(kRoomRecord, '\0');
    set.rooms.push_back(room);
  }
  return set;
}

std::string roomSetBytes(const RoomSet& set) {
  std::string count = std::to_string(set.levelCount);
  if (count.size() < 2) count += ' ';
  std::string out = record(count.substr(0, 2));
  for (const Room& room : set.rooms) {
    out += record(room.board);
    out += record(room.phases);
  }
  return out;
}

void writeRoomSet(const std::string& path, const RoomSet& set) {
  auto [folder, name] = splitPath(path);
  DirFiles(folder).writeFile(name, roomSetBytes(set));
}

const Room& roomAt(const RoomSet& set, int level, int room) {
  return set.rooms.at(static_cast<size_t>(kRoomsPerLevel * (level - 1) + room - 1));
}

}  // namespace qubix::rooms

#pragma once
// The puzzle's state: the room in play, its touch table, and where the caller
// is in the zone set. Plain data, shared by the door and the room tool.

#include <array>
#include <cstdint>
#include <string>

namespace qubix {

inline constexpr int kRoomRecord = 240;
inline constexpr int kBoardColumns = 20;
inline constexpr int kBoardRows = 12;
inline constexpr int kCells = kBoardColumns * kBoardRows;
inline constexpr int kZones = 26;
inline constexpr int kTouchSlots = 10;

struct GameState {
  std::string boardText = std::string(kRoomRecord, '\0');
  std::string phaseText = std::string(kRoomRecord, '\0');
  std::array<std::array<int, kTouchSlots>, kZones + 1> touch{};  // [zone 1..26][slot 0..9]
  std::int32_t roomStartScore = 0;
  int levelCount = 0;
  int level = 1, room = 1, roomNumber = 1;
  std::string roomFile;
  std::string zoneSetTitle;
};

}  // namespace qubix

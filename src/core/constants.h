#pragma once
// Values that several parts of the door write or compare: the screen
// library's name, the block cursor, the shape of a zone set, the game results and the menu
// choices.

#include <string>

namespace qubix {

// The screen library every full screen comes from.
inline const std::string kScreenLibrary = "QX.MOD";

// The block cursor after the last typed character (line editor and chat),
// sent with a backspace so that the next character overwrites it.
inline const std::string kBlockCursor = "\xDE\b";

// A zone set plays at most ten levels of nine rooms; the caller's progress
// holds one string a level, one character a room ("1" when solved), ten
// characters long.
inline constexpr int kLevels = 10;
inline constexpr int kRoomsPerLevel = 9;
inline constexpr int kProgressLength = 10;

// What a step of the game tells the main flow; the main flow clears it
// before each step and acts on it after.
enum GameResult {
  kNothing = 0,
  kGameOver = 1,
  kRoomSolved = 2,
  kRestartRoom = 3,
  kLeftRoomChooser = 4,     // Escape in the room chooser
  kLeftZoneSetChooser = 5,  // Escape in the zone-set chooser
};

// What the main menu returns.
enum MenuChoice {
  kBeginGame = 1,
  kResetAndBegin = 2,
};

}  // namespace qubix

#pragma once
// Values that several parts of the door write or compare: the screen
// library's name, the block cursor, the shape of a zone set.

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

}  // namespace qubix

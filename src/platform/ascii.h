#pragma once
// The door's one case rule, shared by the machine's file names and device
// words and by the core's texts: ASCII letters only, every other byte as it
// is (code page 437 letters have no case here); and the trimming of a device
// name, which the node configuration and the serial link share.

#include <string>

namespace qubix {

// An ASCII letter, either case: what ends an escape sequence, names a zone.
inline bool isAsciiLetter(unsigned char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

// ASCII letters a-z to upper case; other bytes unchanged.
inline std::string upperCase(std::string text) {
  for (char& ch : text)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return text;
}

// Without the blanks, tabs and line ends around it.
inline std::string trimmedDevice(const std::string& text) {
  constexpr const char* kSpace = " \t\r\n\v\f";
  size_t first = text.find_first_not_of(kSpace);
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(kSpace);
  return text.substr(first, last - first + 1);
}

}  // namespace qubix

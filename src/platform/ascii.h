#pragma once
// The door's one case rule, shared by the machine's file names and device
// words and by the core's texts: ASCII letters only, every other byte as it
// is (code page 437 letters have no case here).

#include <string>

namespace qubix {

// ASCII letters a-z to upper case; other bytes unchanged.
inline std::string upperCase(std::string text) {
  for (char& ch : text)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return text;
}

}  // namespace qubix

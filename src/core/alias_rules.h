#pragma once
// What an alias may be: the rules of the sign-up, shared by the door and the
// sysop's tool, and the bytes the line editor keeps. Pure.

#include <cstddef>
#include <string>

namespace qubix {

// An alias as typed holds at most this many characters, colour codes counted.
inline constexpr int kAliasLength = 20;
// Fewer characters than this is no alias (Enter alone escapes the sign-up).
inline constexpr std::size_t kShortestAlias = 2;

// A character the line editor stores and echoes: ASCII, and the code page 437
// glyphs except those that a terminal in 8-bit mode takes for the start of a
// control sequence (DCS, SOS, CSI, ST, OSC, PM, APC); 255 is telnet's IAC.
bool editorKeeps(unsigned char ch);

// Why an alias (trailing blanks already removed) cannot be a player's alias,
// the test against the aliases already taken aside.
enum class AliasFault {
  None,
  TooShort,     // fewer than kShortestAlias characters
  TooLong,      // more than kAliasLength characters
  Tilde,        // holds "~"
  Deleted,      // reads "DELETED": the player's progress records would be free slots
  RefusedByte,  // a byte the line editor never stores
};
AliasFault aliasFault(const std::string& alias);
// A sentence for the sysop about the fault ("" for None).
const char* aliasFaultText(AliasFault fault);

}  // namespace qubix

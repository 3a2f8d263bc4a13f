#pragma once
// Code page 437, the PC's character set, and Unicode: what the door's bytes
// look like on a terminal that shows Unicode, and which byte a typed Unicode
// character is. Pure tables, for every layer.

#include <cstdint>
#include <optional>
#include <string>

namespace qubix {

// The code point of the glyph a PC screen shows for a byte. Every byte has
// one, controls too (1 is U+263A, 27 is U+2190, 127 is U+2302); the blank
// bytes 0 and 255 are U+0020 and U+00A0. No byte but 32 gives a code point
// below 32, so a glyph never reaches a terminal as a control.
char32_t codePointOf(std::uint8_t ch);

// The byte of a code point: ASCII (0..127, controls included) as itself, any
// other glyph of the table as its byte, U+00A0 as 255. Nothing for a code
// point that code page 437 does not have.
std::optional<std::uint8_t> cp437Of(char32_t ch);

// Appends a code point (below U+110000) in UTF-8.
void appendUtf8(std::string& out, char32_t ch);

// A printable ASCII stand-in (32..126) for a terminal without Unicode:
// printable ASCII as itself, lines as '|' and '-', corners and crossings as
// '+', shades and blocks as '#', the blank bytes as ' ', the rest as '?'.
char asciiOf(std::uint8_t ch);

}  // namespace qubix

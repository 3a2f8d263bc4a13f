#pragma once
// The caller's line in UTF-8: the door's code page 437 bytes on the way out,
// and typed UTF-8 back to code page 437 on the way in. Pure; each direction
// keeps its state from one piece of the stream to the next.

#include <cstdint>
#include <string>
#include <string_view>

namespace qubix {

// Code page 437 to UTF-8. The bytes a caller's terminal takes as controls
// (NUL, BEL, BS, HT, LF, CR, ESC) go as they are, and so does an escape
// sequence, from ESC to its final letter, as the door's own display reads
// it; every other byte goes as the glyph a PC screen shows for it (1 is a
// smiling face, 14 a pair of notes, 127 a house), so no glyph reaches a
// UTF-8 terminal as a control.
class Utf8Encoder {
 public:
  std::string encode(std::string_view bytes);
  void reset() { inEscape_ = false; }

 private:
  bool inEscape_ = false;
};

// UTF-8 to code page 437. ASCII bytes pass as they are, so a key's escape
// sequence is never taken apart. A character of two to four bytes becomes
// its code page 437 byte when that byte is a character (128..255); one
// without such a byte is dropped, and so is one whose byte would be a
// control (a typed U+266A would otherwise be the Enter key). Bytes that are
// no well-formed UTF-8 are dropped; a character cut short by any other byte
// is dropped and that byte read afresh. A character split over two pieces
// is put together.
class Utf8Decoder {
 public:
  std::string decode(std::string_view bytes);
  // A character is begun and waits for the rest of its bytes.
  bool partial() const { return needed_ > 0; }
  void reset() { needed_ = 0; }

 private:
  void feed(std::uint8_t byte, std::string& out);
  int needed_ = 0;              // continuation bytes still to come
  char32_t codePoint_ = 0;
  std::uint8_t low_ = 0x80, high_ = 0xBF;  // range of the next continuation byte
};

}  // namespace qubix

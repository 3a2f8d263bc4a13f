#include "core/utf8_codec.h"

#include <optional>

#include "platform/ascii.h"
#include "platform/cp437.h"

namespace qubix {
namespace {

constexpr std::uint8_t kEsc = 27;

bool terminalControl(std::uint8_t ch) {
  switch (ch) {
    case 0: case 7: case 8: case 9: case 10: case 13: case kEsc:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string Utf8Encoder::encode(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    auto ch = static_cast<std::uint8_t>(c);
    if (ch == kEsc) {
      inEscape_ = true;
      out += c;
    } else if (inEscape_) {
      // A sequence ends at its letter, as the door's display reads it.
      if (isAsciiLetter(ch)) inEscape_ = false;
      out += c;
    } else if ((ch >= 32 && ch < 127) || terminalControl(ch)) {
      out += c;
    } else {
      appendUtf8(out, codePointOf(ch));
    }
  }
  return out;
}

std::string Utf8Decoder::decode(std::string_view bytes) {
  std::string out;
  for (char c : bytes) feed(static_cast<std::uint8_t>(c), out);
  return out;
}

void Utf8Decoder::feed(std::uint8_t byte, std::string& out) {
  if (needed_ > 0) {
    if (byte >= low_ && byte <= high_) {
      codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
      low_ = 0x80;
      high_ = 0xBF;
      if (--needed_ == 0) {
        std::optional<std::uint8_t> ch = cp437Of(codePoint_);
        if (ch && *ch >= 128) out += static_cast<char>(*ch);
      }
      return;
    }
    needed_ = 0;  // cut short: this byte starts afresh
  }
  low_ = 0x80;
  high_ = 0xBF;
  if (byte < 0x80) {
    out += static_cast<char>(byte);
  } else if (byte >= 0xC2 && byte <= 0xDF) {
    needed_ = 1;
    codePoint_ = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    needed_ = 2;
    codePoint_ = byte & 0x0F;
    // No overlong forms, no surrogates.
    if (byte == 0xE0) low_ = 0xA0;
    if (byte == 0xED) high_ = 0x9F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    needed_ = 3;
    codePoint_ = byte & 0x07;
    // No overlong forms, nothing past U+10FFFF.
    if (byte == 0xF0) low_ = 0x90;
    if (byte == 0xF4) high_ = 0x8F;
  }
  // Anything else (a stray continuation byte, C0, C1, F5..FF) is dropped.
}

}  // namespace qubix

// The caller's line in UTF-8: code page 437 out as UTF-8, typed UTF-8 back to
// code page 437, with controls, escape sequences, split, broken and foreign
// characters.

#include "core/utf8_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/test_door.h"

namespace qubix {
namespace {

using test::visible;

std::string byte(int b) { return std::string(1, static_cast<char>(b)); }

// The one code point that bytes hold in UTF-8, or nothing when they hold
// anything else. Written here from the encoding's rules, not from the door's.
std::optional<std::uint32_t> singleCodePoint(const std::string& bytes) {
  if (bytes.empty()) return std::nullopt;
  auto lead = static_cast<unsigned char>(bytes[0]);
  size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || bytes.size() != length) return std::nullopt;
  std::uint32_t cp = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if ((c & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (c & 0x3F);
  }
  return cp;
}

constexpr int kTerminalControls[] = {0, 7, 8, 9, 10, 13, 27};

bool isTerminalControl(int b) {
  for (int c : kTerminalControls)
    if (c == b) return true;
  return false;
}

TEST(Utf8Encoder, EveryByteButTheControlsGoesAsOneGlyphAndHighBytesComeBack) {
  std::vector<std::uint32_t> seen;
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE("byte " + std::to_string(b));
    Utf8Encoder encoder;
    std::string sent = encoder.encode(byte(b));
    if (isTerminalControl(b)) {
      EXPECT_EQ(sent, byte(b)) << "a control goes as it is";
      continue;
    }
    std::optional<std::uint32_t> cp = singleCodePoint(sent);
    ASSERT_TRUE(cp) << visible(sent) << " is one UTF-8 character";
    if (b >= 32 && b < 127) {
      EXPECT_EQ(*cp, static_cast<std::uint32_t>(b)) << "ASCII as itself";
    }
    // No glyph arrives as a C0 or C1 control or DEL.
    EXPECT_FALSE(*cp < 32 || (*cp >= 127 && *cp < 0xA0)) << std::hex << *cp;
    for (std::uint32_t other : seen) EXPECT_NE(*cp, other) << "two bytes would look the same";
    seen.push_back(*cp);

    Utf8Decoder decoder;
    std::string back = decoder.decode(sent);
    if (b >= 32 && b != 127)
      EXPECT_EQ(back, byte(b)) << "typed, the glyph is its byte again";
    else
      EXPECT_EQ(back, "") << "the glyph of a control byte is never a control key";
  }
}

TEST(Utf8Encoder, GlyphsOfThePcScreen) {
  struct GlyphCase {
    int byte;
    std::string utf8;
  };
  const GlyphCase cases[] = {
      {0x01, "\u263A"}, {0x0E, "\u266B"}, {0x0C, "\u2640"}, {0x1A, "\u2192"}, {0x7F, "\u2302"},
      {0x80, "\u00C7"}, {0x82, "\u00E9"}, {0x9B, "\u00A2"}, {0xAB, "\u00BD"}, {0xB0, "\u2591"},
      {0xB3, "\u2502"}, {0xC4, "\u2500"}, {0xC9, "\u2554"}, {0xCD, "\u2550"}, {0xDB, "\u2588"},
      {0xE1, "\u00DF"}, {0xE3, "\u03C0"}, {0xFA, "\u00B7"}, {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
  };
  for (const GlyphCase& c : cases) {
    Utf8Encoder encoder;
    EXPECT_EQ(visible(encoder.encode(byte(c.byte))), visible(c.utf8)) << "byte " << c.byte;
  }
}

TEST(Utf8Encoder, ControlsAndEscapeSequencesGoAsTheyAre) {
  struct StreamCase {
    const char* what;
    std::vector<std::string> pieces;  // handed over one after the other
    std::string sent;
  };
  const StreamCase cases[] = {
      {"line ends, tab, backspace, bell, NUL", {std::string("a\r\nb\tc\bd\x07" "e\0f", 12)},
       std::string("a\r\nb\tc\bd\x07" "e\0f", 12)},
      {"colours and a box", {"\x1b[1;33;40m\xC9\xCD\xBB"}, "\x1b[1;33;40m\u2554\u2550\u2557"},
       {"cursor, clear, save and restore", {"\x1b[2J\x1b[12;40H\x1b[s\xDB\x1b[u"},
       "\x1b[2J\x1b[12;40H\x1b[s\u2588\x1b[u"},
      {"a sequence split over two sends", {"\x1b[1;3", "3m\xDB"}, "\x1b[1;33m\u2588"},
      {"a sequence holds its bytes until its letter", {"\x1b[\xB0\x01m\xB0"},
       "\x1b[\xB0\x01m\u2591"},
      {"a new ESC starts again", {"\x1b[1\x1b[0m\x01"}, "\x1b[1\x1b[0m\u263A"},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.what);
    Utf8Encoder encoder;
    std::string sent;
    for (const std::string& piece : c.pieces) sent += encoder.encode(piece);
    EXPECT_EQ(visible(sent), visible(c.sent));
  }
}

TEST(Utf8Encoder, ResetForgetsASequenceInProgress) {
  Utf8Encoder encoder;
  encoder.encode("\x1b[1;");
  encoder.reset();
  EXPECT_EQ(visible(encoder.encode("\xDB")), visible("\u2588"));
}

struct TypedCase {
  const char* what;
  std::string typed;
  std::string stored;
};

TEST(Utf8Decoder, TypedCharactersBecomeCodePage437OrAreDropped) {
  const TypedCase cases[] = {
      {"ASCII and its controls", "Hi there\r\x08\x7f\x14", "Hi there\r\x08\x7f\x14"},
      {"accents and symbols", "caf\u00E9 \u00BD \u00A3 \u00DF \u00F1", "caf\x82 \xAB \x9C \xE1 \xA4"},
      {"box, block and shade", "\u2554\u2550\u2588\u2591", "\xC9\xCD\xDB\xB0"},
      {"Greek of the code page", "\u03C0\u03A3\u03A9", "\xE3\xE4\xEA"},
      {"the no-break space", "a\u00A0b", "a\xFF" "b"},
      {"no byte in the code page", "1\u20AC2\u0100" "3\U0001F600" "4\u4E2D", "1234"},
      {"glyphs of control bytes", "x\u263A\u266A\u2190\u2302\u25BAy", "xy"},
      {"cursor keys untouched", "\x1b[A\x1bOP\x1b[15~", "\x1b[A\x1bOP\x1b[15~"},
      {"a character cut short by ESC", "\xE2\x95\x1b[B", "\x1b[B"},
      {"a character cut short by ASCII", "\xC3" "A\xE2\x94" "B", "AB"},
      {"a character cut short by a new one", "\xE2\xC3\xA9", "\x82"},
      {"stray continuation bytes", "\x80\xBF" "a\xA9", "a"},
      {"overlong forms", "\xC0\x80\xC1\xBF\xE0\x80\x80\xE0\x9F\xBF\xF0\x8F\xBF\xBF" "a", "a"},
      {"surrogates", "\xED\xA0\x80\xED\xBF\xBF" "a", "a"},
      {"past U+10FFFF and bytes never in UTF-8", "\xF4\x90\x80\x80\xF5\xF8\xFE\xFF" "a", "a"},
  };
  for (const TypedCase& c : cases) {
    SCOPED_TRACE(c.what);
    Utf8Decoder decoder;
    EXPECT_EQ(visible(decoder.decode(c.typed)), visible(c.stored));
    EXPECT_FALSE(decoder.partial());
  }
}

TEST(Utf8Decoder, TheSecondByteDecidesWhetherACharacterIsBegun) {
  struct StartCase {
    std::string bytes;
    bool begun;
  };
  const StartCase cases[] = {
      {"\xC2", true},      {"\xC1", false},     {"\xDF\xBF", false}, {"\xE0\xA0", true},
      {"\xE0\x9F", false}, {"\xEC\x80", true},  {"\xED\x9F", true},  {"\xED\xA0", false},
      {"\xEE\x80", true},  {"\xF0\x90", true},  {"\xF0\x8F", false}, {"\xF3\x80\x80", true},
      {"\xF4\x8F", true},  {"\xF4\x90", false}, {"\xF5", false},     {"\x80", false},
  };
  for (const StartCase& c : cases) {
    Utf8Decoder decoder;
    EXPECT_EQ(decoder.decode(c.bytes), "");
    EXPECT_EQ(decoder.partial(), c.begun) << visible(c.bytes);
  }
}

TEST(Utf8Decoder, ACharacterSplitOverReadsIsPutTogether) {
  const TypedCase cases[] = {
      {"two bytes", "\u00E9", "\x82"},
      {"three bytes", "\u2588", "\xDB"},
      {"four bytes, dropped whole", "\U0001F600", ""},
  };
  for (const TypedCase& c : cases) {
    for (size_t cut = 1; cut < c.typed.size(); ++cut) {
      SCOPED_TRACE(std::string(c.what) + ", cut after byte " + std::to_string(cut));
      Utf8Decoder decoder;
      std::string first = decoder.decode("x" + c.typed.substr(0, cut));
      EXPECT_EQ(first, "x");
      EXPECT_TRUE(decoder.partial());
      EXPECT_EQ(visible(decoder.decode(c.typed.substr(cut) + "y")), visible(c.stored + "y"));
      EXPECT_FALSE(decoder.partial());
    }
  }
  Utf8Decoder byBytes;
  std::string stored;
  for (char ch : std::string("\u2554\u00E9\u2557")) stored += byBytes.decode(std::string(1, ch));
  EXPECT_EQ(visible(stored), visible("\xC9\x82\xBB"));
}

TEST(Utf8Decoder, ResetDropsAHalfTypedCharacter) {
  Utf8Decoder decoder;
  EXPECT_EQ(decoder.decode("\xE2\x96"), "");
  decoder.reset();
  EXPECT_FALSE(decoder.partial());
  EXPECT_EQ(decoder.decode("\x88" "a"), "a");
}

}  // namespace
}  // namespace qubix

// Code page 437 and Unicode: the glyph table both ways, its UTF-8 and the
// ASCII stand-ins.

#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

#include "support/test_door.h"

namespace qubix {
namespace {

TEST(ConsoleCharacters, CodePage437ShowsAsItsUnicodeGlyphs) {
  // Every character but the blank ones has a glyph of its own and comes back
  // when typed.
  std::set<char32_t> seen;
  for (int ch = 1; ch < 256; ++ch) {
    char32_t u = codePointOf(static_cast<std::uint8_t>(ch));
    EXPECT_EQ(cp437Of(u), static_cast<std::uint8_t>(ch)) << ch;
    EXPECT_TRUE(seen.insert(u).second) << ch << " shares its glyph";
    EXPECT_TRUE(u >= 32) << ch << " would reach the terminal as a control";
  }
  for (int ch = 32; ch < 127; ++ch) EXPECT_EQ(codePointOf(ch), static_cast<char32_t>(ch));
  struct Glyph {
    std::uint8_t ch;
    char32_t u;
  };
  for (const Glyph& g : {Glyph{0, U' '}, Glyph{1, U'☺'}, Glyph{127, U'⌂'}, Glyph{128, U'Ç'},
                         Glyph{176, U'░'}, Glyph{179, U'│'}, Glyph{196, U'─'}, Glyph{201, U'╔'},
                         Glyph{205, U'═'}, Glyph{219, U'█'}, Glyph{222, U'▐'}, Glyph{225, U'ß'},
                         Glyph{254, U'■'}, Glyph{255, U'\u00A0'}})
    EXPECT_EQ(codePointOf(g.ch), g.u) << int(g.ch);
}

TEST(ConsoleCharacters, AsciiStandInsKeepLinesAndBlocksReadable) {
  for (int ch = 32; ch < 127; ++ch) EXPECT_EQ(asciiOf(ch), ch);
  for (int ch = 0; ch < 256; ++ch) {
    char a = asciiOf(static_cast<std::uint8_t>(ch));
    EXPECT_TRUE(a >= 32 && a < 127) << ch;
  }
  EXPECT_EQ(asciiOf(179), '|');
  EXPECT_EQ(asciiOf(205), '-');
  EXPECT_EQ(asciiOf(201), '+');
  EXPECT_EQ(asciiOf(219), '#');
}


TEST(ConsoleCharacters, CodePointsOutsideTheTableHaveNoByte) {
  struct Case {
    char32_t u;
    std::optional<std::uint8_t> ch;
  };
  const Case cases[] = {
      {U' ', 32},         // the blank is 32, not the 0 that shares its glyph
      {U'\u00A0', 255},
      {0x00, 0},          // ASCII controls stay themselves
      {0x1B, 27},
      {U'\u2190', 27},    // and the glyph shown for 27 is 27 too
      {0x7F, 127},
      {0x80, std::nullopt},   // a C1 control
      {0xA6, std::nullopt},   // broken bar: Latin-1, not code page 437
      {0x2603, std::nullopt},
      {0xFFFD, std::nullopt},
      {0x1F600, std::nullopt},
      {0x110000, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(cp437Of(c.u), c.ch) << std::hex << static_cast<unsigned>(c.u);
}

TEST(ConsoleCharacters, Utf8AtEveryLengthsEdges) {
  const std::pair<char32_t, std::string> cases[] = {
      {0x00, std::string(1, '\0')},
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0xA0, "\xC2\xA0"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x2588, "\xE2\x96\x88"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& [u, bytes] : cases) {
    std::string out = "x";
    appendUtf8(out, u);
    EXPECT_EQ(out, "x" + bytes) << std::hex << static_cast<unsigned>(u) << ": " << test::visible(out);
  }
  const std::pair<std::uint8_t, std::string> glyphs[] = {
      {'A', "A"}, {0, " "}, {1, "\xE2\x98\xBA"}, {130, "\xC3\xA9"}, {219, "\xE2\x96\x88"}, {255, "\xC2\xA0"},
  };
  for (const auto& [ch, bytes] : glyphs) {
    std::string glyph;
    appendUtf8(glyph, codePointOf(ch));
    EXPECT_EQ(glyph, bytes) << int(ch);
  }
}

}  // namespace
}  // namespace qubix

// The display's interpretation and the colour-code expansion on their own,
// without a door around them: what they hand back instead of sending.

#include "core/ansi_interpreter.h"

#include <gtest/gtest.h>

#include "core/colour_codes.h"

namespace qubix {
namespace {

TEST(AnsiInterpreter, HandsBackEachCursorReportInsteadOfSendingIt) {
  ScreenModel screen;
  AnsiState state;
  std::string replies = interpretAnsi("\x1b[7;9H\x1b[6nab\x1b[12;1H\x1b[5n", screen, state);
  EXPECT_EQ(replies, "\x1b[7;1R\r\n\x1b[12;1R\r\n");
  EXPECT_EQ(screen.rowText(7).substr(8, 2), "ab");
  EXPECT_EQ(interpretAnsi("\x1b[1;37;44mx", screen, state), "");
}

TEST(AnsiInterpreter, StateCarriesOverButAnUnfinishedSequenceDoesNot) {
  ScreenModel screen;
  AnsiState state;
  interpretAnsi("\x1b[0;1;33m\x1b[3;4H\x1b[s\x1b[1;3", screen, state);
  interpretAnsi("1mx\x1b[u", screen, state);
  // "1mx" is text: the sequence split over two outputs was dropped.
  EXPECT_EQ(screen.rowText(3).substr(3, 3), "1mx");
  EXPECT_EQ(screen.at(4, 3).fg, 14);
  EXPECT_EQ(state.localFg, 14);
  EXPECT_EQ(screen.column(), 4);
  EXPECT_EQ(screen.row(), 3);
}

TEST(AnsiInterpreter, TabStopsEveryEightColumnsUpToTheLast) {
  const std::pair<int, int> cases[] = {{1, 9}, {8, 9}, {9, 17}, {16, 17}, {65, 73},
                                       {72, 73}, {73, 80}, {79, 80}, {80, 80}};
  for (auto [from, to] : cases) EXPECT_EQ(nextTabStop(from), to) << "from column " << from;
}

TEST(ColourCodes, ExpansionKeepsTheLastSequenceOnlyWhenThereIsOne) {
  std::string last = "before";
  EXPECT_EQ(expandColourCodes("plain`", &last), "plain");
  EXPECT_EQ(last, "before");
  EXPECT_EQ(expandColourCodes("`%a`z`", &last), "\x1b[1;37;40ma\x1b[0;37;40m");
  EXPECT_EQ(last, "\x1b[0;37;40m");
  EXPECT_EQ(expandColourCodes("``x"), "\x1b[0;37;40mx");
}

TEST(ColourCodes, TextAroundTheCodesIsKeptWhole) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {std::string("\xDE\b"), std::string("\xDE\b")},
      {"no codes at all", "no codes at all"},
      {"ab`$cd", "ab\x1b[1;33;40mcd"},
      {"a`1b`2c", "a\x1b[0;34;40mb\x1b[0;32;40mc"},
  };
  for (const auto& [text, shown] : cases) {
    std::string last = "before";
    EXPECT_EQ(expandColourCodes(text, &last), shown) << text;
    if (text.find('`') == std::string::npos) {
      EXPECT_EQ(last, "before") << text;
    }
  }
}

}  // namespace
}  // namespace qubix

// The main menu, the yes/no question, the player list and the zone-set
// chooser, driven by keys over fakes.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/play.h"
#include "support/case_names.h"
#include "support/flow_door.h"
#include "terminal/output.h"
#include "visit/menu.h"

namespace qubix::test {
namespace {

int countOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

const std::string kClear = "\x1b[2J";

std::string playerEntry(const std::string& bbs, const std::string& alias) {
  return recordText(padText(bbs, 20) + padText(alias, 20) + "12-19-2026" + "0", 78, 80);
}

std::string numbered(const std::string& stem, int i) {
  return stem + (i < 10 ? "0" : "") + std::to_string(i);
}

// ---- askYesNo ---------------------------------------------------------------

struct YesNoCase {
  std::vector<std::string> keys;
  std::string answer;
  std::string sent;  // what the caller's screen received, readably
  friend void PrintTo(const YesNoCase& c, std::ostream* os) {
    for (const std::string& k : c.keys) *os << visible(k) << " ";
  }
};

class AskYesNo : public ::testing::TestWithParam<YesNoCase> {};

TEST_P(AskYesNo, AnswersAndRefusesOtherKeys) {
  const YesNoCase& c = GetParam();
  FlowDoor door;
  door.connectCaller();
  for (const std::string& k : c.keys) door.keys({k});
  std::string answer;
  RunEnd end = door.finish([&] { answer = askYesNo(door.run); });
  EXPECT_EQ(end.reason, EndReason::Returned);
  EXPECT_EQ(answer, c.answer);
  EXPECT_EQ(visible(door.sent()), c.sent);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, AskYesNo,
    ::testing::Values(YesNoCase{{"Y"}, "Y", "Y"}, YesNoCase{{"y"}, "Y", "y"},
                      YesNoCase{{"n"}, "N", "n"},
                      // Escape counts as no and is not echoed.
                      YesNoCase{{"\x1b"}, "N", ""},
                      // Other keys are echoed, then taken back with a backspace.
                      YesNoCase{{"x", "?", "y"}, "Y", "x\\x08?\\x08y"},
                      YesNoCase{{"\r", "N"}, "N", "\\x08N"},
                      // A caller's cursor and function keys are not Escape, show
                      // nothing and take nothing back.
                      YesNoCase{{"\x1b[A", "\x1bOP", "\x1b[1;5C", "y"}, "Y", "y"},
                      YesNoCase{{"\x1b[B", "n"}, "N", "n"}),
    [](const testing::TestParamInfo<YesNoCase>& p) {
      std::string name;
      for (const std::string& k : p.param.keys) name += (name.empty() ? "" : "_") + spelled(k);
      return name;
    });

// ---- mainMenu -----------------------------------------------------------------

struct MenuCase {
  const char* name;
  std::vector<std::string> keys;
  int choice;
  int menuShown;  // times the menu screen was sent
  int clears;
  std::string alsoShown;  // a screen the keys lead to
  friend void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }
};

class MainMenu : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MainMenu, KeysLeadWhereTheySay) {
  const MenuCase& c = GetParam();
  FlowDoor door;
  door.connectCaller();
  for (const std::string& k : c.keys) door.keys({k});
  int choice = 0;
  RunEnd end = door.finish([&] { choice = mainMenu(door.run); });
  ASSERT_EQ(end.reason, EndReason::Returned) << end.message;
  EXPECT_EQ(choice, c.choice);
  EXPECT_EQ(countOf(door.sent(), "[QX9]"), c.menuShown);
  EXPECT_EQ(countOf(door.sent(), kClear), c.clears);
  if (!c.alsoShown.empty()) {
    EXPECT_EQ(countOf(door.sent(), c.alsoShown), 1);
  }
  // The menu screen is followed by one backspace before the key wait.
  EXPECT_NE(door.sent().find("(Q)uit\r\n\b"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MainMenu,
    ::testing::Values(
        MenuCase{"Begin", {"B"}, 1, 1, 1, ""}, MenuCase{"LowerBegin", {"b"}, 1, 1, 1, ""},
        MenuCase{"ResetYes", {"R", "Y"}, 2, 1, 1, "[QX10]"},
        // No at the question shows the menu again over the screen, not cleared.
        MenuCase{"ResetNo", {"r", "N", "B"}, 1, 2, 1, "[QX10]"},
        MenuCase{"ResetEscape", {"R", "\x1b", "B"}, 1, 2, 1, "[QX10]"},
        // Unknown keys are swallowed without a redraw.
        MenuCase{"Unknown", {"Z", "7", "\r", "B"}, 1, 1, 1, ""},
        // The instructions hold their own key wait, which clears the screen.
        MenuCase{"Instructions", {"I", " ", "B"}, 1, 2, 3, "[I1]"},
        MenuCase{"About", {"a", " ", "B"}, 1, 2, 4, "[QX17]"},
        MenuCase{"Scores", {"S", " ", "B"}, 1, 2, 3, "[QX14]"},
        // A caller's cursor and function keys are swallowed whole: no About
        // from the A of ESC [ A, no Instructions, no Reset.
        MenuCase{"CallerCursorKeys",
                 {"\x1b[A", "\x1bOA", "\x1b[1;5A", "\x1b[D", "\x1b[2~", "\x1bOR", "B"}, 1, 1, 1, ""}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(MainMenuQuit, QEndsTheCallThroughTheHangUpExit) {
  FlowDoor door;
  door.connectCaller();
  door.keys({"x", "q"});
  RunEnd end = door.finish([&] { mainMenu(door.run); });
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.reason, EndReason::HangUp);
  EXPECT_EQ(door.link.closes, 1);
}

TEST(MainMenuList, ListThenBackToAFreshMenu) {
  FlowDoor door;
  door.dir.write("PLAYERS.DAT", playerEntry("Ann", "`%Annie"));
  door.keys({"L", " ", "B"});
  int choice = 0;
  RunEnd end = door.finish([&] { choice = mainMenu(door.run); });
  ASSERT_EQ(end.reason, EndReason::Returned) << end.message;
  EXPECT_EQ(choice, 1);
  ASSERT_EQ(door.console.keysTaken.size(), 3u);
  // The list's key wait shows the alias without its colour code.
  EXPECT_EQ(door.console.keysTaken[1].second.at(5, 13, 5), "Annie");
  // The menu after it starts from a cleared screen.
  const Picture& last = door.console.keysTaken[2].second;
  EXPECT_TRUE(last.shows("[QX9]"));
  EXPECT_FALSE(last.shows("Annie"));
}

// ---- showStartScreen ----------------------------------------------------------

TEST(StartScreen, ShownUntilAKeyThenCleared) {
  FlowDoor door;
  door.keys({" "});
  RunEnd end = door.finish([&] { showStartScreen(door.run); });
  ASSERT_EQ(end.reason, EndReason::Returned) << end.message;
  ASSERT_EQ(door.console.keysTaken.size(), 1u);
  EXPECT_TRUE(door.console.keysTaken[0].second.shows("[QX1]"));
  EXPECT_FALSE(pictureOf(door.screen()).shows("[QX1]"));
}

// ---- listPlayers --------------------------------------------------------------

// Where the n-th listed alias of a page stands.
struct Slot {
  int n, column, row;
};
const Slot kSlots[] = {{1, 5, 13},  {2, 5, 14},   {10, 5, 22}, {11, 30, 13},
                       {20, 30, 22}, {21, 55, 13}, {28, 55, 20}};

TEST(ListPlayers, ThirtyPlayersFillAPageOfTwentyEightThenTwo) {
  FlowDoor door;
  std::string file;
  for (int i = 1; i <= 30; ++i) file += playerEntry(numbered("Bbs", i), numbered("Alias", i));
  door.dir.write("PLAYERS.DAT", file);
  door.keys({" ", " ", " "});
  RunEnd end = door.finish([&] { listPlayers(door.run); });
  ASSERT_EQ(end.reason, EndReason::Returned) << end.message;
  ASSERT_EQ(door.console.keysTaken.size(), 2u);
  EXPECT_EQ(door.console.pending(), 1u);

  const Picture& first = door.console.keysTaken[0].second;
  EXPECT_TRUE(first.shows("[QX11]"));
  for (const Slot& s : kSlots)
    EXPECT_EQ(first.at(s.column, s.row, 7), numbered("Alias", s.n)) << "slot " << s.n;
  EXPECT_FALSE(first.shows("Alias29"));

  const Picture& second = door.console.keysTaken[1].second;
  EXPECT_EQ(second.at(5, 13, 7), "Alias29");
  EXPECT_EQ(second.at(5, 14, 7), "Alias30");
  EXPECT_FALSE(second.shows("Alias01"));
}

TEST(ListPlayers, KeyWaitsFollowTheNumberOfPlayers) {
  struct Case {
    int players;
    size_t waits;
  };
  for (Case c : {Case{0, 0}, Case{1, 1}, Case{27, 1}, Case{28, 1}, Case{29, 2}, Case{56, 2},
                 Case{57, 3}}) {
    FlowDoor door;
    std::string file;
    for (int i = 1; i <= c.players; ++i) file += playerEntry(numbered("B", i), numbered("A", i));
    if (c.players > 0) door.dir.write("PLAYERS.DAT", file);
    door.keys({" ", " ", " ", " "});
    RunEnd end = door.finish([&] { listPlayers(door.run); });
    ASSERT_EQ(end.reason, EndReason::Returned) << end.message;
    EXPECT_EQ(door.console.keysTaken.size(), c.waits) << c.players << " players";
  }
}

TEST(ListPlayers, MissingFileIsCreatedEmpty) {
  FlowDoor door;
  RunEnd end = door.finish([&] { listPlayers(door.run); });
  ASSERT_EQ(end.reason, EndReason::Returned) << end.message;
  EXPECT_TRUE(door.dir.has("PLAYERS.DAT"));
  EXPECT_EQ(door.dir.read("PLAYERS.DAT"), "");
}

TEST(ListPlayers, FreeAndBlankEntriesLeaveNoGap) {
  FlowDoor door;
  door.dir.write("PLAYERS.DAT", playerEntry("Ann", "First") +
                                    playerEntry("DELETED", "") +
                                    std::string(78, ' ') + "  " +
                                    recordText("ab", 78, 80) +
                                    playerEntry("deleted", "Hidden") +
                                    playerEntry("Bob", "Second  "));
  door.keys({" "});
  RunEnd end = door.finish([&] { listPlayers(door.run); });
  ASSERT_EQ(end.reason, EndReason::Returned) << end.message;
  ASSERT_EQ(door.console.keysTaken.size(), 1u);
  const Picture& p = door.console.keysTaken[0].second;
  EXPECT_EQ(p.at(5, 13, 5), "First");
  EXPECT_EQ(p.at(5, 14, 6), "Second");
  EXPECT_FALSE(p.shows("Hidden"));
  EXPECT_EQ(p.row(15).find_first_not_of(' '), std::string::npos);
}

// ---- chooseZoneSet ------------------------------------------------------------

void addZoneSets(FlowDoor& door, int count) {
  for (int i = 1; i <= count; ++i)
    door.run.session.zoneSets.push_back(
        ZoneSet{"`3Set " + numbered("", i), numbered("STEM", i) + ".DAT",
                numbered("STEM", i) + ".SAV"});
}

struct ChooserCase {
  const char* name;
  int sets;
  std::vector<std::string> keys;
  int chosen;   // 0: left with Escape
  int prompts;  // times the prompt was placed
  friend void PrintTo(const ChooserCase& c, std::ostream* os) { *os << c.name; }
};

class ChooseZoneSet : public ::testing::TestWithParam<ChooserCase> {};

TEST_P(ChooseZoneSet, LettersOfTheTableChoose) {
  const ChooserCase& c = GetParam();
  FlowDoor door;
  door.connectCaller();
  addZoneSets(door, c.sets);
  door.run.game.roomFile = "EARLIER.DAT";
  for (const std::string& k : c.keys) door.keys({k});
  RunEnd end = door.finish([&] { chooseZoneSet(door.run); });
  ASSERT_EQ(end.reason, EndReason::Returned) << end.message;
  EXPECT_EQ(countOf(door.sent(), "\x1b[22;60H"), c.prompts);
  EXPECT_EQ(door.link.pending(), 0u);
  if (c.chosen == 0) {
    EXPECT_EQ(door.run.game.gameResult, kLeftZoneSetChooser);
    EXPECT_EQ(door.run.game.roomFile, "");
    return;
  }
  EXPECT_EQ(door.run.game.gameResult, 0);
  EXPECT_EQ(door.run.game.roomFile, numbered("STEM", c.chosen) + ".DAT");
  EXPECT_EQ(door.run.player.progressFile, numbered("STEM", c.chosen) + ".SAV");
  EXPECT_EQ(door.run.game.zoneSetTitle, "`3Set " + numbered("", c.chosen));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ChooseZoneSet,
    ::testing::Values(
        // A letter beyond the table brings the prompt back.
        ChooserCase{"BeyondTheTable", 3, {"d", "D", "c"}, 3, 3},
        // Keys that are not letters are ignored without a new prompt.
        ChooserCase{"NotLetters", 3, {"1", "?", "\r", "a"}, 1, 1},
        ChooserCase{"OneSetTakesOnlyA", 1, {"b", "z", "A"}, 1, 3},
        ChooserCase{"Escape", 3, {"\x1b"}, 0, 1},
        ChooserCase{"NoSets", 0, {"a", "\x1b"}, 0, 2},
        ChooserCase{"LongTable", 24, {"Y", "z", "x"}, 24, 3},
        // Neither Escape nor a letter: ignored without a new prompt.
        ChooserCase{"CallerCursorKeys", 3, {"\x1b[A", "\x1b[C", "\x1bOA", "b"}, 2, 1}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ChooseZoneSetScreen, UpToTwelveTitlesStandInOneColumnFromRowNine) {
  FlowDoor door;
  addZoneSets(door, 12);
  door.keys({"a"});
  RunEnd end = door.finish([&] { chooseZoneSet(door.run); });
  ASSERT_EQ(end.reason, EndReason::Returned) << end.message;
  const Picture& p = door.console.keysTaken.at(0).second;
  EXPECT_TRUE(p.shows("[QX3]"));
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(p.at(9, 8 + i, 6), "Set " + numbered("", i)) << i;
}

// A title longer than its column is cut to the column's width in shown
// characters: colour codes go out whole and take no room, and a backquote
// that ends the title is no code.
struct CutTitleCase {
  const char* name;
  int sets;           // up to 12 stand in one wide column, more in two narrow ones
  std::string title;  // of the last set
  std::string shown;  // what of it goes out
  friend void PrintTo(const CutTitleCase& c, std::ostream* os) { *os << c.name; }
};

const std::string kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!?";
// The first n of an endless run of letters.
std::string letters(size_t n) {
  std::string out;
  while (out.size() < n) out += kLetters;
  return out.substr(0, n);
}

class CutTitle : public ::testing::TestWithParam<CutTitleCase> {};

TEST_P(CutTitle, ShowsTheColumnsWidthInShownCharacters) {
  const CutTitleCase& c = GetParam();
  FlowDoor door;
  door.connectCaller();
  for (int i = 1; i < c.sets; ++i) door.run.session.zoneSets.push_back(ZoneSet{"x", "X.DAT", ""});
  door.run.session.zoneSets.push_back(ZoneSet{c.title, "LAST.DAT", ""});
  door.keys({"\x1b"});
  RunEnd end = door.finish([&] { chooseZoneSet(door.run); });
  ASSERT_EQ(end.reason, EndReason::Returned) << end.message;
  // The last title is followed by the prompt's placement.
  const std::string label = std::string("`8[`%") + static_cast<char>('A' + c.sets - 1) + "`8] `7";
  const std::string want = expandColourCodes(label + c.shown) + "\x1b[22;60H";
  EXPECT_NE(door.sent().find(want), std::string::npos)
      << "wanted " << visible(want) << "\nin " << visible(door.sent());
}

INSTANTIATE_TEST_SUITE_P(
    Titles, CutTitle,
    ::testing::Values(
        CutTitleCase{"FitsWhole", 1, "`3" + letters(20), "`3" + letters(20)},
        CutTitleCase{"ExactlyTheWidth", 1, letters(68), letters(68)},
        CutTitleCase{"StartsWithAColourCode", 1, "`4" + letters(80), "`4" + letters(68)},
        CutTitleCase{"CodesThroughout", 1, "`4ab`%cd" + letters(70), "`4ab`%cd" + letters(64)},
        CutTitleCase{"CodeRightAtTheCut", 1, letters(68) + "`4xyz", letters(68)},
        CutTitleCase{"EndsInALoneBackquote", 1, letters(10) + "`", letters(10) + "`"},
        CutTitleCase{"LoneBackquoteAtTheWidth", 1, letters(67) + "`", letters(67) + "`"},
        CutTitleCase{"LoneBackquotePastTheWidth", 1, letters(68) + "`", letters(68)},
        CutTitleCase{"NarrowColumnStartsWithACode", 13, "`4" + letters(40), "`4" + letters(31)},
        CutTitleCase{"NarrowColumnLoneBackquote", 13, letters(30) + "`", letters(30) + "`"}),
    [](const auto& test) { return std::string(test.param.name); });

// The chooser on the shipped screen, for the counts where its layout changes.
// Odd sets have titles far longer than a line of the screen, with colour
// codes all through them; even sets have short ones.
std::string chooserTitle(int i) {
  std::string title = "`3Set " + numbered("", i) + " ";
  if (i % 2 == 0) return title + "`2short";
  for (int k = 0; k < 110; ++k) {
    if (k % 9 == 0) title += k % 2 ? "`#" : "`%";
    title += static_cast<char>('a' + k % 26);
  }
  return title;
}

// Every set shows at least this much of its title.
constexpr size_t kLeastShown = 30;

struct ShownScreen {
  Picture bare;    // the screen with no titles on it
  Picture listed;  // the screen with the sets' titles, at the key wait
};

ShownScreen chooserScreen(int sets) {
  ShownScreen shown;
  for (int n : {0, sets}) {
    FlowDoor door;
    door.dir.write("QX.MOD", readSourceFile("data/QX.MOD"));
    for (int i = 1; i <= n; ++i)
      door.run.session.zoneSets.push_back(ZoneSet{chooserTitle(i), numbered("STEM", i) + ".DAT", ""});
    door.keys({"\x1b"});
    RunEnd end = door.finish([&] { chooseZoneSet(door.run); });
    EXPECT_EQ(end.reason, EndReason::Returned) << end.message;
    (n == 0 ? shown.bare : shown.listed) = door.console.keysTaken.at(0).second;
  }
  return shown;
}

// The box's inside, from its corners on the bare screen.
struct Inside {
  int left = 0, top = 0, right = 0, bottom = 0;
};

Inside insideOfBox(const Picture& p) {
  Inside in;
  for (int r = 1; r <= 24; ++r) {
    size_t tl = p.row(r).find('\xda'), br = p.row(r).find('\xd9');
    if (tl != std::string::npos && in.top == 0) {
      in.top = r + 1;
      in.left = static_cast<int>(tl) + 2;
    }
    if (br != std::string::npos) {
      in.bottom = r - 1;
      in.right = static_cast<int>(br);
    }
  }
  return in;
}

class ChooserLayout : public ::testing::TestWithParam<int> {};

TEST_P(ChooserLayout, EveryTitleStandsInsideTheBoxBesideItsLetter) {
  const int sets = GetParam();
  ShownScreen s = chooserScreen(sets);
  Inside box = insideOfBox(s.bare);
  ASSERT_GT(box.top, 0) << "no box on the chooser's screen";
  const int promptRow = 22;
  ASSERT_LT(box.bottom, promptRow);
  for (int i = 1; i <= sets; ++i) {
    SCOPED_TRACE("set " + std::to_string(i) + " of " + std::to_string(sets));
    std::string title = stripColourCodes(chooserTitle(i));
    std::string head = title.substr(0, 7);  // "Set 07 "
    int row = 0;
    size_t at = std::string::npos;
    for (int r = 1; r <= 24; ++r) {
      size_t found = s.listed.row(r).find(head);
      if (found == std::string::npos) continue;
      EXPECT_EQ(row, 0) << "shown twice";
      row = r;
      at = found;
    }
    ASSERT_NE(row, 0) << "not shown";
    const std::string line = s.listed.row(row);
    size_t length = 0;
    while (at + length < line.size() && length < title.size() && line[at + length] == title[length]) ++length;
    int first = static_cast<int>(at) + 1, last = first + static_cast<int>(length) - 1;
    EXPECT_GE(length, std::min(title.size(), kLeastShown)) << line;
    if (title.size() <= kLeastShown) {
      EXPECT_EQ(length, title.size()) << line;
    }
    EXPECT_TRUE(at + length >= line.size() || line[at + length] == ' ') << "runs into something: " << line;
    EXPECT_GE(row, box.top);
    EXPECT_LE(row, box.bottom);
    EXPECT_GE(first - 4, box.left);
    EXPECT_LE(last, box.right);
    EXPECT_EQ(s.listed.at(first - 4, row, 4), std::string("[") + static_cast<char>('A' + i - 1) + "] ") << line;
  }
  // The titles draw over nothing of the screen, and leave the prompt's row
  // as the screen has it.
  for (int r = 1; r <= 24; ++r)
    for (int c = 1; c <= 80; ++c) {
      char bare = s.bare.row(r)[static_cast<size_t>(c - 1)];
      if (bare != ' ') {
        EXPECT_EQ(s.listed.row(r)[static_cast<size_t>(c - 1)], bare) << c << "," << r;
      }
    }
  EXPECT_EQ(s.listed.row(promptRow), s.bare.row(promptRow));
}

TEST_P(ChooserLayout, EachLetterPicksItsOwnSet) {
  const int sets = GetParam();
  for (int k = 1; k <= sets; ++k) {
    FlowDoor door;
    addZoneSets(door, sets);
    std::string letter(1, static_cast<char>((k % 2 ? 'a' : 'A') + k - 1));
    if (sets < 26) door.keys({std::string(1, static_cast<char>('A' + sets))});  // beyond the table
    door.keys({letter});
    RunEnd end = door.finish([&] { chooseZoneSet(door.run); });
    ASSERT_EQ(end.reason, EndReason::Returned) << end.message;
    EXPECT_EQ(door.run.game.roomFile, numbered("STEM", k) + ".DAT") << letter;
    EXPECT_EQ(door.run.player.progressFile, numbered("STEM", k) + ".SAV") << letter;
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, ChooserLayout, ::testing::Values(1, 2, 12, 13, 16, 17, 23, 24));

}  // namespace
}  // namespace qubix::test

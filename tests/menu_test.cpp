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
  EXPECT_EQ(end.why, "returned");
  EXPECT_EQ(answer, c.answer);
  EXPECT_EQ(visible(door.link.sent), c.sent);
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
  ASSERT_EQ(end.why, "returned") << end.message;
  EXPECT_EQ(choice, c.choice);
  EXPECT_EQ(countOf(door.link.sent, "[QX9]"), c.menuShown);
  EXPECT_EQ(countOf(door.link.sent, kClear), c.clears);
  if (!c.alsoShown.empty()) {
    EXPECT_EQ(countOf(door.link.sent, c.alsoShown), 1);
  }
  // The menu screen is followed by one backspace before the key wait.
  EXPECT_NE(door.link.sent.find("(Q)uit\r\n\b"), std::string::npos);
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
  EXPECT_EQ(end.why, "hangup");
  EXPECT_EQ(door.link.closes, 1);
}

TEST(MainMenuList, ListThenBackToAFreshMenu) {
  FlowDoor door;
  door.dir.write("PLAYERS.DAT", playerEntry("Ann", "`%Annie"));
  door.keys({"L", " ", "B"});
  int choice = 0;
  RunEnd end = door.finish([&] { choice = mainMenu(door.run); });
  ASSERT_EQ(end.why, "returned") << end.message;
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
  ASSERT_EQ(end.why, "returned") << end.message;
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
  ASSERT_EQ(end.why, "returned") << end.message;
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
    ASSERT_EQ(end.why, "returned") << end.message;
    EXPECT_EQ(door.console.keysTaken.size(), c.waits) << c.players << " players";
  }
}

TEST(ListPlayers, MissingFileIsCreatedEmpty) {
  FlowDoor door;
  RunEnd end = door.finish([&] { listPlayers(door.run); });
  ASSERT_EQ(end.why, "returned") << end.message;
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
  ASSERT_EQ(end.why, "returned") << end.message;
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
  ASSERT_EQ(end.why, "returned") << end.message;
  EXPECT_EQ(countOf(door.link.sent, "\x1b[22;60H"), c.prompts);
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

TEST(ChooseZoneSetScreen, TitlesStandInOneColumnFromRowNine) {
  FlowDoor door;
  addZoneSets(door, 16);
  door.keys({"a"});
  RunEnd end = door.finish([&] { chooseZoneSet(door.run); });
  ASSERT_EQ(end.why, "returned") << end.message;
  const Picture& p = door.console.keysTaken.at(0).second;
  EXPECT_TRUE(p.shows("[QX3]"));
  for (int i = 1; i <= 16; ++i) EXPECT_EQ(p.at(9, 8 + i, 6), "Set " + numbered("", i)) << i;
}

TEST(ChooseZoneSetScreen, MoreThanSixteenTitlesStayOnTheScreenWithTheirLetters) {
  FlowDoor door;
  addZoneSets(door, 24);
  door.keys({"a"});
  RunEnd end = door.finish([&] { chooseZoneSet(door.run); });
  ASSERT_EQ(end.why, "returned") << end.message;
  const Picture& p = door.console.keysTaken.at(0).second;
  for (int i = 1; i <= 24; ++i) {
    std::string title = "Set " + numbered("", i);
    std::string letter = std::string(1, static_cast<char>('A' + i - 1)) + ")";
    bool found = false;
    for (int row = 9; row <= 21 && !found; ++row) {
      size_t at = p.row(row).find(title);
      found = at != std::string::npos && at >= 4 && p.row(row).substr(at - 4, 2) == letter;
    }
    EXPECT_TRUE(found) << title << " with " << letter;
  }
}

}  // namespace
}  // namespace qubix::test

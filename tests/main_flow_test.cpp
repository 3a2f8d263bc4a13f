// The main flow: the zone-set list, whole local visits from the first key to
// "Q", and the error contexts that a failing step leaves on the screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "core/session_state.h"
#include "records/default_files.h"
#include "support/flow_door.h"
#include "terminal/output.h"
#include "visit/main_flow.h"

namespace qubix::test {
namespace {

using test::kToday;


std::string playerEntry(const std::string& bbs, const std::string& alias,
                        const std::string& date, const std::string& count) {
  return recordText(padText(bbs, 20) + padText(alias, 20) + padText(date, 10) + count, 78, 80);
}

std::string progressRecord(const std::string& alias, const std::string& level1) {
  return padText(padText(alias, 20) + padText(level1, 10), 240);
}

std::string recordOf(const std::string& file, int n, size_t length) {
  return file.substr(static_cast<size_t>(n - 1) * length, length);
}

// Rows of Scores.Dat whose name field holds the alias.
int scoreRowsOf(const std::string& table, const std::string& alias) {
  int rows = 0;
  for (size_t at = 0; at + 40 <= table.size(); at += 40)
    if (table.substr(at, 20) == padText(alias, 20)) ++rows;
  return rows;
}

// The index of the first key taken while the screen showed text; -1: never.
int firstKeyShowing(const RecordingConsole& console, const std::string& text) {
  for (size_t i = 0; i < console.keysTaken.size(); ++i)
    if (console.keysTaken[i].second.shows(text)) return static_cast<int>(i);
  return -1;
}

struct VisitDoor : FlowDoor {
  VisitDoor() {
    run.session.localIndicator = 0;  // the command line decides
    run.session.bbsName.clear();
    run.player.alias.clear();
  }
  RunEnd visit(const std::string& tail = "LOC") { return finish([&] { runDoor(run, tail); }); }
  // The sysop's name at the local prompt, then the start screen and the title.
  void arrive(const std::string& name) {
    line(name);
    keys({" ", " "});
  }
};

// ---- the zone-set list ------------------------------------------------------

struct ListCase {
  const char* name;
  std::string text;
  std::vector<std::pair<std::string, std::string>> sets;  // title, stem
  friend void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }
};

class ZoneSetList : public ::testing::TestWithParam<ListCase> {};

TEST_P(ZoneSetList, PairsTitlesWithStems) {
  const ListCase& c = GetParam();
  FlowDoor door;
  door.dir.write("QUBIX.DAT", c.text);
  RunEnd end = door.finish([&] { readZoneSetList(door.run); });
  ASSERT_EQ(end.reason, EndReason::Returned) << end.message;
  const std::vector<ZoneSet>& sets = door.run.session.zoneSets;
  ASSERT_EQ(sets.size(), c.sets.size());
  for (size_t i = 0; i < sets.size(); ++i) {
    EXPECT_EQ(sets[i].title, c.sets[i].first) << i;
    EXPECT_EQ(sets[i].roomFile, c.sets[i].second + ".DAT") << i;
    EXPECT_EQ(sets[i].progressFile, c.sets[i].second + ".SAV") << i;
  }
}

std::string pairs(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i)
    text += "Title " + std::to_string(i) + "\r\nSTEM" + std::to_string(i) + "\r\n";
  return text;
}

std::vector<std::pair<std::string, std::string>> expectedPairs(int count) {
  std::vector<std::pair<std::string, std::string>> sets;
  for (int i = 1; i <= count; ++i)
    sets.emplace_back("Title " + std::to_string(i), "STEM" + std::to_string(i));
  return sets;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ZoneSetList,
    ::testing::Values(
        ListCase{"OnePair", "`%First\r\nFIRST\r\n", {{"`%First", "FIRST"}}},
        ListCase{"CommentsAndBlanksBetween",
                 "; the sets\r\nT1\r\n;stem next\r\n\r\n    \r\nS1\r\nT2\r\nS2\r\n",
                 {{"T1", "S1"}, {"T2", "S2"}}},
        // Only trailing blanks are removed, so this is a title.
        ListCase{"BlankThenSemicolon", " ;not a comment\r\nS1\r\n", {{" ;not a comment", "S1"}}},
        ListCase{"TrailingBlanks", "T1   \r\nS1  \r\n", {{"T1", "S1"}}},
        ListCase{"LoneLineFeeds", "T1\nS1\nT2\r\nS2", {{"T1", "S1"}, {"T2", "S2"}}},
        ListCase{"TitleOnly", "Lonely title\r\n", {}},
        ListCase{"TitleWithoutStemAtTheEnd", "T1\r\nS1\r\nT2\r\n", {{"T1", "S1"}}},
        ListCase{"Empty", "", {}},
        ListCase{"TwentySixPairs", pairs(26), expectedPairs(24)}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ZoneSetListFile, AMissingListIsAFileError) {
  FlowDoor door;
  door.run.session.errorContext = "Error reading QUBIX.DAT";
  RunEnd end = door.finish([&] { readZoneSetList(door.run); });
  EXPECT_EQ(end.reason, EndReason::Error);
  EXPECT_EQ(end.message, "Error reading QUBIX.DAT");
}

// ---- a whole visit ------------------------------------------------------------

TEST(Visit, ANewCallerSignsUpPlaysReadsTheWallAndQuits) {
  VisitDoor door;
  door.arrive("Tester");
  door.keys({"Y", "Y", "Y", "Y"});  // the four introduction pages
  door.line("Puzzler");
  door.keys({"Y"});                 // that is the name
  door.keys({"B", "A", "1"});       // begin, zone set A, room 1
  door.keys({"a", " "});            // the shift that solves it, the solved screen
  door.keys({"2", "4"});            // room 2, give up
  door.keys({"W", "A"});            // the wall, add a line
  door.line("Hello from the test");
  door.line("");                    // signed with the alias
  door.keys({"Q", "B", "\x1b"});    // leave the wall, begin, leave the chooser
  door.keys({"Q"});
  const size_t keysTyped = door.console.pending();

  RunEnd end = door.visit();
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.reason, EndReason::HangUp);
  EXPECT_EQ(door.console.pending(), 0u);
  EXPECT_EQ(door.console.keysTaken.size(), keysTyped);

  // The screens came in the order of a visit.
  const RecordingConsole& c = door.console;
  std::vector<std::string> order = {"What is your Name: ", "[QX1]", "WARNING:", "[SCREEN1]",
                                    "[SCREEN4]", "By what name will you be known?",
                                    "[QX9]", "[QX3]", "[QX4]", "[QX2]", "[QX7]", "[QX13]"};
  int last = -1;
  for (const std::string& text : order) {
    int at = firstKeyShowing(c, text);
    EXPECT_GT(at, last) << text;
    last = std::max(last, at);
  }
  EXPECT_GE(firstKeyShowing(c, "[T2]"), 0);  // a sysop at the console sees it
  EXPECT_GE(firstKeyShowing(c, "Qubix - Original Set!"), 0);

  // The place won: sixth, below the five rows of the default table.
  bool placeShown = false;
  for (const Picture& p : c.pictures)
    placeShown = placeShown || (p.shows("[QX15]") && p.at(49, 12, 1) == "6");
  EXPECT_TRUE(placeShown);

  // The files of the visit.
  EXPECT_EQ(door.dir.read("PLAYERS.DAT"), playerEntry("Tester", "Puzzler", kToday, "0"));
  EXPECT_EQ(door.dir.read("DEFAULT.SAV"), progressRecord("Puzzler", "1"));
  std::string scores = door.dir.read("Scores.Dat");
  ASSERT_EQ(scores.size(), 800u);
  EXPECT_EQ(recordOf(scores, 6, 40).substr(0, 38), padText(padText("Puzzler", 20) + "12", 38));
  // Escape in the chooser after the game did not offer its score again.
  EXPECT_EQ(scoreRowsOf(scores, "Puzzler"), 1);
  EXPECT_EQ(door.dir.read("TheDate.Dat"), kToday + "\r\n");

  FlowDoor fresh;
  ensureDefaultFiles(fresh.run);
  std::string defaultWall = fresh.dir.read("Wis-Wall.Dat");
  std::string wall = door.dir.read("Wis-Wall.Dat");
  ASSERT_EQ(wall.size(), 640u);
  for (int n = 1; n <= 7; ++n)
    EXPECT_EQ(recordOf(wall, n, 80), recordOf(defaultWall, n + 1, 80)) << n;
  EXPECT_EQ(recordOf(wall, 8, 80).substr(0, 78),
            padText(padText("Hello from the test", 44) + "Puzzler", 78));
}

TEST(Visit, AReturningCallerNeverSeesTheSignUp) {
  VisitDoor door;
  door.dir.write("PLAYERS.DAT", playerEntry("`3Tester", "`%Old`3Hand", "11-02-2026", "4"));
  door.arrive("tester");
  door.keys({"q"});
  RunEnd end = door.visit();
  EXPECT_EQ(end.reason, EndReason::HangUp);
  EXPECT_EQ(door.console.pending(), 0u);
  EXPECT_EQ(firstKeyShowing(door.console, "[SCREEN1]"), -1);
  EXPECT_EQ(firstKeyShowing(door.console, "[QX6]"), -1);
  EXPECT_GE(firstKeyShowing(door.console, "[QX9]"), 0);
  EXPECT_EQ(door.run.player.alias, "`%Old`3Hand");
  // The lookup stamped the entry with the visit.
  EXPECT_EQ(door.dir.read("PLAYERS.DAT"), playerEntry("`3Tester", "`%Old`3Hand", kToday, "0"));
}

struct ChoiceCase {
  const char* name;
  std::vector<std::string> menuKeys;
  bool cleared;
  friend void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }
};

class VisitChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(VisitChoice, ResetClearsTheProgressRecordAndBeginKeepsIt) {
  const ChoiceCase& c = GetParam();
  VisitDoor door;
  door.dir.write("PLAYERS.DAT", playerEntry("Tester", "Hand", "12-19-2026", "1"));
  door.dir.write("DEFAULT.SAV", progressRecord("Other", "111") + progressRecord("Hand", "1 1"));
  door.arrive("Tester");
  for (const std::string& k : c.menuKeys) door.keys({k});
  door.keys({"A", "\x1b", "Q"});  // zone set A, leave the room chooser, quit
  RunEnd end = door.visit();
  EXPECT_EQ(end.reason, EndReason::HangUp);
  EXPECT_EQ(door.console.pending(), 0u);
  std::string progress = door.dir.read("DEFAULT.SAV");
  EXPECT_EQ(recordOf(progress, 1, 240), progressRecord("Other", "111"));
  EXPECT_EQ(recordOf(progress, 2, 240), progressRecord("Hand", c.cleared ? "" : "1 1"));
  // The room chooser showed the level with the progress as it then stood.
  EXPECT_GE(firstKeyShowing(door.console, "[QX4]"), 0);
}

INSTANTIATE_TEST_SUITE_P(Menu, VisitChoice,
                         ::testing::Values(ChoiceCase{"Begin", {"B"}, false},
                                           ChoiceCase{"Reset", {"R", "Y"}, true},
                                           ChoiceCase{"ResetDeclined", {"R", "N", "B"}, false}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Visit, AGameScoreIsOfferedOnceEvenWhenTheChooserIsLeftAfterIt) {
  VisitDoor door;
  door.dir.write("PLAYERS.DAT", playerEntry("Tester", "Hand", "12-19-2026", "1"));
  door.arrive("Tester");
  door.keys({"B", "A", "1", "A", " "});  // solve room 1 for 12 points
  door.keys({"\x1b"});                   // leave the room chooser: the score is offered
  door.keys({"B", "\x1b", "B", "\x1b"}); // leave the zone-set chooser twice
  door.keys({"Q"});
  RunEnd end = door.visit();
  EXPECT_EQ(end.reason, EndReason::HangUp);
  EXPECT_EQ(door.console.pending(), 0u);
  EXPECT_EQ(scoreRowsOf(door.dir.read("Scores.Dat"), "Hand"), 1);
}

// ---- error contexts ---------------------------------------------------------

// A folder whose zone-set list is there when the default files are checked
// but gone when it is read.
class VanishingList : public DirFiles {
 public:
  using DirFiles::DirFiles;
  std::optional<std::string> readFile(const std::string& name) override {
    if (name == "QUBIX.DAT" || name == "Qubix.Dat") return std::nullopt;
    return DirFiles::readFile(name);
  }
};

TEST(VisitErrors, AMissingZoneSetListShowsItsContext) {
  VisitDoor door;
  VanishingList files(door.dir.path());
  qubix::Run run{Machine{door.console, door.link, door.clock, files, door.signals}};
  door.arrive("Tester");
  RunEnd end = runGuarded(run, [&] { runDoor(run, "LOC"); });
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.reason, EndReason::Error);
  EXPECT_EQ(end.message, "Error reading QUBIX.DAT");
  EXPECT_TRUE(pictureOf(door.screen()).shows("Error reading QUBIX.DAT"));
}

struct ErrorCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // written before the visit
  std::vector<std::string> keys;                            // after the name
  std::string context;
  friend void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }
};

class VisitError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(VisitError, TheErrorPathShowsTheContextOfTheFailingStep) {
  const ErrorCase& c = GetParam();
  VisitDoor door;
  for (const auto& [name, bytes] : c.files) door.dir.write(name, bytes);
  door.line("Tester");
  for (const std::string& k : c.keys) door.keys({k});
  RunEnd end = door.visit();
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.reason, EndReason::Error);
  EXPECT_EQ(end.message, c.context);
  EXPECT_TRUE(pictureOf(door.screen()).shows(c.context));
  EXPECT_EQ(door.console.pending(), 0u) << "the run ended early";
}

const std::string kReturning = playerEntry("Tester", "Hand", "12-19-2026", "1");

INSTANTIATE_TEST_SUITE_P(
    Steps, VisitError,
    ::testing::Values(
        // Reading the first line of an empty date file fails.
        ErrorCase{"EmptyDateFile", {{"TheDate.Dat", ""}}, {}, "Error reading QUBIX.DAT"},
        ErrorCase{"MissingRoomFile",
                  {{"PLAYERS.DAT", kReturning}, {"QUBIX.DAT", "Lost set\r\nNOSUCH\r\n"}},
                  {" ", " ", "B", "A"},
                  "Error in parsing NOSUCH.DAT"},
        // A name that reads "DELETED" (from before sign-up refused them)
        // makes its own progress record look free: eleven searches fail.
        ErrorCase{"ProgressNeverFound",
                  {{"PLAYERS.DAT", playerEntry("Tester", "Deleted One", "12-19-2026", "1")}},
                  {" ", " ", "B", "A"},
                  "Could not read in Player from DEFAULT.SAV"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(VisitErrors, WithoutNodeOrLocTheDoorStopsBeforeTouchingFiles) {
  VisitDoor door;
  RunEnd end = door.visit("SLICE");
  EXPECT_NE(end.status, 0);
  EXPECT_TRUE(pictureOf(door.screen()).shows("Must us a node num"));
  EXPECT_FALSE(door.dir.has("PLAYERS.DAT"));
  EXPECT_FALSE(door.dir.has("QUBIX.DAT"));
}

}  // namespace
}  // namespace qubix::test

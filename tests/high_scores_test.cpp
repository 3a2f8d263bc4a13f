// The high-score table: where an offered score lands and what the file then
// holds, the place shown for two seconds of fake time with keys left
// pending, short, damaged and unreadable tables, and the table view.

#include "records/high_scores.h"
#include "terminal/tick.h"
#include "visit/scores.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "game/score_offer.h"
#include "records/default_files.h"
#include "support/test_door.h"
#include "terminal/exits.h"
#include "terminal/output.h"

namespace qubix {
namespace {

using test::pad;

using test::TestDoor;
using test::visible;

const std::string kFiller(2, '\0');
const std::string kLibrary =
    "%QX15.ANS\r\nYou won a place!\r\n%ESC\r\n%QX14.ANS\r\nThe best of Qubix\r\n%ESC\r\n";

std::string row(const std::string& name, const std::string& score) {
  return pad(name, 20) + pad(score, 7) + std::string(11, ' ') + kFiller;
}

struct Row {
  std::string name;
  int score;
};

// The default table: 100, 90, 80, 70, 60, then fifteen empty rows.
std::vector<Row> defaultRows() {
  std::vector<Row> rows{{"`%O`7rin `%V`7elmar", 100},
                        {"`$Dr. Vantor", 90},
                        {"`5Nurse Mirel", 80},
                        {"`5Nurse Bram", 70},
                        {"`2Grimwald", 60}};
  rows.resize(20, Row{"", 0});
  return rows;
}

// A table as the door writes it: every row with its score, empty rows "0".
std::string tableOf(const std::vector<Row>& rows) {
  std::string bytes;
  for (const Row& r : rows) bytes += row(r.name, std::to_string(r.score));
  return bytes;
}

struct Door : TestDoor {
  Door() {
    dir.write("QX.MOD", kLibrary);
    connectCaller();
    run.player.alias = "`4Zap`%per";
  }
  std::string scores() { return dir.read("Scores.Dat"); }
  // The offer as a game ends it: the place won is stored and shown.
  RunEnd offer(std::int32_t score) {
    run.player.score = score;
    return finish([&] { offerScore(run); });
  }
};

// ---------------------------------------------------------------------------
// Placement

struct PlaceCase {
  const char* name;
  int score;
  int place;  // 0: not entered
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class PlaceTest : public testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceTest, EntersBelowEqualScoresAndShowsThePlace) {
  const PlaceCase& c = GetParam();
  Door door;
  door.dir.write("Scores.Dat", defaultScores());
  std::string before = door.scores();
  RunEnd end = door.offer(c.score);
  ASSERT_EQ(end.reason, EndReason::Returned);
  EXPECT_EQ(door.run.player.score, c.score) << "the player's score is kept";

  std::vector<Row> rows = defaultRows();
  if (c.place == 0) {
    EXPECT_EQ(door.scores(), before);
    EXPECT_EQ(door.sent(), "") << "nothing shown";
    return;
  }
  rows.insert(rows.begin() + (c.place - 1), Row{"`4Zap`%per", c.score});
  rows.pop_back();
  EXPECT_EQ(visible(door.scores()), visible(tableOf(rows)));
  std::string shown = "\x1b[12;49H" + colourSequence(14, 1) + std::to_string(c.place) +
                      colourSequence(7, 0);
  EXPECT_NE(door.sent().find("You won a place!"), std::string::npos);
  EXPECT_EQ(visible(door.sent().substr(door.sent().size() - shown.size())), visible(shown));
}

// The store alone returns the place and shows nothing.
TEST_P(PlaceTest, RecordScoreReturnsThePlace) {
  const PlaceCase& c = GetParam();
  Door door;
  door.dir.write("Scores.Dat", defaultScores());
  door.run.player.score = c.score;
  int place = -1;
  ASSERT_EQ(door.finish([&] { place = recordScore(door.run); }).reason, EndReason::Returned);
  EXPECT_EQ(place, c.place);
  EXPECT_EQ(door.sent(), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaceTest,
                         testing::Values(PlaceCase{"Best", 101, 1},
                                         PlaceCase{"BetweenRows", 75, 4},
                                         PlaceCase{"TieGoesBelow", 90, 3},
                                         PlaceCase{"TieWithTheFifth", 60, 6},
                                         PlaceCase{"JustAboveEmptyRows", 1, 6},
                                         PlaceCase{"ZeroNeverEntered", 0, 0},
                                         PlaceCase{"NegativeNotEntered", -40, 0}),
                         [](const testing::TestParamInfo<PlaceCase>& i) {
                           return std::string(i.param.name);
                         });

TEST(RecordScore, AFullTablePushesTheLastRowOut) {
  Door door;
  std::vector<Row> rows;
  for (int n = 0; n < 20; ++n) rows.push_back(Row{"P" + std::to_string(n + 1), 1000 - 10 * n});
  door.dir.write("Scores.Dat", tableOf(rows));
  ASSERT_EQ(door.offer(905).reason, EndReason::Returned);
  rows.insert(rows.begin() + 10, Row{"`4Zap`%per", 905});  // below 910, above 900
  rows.pop_back();
  EXPECT_EQ(visible(door.scores()), visible(tableOf(rows)));
  EXPECT_EQ(door.scores().find("P20"), std::string::npos) << "the old last row is gone";
  EXPECT_NE(door.sent().find(colourSequence(14, 1) + "11"), std::string::npos);
}

TEST(RecordScore, EqualToTheLastRowIsNotEntered) {
  Door door;
  std::vector<Row> rows;
  for (int n = 0; n < 20; ++n) rows.push_back(Row{"P" + std::to_string(n), 500});
  door.dir.write("Scores.Dat", tableOf(rows));
  std::string before = door.scores();
  ASSERT_EQ(door.offer(500).reason, EndReason::Returned);
  EXPECT_EQ(door.scores(), before);
  ASSERT_EQ(door.offer(501).reason, EndReason::Returned);
  rows.insert(rows.begin(), Row{"`4Zap`%per", 501});
  rows.pop_back();
  EXPECT_EQ(door.scores(), tableOf(rows));
}

TEST(RecordScore, OneAliasMayHoldSeveralRows) {
  Door door;
  door.dir.write("Scores.Dat", defaultScores());
  door.run.player.alias = "An Alias Of More Than Twenty";
  door.offer(85);
  door.offer(85);
  std::vector<Row> rows = defaultRows();
  rows.insert(rows.begin() + 2, Row{"An Alias Of More Tha", 85});
  rows.insert(rows.begin() + 3, Row{"An Alias Of More Tha", 85});
  rows.resize(20);
  EXPECT_EQ(door.scores(), tableOf(rows));
}

struct StoredCase {
  const char* name;
  int score;
  std::string field;  // as stored
};
void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

class StoredTest : public testing::TestWithParam<StoredCase> {};

TEST_P(StoredTest, ScoreTextInItsSevenCharacters) {
  const StoredCase& c = GetParam();
  Door door;
  std::vector<Row> rows(20, Row{"Low", -1000});
  door.dir.write("Scores.Dat", tableOf(rows));
  ASSERT_EQ(door.offer(c.score).reason, EndReason::Returned);
  EXPECT_EQ(door.scores().substr(0, 40), row("`4Zap`%per", c.field));
  EXPECT_EQ(door.scores().substr(40, 40), row("Low", "-1000"));
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredTest,
                         testing::Values(StoredCase{"Small", 7, "7"},
                                         StoredCase{"Negative", -5, "-5"},
                                         StoredCase{"SevenDigits", 9999999, "9999999"},
                                         // Cutting the digits would store a tenth of the
                                         // score; the field holds its highest value instead.
                                         StoredCase{"TooWide", 123456789, "9999999"}),
                         [](const testing::TestParamInfo<StoredCase>& i) {
                           return std::string(i.param.name);
                         });

// ---------------------------------------------------------------------------
// Damaged tables

TEST(RecordScore, AShortTableGetsZeroByteRowsAndIsWrittenWhole) {
  Door door;
  door.dir.write("Scores.Dat", row("Ann", "100") + row("Bob", "90") + row("Cy", "80"));
  ASSERT_EQ(door.offer(5).reason, EndReason::Returned);
  std::string after = door.scores();
  ASSERT_EQ(after.size(), 800u);
  EXPECT_EQ(after.substr(0, 160), row("Ann", "100") + row("Bob", "90") + row("Cy", "80") +
                                      row("`4Zap`%per", "5"));
  std::string empty = std::string(20, '\0') + pad("0", 7) + std::string(11, ' ') + kFiller;
  for (size_t n = 4; n < 20; ++n)
    EXPECT_EQ(visible(after.substr(n * 40, 40)), visible(empty)) << "row " << n + 1;
}

TEST(LoadScores, ReadsDamagedRowsAsTheirLeadingNumbers) {
  Door door;
  std::string bytes = pad("  Padded  ", 20) + pad("  42", 7) + std::string(13, ' ') +
                      pad("Letters", 20) + pad("abc", 7) + std::string(13, ' ') +
                      pad("Mixed", 20) + pad("12x4", 7) + std::string(13, ' ') +
                      pad("Minus", 20) + pad("-17", 7) + std::string(13, ' ') +
                      pad("Plus", 20) + pad("+50", 7) + std::string(13, ' ') +
                      pad("Fraction", 20) + pad("12.5", 7) + std::string(13, ' ');
  door.dir.write("Scores.Dat", bytes);
  ScoreTable table = loadScores(door.run);
  EXPECT_EQ(table.names[0], "Padded");
  EXPECT_EQ(table.scores[0], 42);
  EXPECT_EQ(table.scores[1], 0);
  EXPECT_EQ(table.scores[2], 12);
  EXPECT_EQ(table.scores[3], -17);
  EXPECT_EQ(table.scores[4], 50);
  EXPECT_EQ(table.scores[5], 13) << "a fraction rounds to the whole number";
  EXPECT_EQ(table.names[6], std::string(20, '\0'));
  EXPECT_EQ(table.scores[6], 0);
}

TEST(RecordScore, RowsBeyondTheTwentiethStay) {
  Door door;
  std::string extra = "bytes the sysop appended";
  door.dir.write("Scores.Dat", defaultScores() + extra);
  ASSERT_EQ(door.offer(65).reason, EndReason::Returned);
  std::string after = door.scores();
  ASSERT_EQ(after.size(), 800u + extra.size());
  EXPECT_EQ(after.substr(800), extra);
  EXPECT_EQ(after.substr(160, 40), row("`4Zap`%per", "65"));
}

TEST(RecordScore, AnUnreadableTableTakesTheErrorPathBeforeShowingAnything) {
  Door door;
  std::filesystem::create_directory(door.dir.file("Scores.Dat"));
  door.run.session.errorContext = "Error searching for Level #";
  RunEnd end = door.offer(500);
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.message, "Error searching for Level #");
  EXPECT_EQ(door.sent(), "");
  EXPECT_TRUE(std::filesystem::is_directory(door.dir.file("Scores.Dat")));
}

// ---------------------------------------------------------------------------
// The two-second wait

TEST(RecordScore, ShowsThePlaceForTwoSecondsAndLeavesKeysPending) {
  Door door;
  door.dir.write("Scores.Dat", defaultScores());
  double start = door.clock.now;
  door.console.type("a");                 // typed before the offer
  door.link.receive("b", start + 0.5);    // and during the wait
  door.console.type("c", start + 1.5);
  ASSERT_EQ(door.offer(75).reason, EndReason::Returned);
  EXPECT_GE(door.clock.now - start, 2.0);
  EXPECT_LT(door.clock.now - start, 2.01);
  EXPECT_EQ(door.console.pending(), 2u);
  EXPECT_EQ(door.link.pending(), 1u);
  EXPECT_LT(door.clock.waits, 20) << "the wait sleeps, it does not spin";
}

TEST(RecordScore, ANewScoreIsSavedBeforeTheTimeRunsOutInTheWait) {
  Door door;
  door.dir.write("Scores.Dat", defaultScores());
  door.run.session.statusReady = 1;
  installTick(door.run);
  releaseTicks(door.run);
  door.run.session.sessionEnd = static_cast<std::int32_t>(door.clock.timeOfDay()) + 30;
  RunEnd end = door.offer(75);
  EXPECT_EQ(end.reason, EndReason::TimeUp);
  EXPECT_LE(door.clock.now, 1.01) << "the tick ran in the wait";
  EXPECT_EQ(door.scores().substr(120, 40), row("`4Zap`%per", "75"));
}

// ---------------------------------------------------------------------------
// The view

TEST(ShowScores, ShowsTwentyRowsInTheirColumnsAndWaitsForAFreshKey) {
  Door door;
  std::vector<Row> rows = defaultRows();
  rows[5] = Row{"Below Zero", -25};
  rows[19] = Row{"Last One", 3};
  door.dir.write("Scores.Dat", tableOf(rows));
  door.console.type("x");  // typed ahead: flushed
  door.link.receive("y");
  door.console.type("k", 7.0);
  RunEnd end = door.finish([&] { showScores(door.run); });
  ASSERT_EQ(end.reason, EndReason::Returned);
  EXPECT_DOUBLE_EQ(door.clock.now, 7.0);
  EXPECT_EQ(door.console.pending(), 0u);

  ScreenModel& screen = door.screen();
  EXPECT_EQ(screen.rowText(1).substr(0, 17), "The best of Qubix");
  struct Shown {
    int row;
    std::string name, score;
  };
  for (const Shown& s : {Shown{3, "Orin Velmar", " 100"}, Shown{4, "Dr. Vantor", " 90"},
                         Shown{8, "Below Zero", "-25"}, Shown{9, "", " 0"},
                         Shown{22, "Last One", " 3"}}) {
    std::string text = screen.rowText(s.row);
    SCOPED_TRACE("row " + std::to_string(s.row));
    EXPECT_EQ(text.substr(0, 39), std::string(39, ' '));
    EXPECT_EQ(text.substr(39, s.name.size()), s.name);
    EXPECT_EQ(text.substr(66, s.score.size()), s.score);
    EXPECT_EQ(screen.at(67, s.row).fg, 3);
  }
}

}  // namespace
}  // namespace qubix

// The daily event: every entry's absence count rises by one, players away
// for sixteen events are retired together with the progress records the
// search finds, the date is rewritten first, and the event runs once a day.

#include "visit/maintenance.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "records/player_file.h"
#include "support/test_door.h"
#include "terminal/exits.h"
#include "terminal/tick.h"

namespace qubix {
namespace {

using test::pad;
using test::kToday;

using test::TestDoor;
using test::visible;


std::string entry(const std::string& bbs, const std::string& alias, const std::string& count,
                  const std::string& date = "11-30-2026", const std::string& rest = "",
                  const std::string& filler = std::string(2, '\0')) {
  return pad(bbs, 20) + pad(alias, 20) + pad(date, 10) + pad(count, 1) + pad(rest, 27) + filler;
}

std::string progressRecord(const std::string& alias, const std::string& level1 = "") {
  return pad(alias, 20) + pad(level1, 10) + std::string(90, ' ') + std::string(120, ' ');
}

const std::string kDeletedProgress = pad("DELETED", 240);

struct Door : TestDoor {
  Door() {
    connectCaller();
    dir.write("TheDate.Dat", "12-19-2026\r\n");
    run.session.zoneSets = {{"`%First", "FIRST.DAT", "FIRST.SAV"},
                            {"`%Second", "SECOND.DAT", "SECOND.SAV"}};
  }
  std::string players() { return dir.read("PLAYERS.DAT"); }
  RunEnd event(double keyAt = 1.0) {
    console.type("k", keyAt);
    return finish([&] { dailyMaintenance(run); });
  }
};

// ---------------------------------------------------------------------------
// Absence counts

struct CountCase {
  const char* name;
  std::string before;  // byte 51
  std::string after;   // "" when retired
};
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class CountTest : public testing::TestWithParam<CountCase> {};

TEST_P(CountTest, RisesByOneOrRetires) {
  const CountCase& c = GetParam();
  Door door;
  std::string other = entry("Steady Caller", "Steady", "0");
  door.dir.write("PLAYERS.DAT", entry("Some Caller", "Somebody", c.before) + other);
  ASSERT_EQ(door.event().reason, EndReason::Returned);
  std::string after = door.players();
  ASSERT_EQ(after.size(), 160u);
  std::string expected = c.after.empty() ? pad("DELETED", 78) + std::string(2, '\0')
                                         : entry("Some Caller", "Somebody", c.after);
  EXPECT_EQ(visible(after.substr(0, 80)), visible(expected));
  EXPECT_EQ(after.substr(80), entry("Steady Caller", "Steady", "1"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CountTest,
    testing::Values(CountCase{"Zero", "0", "1"}, CountCase{"Eight", "8", "9"},
                    CountCase{"NineToA", "9", "A"}, CountCase{"EToF", "E", "F"},
                    CountCase{"FRetires", "F", ""}, CountCase{"LowerCaseA", "a", "B"},
                    CountCase{"LowerCaseE", "e", "F"}, CountCase{"LowerCaseFRetires", "f", ""},
                    CountCase{"Blank", " ", "1"}, CountCase{"LetterAfterF", "G", "1"},
                    CountCase{"ZeroByte", std::string(1, '\0'), "1"},
                    CountCase{"Punctuation", "*", "1"}),
    [](const testing::TestParamInfo<CountCase>& i) { return std::string(i.param.name); });

TEST(DailyMaintenance, RewritesTheFieldsAndBlanksTheRestOfEveryEntry) {
  Door door;
  std::string junk = "left over junk in the blanks";
  door.dir.write("PLAYERS.DAT", entry("Some Caller", "Somebody", "3", "07-04-2026", junk, "ab"));
  ASSERT_EQ(door.event().reason, EndReason::Returned);
  EXPECT_EQ(door.players(), entry("Some Caller", "Somebody", "4", "07-04-2026", "", "ab"));
}

TEST(DailyMaintenance, CountsEveryEntryOfALargeFile) {
  Door door;
  std::string bytes;
  const int entries = 250;  // well past any fixed limit
  for (int n = 0; n < entries; ++n)
    bytes += entry("Caller " + std::to_string(n), "Alias " + std::to_string(n), n % 2 ? "F" : "2");
  door.dir.write("PLAYERS.DAT", bytes);
  RunEnd end = door.event();
  EXPECT_EQ(end.reason, EndReason::Returned) << "the event ends with the key wait, not the run";
  std::string after = door.players();
  ASSERT_EQ(after.size(), bytes.size());
  for (int n = 0; n < entries; ++n) {
    std::string record = after.substr(static_cast<size_t>(n) * 80, 80);
    if (n % 2)
      ASSERT_EQ(record.substr(0, 78), pad("DELETED", 78)) << "entry " << n + 1;
    else
      ASSERT_EQ(record.substr(50, 1), "3") << "entry " << n + 1;
  }
  EXPECT_NE(door.sent().find("is finished!"), std::string::npos);
}

// The zero bytes that complete a short entry are not blanks: they stay in
// the fields, and the entry is written whole.
TEST(DailyMaintenance, AShortLastEntryIsCompletedWithZeroBytesAndCounted) {
  Door door;
  door.dir.write("PLAYERS.DAT", entry("Full Entry", "Full", "1") + pad("Cut Off", 30));
  ASSERT_EQ(door.event().reason, EndReason::Returned);
  std::string after = door.players();
  ASSERT_EQ(after.size(), 160u);
  EXPECT_EQ(visible(after.substr(80)),
            visible(pad("Cut Off", 30) + std::string(20, '\0') + "1" + pad("", 27) +
                    std::string(2, '\0')));
}

// ---------------------------------------------------------------------------
// Retiring

// Every record of a retired player goes, in every zone set and wherever it
// lies; so does every record whose alias no remaining entry holds.
TEST(DailyMaintenance, RetiringFreesEveryProgressRecordOfNoRemainingPlayer) {
  Door door;
  door.dir.write("PLAYERS.DAT",
                 entry("Gone Caller", "`%Gone", "F") + entry("Stay Caller", "Stay", "1"));
  door.dir.write("FIRST.SAV", progressRecord("Stay", "1") + progressRecord("`%gONE", "11") +
                                  progressRecord("Other"));
  door.dir.write("SECOND.SAV", progressRecord("stay") + progressRecord("DELETED") +
                                   progressRecord("`%Gone", "111") + progressRecord("Gone"));
  ASSERT_EQ(door.event().reason, EndReason::Returned);
  EXPECT_EQ(door.dir.read("FIRST.SAV"),
            progressRecord("Stay", "1") + kDeletedProgress + kDeletedProgress);
  EXPECT_EQ(door.dir.read("SECOND.SAV"),
            progressRecord("stay") + kDeletedProgress + kDeletedProgress + kDeletedProgress);
  EXPECT_EQ(door.players().substr(0, 78), pad("DELETED", 78));
  EXPECT_EQ(door.players().substr(80), entry("Stay Caller", "Stay", "2"));
}

// Ann and Bob away for fifteen events, Cat at 0: Cat's call runs the event
// and Cat then finds the four rooms solved behind the freed records.
TEST(DailyMaintenance, ACallerBehindRetiredPlayersKeepsTheirRooms) {
  Door door;
  door.run.session.zoneSets = {{"`%Default", "DEFAULT.DAT", "DEFAULT.SAV"}};
  door.dir.write("PLAYERS.DAT", entry("Ann", "Ann", "F") + entry("Bob", "Bob", "F") +
                                    entry("Cat", "Cat", "0"));
  door.dir.write("DEFAULT.SAV",
                 progressRecord("Ann", "1") + progressRecord("Bob", "11") + progressRecord("Cat", "1111"));
  ASSERT_EQ(door.event().reason, EndReason::Returned);
  EXPECT_EQ(door.dir.read("DEFAULT.SAV"),
            kDeletedProgress + kDeletedProgress + progressRecord("Cat", "1111"));
  door.run.player.progressFile = "DEFAULT.SAV";
  findProgress(door.run, "Cat");
  EXPECT_EQ(door.run.player.foundName, "Cat");
  EXPECT_EQ(door.run.player.freeSlot, 3);
  EXPECT_EQ(door.run.player.progress[0], pad("1111", 10));
}

TEST(DailyMaintenance, AFreedEntryIsTheNextSignUpsSlot) {
  Door door;
  door.dir.write("PLAYERS.DAT", entry("First", "One", "1") + entry("Second", "Two", "F") +
                                    entry("Third", "Three", "F"));
  ASSERT_EQ(door.event().reason, EndReason::Returned);
  EXPECT_EQ(addPlayer(door.run, "Newcomer", "Fresh"), 2);
}

// A freed entry stays as it is: it is not counted again, so no event
// "retires" it again; a record of blanks belongs to no remaining player.
TEST(DailyMaintenance, FreedEntriesAreNotCountedAgain) {
  Door door;
  std::string freed = pad("DELETED", 78) + std::string(2, '\0');
  std::string lower = pad("deleted", 51) + "7" + pad("", 26) + "ab";
  // A record of blanks in the players file is no player either.
  door.dir.write("PLAYERS.DAT", freed + lower + entry("Ann", "Ann", "0") + pad("", 80));
  door.dir.write("FIRST.SAV", progressRecord("Ann") + std::string(240, ' ') + progressRecord("Bob"));
  for (int day = 20; day <= 35; ++day) {
    door.clock.dateText = "12-" + std::to_string(day) + "-2026";
    ASSERT_EQ(door.event(door.clock.now + 1).reason, EndReason::Returned);
    ASSERT_EQ(door.players().substr(0, 160), freed + lower) << "day " << day;
    if (day == 20) {
      EXPECT_EQ(door.dir.read("FIRST.SAV"),
                progressRecord("Ann") + kDeletedProgress + kDeletedProgress);
    }
  }
}

TEST(DailyMaintenance, TheCallerStampedAtStartUpEndsWithOne) {
  Door door;
  door.dir.write("PLAYERS.DAT", entry("Early Bird", "Bird", "E"));
  ASSERT_EQ(lookupPlayer(door.run, "Early Bird", 1), "Bird");
  ASSERT_EQ(door.event().reason, EndReason::Returned);
  EXPECT_EQ(door.players(), entry("Early Bird", "Bird", "1", kToday));
}

// ---------------------------------------------------------------------------
// The date, the screen and the key wait

TEST(DailyMaintenance, WithNoPlayersOnlyRewritesTheDateAndShowsItsMessages) {
  Door door;
  door.console.typeEach("early");  // typed ahead: flushed before the last wait
  RunEnd end = door.event(4.0);
  ASSERT_EQ(end.reason, EndReason::Returned);
  EXPECT_DOUBLE_EQ(door.clock.now, 4.0) << "waited for the fresh key";
  EXPECT_EQ(door.dir.read("TheDate.Dat"), kToday + "\r\n");
  EXPECT_EQ(door.players(), "");
  std::string bar = std::string(70, '-');
  std::string sent = door.sent();
  size_t a = sent.find(bar);
  size_t b = sent.find(" Qubix Daily Event!  Please Wait While Maintenance is performed.\r\n");
  size_t c = sent.find(bar + "\r\n\r\n", b);
  size_t d = sent.find(" Maintenance for 12-20-2026 is finished!\r\n\r\n");
  size_t e = sent.find(">> ");
  size_t f = sent.find("Press any key to continue ");
  ASSERT_NE(a, std::string::npos);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_LT(c, d);
  EXPECT_LT(d, e);
  EXPECT_LT(e, f);
  EXPECT_NE(sent.find("\x1b[2J"), std::string::npos) << "the screen was cleared";
}

// The caller's screen of the event, colours and line ends included.
TEST(DailyMaintenance, SendsItsScreenByteForByte) {
  Door door;
  ASSERT_EQ(door.event().reason, EndReason::Returned);
  const std::string brown = "\x1b[0;33;40m", yellow = "\x1b[1;33;40m",
                    white = "\x1b[1;37;40m", grey = "\x1b[0;37;40m";
  const std::string bar = brown + std::string(70, '-');
  const std::string header =
      bar + "\r\n" + yellow + " Qubix Daily Event!  Please Wait While Maintenance is performed.\r\n" +
      bar + "\r\n\r\n";
  const std::string closing = brown + " Maintenance for " + kToday + " is finished!\r\n\r\n" +
                              white + ">> " + grey + "Press any key to continue " + white + "<<";
  const std::string& sent = door.sent();
  size_t start = sent.find(header);
  ASSERT_NE(start, std::string::npos) << visible(sent);
  EXPECT_LT(sent.find("\x1b[2J"), start) << "the screen is cleared first";
  // Then only the echo of the key that ends the wait.
  EXPECT_EQ(visible(sent.substr(start)), visible(header + closing + "k"));
}

TEST(DailyMaintenance, TheDateIsRewrittenBeforeAnyEntry) {
  Door door;
  door.dir.write("PLAYERS.DAT", entry("Some Caller", "Somebody", "F"));
  // The pass fails on an unreadable progress file: the event stops half-way,
  // and must not run again today (the next event frees what is left).
  std::filesystem::create_directory(door.dir.file("FIRST.SAV"));
  door.run.session.errorContext = "Error reading QUBIX.DAT";
  RunEnd end = door.event();
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.message, "Error reading QUBIX.DAT");
  EXPECT_EQ(door.dir.read("TheDate.Dat"), kToday + "\r\n");
  EXPECT_FALSE(door.run.session.inFileOperation);
  EXPECT_TRUE(door.run.player.lockedFiles.empty());
}

TEST(DailyMaintenance, DoesNothingWhenTodaysEventHasRun) {
  Door door;
  door.dir.write("TheDate.Dat", kToday + "\r\n");
  std::string bytes = entry("Some Caller", "Somebody", "3");
  door.dir.write("PLAYERS.DAT", bytes);
  RunEnd end = door.finish([&] { dailyMaintenance(door.run); });
  ASSERT_EQ(end.reason, EndReason::Returned);
  EXPECT_EQ(door.players(), bytes);
  EXPECT_EQ(door.sent(), "");
}

struct DateCase {
  const char* name;
  std::string content;
};
void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }

class DateTest : public testing::TestWithParam<DateCase> {};

TEST_P(DateTest, AnyOtherDateFileMeansTheEventRuns) {
  Door door;
  door.dir.write("TheDate.Dat", GetParam().content);
  door.dir.write("PLAYERS.DAT", entry("Some Caller", "Somebody", "3"));
  ASSERT_EQ(door.event().reason, EndReason::Returned);
  EXPECT_EQ(door.players().substr(50, 1), "4");
  EXPECT_EQ(door.dir.read("TheDate.Dat"), kToday + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, DateTest,
                         testing::Values(DateCase{"Yesterday", "12-19-2026\r\n"},
                                         DateCase{"TrailingBlank", kToday + " \r\n"},
                                         DateCase{"LoneLineFeed", "01-01-2000\n"},
                                         DateCase{"Empty", ""}),
                         [](const testing::TestParamInfo<DateCase>& i) {
                           return std::string(i.param.name);
                         });

TEST(DailyMaintenance, TodayOnALineEndedByALoneLineFeedCountsAsRun) {
  Door door;
  door.dir.write("TheDate.Dat", kToday + "\n");
  door.dir.write("PLAYERS.DAT", entry("Some Caller", "Somebody", "3"));
  ASSERT_EQ(door.finish([&] { dailyMaintenance(door.run); }).reason, EndReason::Returned);
  EXPECT_EQ(door.players().substr(50, 1), "3");
}

}  // namespace
}  // namespace qubix

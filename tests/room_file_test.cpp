// Room files on a temporary door folder: the level count, the records of a
// room, damaged files, and a missing file taking the error path without ever
// being created.

#include "game/room_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/session_state.h"
#include "support/test_door.h"

namespace qubix {
namespace {

using test::TestDoor;

// A room file of the given number of records, record n filled with the byte
// 'A' + (n - 1) % 26 so that a read shows which record it came from.
std::string markedRecords(int count) {
  std::string bytes;
  for (int n = 1; n <= count; ++n) bytes += std::string(kRoomRecord, static_cast<char>('A' + (n - 1) % 26));
  return bytes;
}

char markOf(int record) { return static_cast<char>('A' + (record - 1) % 26); }

class RoomFile : public ::testing::Test {
 protected:
  void SetUp() override { door.run.game.roomFile = "ZONES.DAT"; }
  TestDoor door;
};

TEST_F(RoomFile, LevelCountFromTheHeader) {
  struct Case {
    const char* name;
    std::string file;
    int count;
  };
  for (const Case& c : std::vector<Case>{
           {"digit_and_blank", "3 rest of header", 3},
           {"blank_and_digit", " 3", 3},
           {"two_digits", "12", 12},
           {"third_character_not_read", "129", 12},
           {"digit_then_letter", "7x", 7},
           {"no_digits", "ab", 0},
           {"blanks", "  9", 0},
           {"plus_sign", "+2", 2},
           {"minus_sign", "-3", -3},
           {"sign_alone", "+ 2", 0},
           {"tab_before_digit", "\t4", 4},
           {"point_then_digit_rounds", ".5", 1},
           {"high_bytes", "\xB3\xB3", 0},
           {"one_byte_file", "4", 4},
           {"zero_length_file", "", 0},
           {"zero_bytes", std::string(240, '\0'), 0},
       }) {
    SCOPED_TRACE(c.name);
    door.dir.write("ZONES.DAT", c.file);
    door.run.game.levelCount = -1;
    RunEnd end = door.finish([&] { readLevelCount(door.run); });
    EXPECT_EQ(end.reason, EndReason::Returned);
    EXPECT_EQ(door.run.game.levelCount, c.count);
    EXPECT_EQ(door.run.session.errorContext, "Error in parsing ZONES.DAT");
    EXPECT_EQ(door.dir.read("ZONES.DAT"), c.file);
  }
}

TEST_F(RoomFile, RoomNumberPicksItsTwoRecords) {
  door.dir.write("ZONES.DAT", markedRecords(181));
  struct Case {
    int room, boardRecord;
  };
  for (const Case& c : std::vector<Case>{{1, 2}, {9, 18}, {10, 20}, {13, 26}, {90, 180}}) {
    SCOPED_TRACE(c.room);
    RunEnd end = door.finish([&] { loadRoom(door.run, c.room); });
    EXPECT_EQ(end.reason, EndReason::Returned);
    EXPECT_EQ(door.run.game.boardText, std::string(kRoomRecord, markOf(c.boardRecord)));
    EXPECT_EQ(door.run.game.phaseText, std::string(kRoomRecord, markOf(c.boardRecord + 1)));
    EXPECT_EQ(door.run.session.errorContext, "Error Opening Room File: ZONES.DAT");
  }
}

TEST_F(RoomFile, ShortAndMissingRecordsReadAsZeroBytes) {
  // Records 1 and 2 whole, then 100 bytes of record 3.
  std::string file = markedRecords(2) + std::string(100, '5');
  door.dir.write("ZONES.DAT", file);
  ASSERT_EQ(door.finish([&] { loadRoom(door.run, 1); }).reason, EndReason::Returned);
  EXPECT_EQ(door.run.game.boardText, std::string(kRoomRecord, markOf(2)));
  EXPECT_EQ(door.run.game.phaseText, std::string(100, '5') + std::string(140, '\0'));

  // A room past the end: no zones, no phases.
  ASSERT_EQ(door.finish([&] { loadRoom(door.run, 7); }).reason, EndReason::Returned);
  EXPECT_EQ(door.run.game.boardText, std::string(kRoomRecord, '\0'));
  EXPECT_EQ(door.run.game.phaseText, std::string(kRoomRecord, '\0'));
  // The file is only read.
  EXPECT_EQ(door.dir.read("ZONES.DAT"), file);
}

TEST_F(RoomFile, LoadingResetsNothingElse) {
  door.dir.write("ZONES.DAT", markedRecords(3));
  door.run.game.touch[1][0] = 3;
  ASSERT_EQ(door.finish([&] { loadRoom(door.run, 1); }).reason, EndReason::Returned);
  EXPECT_EQ(door.run.game.touch[1][0], 3);
}

TEST_F(RoomFile, NameMatchedWithoutRegardToCase) {
  door.dir.write("zones.dat", "5 ");
  ASSERT_EQ(door.finish([&] { readLevelCount(door.run); }).reason, EndReason::Returned);
  EXPECT_EQ(door.run.game.levelCount, 5);
  EXPECT_FALSE(door.dir.has("ZONES.DAT"));
}

TEST_F(RoomFile, MissingFileTakesTheErrorPathAndIsNeverCreated) {
  struct Case {
    const char* name;
    std::function<void()> step;
    std::string context;
  };
  for (const Case& c : std::vector<Case>{
           {"level_count", [&] { readLevelCount(door.run); }, "Error in parsing ZONES.DAT"},
           {"room", [&] { loadRoom(door.run, 1); }, "Error Opening Room File: ZONES.DAT"},
       }) {
    SCOPED_TRACE(c.name);
    door.run.game.levelCount = 4;
    RunEnd end = door.finish(c.step);
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.reason, EndReason::Error);
    EXPECT_EQ(end.message, c.context);
    bool shown = false;
    for (int row = 1; row <= kScreenRows; ++row)
      shown = shown || door.screen().rowText(row).find(c.context) != std::string::npos;
    EXPECT_TRUE(shown);
    EXPECT_FALSE(door.dir.has("ZONES.DAT"));
    EXPECT_EQ(door.run.game.levelCount, 4);
  }
}

TEST(ZoneNumbers, LettersOfEitherCaseOnly) {
  struct Case {
    unsigned char ch;
    int zone;
  };
  for (const Case& c : std::vector<Case>{{'A', 1}, {'Z', 26}, {'a', 1}, {'z', 26}, {'b', 2},
                                         {'@', 0}, {'[', 0}, {'`', 0}, {'{', 0}, {'1', 0},
                                         {' ', 0}, {0, 0}, {0xC1, 0}, {0xE1, 0}, {0xFF, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.ch));
    EXPECT_EQ(zoneNumber(c.ch), c.zone);
  }
}

TEST(ZonePhases, DigitsAreTheirValueAndAnythingElseZero) {
  GameState game;
  game.phaseText = std::string("1234567890 x\xB3\0", 14) + std::string(226, '9');
  std::vector<int> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 0};
  for (int k = 1; k <= 14; ++k) EXPECT_EQ(zonePhase(game, k), expected[static_cast<size_t>(k - 1)]) << k;
  // Characters past the 26th are no zone's.
  EXPECT_EQ(zonePhase(game, 27), 0);
  EXPECT_EQ(zonePhase(game, 0), 0);
}

TEST(ZonePhases, SetStoresOneDigitInItsPlace) {
  GameState game;
  game.phaseText = std::string(240, 'x');
  setZonePhase(game, 3, 0);
  setZonePhase(game, 26, 5);
  EXPECT_EQ(game.phaseText.substr(0, 4), "xx0x");
  EXPECT_EQ(game.phaseText[25], '5');
  EXPECT_EQ(zonePhase(game, 3), 0);
  EXPECT_EQ(zonePhase(game, 26), 5);
  // Out of range changes nothing.
  setZonePhase(game, 27, 1);
  setZonePhase(game, 0, 1);
  EXPECT_EQ(game.phaseText.substr(26), std::string(214, 'x'));
  EXPECT_EQ(game.phaseText[0], 'x');
}

}  // namespace
}  // namespace qubix

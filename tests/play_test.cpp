// A game through a zone set on a temporary door folder, driven by keys at the
// local keyboard: level progression, the room chooser, the play loop keys,
// the progress record and the score offered to the high-score table.

#include "game/play.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "core/session_state.h"
#include "game/room_file.h"
#include "records/player_file.h"
#include "support/test_door.h"

namespace qubix {
namespace {

using test::TestDoor;
using test::visible;

const std::string kLibrary =
    "%QX2.ANS\r\nPLAY SCREEN\r\n%ESC\r\n"
    "%QX4.ANS\r\n" +
    [] {
      // Room pictures everywhere, so that blanked rooms show.
      std::string lines;
      for (int row = 1; row <= 22; ++row) lines += std::string(79, 'R') + "\r\n";
      return lines;
    }() +
    "%ESC\r\n"
    "%QX7.ANS\r\nROOM SOLVED\r\n%ESC\r\n"
    "%QX15.ANS\r\nA PLACE\r\n%ESC\r\n"
    "%QX16.ANS\r\nZONE SET DONE\r\n%ESC\r\n"
    "%I1.ANS\r\nINSTRUCTIONS\r\n%ESC\r\n";

struct Room {
  std::vector<std::string> rows;
  std::string phases;
};

// One press of A solves it for 10 points.
const Room kEasy{{"", " A"}, "2"};
// Two presses of A: the first earns 10 and leaves it at phase 2.
const Room kTwoPresses{{"", " A"}, "3"};
// Pressing A puts B at phase 0.
const Room kLosing{{"", " AB"}, "21"};

std::string record(const Room& room) {
  std::string board(kRoomRecord, ' ');
  for (size_t r = 0; r < room.rows.size(); ++r)
    board.replace(r * kBoardColumns, room.rows[r].size(), room.rows[r]);
  std::string phases(kRoomRecord, ' ');
  phases.replace(0, room.phases.size(), room.phases);
  return board + phases;
}

// A room file with the header text and the given number of levels; every room
// is kEasy unless named in special (by room number).
std::string roomFile(const std::string& header, int levels, const std::map<int, Room>& special = {}) {
  std::string bytes = header;
  bytes.resize(kRoomRecord, ' ');
  for (int n = 1; n <= 9 * levels; ++n) {
    auto it = special.find(n);
    bytes += record(it == special.end() ? kEasy : it->second);
  }
  return bytes;
}

std::string progressText(const std::string& alias, const std::array<std::string, 10>& strings) {
  std::string bytes = alias;
  bytes.resize(20, ' ');
  for (const std::string& s : strings) bytes += (s + std::string(10, ' ')).substr(0, 10);
  bytes.resize(240, ' ');
  return bytes;
}

std::array<std::string, 10> noRooms() {
  std::array<std::string, 10> strings;
  strings.fill(std::string(10, ' '));
  return strings;
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t i = text.find(what); i != std::string::npos; i = text.find(what, i + 1)) ++n;
  return n;
}

class Play : public ::testing::Test {
 protected:
  void SetUp() override {
    door.dir.write("QX.MOD", kLibrary);
    door.connectCaller();
    qubix::Run& run = door.run;
    run.game.roomFile = "ZONES.DAT";
    run.game.zoneSetTitle = "`$Gold Rooms";
    run.player.alias = "Tester";
    run.player.progressFile = "ZONES.SAV";
    run.player.progressRecord = 1;
  }

  // Levels and solved rooms as the game starts: the progress record in the
  // file and in memory alike.
  void start(const std::string& fileBytes, int levelCount, const std::array<std::string, 10>& progress) {
    door.dir.write("ZONES.DAT", fileBytes);
    door.run.game.levelCount = levelCount;
    door.run.player.progress = progress;
    door.dir.write("ZONES.SAV", progressText("Tester", progress));
  }

  // Keys at the local keyboard, one a second from now on.
  void press(const std::vector<std::string>& keys) {
    double at = door.clock.now;
    for (const std::string& key : keys) door.console.type(key, at += 1);
  }

  RunEnd play() {
    door.link.takeSent();
    return door.finish([&] { playGame(door.run); });
  }

  std::string progressLevel(int level) { return door.dir.read("ZONES.SAV").substr(10 * level + 10, 10); }
  std::string scores() { return door.dir.read("Scores.Dat"); }

  TestDoor door;
};

TEST_F(Play, SolvedRoomIsWrittenAtOnce) {
  start(roomFile("2", 2), 2, noRooms());
  // Room 4, solved; a key for the solved screen; then nothing more, and the
  // caller idles out in the room chooser.
  press({"4", "a", " "});
  RunEnd end = play();
  EXPECT_EQ(end.reason, EndReason::HangUp);
  EXPECT_EQ(progressLevel(1), "   1      ");
  EXPECT_EQ(door.dir.read("ZONES.SAV").substr(0, 20), "Tester              ");
  EXPECT_EQ(door.dir.read("ZONES.SAV").size(), 240u);
  EXPECT_EQ(door.run.player.score, 10);
  EXPECT_EQ(door.run.game.roomNumber, 4);
  // The chooser came back with room 4 blanked and room 5 still shown.
  EXPECT_EQ(door.screen().rowText(15).substr(24, 9), std::string(9, ' '));
  EXPECT_EQ(door.screen().rowText(15).substr(35, 9), std::string(9, 'R'));
}

// The solved room is in the record before the solved screen waits for its
// key, so a call that ends at that screen keeps the room.
TEST_F(Play, RoomSolvedIsKeptWhenTheCallEndsAtTheSolvedScreen) {
  struct Case {
    const char* name;
    bool dropLine;  // else the caller idles out
  };
  for (const Case& c : std::vector<Case>{{"carrier_lost", true}, {"idle", false}}) {
    SCOPED_TRACE(c.name);
    std::array<std::string, 10> progress = noRooms();
    progress[0] = "1         ";
    start(roomFile("2", 2), 2, progress);
    press({"6", "A"});
    if (c.dropLine) door.link.dropCarrier(door.clock.now + 10);
    RunEnd end = play();
    EXPECT_EQ(end.reason, EndReason::HangUp);
    EXPECT_NE(door.link.takeSent().find("ROOM SOLVED"), std::string::npos);
    EXPECT_EQ(progressLevel(1), "1    1    ");
    door.link.carrier = true;
    door.link.carrierDropAt.reset();
    door.connectCaller();
  }
}

TEST_F(Play, LastRoomOfALevelMovesToTheNext) {
  std::array<std::string, 10> progress = noRooms();
  progress[0] = "111111111 ";
  progress[1] = "1111 1111 ";
  start(roomFile("3 ", 3), 3, progress);
  press({"5", "A", " ", "\x1b"});
  RunEnd end = play();
  EXPECT_EQ(end.reason, EndReason::Returned);
  EXPECT_EQ(door.run.game.roomNumber, 9 * 2 + 5 - 9);
  EXPECT_EQ(progressLevel(2), "111111111 ");
  EXPECT_EQ(door.run.game.level, 3);
  EXPECT_EQ(door.screen().rowText(9).substr(52, 2), " 3");
  EXPECT_EQ(door.screen().at(54, 9).fg, 14);
  // Level 3 shows all nine rooms.
  for (int room = 1; room <= 9; ++room) {
    int column = 25 + 11 * ((room - 1) % 3), row = 11 + 4 * ((room - 1) / 3);
    EXPECT_EQ(door.screen().rowText(row).substr(column - 1, 9), std::string(9, 'R')) << room;
  }
  // Escape in the chooser ended the game with the score offered.
  EXPECT_NE(scores().find("Tester              10"), std::string::npos);
}

TEST_F(Play, LastRoomOfTheLastLevelCompletesTheZoneSet) {
  std::array<std::string, 10> progress = noRooms();
  progress[0] = "11111111  ";
  start(roomFile("1", 1), 1, progress);
  press({"9", "A", " ", " "});
  RunEnd end = play();
  EXPECT_EQ(end.reason, EndReason::Returned);
  std::string sent = door.link.takeSent();
  EXPECT_LT(sent.find("ROOM SOLVED"), sent.find("ZONE SET DONE"));
  EXPECT_LT(sent.find("ZONE SET DONE"), sent.find("A PLACE"));
  // The record holds no solved room; the bonus went into the offered score.
  EXPECT_EQ(door.dir.read("ZONES.SAV"), progressText("Tester", noRooms()));
  EXPECT_EQ(door.run.player.score, 510);
  EXPECT_EQ(door.run.game.level, 1);
  EXPECT_NE(scores().find("Tester              510"), std::string::npos);
  EXPECT_EQ(door.console.pending(), 0u);
}

TEST_F(Play, FindLevel) {
  auto all = [](int levels) {
    std::array<std::string, 10> p = noRooms();
    for (int l = 0; l < levels; ++l) p[static_cast<size_t>(l)] = "111111111 ";
    return p;
  };
  struct Case {
    const char* name;
    int levelCount;
    std::array<std::string, 10> progress;
    int level;  // 0: the zone set is complete
  };
  std::vector<Case> cases = {
      {"nothing_solved", 3, noRooms(), 1},
      {"first_level_done", 3, all(1), 2},
      {"two_levels_done", 3, all(2), 3},
      {"all_three_done", 3, all(3), 0},
      {"count_zero_makes_level_one_last", 0, all(1), 0},
      {"negative_count_makes_level_one_last", -3, all(1), 0},
      {"negative_count_still_plays_level_one", -3, noRooms(), 1},
      {"count_one", 1, all(1), 0},
      {"count_above_ten_ends_after_ten", 12, all(10), 0},
      {"count_above_ten_plays_level_ten", 12, all(9), 10},
      {"any_non_zero_digit_counts", 2, {"123456789 "}, 2},
      {"zero_and_letters_do_not_count", 2, {"11110x111 "}, 1},
      {"tenth_character_not_looked_at", 2, {"11111111 1"}, 1},
  };
  // A level is never skipped: level 1 still has room 3.
  cases.push_back({"no_level_skipped", 3, all(2), 1});
  cases.back().progress[0] = "11 111111 ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    door.run.game.levelCount = c.levelCount;
    door.run.player.progress = c.progress;
    door.run.player.score = 7;
    door.run.game.level = 5;
    door.dir.write("ZONES.SAV", progressText("Tester", c.progress));
    press({" "});
    door.link.takeSent();
    LevelFound found = LevelFound::Level;
    ASSERT_EQ(door.finish([&] { found = findLevel(door.run); }).reason, EndReason::Returned);
    if (c.level == 0) {
      EXPECT_EQ(found, LevelFound::ZoneSetComplete);
      EXPECT_EQ(door.run.game.level, 1);
      EXPECT_EQ(door.run.player.score, 507);
      EXPECT_NE(door.link.sent.find("ZONE SET DONE"), std::string::npos);
      EXPECT_EQ(door.dir.read("ZONES.SAV"), progressText("Tester", noRooms()));
    } else {
      EXPECT_EQ(found, LevelFound::Level);
      EXPECT_EQ(door.run.game.level, c.level);
      EXPECT_EQ(door.run.player.score, 7);
      EXPECT_EQ(door.link.sent, "");
      EXPECT_EQ(door.dir.read("ZONES.SAV"), progressText("Tester", c.progress));
      door.clock.advance(1);
      door.console.readKey();
    }
  }
}

// A header written with a sign is the number it shows: the caller who solved
// level 1 of a "+2" zone set goes on to level 2 and keeps level 1 solved.
TEST_F(Play, ASignedHeaderKeepsTheLevelsItCounts) {
  std::array<std::string, 10> progress = noRooms();
  progress[0] = "111111111 ";
  start(roomFile("+2", 2), -1, progress);
  ASSERT_EQ(door.finish([&] { readLevelCount(door.run); }).reason, EndReason::Returned);
  EXPECT_EQ(door.run.game.levelCount, 2);
  door.run.game.level = 5;
  press({" "});
  LevelFound found = LevelFound::ZoneSetComplete;
  ASSERT_EQ(door.finish([&] { found = findLevel(door.run); }).reason, EndReason::Returned);
  EXPECT_EQ(door.run.game.level, 2);
  EXPECT_EQ(found, LevelFound::Level) << "the zone set is not complete";
  EXPECT_EQ(progressLevel(1), "111111111 ");
}

TEST_F(Play, CompletionBonusStopsAtTheLargestScore) {
  std::array<std::string, 10> progress = noRooms();
  progress[0] = "111111111 ";
  start(roomFile("1", 1), 1, progress);
  door.run.player.score = std::numeric_limits<std::int32_t>::max() - 100;
  press({" "});
  ASSERT_EQ(door.finish([&] { findLevel(door.run); }).reason, EndReason::Returned);
  EXPECT_EQ(door.run.player.score, std::numeric_limits<std::int32_t>::max());
}

TEST_F(Play, RestartPutsTheScoreBackAndReloadsTheRoom) {
  start(roomFile("1", 1, {{2, kTwoPresses}}), 1, noRooms());
  // Room 1 solved (10), room 2 pressed once (20), restarted (back to 10),
  // room 2 again from its file's phases: one press leaves it at 2 (20), and
  // the player gives up.
  press({"1", "A", " ", "2", "A", "2", "2", "A", "4"});
  RunEnd end = play();
  EXPECT_EQ(end.reason, EndReason::Returned);
  EXPECT_EQ(door.run.game.phaseText[0], '2');
  EXPECT_EQ(door.run.player.score, 20);
  EXPECT_EQ(progressLevel(1), "1         ");
  EXPECT_EQ(count(scores(), "Tester"), 1);
  EXPECT_NE(scores().find("Tester              20"), std::string::npos);
}

TEST_F(Play, KeysThatDoNothingInTheRoom) {
  start(roomFile("1", 1, {{1, kTwoPresses}}), 1, noRooms());
  press({"1", "5", "6", "7", "8", "9", "0", "[", "~", std::string(1, '\0') + "H", "\r", "B", "4"});
  RunEnd end = play();
  EXPECT_EQ(end.reason, EndReason::Returned);
  std::string sent = door.link.takeSent();
  // Drawn once when the room started, never again.
  EXPECT_EQ(count(sent, "\x1b[3;5H"), 1);
  EXPECT_EQ(door.run.player.score, 0);
  EXPECT_EQ(door.run.game.phaseText[0], '3');
  // One prompt for each key after the room was chosen.
  EXPECT_EQ(count(sent, "\x1b[21;76H"), 12);
}

TEST_F(Play, RedrawAndInstructions) {
  start(roomFile("1", 1, {{1, kTwoPresses}}), 1, noRooms());
  press({"1", "3", "1", " ", "4"});
  ASSERT_EQ(play().reason, EndReason::Returned);
  std::string sent = door.link.takeSent();
  EXPECT_EQ(count(sent, "\x1b[3;5H"), 3);
  EXPECT_EQ(count(sent, "PLAY SCREEN"), 3);
  EXPECT_LT(sent.find("INSTRUCTIONS"), sent.rfind("PLAY SCREEN"));
}

TEST_F(Play, LostRoomEndsTheGameWithTheScoreOfferedOnce) {
  start(roomFile("1", 1, {{2, kLosing}}), 1, noRooms());
  press({"1", "A", " ", "2", "A", " "});
  RunEnd end = play();
  EXPECT_EQ(end.reason, EndReason::Returned);
  EXPECT_EQ(door.run.player.score, 22);
  EXPECT_EQ(progressLevel(1), "1         ");
  EXPECT_EQ(count(scores(), "Tester"), 1);
  EXPECT_NE(scores().find("Tester              22"), std::string::npos);
}

// A room whose file leaves a zone at phase 0 shows the lost screen at every
// drawing, but play goes on until a shift or a command ends it: each way out
// offers the game's score once, however often the room was drawn.
TEST_F(Play, RoomLostByItsFileOffersTheScoreOnceHoweverOftenDrawn) {
  const Room kBroken{{"", " AB"}, "3x"};
  struct Case {
    const char* name;
    std::vector<std::string> inRoom;  // keys after the room was chosen
    std::int32_t score;
  };
  for (const Case& c : std::vector<Case>{
           // The first drawing, two redraws and the instructions, each closed
           // with a key; then the player gives up.
           {"give_up", {" ", "3", " ", "3", " ", "1", " ", "4"}, 10},
           // A redraw, then a shift: the shift's pass ends the room.
           {"shift", {" ", "3", " ", "A", " "}, 20},
       }) {
    SCOPED_TRACE(c.name);
    start(roomFile("1", 1, {{2, kBroken}}), 1, noRooms());
    door.dir.write("Scores.Dat", "");
    std::vector<std::string> keys = {"1", "A", " ", "2"};
    keys.insert(keys.end(), c.inRoom.begin(), c.inRoom.end());
    press(keys);
    RunEnd end = play();
    EXPECT_EQ(end.reason, EndReason::Returned) << end.message;
    EXPECT_EQ(door.run.player.score, c.score);
    EXPECT_EQ(door.console.pending(), 0u);
    std::string sent = door.link.takeSent();
    EXPECT_GE(count(sent, "GAME OVER"), 2);
    EXPECT_EQ(count(sent, "A PLACE"), 1);
    EXPECT_EQ(count(scores(), "Tester"), 1);
    EXPECT_NE(scores().find("Tester              " + std::to_string(c.score)), std::string::npos);
    // Room 1 stays solved; the lost room is not.
    EXPECT_EQ(progressLevel(1), "1         ");
  }
}

TEST_F(Play, EscapeInTheRoomOffersTheScoreAndEndsTheRun) {
  struct Case {
    const char* name;
    bool remote;  // the caller's Escape, on its own
  };
  for (const Case& c : std::vector<Case>{{"local_escape", false}, {"remote_escape", true}}) {
    SCOPED_TRACE(c.name);
    TestDoor fresh;
    fresh.dir.write("QX.MOD", kLibrary);
    fresh.connectCaller();
    fresh.run.game.roomFile = "ZONES.DAT";
    fresh.run.player.alias = "Tester";
    fresh.run.player.progressFile = "ZONES.SAV";
    fresh.run.player.progressRecord = 1;
    fresh.run.game.levelCount = 1;
    fresh.dir.write("ZONES.DAT", roomFile("1", 1, {{2, kTwoPresses}}));
    fresh.dir.write("ZONES.SAV", progressText("Tester", noRooms()));
    fresh.console.type("1", 1);
    fresh.console.type("A", 2);
    fresh.console.type(" ", 3);
    fresh.console.type("2", 4);
    fresh.console.type("A", 5);
    if (c.remote)
      fresh.link.receive("\x1b", 6);
    else
      fresh.console.type("\x1b", 6);
    RunEnd end = fresh.finish([&] { playGame(fresh.run); });
    EXPECT_EQ(end.reason, EndReason::HangUp);
    EXPECT_EQ(end.status, 0);
    EXPECT_NE(fresh.dir.read("Scores.Dat").find("Tester              20"), std::string::npos);
    EXPECT_FALSE(fresh.run.session.linkInUse);
    // Room 1 was kept; room 2 in play was not.
    EXPECT_EQ(fresh.dir.read("ZONES.SAV").substr(20, 10), "1         ");
  }
}

// A caller's cursor or function key is one key that the room ignores: its
// Escape does not end the game and its final letter shifts no zone.
TEST_F(Play, CallerCursorKeysInTheRoomDoNothing) {
  for (std::string sequence :
       {"\x1b[C", "\x1b[A", "\x1bOA", "\x1b[1;5A", "\x1bOP", "\x1b[15~"}) {
    SCOPED_TRACE(visible(sequence));
    start(roomFile("1", 1, {{1, kTwoPresses}}), 1, noRooms());
    door.dir.write("Scores.Dat", "");
    door.console.type("1", door.clock.now + 1);
    door.link.receive(sequence, door.clock.now + 2);
    door.link.receive("4", door.clock.now + 3);
    RunEnd end = play();
    EXPECT_EQ(end.reason, EndReason::Returned) << end.message;
    EXPECT_EQ(door.run.game.phaseText[0], '3');  // zone A not shifted
    EXPECT_EQ(door.run.player.score, 0);
    EXPECT_TRUE(door.run.session.linkInUse);
    EXPECT_EQ(door.link.pending(), 0u);
  }
}

TEST_F(Play, RoomChooserPromptsAgainForKeysThatPickNoRoom) {
  std::array<std::string, 10> progress = noRooms();
  progress[0] = "1 1       ";
  start(roomFile("1", 1), 1, progress);
  press({"0", "x", "1", "3", std::string(1, '\0') + "H", "\r", "\x7f", "6"});
  door.link.takeSent();
  RoomChoice choice = RoomChoice::Left;
  ASSERT_EQ(door.finish([&] { choice = chooseRoom(door.run); }).reason, EndReason::Returned);
  EXPECT_EQ(door.run.game.room, 6);
  EXPECT_EQ(choice, RoomChoice::Chosen);
  std::string sent = door.link.takeSent();
  EXPECT_EQ(count(sent, "\x1b[23;55H"), 8);
  // Rooms 1 and 3 blanked in white on black, room 2 shown.
  for (int row = 11; row <= 13; ++row) {
    EXPECT_EQ(door.screen().rowText(row).substr(24, 9), std::string(9, ' '));
    EXPECT_EQ(door.screen().rowText(row).substr(35, 9), std::string(9, 'R'));
    EXPECT_EQ(door.screen().rowText(row).substr(46, 9), std::string(9, ' '));
  }
  EXPECT_EQ(door.screen().rowText(14).substr(24, 9), std::string(9, 'R'));
}

TEST_F(Play, RoomChooserCentresTheTitle) {
  struct Case {
    std::string title;
    int column;
  };
  for (const Case& c : std::vector<Case>{{"`$Gold Rooms", 35}, {"`%" + std::string(75, 'T'), 1},
                                         {std::string(74, 'U'), 3}}) {
    SCOPED_TRACE(c.column);
    start(roomFile("1", 1), 1, noRooms());
    door.run.game.zoneSetTitle = c.title;
    press({"1"});
    ASSERT_EQ(door.finish([&] { chooseRoom(door.run); }).reason, EndReason::Returned);
    char first = c.title[c.title[0] == '`' ? 2 : 0];
    EXPECT_EQ(door.screen().at(c.column, 8).ch, static_cast<unsigned char>(first));
    if (c.column > 1) {
      EXPECT_EQ(door.screen().at(c.column - 1, 8).ch, 'R');
    }
  }
}

TEST_F(Play, RoomChooserEscapeLeavesWithTheRoomUnchanged) {
  start(roomFile("1", 1), 1, noRooms());
  door.run.game.room = 4;
  press({"x", "\x1b"});
  RoomChoice choice = RoomChoice::Chosen;
  ASSERT_EQ(door.finish([&] { choice = chooseRoom(door.run); }).reason, EndReason::Returned);
  EXPECT_EQ(choice, RoomChoice::Left);
  EXPECT_EQ(door.run.game.room, 4);
}

TEST_F(Play, RoomChooserEscapeEndsTheGameWithTheScoreOffered) {
  start(roomFile("1", 1), 1, noRooms());
  door.run.player.score = 99;  // from an earlier game: a game starts at 0
  press({"\x1b"});
  ASSERT_EQ(play().reason, EndReason::Returned);
  EXPECT_EQ(door.run.player.score, 0);
  EXPECT_EQ(door.run.game.roomStartScore, 0);
  // A score of 0 takes no place in an empty table.
  EXPECT_EQ(scores().find("Tester"), std::string::npos);
}

TEST_F(Play, RoomPastTheEndOfTheFileIsNeverHandedOut) {
  // The header promises two levels; the file holds one.
  start(roomFile("2", 1), 2, {"111111111 "});
  // The room has no zones: the first pass shows it solved, but only a shift
  // can end a room, and nothing can be shifted.
  press({"1", " ", "A", "5", "3", " ", "4"});
  RunEnd end = play();
  EXPECT_EQ(end.reason, EndReason::Returned);
  EXPECT_EQ(door.run.game.roomNumber, 10);
  EXPECT_EQ(door.run.game.boardText, std::string(kRoomRecord, '\0'));
  EXPECT_EQ(progressLevel(2), std::string(10, ' '));
  EXPECT_EQ(door.run.player.score, 0);
}

TEST_F(Play, MissingRoomFileTakesTheErrorPath) {
  start(roomFile("1", 1), 1, noRooms());
  ASSERT_TRUE(door.dir.has("ZONES.DAT"));
  std::remove(door.dir.file("ZONES.DAT").c_str());
  press({"3"});
  RunEnd end = play();
  EXPECT_EQ(end.reason, EndReason::Error);
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.message, "Error Opening Room File: ZONES.DAT");
  EXPECT_FALSE(door.dir.has("ZONES.DAT"));
  EXPECT_EQ(door.dir.read("ZONES.SAV"), progressText("Tester", noRooms()));
}

}  // namespace
}  // namespace qubix

// The sysop's changes to the records, checked through the door's own code:
// a wall line taken off is gone from the wall the door shows next, a retired
// player signs up again as a new caller, a renamed player is found under the
// new alias with the progress of the old one, and every refused change
// leaves the files as they were.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/record_codecs.h"
#include "core/text.h"
#include "records/default_files.h"
#include "records/high_scores.h"
#include "records/player_file.h"
#include "records/record_edits.h"
#include "support/flow_door.h"
#include "terminal/output.h"
#include "visit/signup.h"
#include "visit/wall.h"

namespace qubix::test {
namespace {

const std::vector<ZoneSet> kSets{{"First", "DEFAULT.DAT", "DEFAULT.SAV"},
                                 {"Second", "SECOND.DAT", "SECOND.SAV"}};

std::string oldWall() {
  std::string lines;
  for (int n = 1; n <= wall::kLines; ++n)
    lines += wall::encode({"`%Old line " + std::to_string(n), "`$Writer " + std::to_string(n)});
  return lines;
}

std::string entryOf(const std::string& bbs, const std::string& alias) {
  return players::encode({bbs, alias, "11-30-2026", 3});
}

std::string progressOf(const std::string& alias, const std::string& level1) {
  return progress::encode({alias, {level1}});
}

// Three players, Bob with rooms solved in both zone sets.
struct PlayersDoor : FlowDoor {
  PlayersDoor() {
    run.session.zoneSets = kSets;
    dir.write("PLAYERS.DAT", entryOf("Ann Arbor", "`2Ann") + entryOf("Bob Smith", "Bob") +
                                 entryOf("Cid Moss", "Cid"));
    dir.write("DEFAULT.SAV", progressOf("`2Ann", "1        ") + progressOf("Bob", "11 1     ") +
                                 progressOf("Cid", "1        "));
    dir.write("SECOND.SAV", progressOf("Bob", "1111     "));
  }
  // The door's search of a progress file, as a caller entering the zone set
  // starts it.
  std::optional<std::string> progressFound(const std::string& file, const std::string& alias) {
    run.player.progressFile = file;
    if (!findProgress(run, alias).found()) return std::nullopt;
    return run.player.progress[0];
  }
  std::map<std::string, std::string> files() {
    std::map<std::string, std::string> all;
    for (const char* name : {"PLAYERS.DAT", "DEFAULT.SAV", "SECOND.SAV"}) all[name] = dir.read(name);
    return all;
  }
};

class WallLineDeleted : public ::testing::TestWithParam<int> {};

TEST_P(WallLineDeleted, IsGoneFromTheWallTheDoorShowsNext) {
  const int gone = GetParam();
  FlowDoor door;
  door.dir.write(wall::kFile, oldWall());
  std::optional<wall::Line> line = deleteWallLine(door.run, gone);
  ASSERT_TRUE(line);
  EXPECT_EQ(trimRight(line->message), "`%Old line " + std::to_string(gone));

  // The door shows the wall, then a caller adds a line: the empty line at
  // the top is pushed off, as the line before the deleted one would have
  // been had it never been written.
  door.run.player.alias = "Tess";
  door.keys({"A"});
  door.line("New line");
  door.line("");
  door.keys({"Q"});
  RunEnd end = door.finish([&] { showWall(door.run); });
  ASSERT_EQ(end.reason, EndReason::Returned) << end.message;

  std::vector<std::string> before{""};  // what the door showed before the addition
  for (int n = 1; n <= wall::kLines; ++n)
    if (n != gone) before.push_back("Old line " + std::to_string(n));
  const Picture& first = door.console.keysTaken.at(0).second;
  const Picture& last = door.console.keysTaken.back().second;
  for (int n = 1; n <= wall::kLines; ++n) {
    std::string expected = before[static_cast<size_t>(n - 1)];
    EXPECT_EQ(trimRight(first.at(6, 2 * n + 4, 12)), expected) << "line " << n;
    std::string after = n < wall::kLines ? before[static_cast<size_t>(n)] : "New line";
    EXPECT_EQ(trimRight(last.at(6, 2 * n + 4, 12)), after) << "line " << n << " after the addition";
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, WallLineDeleted, ::testing::Values(1, 4, 8),
                         [](const auto& p) { return "Line" + std::to_string(p.param); });

TEST(WallEdits, OutOfRangeChangesNothingAndClearEmptiesEveryLine) {
  FlowDoor door;
  door.dir.write(wall::kFile, oldWall());
  for (int n : {0, 9, -1}) EXPECT_FALSE(deleteWallLine(door.run, n)) << n;
  EXPECT_EQ(door.dir.read(wall::kFile), oldWall());
  clearWall(door.run);
  std::string cleared = door.dir.read(wall::kFile);
  ASSERT_EQ(cleared.size(), 640u);
  for (int n = 1; n <= wall::kLines; ++n)
    EXPECT_EQ(trimRight(wall::decode(recordOf(cleared, n, wall::kLength)).message), "") << n;
}

TEST(WallEdits, AMissingWallIsAnErrorAndIsNotCreated) {
  FlowDoor door;
  EXPECT_THROW(deleteWallLine(door.run, 1), FileError);
  EXPECT_THROW(clearWall(door.run), FileError);
  EXPECT_FALSE(door.dir.has(wall::kFile));
}

TEST(RetiredPlayer, SignsUpAgainAsANewCaller) {
  PlayersDoor door;
  ASSERT_TRUE(retirePlayer(door.run, "BOB"));
  // Freed as the daily event frees: entry and progress records "DELETED".
  std::string players = door.dir.read("PLAYERS.DAT");
  EXPECT_TRUE(markedDeleted(recordOf(players, 2, players::kLength)));
  EXPECT_TRUE(markedDeleted(recordOf(door.dir.read("DEFAULT.SAV"), 2, progress::kLength)));
  EXPECT_TRUE(markedDeleted(recordOf(door.dir.read("SECOND.SAV"), 1, progress::kLength)));

  // The caller is a new player: the lookup finds nobody, the sign-up takes
  // the same alias into the freed entry, and the zone sets start afresh.
  EXPECT_EQ(lookupPlayer(door.run, "Bob Smith", PlayerKey::BbsName), "");
  door.run.session.bbsName = "Bob Smith";
  door.keys({"Y", "Y", "Y", "Y"});
  door.line("Bob");
  door.keys({"Y"});
  RunEnd end = door.finish([&] { signUp(door.run); });
  ASSERT_EQ(end.reason, EndReason::Returned) << end.message;
  EXPECT_EQ(players::decode(recordOf(door.dir.read("PLAYERS.DAT"), 2, players::kLength)).alias, "Bob");
  EXPECT_EQ(lookupPlayer(door.run, "Bob Smith", PlayerKey::BbsName), "Bob");
  EXPECT_EQ(door.progressFound("DEFAULT.SAV", "Bob"), std::nullopt);
  EXPECT_EQ(door.progressFound("SECOND.SAV", "Bob"), std::nullopt);
  // The other players are untouched.
  EXPECT_EQ(door.progressFound("DEFAULT.SAV", "`2Ann"), "1         ");
}

TEST(RetiredPlayer, UnknownAliasWritesNothing) {
  PlayersDoor door;
  auto before = door.files();
  EXPECT_FALSE(retirePlayer(door.run, "Dan"));
  EXPECT_EQ(door.files(), before);
}

TEST(RenamedPlayer, IsFoundUnderTheNewAliasWithTheProgress) {
  PlayersDoor door;
  Rename done = renamePlayer(door.run, "bob", "`4Robert  ");
  ASSERT_EQ(done.result, RenameResult::Renamed);
  EXPECT_EQ(done.entry, 2);
  EXPECT_EQ(done.oldAlias, "Bob");
  // Everything else of the entry is as it was: a rename is no visit.
  players::Entry entry = players::decode(recordOf(door.dir.read("PLAYERS.DAT"), 2, players::kLength));
  EXPECT_EQ(entry.bbsName, "Bob Smith");
  EXPECT_EQ(entry.lastVisit, "11-30-2026");
  EXPECT_EQ(entry.absence, 3);
  // The door's start-up lookup by BBS name gives the new alias ...
  EXPECT_EQ(lookupPlayer(door.run, "Bob Smith", PlayerKey::BbsName), "`4Robert");
  // ... under which both zone sets hold the old progress; the old alias
  // holds nothing any more, so a new "Bob" would start afresh.
  EXPECT_EQ(door.progressFound("DEFAULT.SAV", "`4Robert"), "11 1      ");
  EXPECT_EQ(door.progressFound("SECOND.SAV", "`4robert"), "1111      ");
  EXPECT_EQ(door.progressFound("DEFAULT.SAV", "Bob"), std::nullopt);
  EXPECT_EQ(door.progressFound("SECOND.SAV", "Bob"), std::nullopt);
}

TEST(RenamedPlayer, TakesTheProgressPastARecordOfTheNewAliasThatNobodyHolds) {
  // "Robert" left a record before Bob's, and no entry: the door's search for
  // "Robert" stops there, so that record must carry Bob's progress.
  PlayersDoor door;
  door.dir.write("DEFAULT.SAV", progressOf("Robert", "111111111") + progressOf("Bob", "1        "));
  door.dir.write("SECOND.SAV", progressOf("Robert", "111111111"));  // Bob has none here
  ASSERT_EQ(renamePlayer(door.run, "Bob", "Robert").result, RenameResult::Renamed);
  EXPECT_EQ(door.progressFound("DEFAULT.SAV", "Robert"), "1         ");
  EXPECT_EQ(door.progressFound("SECOND.SAV", "Robert"), "          ");
  EXPECT_EQ(door.progressFound("DEFAULT.SAV", "Bob"), std::nullopt);
}

TEST(RenamedPlayer, MayChangeTheColoursOfTheirOwnAlias) {
  PlayersDoor door;
  ASSERT_EQ(renamePlayer(door.run, "Bob", "`%B`7ob").result, RenameResult::Renamed);
  EXPECT_EQ(lookupPlayer(door.run, "Bob Smith", PlayerKey::BbsName), "`%B`7ob");
  EXPECT_EQ(door.progressFound("DEFAULT.SAV", "`%B`7ob"), "11 1      ");
}

struct RefusedCase {
  const char* name;
  std::string from, to;
  RenameResult result;
  AliasFault fault = AliasFault::None;
};

class RefusedRename : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedRename, WritesNothing) {
  const RefusedCase& c = GetParam();
  PlayersDoor door;
  auto before = door.files();
  Rename done = renamePlayer(door.run, c.from, c.to);
  EXPECT_EQ(done.result, c.result);
  EXPECT_EQ(done.fault, c.fault);
  EXPECT_EQ(door.files(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Aliases, RefusedRename,
    ::testing::Values(
        RefusedCase{"UnknownPlayer", "Dan", "Daniel", RenameResult::UnknownAlias},
        RefusedCase{"TakenInOtherColours", "Bob", "`%ANN", RenameResult::Taken},
        RefusedCase{"Empty", "Bob", "", RenameResult::Refused, AliasFault::TooShort},
        RefusedCase{"BlanksOnly", "Bob", "   ", RenameResult::Refused, AliasFault::TooShort},
        RefusedCase{"TooLong", "Bob", std::string(21, 'R'), RenameResult::Refused, AliasFault::TooLong},
        RefusedCase{"Deleted", "Bob", "Deleted Bob", RenameResult::Refused, AliasFault::Deleted},
        RefusedCase{"Tilde", "Bob", "Bo~b", RenameResult::Refused, AliasFault::Tilde},
        RefusedCase{"ControlByte", "Bob", "Bo\tb", RenameResult::Refused, AliasFault::RefusedByte},
        RefusedCase{"EightBitCsi", "Bob", "Bo\x9B" "b", RenameResult::Refused, AliasFault::RefusedByte}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ProgressReset, ClearsTheChosenZoneSetsOnly) {
  PlayersDoor door;
  EXPECT_EQ(resetProgress(door.run, "bob", "second.sav"), 1);
  EXPECT_EQ(door.progressFound("SECOND.SAV", "Bob"), "          ");
  EXPECT_EQ(door.progressFound("DEFAULT.SAV", "Bob"), "11 1      ");
  EXPECT_EQ(resetProgress(door.run, "Bob"), 2);
  EXPECT_EQ(door.progressFound("DEFAULT.SAV", "Bob"), "          ");
  // The record keeps the alias as stored, and its place.
  EXPECT_EQ(progress::decode(recordOf(door.dir.read("DEFAULT.SAV"), 2, progress::kLength)).alias, "Bob");
  EXPECT_EQ(door.progressFound("DEFAULT.SAV", "Cid"), "1         ");
}

TEST(ScoreEdits, ARowTakenOutLetsTheRowsBelowMoveUp) {
  TestDoor door;
  door.dir.write(scores::kFile, defaultScores());
  std::optional<scores::Row> gone = deleteScoreRow(door.run, 2);
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->name, "`$Dr. Vantor");
  ScoreTable table = loadScores(door.run);
  EXPECT_EQ(table.scores[0], 100);
  EXPECT_EQ(table.scores[1], 80);
  EXPECT_EQ(table.names[3], "`2Grimwald");
  EXPECT_EQ(table.names[4], "");
  EXPECT_EQ(door.dir.read(scores::kFile).size(), 800u);
  EXPECT_FALSE(deleteScoreRow(door.run, 21));
  EXPECT_FALSE(deleteScoreRow(door.run, 0));
  // A reset leaves the table a new installation starts with, byte for byte.
  writeDefaultScores(door.run);
  EXPECT_EQ(door.dir.read(scores::kFile), defaultScores());
}

}  // namespace
}  // namespace qubix::test

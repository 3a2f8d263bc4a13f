// The data files of a fresh door folder, byte for byte, and that files
// already there are never replaced, whatever they hold.

#include "records/default_files.h"

#include <gtest/gtest.h>

#include <strings.h>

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

using test::TestDoor;
using test::visible;

const std::string kFiller(2, '\0');

// Start-up's order: the caller's lookup, then the default files.
struct FreshFolder : testing::Test {
  TestDoor door;
  void SetUp() override {
    door.run.session.errorContext = "Error Checking for New Player";
    RunEnd end = door.finish([&] {
      lookupPlayer(door.run, "New Caller", 1);
      ensureDefaultFiles(door.run);
    });
    ASSERT_EQ(end.reason, EndReason::Returned);
  }
};

TEST_F(FreshFolder, HoldsAnEmptyPlayersFile) {
  ASSERT_TRUE(door.dir.has("PLAYERS.DAT"));
  EXPECT_EQ(door.dir.read("PLAYERS.DAT"), "");
}

TEST_F(FreshFolder, HoldsTheDefaultWall) {
  std::string wall = door.dir.read("Wis-Wall.Dat");
  ASSERT_EQ(wall.size(), 640u);
  EXPECT_EQ(visible(wall.substr(0, 80)),
            visible(pad("`%Welcome to Qubix, A cool puzzle-game", 44) +
                    pad("`$T`6he `$A`6uthor", 20) + std::string(14, ' ') + kFiller));
  for (size_t n = 1; n < 8; ++n) {
    std::string record = wall.substr(n * 80, 80);
    SCOPED_TRACE("record " + std::to_string(n + 1));
    EXPECT_EQ(record.substr(0, 2), "`%");
    EXPECT_NE(record.substr(2, 42), std::string(42, ' ')) << "a message of its own";
    EXPECT_EQ(record.substr(44, 20), pad("`$T`6he `$A`6uthor", 20));
    EXPECT_EQ(record.substr(64, 14), std::string(14, ' '));
    EXPECT_EQ(record.substr(78), kFiller);
    for (unsigned char ch : record.substr(0, 78)) EXPECT_TRUE(ch >= 32 && ch < 127);
  }
}

TEST_F(FreshFolder, HoldsTheZoneSetListOfTheDefaultSet) {
  EXPECT_EQ(door.dir.read("QUBIX.DAT"), "`%Q`7u`4bix - `%O`7r`4iginal `%S`7e`4t!\r\nDEFAULT\r\n");
}

TEST_F(FreshFolder, HoldsTheDefaultHighScores) {
  std::string table = door.dir.read("Scores.Dat");
  ASSERT_EQ(table.size(), 800u);
  const std::vector<std::string> rows{
      "`%O`7rin `%V`7elmar 100", "`$Dr. Vantor        90", "`5Nurse Mirel       80",
      "`5Nurse Bram        70", "`2Grimwald          60"};
  for (size_t n = 0; n < 20; ++n) {
    std::string text = n < rows.size() ? rows[n] : "";
    EXPECT_EQ(visible(table.substr(n * 40, 40)), visible(pad(text, 38) + kFiller))
        << "row " << n + 1;
  }
}

TEST_F(FreshFolder, HoldsTodaysDate) {
  EXPECT_EQ(door.dir.read("TheDate.Dat"), door.clock.dateText + "\r\n");
}

TEST_F(FreshFolder, ASecondStartChangesNothing) {
  std::vector<std::string> names{"Wis-Wall.Dat", "QUBIX.DAT", "Scores.Dat", "TheDate.Dat"};
  std::vector<std::string> before;
  for (const auto& name : names) before.push_back(door.dir.read(name));
  door.clock.dateText = "12-21-2026";
  ensureDefaultFiles(door.run);
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(door.dir.read(names[i]), before[i]) << names[i];
}

// Each file in turn already there, damaged or under another spelling: it is
// kept as it is and the others are still created.
struct PresentCase {
  const char* name;
  std::string file;  // as it stands in the folder
  std::string content;
};
void PrintTo(const PresentCase& c, std::ostream* os) { *os << c.name; }

class PresentTest : public testing::TestWithParam<PresentCase> {};

TEST_P(PresentTest, AFileThatIsThereIsLeftAlone) {
  const PresentCase& c = GetParam();
  TestDoor door;
  door.dir.write(c.file, c.content);
  ensureDefaultFiles(door.run);
  EXPECT_EQ(door.dir.read(c.file), c.content);
  std::vector<std::string> names{"Wis-Wall.Dat", "QUBIX.DAT", "Scores.Dat", "TheDate.Dat"};
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(door.dir.path()))
    if (entry.path().filename().string()[0] != '.') ++entries;
  EXPECT_EQ(entries, names.size()) << "one file for each name, no second spelling";
  for (const auto& name : names) {
    if (strcasecmp(name.c_str(), c.file.c_str()) == 0) continue;
    EXPECT_FALSE(door.dir.read(name).empty()) << name << " was created";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PresentTest,
    testing::Values(PresentCase{"EmptyWall", "Wis-Wall.Dat", ""},
                    PresentCase{"ShortWallOtherCase", "WIS-WALL.DAT", "only a few bytes"},
                    PresentCase{"OneTitleZoneSetList", "qubix.dat", "`%Lonely title\r\n"},
                    PresentCase{"DamagedScores", "Scores.Dat", std::string(55, '\xFF')},
                    PresentCase{"EmptyDateFile", "thedate.dat", ""},
                    PresentCase{"OldDate", "TheDate.Dat", "01-01-1999\r\n"}),
    [](const testing::TestParamInfo<PresentCase>& i) { return std::string(i.param.name); });

// A name that is there but cannot be read is an error, not a missing file:
// the door must not put a default in its place.
TEST(DefaultFiles, AnUnreadableFileTakesTheErrorPathAndStaysThere) {
  TestDoor door;
  std::filesystem::create_directory(door.dir.file("Scores.Dat"));
  std::filesystem::create_directory(door.dir.file("Scores.Dat/inside"));
  door.run.session.errorContext = "Error Checking for New Player";
  RunEnd end = door.finish([&] { ensureDefaultFiles(door.run); });
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.message, "Error Checking for New Player");
  EXPECT_TRUE(std::filesystem::is_directory(door.dir.file("Scores.Dat/inside")));
  EXPECT_TRUE(door.dir.has("Wis-Wall.Dat")) << "files before it were created";
  EXPECT_FALSE(door.dir.has("TheDate.Dat")) << "nothing after the failure";
  EXPECT_FALSE(door.run.session.inFileOperation);
}

}  // namespace
}  // namespace qubix

// The sysop's tool as a process on a door folder made by the door's own
// code: what each command prints, in plain text, on a terminal and as JSON;
// the exit status of every error with the files left as they were; the
// bulletins written whole into their file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/record_codecs.h"
#include "platform_pty.h"
#include "records/default_files.h"
#include "support/program.h"
#include "support/test_door.h"

namespace qubix::test {
namespace {

const std::string kTool = std::string(QUBIX_BINARY_DIR) + "/qubix-sysop";

std::string shellWord(const std::string& arg) {
  std::string out = "'";
  for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct Result {
  int status;
  std::string out, err;
};

// A door folder as the door leaves it after a few visits, and the tool run
// on it.
struct SysopFolder {
  SysopFolder() {
    ensureDefaultFiles(door.run);
    door.dir.write("PLAYERS.DAT", players::encode({"Ann Arbor", "`2Ann", "12-01-2026", 0}) +
                                      players::freedEntry() +
                                      players::encode({"Bob Smith", "B\x94" "b", "12-02-2026", 4}));
    door.dir.write("DEFAULT.SAV", progress::encode({"B\x94" "b", {"11 1     ", "1        "}}));
  }
  TestDoor door;
  TempDir scratch;

  Result tool(const std::vector<std::string>& args, const std::string& stdoutTo = "") {
    std::string command = test::programShellCommand(kTool) + " -d " + shellWord(door.dir.path());
    for (const std::string& arg : args) command += " " + shellWord(arg);
    std::string out = stdoutTo.empty() ? scratch.file("out") : stdoutTo;
    command += " >" + shellWord(out) + " 2>" + shellWord(scratch.file("err")) + " </dev/null";
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, scratch.read("out"), scratch.read("err")};
  }

  // The folder's files but the lock files, which every locked operation may
  // leave behind empty.
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> all;
    for (const auto& entry : std::filesystem::directory_iterator(door.dir.path())) {
      std::string name = entry.path().filename().string();
      if (name.size() > 5 && name.front() == '.' && name.ends_with(".lock")) continue;
      all[name] = door.dir.read(name);
    }
    return all;
  }
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(SysopTool, ListsAsTheCallerSeesWithoutColoursWhenNotATerminal) {
  SysopFolder folder;
  Result players = folder.tool({"players"});
  ASSERT_EQ(players.status, 0) << players.err;
  EXPECT_TRUE(has(players.out, "Ann Arbor")) << players.out;
  EXPECT_TRUE(has(players.out, "B\xC3\xB6" "b")) << players.out;  // code page 437 in UTF-8
  EXPECT_FALSE(has(players.out, "`2")) << players.out;
  EXPECT_FALSE(has(players.out, "\x1b")) << players.out;
  EXPECT_FALSE(has(players.out, "DELETED")) << players.out;
  EXPECT_TRUE(has(folder.tool({"players", "--all"}).out, "DELETED"));

  Result player = folder.tool({"player", "b\xC3\xB6" "B"});
  ASSERT_EQ(player.status, 0) << player.err;
  EXPECT_TRUE(has(player.out, "rooms solved per level: 3 1 0")) << player.out;

  Result wall = folder.tool({"wall"});
  EXPECT_TRUE(has(wall.out, "1  Welcome to Qubix, A cool puzzle-game")) << wall.out;
  Result scores = folder.tool({"scores"});
  EXPECT_TRUE(has(scores.out, " 2  Dr. Vantor")) << scores.out;
}

TEST(SysopTool, JsonKeepsTheStoredTextBesideTheShownOne) {
  SysopFolder folder;
  Result scores = folder.tool({"scores", "--json"});
  ASSERT_EQ(scores.status, 0) << scores.err;
  EXPECT_TRUE(has(scores.out, "\"name\": \"Orin Velmar\",\n      \"nameRaw\": \"`%O`7rin `%V`7elmar\""))
      << scores.out;
  Result players = folder.tool({"players", "--json"});
  EXPECT_TRUE(has(players.out, "\"alias\": \"B\xC3\xB6" "b\"")) << players.out;
  EXPECT_EQ(players.out.front(), '{');
  Result player = folder.tool({"player", "b\xC3\xB6" "B", "--json"});
  ASSERT_EQ(player.status, 0) << player.err;
  EXPECT_TRUE(has(player.out, "\"roomsSolved\": 4")) << player.out;
  EXPECT_TRUE(has(player.out, "\"progressFile\": \"DEFAULT.SAV\"")) << player.out;
}

TEST(SysopTool, ColoursTheTextOnATerminal) {
  SysopFolder folder;
  Pty terminal;
  terminal.startDrain();
  Result scores = folder.tool({"scores"}, terminal.path());
  ASSERT_EQ(scores.status, 0) << scores.err;
  // The door's colours: names in cyan unless they carry codes of their own.
  EXPECT_TRUE(terminal.drainedContains("\x1b[1;37;40mO\x1b[0;37;40mrin ")) << visible(terminal.drained());
  EXPECT_TRUE(terminal.drainedContains("\x1b[1;33;40mDr. Vantor")) << visible(terminal.drained());
}

struct ErrorCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* message;  // on standard error
};

class SysopToolError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SysopToolError, SaysWhyAndWritesNothing) {
  const ErrorCase& c = GetParam();
  SysopFolder folder;
  auto before = folder.files();
  Result result = folder.tool(c.args);
  EXPECT_EQ(result.status, c.status) << result.err;
  EXPECT_TRUE(has(result.err, c.message)) << result.err;
  EXPECT_EQ(result.out, "");
  if (c.status == 2) {
    EXPECT_TRUE(has(result.err, "usage: qubix-sysop")) << result.err;
  }
  EXPECT_EQ(folder.files(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, SysopToolError,
    ::testing::Values(
        ErrorCase{"UnknownAlias", {"player", "Dan"}, 1, "no player has the alias Dan"},
        ErrorCase{"DeleteUnknown", {"delete", "Dan"}, 1, "no player has the alias Dan"},
        ErrorCase{"RenameTaken", {"rename", "B\xC3\xB6" "b", "`4ANN"}, 1, "another player has the alias"},
        ErrorCase{"RenameDeleted", {"rename", "B\xC3\xB6" "b", "DELETED"}, 1, "DELETED"},
        ErrorCase{"RenameNotInCp437", {"rename", "B\xC3\xB6" "b", "\xE2\x82\xAC" "uro"}, 1, "cannot store"},
        ErrorCase{"UnknownZoneSet", {"reset", "Ann", "C"}, 1, "no zone set C"},
        ErrorCase{"WallLineOutOfRange", {"wall", "delete", "9"}, 1, "no line 9"},
        ErrorCase{"WallLineZero", {"wall", "delete", "0"}, 1, "no line 0"},
        ErrorCase{"ScoreRowOutOfRange", {"scores", "delete", "21"}, 1, "no row 21"},
        ErrorCase{"UnknownCommand", {"frobnicate"}, 2, "unknown command frobnicate"},
        ErrorCase{"MissingOperand", {"rename", "Ann"}, 2, "rename ALIAS NEW"},
        ErrorCase{"UnknownOption", {"wall", "--colour"}, 2, "unknown option --colour"},
        ErrorCase{"UnknownFormat", {"bulletin", "pdf"}, 2, "no bulletin format pdf"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SysopTool, RefusesAFolderWithoutTheDoorsFilesAndCreatesNone) {
  SysopFolder folder;
  TempDir empty;
  std::string command = test::programShellCommand(kTool) + " -d " + shellWord(empty.path()) + " players >/dev/null 2>" +
                        shellWord(folder.scratch.file("err"));
  int status = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_TRUE(has(folder.scratch.read("err"), "none of the door's files"));
  EXPECT_TRUE(std::filesystem::is_empty(empty.path()));
}

TEST(SysopTool, HelpTellsEveryCommand) {
  SysopFolder folder;
  Result all = folder.tool({"--help"});
  EXPECT_EQ(all.status, 0);
  for (const char* command : {"players", "player ALIAS", "delete ALIAS", "rename ALIAS NEW",
                              "reset ALIAS [SET]", "wall delete N", "wall clear", "scores delete N",
                              "scores reset", "bulletin ans|txt|html|json"})
    EXPECT_TRUE(has(all.out, command)) << command;
  EXPECT_TRUE(has(all.out, "Exit status")) << all.out;
  Result one = folder.tool({"reset", "--help"});
  EXPECT_EQ(one.status, 0);
  EXPECT_TRUE(has(one.out, "letter")) << one.out;
}

TEST(SysopTool, ChangesWhatItIsAskedAndPrintsWhatItTookOut) {
  SysopFolder folder;
  Result line = folder.tool({"wall", "delete", "1"});
  ASSERT_EQ(line.status, 0) << line.err;
  EXPECT_TRUE(has(line.out, "Deleted 1  Welcome to Qubix")) << line.out;
  Result row = folder.tool({"scores", "delete", "1", "--json"});
  EXPECT_TRUE(has(row.out, "\"nameRaw\": \"`%O`7rin `%V`7elmar\"")) << row.out;
  EXPECT_EQ(scores::decode(recordOf(folder.door.dir.read("Scores.Dat"), 1, 40)).score, 90);
  EXPECT_EQ(folder.tool({"reset", "B\xC3\xB6" "b", "default"}).status, 0);
  EXPECT_EQ(progress::decode(folder.door.dir.read("DEFAULT.SAV")).levels[0], "          ");
  EXPECT_EQ(folder.tool({"rename", "ann", "Annie"}).status, 0);
  EXPECT_EQ(players::decode(folder.door.dir.read("PLAYERS.DAT")).alias, "Annie");
  EXPECT_EQ(folder.tool({"delete", "annie"}).status, 0);
  EXPECT_TRUE(markedDeleted(folder.door.dir.read("PLAYERS.DAT")));
  EXPECT_EQ(folder.tool({"scores", "reset"}).status, 0);
  // The table as a new installation's reads.
  for (int n = 1; n <= scores::kRows; ++n) {
    scores::Row stored = scores::decode(recordOf(folder.door.dir.read("Scores.Dat"), n, scores::kLength));
    scores::Row fresh = scores::decode(recordOf(defaultScores(), n, scores::kLength));
    EXPECT_EQ(stored.name, fresh.name) << n;
    EXPECT_EQ(stored.score, fresh.score) << n;
  }
  EXPECT_EQ(folder.tool({"wall", "clear"}).status, 0);
  EXPECT_EQ(wall::decode(folder.door.dir.read("Wis-Wall.Dat")).message, std::string(44, ' '));
}

TEST(SysopTool, WritesTheBulletinWholeIntoItsFile) {
  SysopFolder folder;
  std::string target = folder.scratch.file("BULLETIN.ANS");
  folder.scratch.write("BULLETIN.ANS", "old bulletin");
  ::chmod(target.c_str(), 0644);
  Result ans = folder.tool({"bulletin", "ans", "-o", target});
  ASSERT_EQ(ans.status, 0) << ans.err;
  EXPECT_EQ(ans.out, "");
  std::string bytes = folder.scratch.read("BULLETIN.ANS");
  // The door's colour sequences, code page 437 as it is stored, CR LF.
  EXPECT_TRUE(has(bytes, "\x1b[1;37;40mO\x1b[0;37;40mrin ")) << visible(bytes);
  EXPECT_TRUE(has(bytes, "\x1b[1;33;40m The Wis-Wall\r\n")) << visible(bytes);
  EXPECT_TRUE(has(bytes, "2 players")) << visible(bytes);
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  // Nothing but the bulletin is left beside it.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.scratch.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"BULLETIN.ANS", "err", "out"}));

  Result txt = folder.tool({"bulletin", "txt"});
  EXPECT_TRUE(has(txt.out, "  1. Orin Velmar")) << txt.out;
  EXPECT_FALSE(has(txt.out, "\x1b")) << txt.out;
  EXPECT_FALSE(has(txt.out, "`")) << txt.out;
}

}  // namespace
}  // namespace qubix::test

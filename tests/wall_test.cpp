// The wall: its screen, its key loop, the scroll of Wis-Wall.Dat, and lines
// added by several nodes at once.

#include <gtest/gtest.h>

#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "support/flow_door.h"
#include "terminal/output.h"
#include "visit/wall.h"

namespace qubix::test {
namespace {

const std::string kWall = "Wis-Wall.Dat";

std::string wallLine(const std::string& message, const std::string& signature) {
  return recordText(padText(message, 44) + signature, 78, 80);
}

std::string oldMessage(int n) { return "`%Old line " + std::to_string(n); }

std::string oldWall() {
  std::string wall;
  for (int n = 1; n <= 8; ++n) wall += wallLine(oldMessage(n), "`$Writer " + std::to_string(n));
  return wall;
}

std::string recordOf(const std::string& file, int n) {
  return file.substr(static_cast<size_t>(n - 1) * 80, 80);
}

// Keys that add one line with the given message and signature answer.
void addLine(FlowDoor& door, const std::string& message, const std::string& signature) {
  door.keys({"A"});
  door.line(message);
  if (!message.empty()) door.line(signature);
}

class WallScroll : public ::testing::TestWithParam<int> {};

TEST_P(WallScroll, EachAdditionPushesTheOldestLineOut) {
  const int additions = GetParam();
  FlowDoor door;
  door.run.player.alias = "`#Tess";
  door.dir.write(kWall, oldWall());
  for (int i = 1; i <= additions; ++i) addLine(door, "New line " + std::to_string(i), "");
  door.keys({"Q"});
  RunEnd end = door.finish([&] { showWall(door.run); });
  ASSERT_EQ(end.reason, EndReason::Returned) << end.message;

  std::string file = door.dir.read(kWall);
  ASSERT_EQ(file.size(), 640u);
  std::string before = oldWall();
  for (int n = 1; n <= 8; ++n) {
    int old = n + additions;  // the line that moved here
    std::string expected = old <= 8 ? recordOf(before, old)
                                     : wallLine("New line " + std::to_string(old - 8), "`#Tess");
    EXPECT_EQ(visible(recordOf(file, n)), visible(expected)) << "record " << n;
  }

  // The wall shown after the last addition has the newest line at the bottom.
  const Picture& shown = door.console.keysTaken.back().second;
  EXPECT_EQ(shown.at(6, 20, 10), "New line " + std::to_string(additions));
  EXPECT_EQ(shown.at(56, 20, 4), "Tess");
}

INSTANTIATE_TEST_SUITE_P(Additions, WallScroll, ::testing::Values(1, 2, 7, 8),
                         [](const testing::TestParamInfo<int>& p) {
                           return std::to_string(p.param) + "Added";
                         });

TEST(Wall, ShowsEightLinesOnEveryOtherRow) {
  FlowDoor door;
  door.dir.write(kWall, oldWall());
  door.keys({"q"});
  RunEnd end = door.finish([&] { showWall(door.run); });
  ASSERT_EQ(end.reason, EndReason::Returned) << end.message;
  const Picture& p = door.console.keysTaken.at(0).second;
  EXPECT_TRUE(p.shows("[QX13]"));
  for (int n = 1; n <= 8; ++n) {
    EXPECT_EQ(p.at(6, 2 * n + 4, 10), "Old line " + std::to_string(n));
    EXPECT_EQ(p.at(56, 2 * n + 4, 8), "Writer " + std::to_string(n));
  }
}

// The page of the wall (its screen and its eight lines) leaves in one send,
// before the key wait.
TEST(Wall, ThePageLeavesInOneSendBeforeTheKeyWait) {
  FlowDoor door;
  door.connectCaller();
  door.dir.write(kWall, oldWall());
  door.keys({"q"});
  std::vector<std::pair<std::string, size_t>> atWaits;
  door.clock.beforeWait = [&] { atWaits.emplace_back(door.link.sent, door.link.sends.size()); };
  RunEnd end = door.finish([&] { showWall(door.run); });
  ASSERT_EQ(end.reason, EndReason::Returned) << end.message;
  ASSERT_FALSE(atWaits.empty());
  const auto& [page, sends] = atWaits.front();
  EXPECT_EQ(sends, 1u);
  EXPECT_NE(page.find("[QX13]"), std::string::npos);
  for (int n = 1; n <= 8; ++n)
    EXPECT_NE(page.find("Old line " + std::to_string(n)), std::string::npos) << n;
}

TEST(Wall, EnterAloneAtTheMessageChangesNothingAndDoesNotRedraw) {
  FlowDoor door;
  door.connectCaller();
  door.dir.write(kWall, oldWall());
  addLine(door, "", "");
  door.keys({"Q"});
  RunEnd end = door.finish([&] { showWall(door.run); });
  ASSERT_EQ(end.reason, EndReason::Returned) << end.message;
  EXPECT_EQ(door.dir.read(kWall), oldWall());
  std::string sent = door.link.sent;
  size_t shows = 0;
  for (size_t at = sent.find("[QX13]"); at != std::string::npos; at = sent.find("[QX13]", at + 1))
    ++shows;
  EXPECT_EQ(shows, 1u);
  EXPECT_NE(sent.find(" \x1b[1;33;40mWhat would you like to say? "), std::string::npos);
}

// The prompts of an addition, byte for byte, reached with a lower-case "a".
TEST(Wall, TheAdditionPromptsAndTheKeyWaitSendTheirExactTexts) {
  FlowDoor door;
  door.connectCaller();
  door.dir.write(kWall, oldWall());
  addLine(door, "Hi", "Me");
  door.keys({"q"});
  RunEnd end = door.finish([&] { showWall(door.run); });
  ASSERT_EQ(end.reason, EndReason::Returned) << end.message;
  EXPECT_EQ(recordOf(door.dir.read(kWall), 8), wallLine("Hi", "Me"));
  const std::string yellow = "\x1b[1;33;40m", fieldColour = "\x1b[1;36;44m";
  const std::string blankRow = "\x1b[24;1H\x1b[0;37;40m" + std::string(79, ' ');
  const std::string keyWait = "\x1b[24;79H\b";
  const std::vector<std::string> inOrder{
      keyWait,
      "\x1b[24;1H " + yellow + "What would you like to say? " + fieldColour +
          std::string(45, ' ') + std::string(45, '\b'),
      blankRow,
      "\x1b[24;1H " + yellow + "Signature (Or <enter> to use your game Alias): " + fieldColour +
          std::string(21, ' ') + std::string(21, '\b'),
      blankRow, "[QX13]", keyWait};
  const std::string& sent = door.link.sent;
  size_t at = 0;
  for (const std::string& part : inOrder) {
    size_t found = sent.find(part, at);
    ASSERT_NE(found, std::string::npos) << visible(part);
    at = found + part.size();
  }
}

struct SignatureCase {
  const char* name;
  std::string message;
  std::string typed;
  std::string stored;
  friend void PrintTo(const SignatureCase& c, std::ostream* os) { *os << c.name; }
};

class WallSignature : public ::testing::TestWithParam<SignatureCase> {};

TEST_P(WallSignature, EnterAloneSignsWithTheAlias) {
  const SignatureCase& c = GetParam();
  FlowDoor door;
  door.run.player.alias = "`%Tes`3sa";
  door.dir.write(kWall, oldWall());
  addLine(door, c.message, c.typed);
  door.keys({"Q"});
  RunEnd end = door.finish([&] { showWall(door.run); });
  ASSERT_EQ(end.reason, EndReason::Returned) << end.message;
  EXPECT_EQ(visible(recordOf(door.dir.read(kWall), 8)), visible(wallLine(c.message, c.stored)));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, WallSignature,
    ::testing::Values(SignatureCase{"Alias", "Hello", "", "`%Tes`3sa"},
                      SignatureCase{"Typed", "Hello", "`4Someone", "`4Someone"},
                      // Blanks are a message: the line is added.
                      SignatureCase{"BlankMessage", "   ", "", "`%Tes`3sa"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Wall, AFullMessageFillsColumnsSixToFortyNine) {
  FlowDoor door;
  door.dir.write(kWall, oldWall());
  std::string message(44, 'm');
  message.back() = 'M';
  addLine(door, message + "overflow", "Sig");
  door.keys({"Q"});
  RunEnd end = door.finish([&] { showWall(door.run); });
  ASSERT_EQ(end.reason, EndReason::Returned) << end.message;
  EXPECT_EQ(recordOf(door.dir.read(kWall), 8).substr(0, 47), message + "Sig");
  const Picture& p = door.console.keysTaken.back().second;
  EXPECT_EQ(p.at(6, 20, 44), message);
  EXPECT_EQ(p.at(50, 20, 6), "      ");
  EXPECT_EQ(p.at(56, 20, 3), "Sig");
}

TEST(Wall, AShortFileGrowsToEightLinesOnTheFirstAddition) {
  FlowDoor door;
  door.dir.write(kWall, wallLine("one", "a") + wallLine("two", "b") + wallLine("three", "c"));
  addLine(door, "four", "d");
  door.keys({"Q"});
  RunEnd end = door.finish([&] { showWall(door.run); });
  ASSERT_EQ(end.reason, EndReason::Returned) << end.message;
  std::string file = door.dir.read(kWall);
  ASSERT_EQ(file.size(), 640u);
  EXPECT_EQ(recordOf(file, 1), wallLine("two", "b"));
  EXPECT_EQ(recordOf(file, 2), wallLine("three", "c"));
  for (int n = 3; n <= 7; ++n) EXPECT_EQ(recordOf(file, n), std::string(80, '\0')) << n;
  EXPECT_EQ(recordOf(file, 8), wallLine("four", "d"));
}

TEST(Wall, StarHangsUpAndOtherKeysWait) {
  FlowDoor door;
  door.dir.write(kWall, oldWall());
  door.keys({"x", "1", "*"});
  RunEnd end = door.finish([&] { showWall(door.run); });
  EXPECT_EQ(end.reason, EndReason::HangUp);
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(door.console.pending(), 0u);
  EXPECT_EQ(door.dir.read(kWall), oldWall());
}

TEST(WallNodes, LinesAddedAtOnceOnSeveralNodesAreAllKept) {
  TempDir folder;
  folder.write("QX.MOD", readSourceFile("tests/data/flow/QX.MOD"));
  folder.write(kWall, oldWall());
  const int nodes = 8;
  std::vector<int> statuses = runNodes(nodes, [&](int i) {
    NodeDoor door(folder.path());
    door.run.player.alias = "Node" + std::to_string(i);
    door.keys({"A"});
    door.line("Line from node " + std::to_string(i));
    door.line("");
    door.keys({"Q"});
    showWall(door.run);
    return 0;
  });
  for (int i = 0; i < nodes; ++i) EXPECT_EQ(statuses.at(static_cast<size_t>(i)), 0) << i;

  std::string file = folder.read(kWall);
  ASSERT_EQ(file.size(), 640u);
  std::set<std::string> expected, found;
  for (int i = 0; i < nodes; ++i)
    expected.insert(visible(
        wallLine("Line from node " + std::to_string(i), "Node" + std::to_string(i))));
  for (int n = 1; n <= 8; ++n) found.insert(visible(recordOf(file, n)));
  EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace qubix::test

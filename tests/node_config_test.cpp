// The node configuration read as text: its problems in the order the door
// checks them, each line's value, line 8's words, and the link speed that
// lines 5 and 6 make of the reported one; and the FOSSIL driver's rules.

#include "core/node_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fossil.h"
#include "support/test_door.h"

namespace qubix {
namespace {

std::string lines(const std::vector<std::string>& text) {
  std::string out;
  for (const std::string& line : text) out += line + "\r\n";
  return out;
}

const char* problemName(NodeConfigProblem problem) {
  switch (problem) {
    case NodeConfigProblem::None: return "none";
    case NodeConfigProblem::NoLines: return "no lines";
    case NodeConfigProblem::NoDropFileType: return "no drop-file type";
    case NodeConfigProblem::TooFewLines: return "too few lines";
    case NodeConfigProblem::UnknownWord: return "unknown word";
  }
  return "?";
}

TEST(NodeConfigParse, FindsTheFirstProblemInTheOrderOfTheChecks) {
  struct ProblemCase {
    std::string label, text;
    NodeConfigProblem problem;
    std::string word;
  };
  const std::vector<std::string> six{"DOOR.SYS", "N81", "0", "0", "0", "0"};
  auto with = [&six](std::vector<std::string> more) {
    std::vector<std::string> all = six;
    all.insert(all.end(), more.begin(), more.end());
    return lines(all);
  };
  const ProblemCase cases[] = {
      {"empty", "", NodeConfigProblem::NoLines, ""},
      {"Ctrl+Z first", "\x1a" + lines(six), NodeConfigProblem::NoLines, ""},
      {"a path of no type", lines({"C:\\BBS\\USERS.BBS"}), NodeConfigProblem::NoDropFileType, ""},
      // The type is checked before the number of lines.
      {"no type and a bad word", lines({"CALLER.TXT", "N81", "0", "0", "0", "0", "", "FAST"}),
       NodeConfigProblem::NoDropFileType, ""},
      {"five lines", lines({"DOOR.SYS", "N81", "0", "0", "0"}), NodeConfigProblem::TooFewLines, ""},
      {"six lines", lines(six), NodeConfigProblem::None, ""},
      {"seven lines", with({"STDIO"}), NodeConfigProblem::None, ""},
      {"both words", with({"", "utf-8 Raw"}), NodeConfigProblem::None, ""},
      {"an unknown word", with({"", "UTF8"}), NodeConfigProblem::UnknownWord, "UTF8"},
      {"the first unknown word", with({"", "RAW fast slow"}), NodeConfigProblem::UnknownWord, "fast"},
      {"lines past the eighth", with({"", "", "nonsense"}), NodeConfigProblem::None, ""},
  };
  for (const ProblemCase& c : cases) {
    SCOPED_TRACE(c.label);
    ParsedNodeConfig parsed = parseNodeConfig(c.text);
    EXPECT_STREQ(problemName(parsed.problem), problemName(c.problem));
    EXPECT_EQ(parsed.config.unknownWord, c.word);
  }
}

TEST(NodeConfigParse, ReadsEachLine) {
  struct LineCase {
    std::vector<std::string> text;
    int parity, dataBits, stopBits, irq, flow;
    bool keepSpeed;
    int fossil;
    std::string device;
    bool utf8, raw;
  };
  const LineCase cases[] = {
      {{"DOOR.SYS", "N81", "0", "0", "0", "0"}, 0, 8, 1, 0, 0, false, 0, "", false, false},
      {{"DOOR.SYS", "e71", "4", "3", "1", "1"}, 2, 7, 1, 4, 3, true, 1, "", false, false},
      {{"DOOR.SYS", "O72", "-3", "2 rts", " 1.2", "0.6"}, 1, 7, 2, -3, 2, true, 1, "", false, false},
      {{"DOOR.SYS", "E7", "99999999", "x", "01", "-1"}, 2, 7, 0, 32767, 0, true, -1, "", false, false},
      {{"DOOR.SYS", "", "", "", "2", ""}, 0, 8, 0, 0, 0, false, 0, "", false, false},
      {{"DOOR.SYS", " E71", "0", "0", "0", "0"}, 0, 8, 7, 0, 0, false, 0, "", false, false},
      {{"DOOR.SYS", "N81", "0", "0", "0", "0", " \t/dev/ttyUSB0 \t"}, 0, 8, 1, 0, 0, false, 0,
       "/dev/ttyUSB0", false, false},
      {{"DOOR.SYS", "N81", "0", "0", "0", "0", "stdio", "UTF-8"}, 0, 8, 1, 0, 0, false, 0, "stdio", true,
       false},
      {{"DOOR.SYS", "N81", "0", "0", "0", "0", "", "\tRAW  utf-8 "}, 0, 8, 1, 0, 0, false, 0, "", true,
       true},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(test::visible(lines(c.text)));
    ParsedNodeConfig parsed = parseNodeConfig(lines(c.text));
    ASSERT_EQ(parsed.problem, NodeConfigProblem::None);
    const NodeConfig& n = parsed.config;
    EXPECT_EQ(n.dropPath, "DOOR.SYS");
    EXPECT_EQ(n.dropType, DropFileType::DoorSys);
    EXPECT_EQ(n.parity, c.parity);
    EXPECT_EQ(n.dataBits, c.dataBits);
    EXPECT_EQ(n.stopBits, c.stopBits);
    EXPECT_EQ(n.irq, c.irq);
    EXPECT_EQ(n.flowControl, c.flow);
    EXPECT_EQ(n.keepSpeed, c.keepSpeed);
    EXPECT_EQ(n.fossil, c.fossil);
    EXPECT_EQ(n.device, c.device);
    EXPECT_EQ(n.utf8, c.utf8);
    EXPECT_EQ(n.raw, c.raw);
  }
}

TEST(NodeConfigParse, KeepsTheDropPathAsWritten) {
  ParsedNodeConfig parsed = parseNodeConfig("  /bbs/node1/door32.sys  \nN81\n0\n0\n0\n0\n");
  EXPECT_EQ(parsed.config.dropPath, "  /bbs/node1/door32.sys  ");
  EXPECT_EQ(parsed.config.dropType, DropFileType::Door32);
}

TEST(NodeConfigLinkSpeed, FollowsLinesFiveAndSix) {
  struct SpeedCase {
    bool keepSpeed;
    int fossil;
    std::int32_t reported, link;
  };
  const SpeedCase cases[] = {
      {false, 0, 57600, 57600}, {true, 0, 57600, 0},     {false, 1, 57600, 38400},
      {true, 1, 14400, 19200},  {true, 2, 19200, 19200}, {false, 1, 0, 0},
  };
  for (const SpeedCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.reported) + " keep " + std::to_string(c.keepSpeed) + " FOSSIL " +
                 std::to_string(c.fossil));
    NodeConfig config;
    config.keepSpeed = c.keepSpeed;
    config.fossil = c.fossil;
    EXPECT_EQ(linkSpeedFor(config, c.reported), c.link);
  }
}

TEST(Fossil, RoundsTheSpeedUpToOneTheDriverAccepts) {
  const std::pair<std::int32_t, std::int32_t> cases[] = {
      {19201, 38400}, {57600, 38400}, {115200, 38400}, {19200, 19200}, {9601, 19200}, {9600, 9600},
      {4801, 9600},   {2401, 4800},   {2400, 2400},    {1201, 2400},   {301, 1200},   {300, 300},
      {1, 300},       {0, 0},         {-2400, 0},
  };
  for (const auto& [reported, link] : cases) {
    SCOPED_TRACE(reported);
    EXPECT_EQ(fossilSpeedFor(reported), link);
    EXPECT_TRUE(fossilAccepts(fossilSpeedFor(reported)));
  }
}

TEST(Fossil, AnswersForATerminalAtASpeedItAccepts) {
  const std::pair<std::int32_t, bool> speeds[] = {{0, true},      {300, true},    {2400, true},
                                                  {38400, true},  {14400, false}, {57600, false},
                                                  {-300, false}};
  for (const auto& [speed, accepted] : speeds) {
    SCOPED_TRACE(speed);
    EXPECT_EQ(fossilAccepts(speed), accepted);
    EXPECT_EQ(fossilAnswer(true, speed), accepted ? kFossilReady : 0);
    EXPECT_EQ(fossilAnswer(false, speed), 0);
  }
}

TEST(Fossil, FlowCodesTurnOnTheirFlowControl) {
  struct FlowCase {
    int code, fossil;
    bool xonXoff, rtsCts;
  };
  const FlowCase cases[] = {
      {0, 0, false, false}, {1, 0, true, false}, {2, 0, false, true}, {3, 0, true, true},
      {7, 0, true, true},   {-1, 0, true, true}, {0, 1, false, false}, {1, 1, true, false},
      {2, 1, false, true},  {3, 1, true, true},  {7, 1, false, false},
  };
  for (const FlowCase& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code) + " FOSSIL " + std::to_string(c.fossil));
    LineFlow flow = flowFor(c.code, c.fossil);
    EXPECT_EQ(flow.xonXoff, c.xonXoff);
    EXPECT_EQ(flow.rtsCts, c.rtsCts);
  }
}

}  // namespace
}  // namespace qubix

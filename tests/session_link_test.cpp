// The session link: node configuration, the four drop files, the modem link
// settings and the link report, and the local session prompt.

#include "visit/session_link.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "core/session_state.h"
#include "platform/serial_link.h"
#include "support/test_door.h"
#include "terminal/exits.h"
#include "terminal/tick.h"

// Node configurations are written with designated initializers that name
// only the lines a case changes.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace qubix {
namespace {

using test::TestDoor;

const std::string kDropFiles = std::string(QUBIX_SOURCE_DIR) + "/tests/data/dropfiles/";

std::vector<std::string> fixtureLines(const std::string& name) {
  std::ifstream in(kDropFiles + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << "missing fixture " << name;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string joinLines(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// The node configuration, line by line.
struct NodeConfig {
  std::string path;
  std::string format = "N81";
  std::string irq = "0";
  std::string flow = "0";
  std::string keepSpeed = "0";
  std::string fossil = "0";
  std::optional<std::string> device;  // line 7
  std::optional<std::string> charset;  // line 8 (line 7 blank when only this is given)

  std::string text() const {
    std::vector<std::string> lines{path, format, irq, flow, keepSpeed, fossil};
    if (device || charset) lines.push_back(device.value_or(""));
    if (charset) lines.push_back(*charset);
    return joinLines(lines);
  }
};

// A door on node 1 with the sample drop files at hand.
struct Door {
  TestDoor door;
  Run& run = door.run;

  Door() { run.session.node = 1; }

  // Writes a sample drop file into the door folder, with lines replaced
  // (line number from 1 to its new text) and cut to lineCount lines when
  // given.
  void writeDropFile(const std::string& fixture, const std::map<int, std::string>& edits = {},
                     std::optional<size_t> lineCount = {}, const std::string& asName = "",
                     const std::string& end = "\r\n") {
    std::vector<std::string> lines = fixtureLines(fixture);
    for (const auto& [line, text] : edits) {
      if (lines.size() < static_cast<size_t>(line)) lines.resize(static_cast<size_t>(line));
      lines[static_cast<size_t>(line - 1)] = text;
    }
    if (lineCount) lines.resize(*lineCount);
    door.dir.write(asName.empty() ? fixture : asName, joinLines(lines, end));
  }

  void writeConfig(const NodeConfig& config) { door.dir.write("QUBIX.1", config.text()); }

  RunEnd open() { return door.finish([&] { openSession(run); }); }

  // Opens a session that must come up.
  void openOk() {
    RunEnd end = open();
    ASSERT_EQ(end.reason, EndReason::Returned) << end.message;
  }

  bool screenShows(const std::string& text) const {
    for (int row = 1; row <= kScreenRows; ++row)
      if (door.console.model.rowText(row).rfind(text, 0) == 0) return true;
    return false;
  }
};

class SessionLink : public ::testing::Test, public Door {};

// ---------------------------------------------------------------------------

struct DropCase {
  std::string label;
  std::string fixture;
  std::map<int, std::string> edits;
  std::string keepSpeed, fossil;
  std::string name;
  int port, minutes, seconds, graphics;
  std::int32_t reported, linkSpeed;
};

TEST(SessionLinkTable, ReadsEachDropFileType) {
  const DropCase cases[] = {
      {"DOOR.SYS direct", "DOOR.SYS", {}, "0", "0", "JOHN DOE", 2, 45, 0, 1, 19200, 19200},
      {"DOOR.SYS FOSSIL", "DOOR.SYS", {}, "0", "1", "JOHN DOE", 2, 45, 0, 1, 19200, 19200},
      {"DOOR.SYS speed kept", "DOOR.SYS", {}, "1", "0", "JOHN DOE", 2, 45, 0, 1, 19200, 0},
      // Keeping the speed is for a UART driven directly only.
      {"DOOR.SYS FOSSIL speed kept", "DOOR.SYS", {}, "1", "1", "JOHN DOE", 2, 45, 0, 1, 19200,
       19200},
      {"DOOR.SYS 57600 direct", "DOOR.SYS", {{2, "57600"}}, "0", "0", "JOHN DOE", 2, 45, 0, 1,
       57600, 57600},
      {"DOOR.SYS no graphics", "DOOR.SYS", {{20, "NG"}}, "0", "0", "JOHN DOE", 2, 45, 0, 0, 19200,
       19200},
      {"DOOR.SYS RIP", "DOOR.SYS", {{20, "RIP"}}, "0", "0", "JOHN DOE", 2, 45, 0, 1, 19200, 19200},
      {"DOOR.SYS graphics in lower case", "DOOR.SYS", {{20, "gr"}}, "0", "0", "JOHN DOE", 2, 45, 0,
       1, 19200, 19200},
      {"DOOR.SYS empty graphics field", "DOOR.SYS", {{20, ""}}, "0", "0", "JOHN DOE", 2, 45, 0, 1,
       19200, 19200},
      {"DOOR.SYS name cut to 25", "DOOR.SYS", {{10, "  ALEXANDRA MONTGOMERY-FITZWILLIAM"}}, "0",
       "0", "ALEXANDRA MONTGOMERY-FI", 2, 45, 0, 1, 19200, 19200},
      {"DOOR.SYS over 180 minutes", "DOOR.SYS", {{19, "999"}}, "0", "0", "JOHN DOE", 2, 180, 0, 1,
       19200, 19200},
      {"DOOR.SYS minutes not a number", "DOOR.SYS", {{19, "lots"}}, "0", "0", "JOHN DOE", 2, 0, 0,
       1, 19200, 19200},
      {"DOOR.SYS blank minutes line", "DOOR.SYS", {{19, ""}}, "0", "0", "JOHN DOE", 2, 0, 0, 1,
       19200, 19200},
      {"DOOR.SYS blanks before the minutes", "DOOR.SYS", {{19, "   12 min"}}, "0", "0",
       "JOHN DOE", 2, 12, 0, 1, 19200, 19200},
      {"DOOR.SYS speed with text", "DOOR.SYS", {{2, "14400 baud"}}, "0", "1", "JOHN DOE", 2, 45, 0,
       1, 14400, 19200},
      {"DOOR.SYS speed not a number", "DOOR.SYS", {{2, "FAST"}}, "0", "1", "JOHN DOE", 2, 45, 0, 1,
       0, 0},
      {"DOOR.SYS port 10", "DOOR.SYS", {{1, "COM10:"}}, "0", "0", "JOHN DOE", 10, 45, 0, 1, 19200,
       19200},
      {"DORINFO", "DORINFO1.DEF", {}, "0", "0", "JANE SMITH", 1, 60, 0, 1, 19200, 19200},
      {"DORINFO last name with blanks", "DORINFO1.DEF", {{7, "  JANE  "}, {8, "  VAN DYKE  "}},
       "0", "0", "JANE   VAN DYKE", 1, 60, 0, 1, 19200, 19200},
      {"DORINFO without graphics", "DORINFO1.DEF", {{10, "0"}}, "0", "1", "JANE SMITH", 1, 60, 0,
       0, 19200, 19200},
      {"DORINFO speed 2400 FOSSIL", "DORINFO1.DEF", {{5, "2400 BAUD,N,8,1"}}, "0", "1",
       "JANE SMITH", 1, 60, 0, 1, 2400, 2400},
      // CHAIN has no minutes field: always 15 minutes 30 seconds.
      {"CHAIN", "CHAIN.TXT", {}, "0", "0", "MARK JONES", 1, 15, 30, 1, 2400, 2400},
      {"CHAIN without ANSI", "CHAIN.TXT", {{14, "0"}}, "0", "0", "MARK JONES", 1, 15, 30, 0, 2400,
       2400},
      {"CHAIN port with blanks", "CHAIN.TXT", {{21, " 3"}}, "0", "0", "MARK JONES", 3, 15, 30, 1,
       2400, 2400},
      {"CALLINFO", "CALLINFO.BBS", {}, "0", "1", "CAROL WHITE", 1, 44, 0, 1, 2400, 2400},
      {"CALLINFO mono", "CALLINFO.BBS", {{6, "MONO"}}, "0", "0", "CAROL WHITE", 1, 44, 0, 0, 2400,
       2400},
      {"CALLINFO colour word in part", "CALLINFO.BBS", {{6, "COL"}}, "0", "0", "CAROL WHITE", 1,
       44, 0, 1, 2400, 2400},
  };
  for (const DropCase& c : cases) {
    SCOPED_TRACE(c.label);
    Door d;
    d.writeDropFile(c.fixture, c.edits);
    d.writeConfig({.path = c.fixture, .keepSpeed = c.keepSpeed, .fossil = c.fossil});
    d.openOk();
    const SessionState& s = d.run.session;
    EXPECT_EQ(s.bbsName, c.name);
    EXPECT_EQ(s.port, c.port);
    EXPECT_EQ(s.limitMinutes, c.minutes);
    EXPECT_EQ(s.limitSeconds, c.seconds);
    EXPECT_EQ(s.sessionEnd,
              static_cast<std::int32_t>(d.door.clock.timeOfDay()) + 60 * c.minutes + c.seconds);
    EXPECT_EQ(s.graphics, c.graphics);
    EXPECT_EQ(s.reportedSpeed, c.reported);
    EXPECT_EQ(s.serial.speed, c.linkSpeed);
    EXPECT_EQ(d.door.link.lastSettings.speed, c.linkSpeed);
    EXPECT_EQ(d.door.link.lastSettings.port, c.port);
    EXPECT_TRUE(s.linkInUse);
    EXPECT_TRUE(d.door.link.opened);
    EXPECT_EQ(d.door.link.sent, "");
  }
}

TEST(SessionLinkTable, FossilRoundsTheSpeedUpToOneTheDriverAccepts) {
  const std::pair<std::string, std::int32_t> cases[] = {
      {"19201", 38400}, {"57600", 38400}, {"115200", 38400}, {"19200", 19200}, {"9601", 19200},
      {"9600", 9600},   {"4801", 9600},   {"2401", 4800},    {"2400", 2400},   {"1201", 2400},
      {"301", 1200},    {"300", 300},     {"1", 300},        {"0", 0},         {"-2400", 0},
  };
  for (const auto& [reported, link] : cases) {
    SCOPED_TRACE("reported " + reported);
    Door d;
    d.writeDropFile("DOOR.SYS", {{2, reported}});
    d.writeConfig({.path = "DOOR.SYS", .fossil = "1"});
    d.openOk();
    EXPECT_EQ(d.door.link.lastSettings.speed, link);
    EXPECT_EQ(d.run.session.reportedSpeed, std::stoi(reported));
  }
}

struct FormatCase {
  std::string line2;
  int parity, dataBits, stopBits;
};

TEST_F(SessionLink, ReadsTheLineFormatOfTheNodeConfiguration) {
  const FormatCase cases[] = {
      {"N81", 0, 8, 1}, {"E71", 2, 7, 1}, {"e71", 2, 7, 1}, {"o72", 1, 7, 2},
      {"O82", 1, 8, 2}, {"X91", 0, 8, 1}, {"E7", 2, 7, 0},  {"", 0, 8, 0},
      {"n8x", 0, 8, 0}, {" E71", 0, 8, 7},
  };
  writeDropFile("DOOR.SYS");
  for (const FormatCase& c : cases) {
    SCOPED_TRACE("line 2 \"" + c.line2 + "\"");
    writeConfig({.path = "DOOR.SYS", .format = c.line2});
    openOk();
    EXPECT_EQ(door.link.lastSettings.parity, c.parity);
    EXPECT_EQ(door.link.lastSettings.dataBits, c.dataBits);
    EXPECT_EQ(door.link.lastSettings.stopBits, c.stopBits);
  }
}

TEST_F(SessionLink, PassesTheNodeConfigurationToTheLink) {
  writeDropFile("DOOR.SYS");
  writeConfig({.path = "DOOR.SYS", .irq = "5", .flow = "3", .fossil = "0"});
  openOk();
  const LinkSettings& l = door.link.lastSettings;
  EXPECT_EQ(l.port, 2);
  EXPECT_EQ(l.irq, 5);
  EXPECT_EQ(l.flowControl, 3);
  EXPECT_EQ(l.fossil, 0);
  EXPECT_EQ(l.device, "");
  EXPECT_EQ(run.session.serial.irq, 5);
}

TEST(SessionLinkTable, NumbersOnConfigurationLinesFollowTheNumericValueRules) {
  struct NumberCase {
    std::string irq, flow, keepSpeed, fossil;
    int irqOut, flowOut, fossilOut;
    std::int32_t speed;
  };
  const NumberCase cases[] = {
      {"  7 ; the IRQ", "two", " 1.2", "0", 7, 0, 0, 0},
      {"7", "3 both", "1", "", 7, 3, 0, 0},
      {"", "", "", "x", 0, 0, 0, 19200},
      // 0.6 rounds to 1: the FOSSIL driver is used and answers.
      {"4", "1", "1", "0.6", 0x1954, 1, 1, 19200},
      {"4", "-1", "0", "1 fossil", 0x1954, -1, 1, 19200},
      {"99999999999", "+2", "2", "-1", 32767, 2, -1, 19200},
      {"-99999999999", "\t2", "01", "2", -32768, 2, 2, 19200},
      // A NUL is no digit; a very long line is read like a short one.
      {std::string("\0" "5", 2), std::string(100000, '3'), "0", std::string("\0" "1", 2), 0,
       32767, 0, 19200},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE("lines 3 to 6: \"" + c.irq + "\" \"" + c.flow + "\" \"" + c.keepSpeed + "\" \"" +
                 c.fossil + "\"");
    Door d;
    d.writeDropFile("DOOR.SYS");
    d.writeConfig(
        {.path = "DOOR.SYS", .irq = c.irq, .flow = c.flow, .keepSpeed = c.keepSpeed, .fossil = c.fossil});
    d.openOk();
    const LinkSettings& l = d.door.link.lastSettings;
    EXPECT_EQ(d.run.session.serial.irq, c.irqOut);  // after the driver's answer
    EXPECT_EQ(l.flowControl, c.flowOut);
    EXPECT_EQ(l.fossil, c.fossilOut);
    EXPECT_EQ(l.speed, c.speed);
  }
}

TEST(SessionLinkTable, SeventhLineNamesTheDevice) {
  struct DeviceCase {
    std::optional<std::string> line7;
    std::string device;
    bool detached;
  };
  // The link takes /dev/pts/3 for the terminal of the door's standard I/O.
  const DeviceCase cases[] = {
      {std::nullopt, "", false},
      {"", "", false},
      {"   ", "", false},
      {" \t \v", "", false},
      {"/dev/ttyUSB0", "/dev/ttyUSB0", false},
      {"  /dev/pts/7  ", "/dev/pts/7", false},
      {"\t/dev/pts/7\t", "/dev/pts/7", false},
      {"STDIO", "STDIO", true},
      {"stdio", "stdio", true},
      {" StdIo ", "StdIo", true},
      {"STDIO\t", "STDIO", true},
      {"\tSTDIO \t", "STDIO", true},
      {"/dev/pts/3", "/dev/pts/3", true},
      {" /dev/pts/3\t", "/dev/pts/3", true},
  };
  for (const DeviceCase& c : cases) {
    SCOPED_TRACE("line 7 " + test::visible(c.line7.value_or("(none)")));
    Door d;
    d.door.link.standardIoTerminals.insert("/dev/pts/3");
    d.writeDropFile("DOOR.SYS");
    d.writeConfig({.path = "DOOR.SYS", .device = c.line7});
    d.openOk();
    EXPECT_EQ(d.door.link.lastSettings.device, c.device);
    EXPECT_EQ(d.door.console.detached, c.detached);
    EXPECT_EQ(d.door.console.attached, !c.detached) << "the view may start only off the caller's line";
  }
}

TEST(SessionLinkTable, EighthLineHoldsWordsInAnyOrderAndCase) {
  struct WordsCase {
    std::optional<std::string> device, line8;
    bool utf8, raw;
  };
  const WordsCase cases[] = {
      {std::nullopt, std::nullopt, false, false},
      {"/dev/pts/7", std::nullopt, false, false},
      {"STDIO", "UTF-8", true, false},
      {"", "utf-8", true, false},
      {"/dev/pts/7", "  Utf-8  ", true, false},
      {std::nullopt, "UTF-8", true, false},
      {"STDIO", "", false, false},
      {"STDIO", "   ", false, false},
      {"STDIO", "\tUTF-8", true, false},
      {"", "RAW", false, true},
      {"", "raw utf-8", true, true},
      {"", "UTF-8\t Raw", true, true},
      {"", "RAW RAW", false, true},
  };
  for (const WordsCase& c : cases) {
    SCOPED_TRACE("lines 7 and 8: " + test::visible(c.device.value_or("(none)")) + " " +
                 test::visible(c.line8.value_or("(none)")));
    Door d;
    d.writeDropFile("DOOR32.SYS", {{2, "5"}});
    d.writeConfig({.path = "DOOR32.SYS", .device = c.device, .charset = c.line8});
    d.openOk();
    EXPECT_EQ(d.door.link.lastSettings.utf8, c.utf8);
    EXPECT_EQ(d.run.session.serial.utf8, c.utf8);
    // RAW: the handed-over socket carries no telnet. Standard I/O never does.
    const bool socket = c.device != "STDIO";
    EXPECT_EQ(d.door.link.lastSettings.handle, socket ? 5 : -1);
    EXPECT_EQ(d.door.link.lastSettings.telnet, socket && !c.raw);
    // Everything else is as without line 8: the device, the view, the report.
    Door without;
    without.writeDropFile("DOOR32.SYS", {{2, "5"}});
    without.writeConfig({.path = "DOOR32.SYS", .device = c.device});
    without.openOk();
    EXPECT_EQ(d.door.link.lastSettings.device, without.door.link.lastSettings.device);
    EXPECT_EQ(d.door.console.detached, without.door.console.detached);
    EXPECT_EQ(d.door.dir.read("MODEM.1"), without.door.dir.read("MODEM.1"));
  }
}

TEST(SessionLinkTable, RawWordLeavesTheOtherLinesAsTheyAre) {
  // Only a handed-over socket speaks telnet: RAW changes nothing else.
  for (const char* fixture : {"DOOR.SYS", "DORINFO1.DEF"}) {
    SCOPED_TRACE(fixture);
    Door d;
    d.writeDropFile(fixture);
    d.writeConfig({.path = fixture, .device = "STDIO", .charset = "RAW"});
    d.openOk();
    EXPECT_FALSE(d.door.link.lastSettings.telnet);
    EXPECT_EQ(d.door.link.lastSettings.handle, -1);
    EXPECT_EQ(d.door.link.lastSettings.device, "STDIO");
  }
}

TEST(SessionLinkTable, LineSevenStdioIsTheCallerWhateverTheDropFileSays) {
  struct StdioCase {
    std::string label, fixture;
    std::map<int, std::string> edits;
    int port;
  };
  const StdioCase cases[] = {
      // As Synchronet writes it for a door on standard I/O.
      {"DOOR32.SYS comm type 0, handle -1", "DOOR32.SYS", {{1, "0"}, {2, "-1"}}, 1},
      // As Envy writes it: a socket of its own, the door on a pseudo-terminal.
      {"DOOR32.SYS comm type 0, a foreign socket", "DOOR32.SYS", {{1, "0"}, {2, "7"}}, 1},
      {"DOOR32.SYS telnet with a socket", "DOOR32.SYS", {{1, "2"}, {2, "7"}}, 1},
      {"DOOR32.SYS serial", "DOOR32.SYS", {{1, "1"}, {2, "3"}}, 1},
      {"DOOR.SYS port 0", "DOOR.SYS", {{1, "COM0:"}}, 1},
      {"DOOR.SYS port -3", "DOOR.SYS", {{1, "COM-3:"}}, 1},
      {"DOOR.SYS port 2", "DOOR.SYS", {}, 2},
      {"CHAIN port 0", "CHAIN.TXT", {{21, "0"}}, 1},
  };
  for (const StdioCase& c : cases) {
    SCOPED_TRACE(c.label);
    Door d;
    d.writeDropFile(c.fixture, c.edits);
    d.writeConfig({.path = c.fixture, .device = "stdio"});
    d.openOk();
    const LinkSettings& l = d.door.link.lastSettings;
    EXPECT_TRUE(d.door.link.opened);
    EXPECT_TRUE(d.run.session.linkInUse);
    EXPECT_EQ(d.run.session.port, c.port);
    EXPECT_EQ(l.port, c.port);
    EXPECT_EQ(l.device, "stdio");
    EXPECT_EQ(l.handle, -1);
    EXPECT_FALSE(l.telnet);
    EXPECT_TRUE(d.door.console.detached);
    const std::string reportStart = d.run.session.bbsName + "\r\n" + std::to_string(c.port) + "\r\n";
    EXPECT_TRUE(d.door.dir.read("MODEM.1").starts_with(reportStart)) << "the report gives the port in use";
  }
}

TEST_F(SessionLink, PortZeroGivesARemoteSessionWithoutModemLink) {
  writeDropFile("DOOR.SYS", {{1, "COM0:"}});
  writeConfig({.path = "DOOR.SYS", .fossil = "1"});
  openOk();
  EXPECT_EQ(run.session.port, 0);
  EXPECT_FALSE(run.session.linkInUse);
  EXPECT_FALSE(door.link.opened);
  // Name and time still come from the drop file.
  EXPECT_EQ(run.session.bbsName, "JOHN DOE");
  EXPECT_EQ(run.session.limitMinutes, 45);
  // No driver was asked, so there is no FOSSIL failure either.
  EXPECT_EQ(door.dir.read("MODEM.1"), "JOHN DOE\r\n0\r\n0\r\n8\r\n0\r\n1\r\n19200\r\n0\r\n1\r\n19200\r\n");
}

TEST_F(SessionLink, ChainFolderMakesADoorSysPathAChainFile) {
  // A drop file named like a DOS path; its CHAIN folder decides the type.
  const std::string path = "C:\\CHAIN\\DOOR.SYS";
  writeDropFile("CHAIN.TXT", {}, {}, path);
  writeConfig({.path = path});
  openOk();
  EXPECT_EQ(run.session.bbsName, "MARK JONES");
  EXPECT_EQ(run.session.limitMinutes, 15);
  EXPECT_EQ(run.session.limitSeconds, 30);
  EXPECT_EQ(run.session.reportedSpeed, 2400);
}

TEST_F(SessionLink, ReadsADropFileOutsideTheDoorFolder) {
  std::filesystem::create_directories(door.dir.file("node1"));
  writeDropFile("DOOR.SYS", {}, {}, "node1/door.sys");
  const std::string path = door.dir.file("node1") + "/DOOR.SYS";
  writeConfig({.path = "  " + path + "  "});
  openOk();
  EXPECT_EQ(run.session.bbsName, "JOHN DOE");
  EXPECT_EQ(run.session.port, 2);
}

TEST_F(SessionLink, LinesMayEndWithLineFeedsAlone) {
  writeDropFile("DORINFO1.DEF", {}, {}, "", "\n");
  door.dir.write("QUBIX.1", "DORINFO1.DEF\nE71\n0\n1\n0\n1\n");
  openOk();
  EXPECT_EQ(run.session.bbsName, "JANE SMITH");
  EXPECT_EQ(door.link.lastSettings.parity, 2);
  EXPECT_EQ(door.link.lastSettings.fossil, 1);
  EXPECT_EQ(door.link.lastSettings.flowControl, 1);
}

TEST(SessionLinkTable, SurvivesOddBytesInTheDropFile) {
  struct OddCase {
    std::string label;
    std::map<int, std::string> edits;
    std::string name;
    int port;
    std::int32_t speed;
  };
  const std::string longLine(100000, 'W');
  const OddCase cases[] = {
      {"NUL bytes in the name", {{10, std::string("JO\0N DOE", 8)}}, std::string("JO\0N DOE", 8),
       2, 19200},
      {"NUL as the port", {{1, std::string("COM\0:", 5)}}, "JOHN DOE", 0, 19200},
      {"a very long name line", {{10, longLine}}, std::string(25, 'W'), 2, 19200},
      {"a very long speed line", {{2, longLine}}, "JOHN DOE", 2, 0},
      {"digits without end", {{2, std::string(400, '9')}}, "JOHN DOE", 2, 9999999},
      {"a blank name", {{10, "      "}}, "", 2, 19200},
      {"high bytes", {{10, "J\xd6RG M\xdcLLER"}}, "J\xd6RG M\xdcLLER", 2, 19200},
      {"a carriage return inside", {{10, "JOHN\rDOE"}}, "JOHN\rDOE", 2, 19200},
  };
  for (const OddCase& c : cases) {
    SCOPED_TRACE(c.label);
    Door d;
    d.writeDropFile("DOOR.SYS", c.edits);
    d.writeConfig({.path = "DOOR.SYS"});
    d.openOk();
    EXPECT_EQ(d.run.session.bbsName, c.name);
    EXPECT_EQ(d.run.session.port, c.port);
    EXPECT_EQ(d.run.session.reportedSpeed, c.speed);
    EXPECT_EQ(d.run.session.linkInUse, c.port > 0);
  }
}

// ---------------------------------------------------------------------------

struct Door32Case {
  std::string label;
  std::map<int, std::string> edits;
  std::string name;
  int port, handle;  // the handle the link is given: -1 for the device
  int minutes, graphics;
  std::int32_t reported;
};

TEST(SessionLinkTable, ReadsDoor32Sys) {
  const std::string longName(40, 'N');
  const Door32Case cases[] = {
      // As ENiGMA writes it: telnet, but the caller is on the line of line 7.
      {"handle -1", {}, "Sam Sysop", 1, -1, 180, 1, 115200},
      {"the caller's socket", {{2, "5"}}, "Sam Sysop", 1, 5, 180, 1, 115200},
      {"socket 0", {{2, "0"}}, "Sam Sysop", 1, 0, 180, 1, 115200},
      {"handle with blanks and a fraction", {{2, "  6.6 "}}, "Sam Sysop", 1, 7, 180, 1, 115200},
      {"handle below -1", {{2, "-9"}}, "Sam Sysop", 1, -1, 180, 1, 115200},
      {"handle not a number", {{2, "sock"}}, "Sam Sysop", 1, 0, 180, 1, 115200},
      {"handle past any descriptor", {{2, std::string(30, '9')}}, "Sam Sysop", 1, 2147483647, 180,
       1, 115200},
      // A serial line is named by the node configuration, whatever the handle.
      {"serial with a handle", {{1, "1"}, {2, "5"}}, "Sam Sysop", 1, -1, 180, 1, 115200},
      {"unknown comm type", {{1, "7"}, {2, "5"}}, "Sam Sysop", 1, -1, 180, 1, 115200},
      {"comm type with blanks", {{1, "  2"}, {2, "4"}}, "Sam Sysop", 1, 4, 180, 1, 115200},
      {"local login", {{1, "0"}, {2, "5"}}, "Sam Sysop", 0, -1, 180, 1, 115200},
      {"comm type not a number", {{1, "telnet"}, {2, "5"}}, "Sam Sysop", 0, -1, 180, 1, 115200},
      {"blank real name", {{6, ""}}, "SysopSam", 1, -1, 180, 1, 115200},
      {"real name of blanks", {{6, "     "}}, "SysopSam", 1, -1, 180, 1, 115200},
      {"no names at all", {{6, " "}, {7, "  "}}, "", 1, -1, 180, 1, 115200},
      {"real name cut to 25", {{6, longName}}, std::string(25, 'N'), 1, -1, 180, 1, 115200},
      {"alias cut to 25", {{6, ""}, {7, longName}}, std::string(25, 'N'), 1, -1, 180, 1, 115200},
      {"blanks around the name", {{6, "  Sam  "}}, "Sam", 1, -1, 180, 1, 115200},
      {"45 minutes", {{9, "45"}}, "Sam Sysop", 1, -1, 45, 1, 115200},
      {"minutes not a number", {{9, "many"}}, "Sam Sysop", 1, -1, 0, 1, 115200},
      {"ASCII", {{10, "0"}}, "Sam Sysop", 1, -1, 180, 0, 115200},
      {"Avatar", {{10, "2"}}, "Sam Sysop", 1, -1, 180, 1, 115200},
      {"maximum graphics", {{10, "4"}}, "Sam Sysop", 1, -1, 180, 1, 115200},
      {"emulation blank", {{10, ""}}, "Sam Sysop", 1, -1, 180, 0, 115200},
      {"emulation as a word", {{10, "ANSI"}}, "Sam Sysop", 1, -1, 180, 0, 115200},
      {"speed 38400", {{3, "38400"}}, "Sam Sysop", 1, -1, 180, 1, 38400},
      {"speed 0", {{3, "0"}}, "Sam Sysop", 1, -1, 180, 1, 0},
      // Lines past the eleventh are not read.
      {"more lines", {{14, "extra"}}, "Sam Sysop", 1, -1, 180, 1, 115200},
  };
  for (const Door32Case& c : cases) {
    SCOPED_TRACE(c.label);
    Door d;
    d.writeDropFile("DOOR32.SYS", c.edits);
    d.writeConfig({.path = "DOOR32.SYS"});
    d.openOk();
    const SessionState& s = d.run.session;
    EXPECT_EQ(s.bbsName, c.name);
    EXPECT_EQ(s.port, c.port);
    EXPECT_EQ(s.linkInUse, c.port > 0);
    EXPECT_EQ(d.door.link.opened, c.port > 0);
    EXPECT_EQ(s.limitMinutes, c.minutes);
    EXPECT_EQ(s.limitSeconds, 0);
    EXPECT_EQ(s.graphics, c.graphics);
    EXPECT_EQ(s.reportedSpeed, c.reported);
    const LinkSettings& l = d.door.link.lastSettings;
    EXPECT_EQ(l.port, c.port);
    EXPECT_EQ(l.handle, c.handle);
    EXPECT_EQ(l.telnet, c.handle >= 0);
    EXPECT_EQ(l.speed, c.reported);
    EXPECT_EQ(d.door.link.sent, "");
  }
}

TEST_F(SessionLink, Door32SysWithHandleMinusOneUsesTheLineOfTheNodeConfiguration) {
  writeConfig({.path = "node1/DOOR32.SYS", .device = "STDIO"});
  std::filesystem::create_directories(door.dir.file("node1"));
  writeDropFile("DOOR32.SYS", {}, {}, "node1/DOOR32.SYS");
  openOk();
  EXPECT_EQ(door.link.lastSettings.device, "STDIO");
  EXPECT_EQ(door.link.lastSettings.handle, -1);
  EXPECT_FALSE(door.link.lastSettings.telnet);
  EXPECT_TRUE(door.console.detached);
  EXPECT_TRUE(run.session.linkInUse);
  EXPECT_EQ(door.dir.read("MODEM.1"),
            "Sam Sysop\r\n1\r\n0\r\n8\r\n0\r\n1\r\n115200\r\n0\r\n0\r\n115200\r\n");
}

TEST_F(SessionLink, Door32SysSocketTakesNoDriverAndLeavesTheDeviceAlone) {
  // A FOSSIL driver and a device line make no difference to an inherited
  // socket: the report shows the IRQ of the node configuration.
  writeDropFile("DOOR32.SYS", {{2, "6"}});
  writeConfig({.path = "DOOR32.SYS", .irq = "4", .fossil = "1", .device = "/dev/ttyUSB0"});
  door.link.terminal = false;
  openOk();
  EXPECT_EQ(door.link.lastSettings.handle, 6);
  EXPECT_TRUE(door.link.lastSettings.telnet);
  EXPECT_FALSE(door.console.detached);
  EXPECT_EQ(door.dir.read("MODEM.1"),
            "Sam Sysop\r\n1\r\n4\r\n8\r\n0\r\n1\r\n115200\r\n0\r\n1\r\n38400\r\n");
}

TEST_F(SessionLink, Door32SocketOnTheDoorsStandardIoTakesTheViewAway) {
  door.link.standardIoTerminals.insert(descriptorPath(0));
  writeDropFile("DOOR32.SYS", {{2, "0"}});
  writeConfig({.path = "DOOR32.SYS"});
  openOk();
  EXPECT_TRUE(door.console.detached);
  EXPECT_EQ(door.link.lastSettings.handle, 0);
}

TEST_F(SessionLink, ChainFolderDoesNotMakeDoor32SysAChainFile) {
  const std::string path = "C:\\CHAIN\\DORINFO\\DOOR32.SYS";
  writeDropFile("DOOR32.SYS", {{2, "3"}}, {}, path);
  writeConfig({.path = path});
  openOk();
  EXPECT_EQ(run.session.bbsName, "Sam Sysop");
  EXPECT_EQ(door.link.lastSettings.handle, 3);
  EXPECT_EQ(run.session.reportedSpeed, 115200);
}

// ---------------------------------------------------------------------------

// What became of the console's view by the time of the failure: still held
// back (standard output may be the caller's line), allowed, or gone for good.
enum class View { Held, Allowed, Detached };

struct FailureCase {
  std::string label;
  std::function<void(Door&)> setUp;
  std::string message;
  View view = View::Allowed;
};

TEST(SessionLinkTable, EachFailureShowsItsMessageAndSendsNothing) {
  const FailureCase cases[] = {
      {"no node configuration", [](Door&) {}, "Missing: QUBIX.1", View::Held},
      {"node configuration of node 12",
       [](Door& t) {
         t.run.session.node = 12;
         t.door.dir.write("QUBIX.1", NodeConfig{.path = "DOOR.SYS"}.text());
       },
       "Missing: QUBIX.12", View::Held},
      {"an empty node configuration", [](Door& t) { t.door.dir.write("QUBIX.1", ""); },
       "Missing lines in QUBIX.1", View::Held},
      {"five lines",
       [](Door& t) {
         t.writeDropFile("DOOR.SYS");
         t.door.dir.write("QUBIX.1", "DOOR.SYS\r\nN81\r\n0\r\n0\r\n0\r\n");
       },
       "Missing lines in QUBIX.1", View::Held},
      {"a node configuration that is a folder",
       [](Door& t) { std::filesystem::create_directory(t.door.dir.file("QUBIX.1")); },
       "Missing: QUBIX.1", View::Held},
      // The type is checked before the other lines are read.
      {"a path of no type",
       [](Door& t) { t.door.dir.write("QUBIX.1", "C:\\BBS\\USERS.BBS\r\n"); },
       "C:\\BBS\\USERS.BBS is not a valid drop file type.", View::Held},
      {"a blank path", [](Door& t) { t.writeConfig({.path = ""}); },
       " is not a valid drop file type.", View::Held},
      {"a path of no type before the line of STDIO",
       [](Door& t) { t.writeConfig({.path = "CALLER.TXT", .device = "STDIO"}); },
       "CALLER.TXT is not a valid drop file type.", View::Held},
      {"a NUL in the path",
       [](Door& t) {
         t.writeDropFile("DOOR.SYS");
         t.writeConfig({.path = std::string("DOOR.SYS\0X", 10)});
       },
       std::string("Where's DOOR.SYS\0X Door file?", 29)},
      {"no drop file", [](Door& t) { t.writeConfig({.path = "DOOR.SYS"}); },
       "Where's DOOR.SYS Door file?"},
      {"no drop file, the caller on standard I/O",
       [](Door& t) { t.writeConfig({.path = "DOOR.SYS", .device = "STDIO"}); },
       "Where's DOOR.SYS Door file?", View::Detached},
      {"no drop file, the caller on the door's own terminal",
       [](Door& t) {
         t.door.link.standardIoTerminals.insert("/dev/pts/4");
         t.writeConfig({.path = "DOOR.SYS", .device = "/dev/pts/4"});
       },
       "Where's DOOR.SYS Door file?", View::Detached},
      {"a drop file in a missing folder",
       [](Door& t) { t.writeConfig({.path = "/nonexistent/qubix/DORINFO1.DEF"}); },
       "Where's /nonexistent/qubix/DORINFO1.DEF Door file?"},
      {"a DOOR.SYS of 19 lines",
       [](Door& t) {
         t.writeDropFile("DOOR.SYS", {}, 19);
         t.writeConfig({.path = "DOOR.SYS"});
       },
       "ErrPars DOOR.SYS."},
      {"a DOOR.SYS of 19 lines and Ctrl+Z",
       [](Door& t) {
         t.writeDropFile("DOOR.SYS", {}, 19);
         t.door.dir.write("DOOR.SYS", t.door.dir.read("DOOR.SYS") + "\x1a\r\nGR\r\n");
         t.writeConfig({.path = "DOOR.SYS"});
       },
       "ErrPars DOOR.SYS."},
      {"an empty drop file",
       [](Door& t) {
         t.door.dir.write("CHAIN.TXT", "");
         t.writeConfig({.path = "CHAIN.TXT"});
       },
       "ErrPars CHAIN.TXT."},
      {"a DORINFO without last name",
       [](Door& t) {
         t.writeDropFile("DORINFO1.DEF", {}, 7);
         t.writeConfig({.path = "DORINFO1.DEF"});
       },
       "ErrPars DORINFO1.DEF."},
      {"a CALLINFO without speed",
       [](Door& t) {
         t.writeDropFile("CALLINFO.BBS", {}, 30);
         t.writeConfig({.path = "CALLINFO.BBS"});
       },
       "ErrPars CALLINFO.BBS."},
      {"a DOOR32.SYS of 10 lines",
       [](Door& t) {
         t.writeDropFile("DOOR32.SYS", {{2, "5"}}, 10);
         t.writeConfig({.path = "DOOR32.SYS"});
       },
       "ErrPars DOOR32.SYS."},
      {"a DOOR32.SYS of 10 lines and a local login",
       [](Door& t) {
         t.writeDropFile("DOOR32.SYS", {{1, "0"}}, 10);
         t.writeConfig({.path = "DOOR32.SYS"});
       },
       "ErrPars DOOR32.SYS."},
      {"an empty DOOR32.SYS",
       [](Door& t) {
         t.door.dir.write("DOOR32.SYS", "");
         t.writeConfig({.path = "DOOR32.SYS"});
       },
       "ErrPars DOOR32.SYS."},
      {"an unknown word on line 8",
       [](Door& t) {
         t.writeDropFile("DOOR32.SYS", {{2, "5"}});
         t.writeConfig({.path = "DOOR32.SYS", .charset = "RAW Fast"});
       },
       "Unknown word \"Fast\" on line 8 of QUBIX.1"},
      {"UTF8 without its dash, the caller on standard I/O",
       [](Door& t) {
         t.writeDropFile("DOOR.SYS");
         t.writeConfig({.path = "DOOR.SYS", .device = "STDIO", .charset = "UTF8"});
       },
       "Unknown word \"UTF8\" on line 8 of QUBIX.1", View::Detached},
      {"a word after UTF-8",
       [](Door& t) {
         t.writeDropFile("DOOR.SYS");
         t.writeConfig({.path = "DOOR.SYS", .charset = "UTF-8 please"});
       },
       "Unknown word \"please\" on line 8 of QUBIX.1"},
      {"a local login with no terminal for the local screen",
       [](Door& t) {
         t.writeDropFile("DOOR32.SYS", {{1, "0"}});
         t.writeConfig({.path = "DOOR32.SYS"});
         t.door.console.viewTerminal = false;
       },
       "No line to the caller in DOOR32.SYS; line 7 of QUBIX.1 is not STDIO"},
      {"port 0 with no terminal for the local screen",
       [](Door& t) {
         t.writeDropFile("DOOR.SYS", {{1, "COM0:"}});
         t.writeConfig({.path = "DOOR.SYS", .device = "/dev/ttyUSB0"});
         t.door.console.viewTerminal = false;
       },
       "No line to the caller in DOOR.SYS; line 7 of QUBIX.1 is not STDIO"},
      {"a comm handle that is no open socket or terminal",
       [](Door& t) {
         t.writeDropFile("DOOR32.SYS", {{2, "9"}});
         t.writeConfig({.path = "DOOR32.SYS", .fossil = "1"});
         t.door.link.openResult = false;
       },
       "Cannot open comm handle 9 of DOOR32.SYS"},
      {"DOOR32.SYS on a device that cannot be opened",
       [](Door& t) {
         t.writeDropFile("DOOR32.SYS");
         t.writeConfig({.path = "DOOR32.SYS"});
         t.door.link.openResult = false;
       },
       "Cannot open /dev/ttyS0"},
      {"a device that cannot be opened",
       [](Door& t) {
         t.writeDropFile("DOOR.SYS");
         t.writeConfig({.path = "DOOR.SYS", .device = "/dev/ttyUSB3"});
         t.door.link.openResult = false;
       },
       "Cannot open /dev/ttyUSB3"},
      {"the standard device that cannot be opened",
       [](Door& t) {
         t.writeDropFile("DOOR.SYS");
         t.writeConfig({.path = "DOOR.SYS"});
         t.door.link.openResult = false;
       },
       "Cannot open /dev/ttyS1"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.label);
    Door d;
    c.setUp(d);
    RunEnd end = d.open();
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.reason, EndReason::Error);
    EXPECT_EQ(end.message, c.message);
    EXPECT_TRUE(d.screenShows(c.message)) << "row 1: " << d.door.console.model.rowText(1);
    EXPECT_EQ(d.door.link.sent, "");
    EXPECT_FALSE(d.door.link.opened);
    EXPECT_FALSE(d.run.session.linkInUse);
    EXPECT_FALSE(d.door.dir.has("MODEM.1"));
    EXPECT_EQ(d.door.console.attached, c.view == View::Allowed);
    EXPECT_EQ(d.door.console.detached, c.view == View::Detached);
  }
}

TEST(SessionLinkTable, VeryLongPathOfNoTypeIsReportedWhole) {
  Door d;
  const std::string path = "/bbs/" + std::string(100000, 'x') + "/USERS.BBS";
  d.door.dir.write("QUBIX.1", path + "\r\n");
  RunEnd end = d.open();
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.message, path + " is not a valid drop file type.");
  EXPECT_EQ(d.door.link.sent, "");
}

TEST(SessionLinkTable, FossilThatDoesNotAnswerEndsTheRun) {
  for (const char* fossil : {"1", " 1"}) {
    SCOPED_TRACE(std::string("line 6 \"") + fossil + "\"");
    Door d;
    d.writeDropFile("DOOR.SYS");
    d.writeConfig({.path = "DOOR.SYS", .fossil = fossil});
    d.door.link.terminal = false;
    RunEnd end = d.open();
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.message, " SYSOP: Fossil was not initialized correctly.");
    EXPECT_TRUE(d.screenShows(" SYSOP: Fossil was not initialized correctly."));
    EXPECT_EQ(d.door.link.sent, "");
    EXPECT_FALSE(d.run.session.linkInUse);
    EXPECT_FALSE(d.door.link.opened);  // the device is given back
    EXPECT_FALSE(d.door.dir.has("MODEM.1"));
  }
}

TEST_F(SessionLink, LinkReportThatCannotBeWrittenTakesTheErrorPath) {
  writeDropFile("DOOR.SYS");
  writeConfig({.path = "DOOR.SYS"});
  std::filesystem::create_directory(door.dir.file("MODEM.1"));
  std::filesystem::create_directory(door.dir.file("MODEM.1") + "/keep");
  RunEnd end = open();
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.message, "ErrPars DOOR.SYS.");
  EXPECT_TRUE(screenShows("ErrPars DOOR.SYS."));
  EXPECT_EQ(door.link.sent, "");
  // The link was open by then: the error path gives it back.
  EXPECT_EQ(door.link.closes, 1);
  EXPECT_FALSE(run.session.linkInUse);
}

// ---------------------------------------------------------------------------

TEST_F(SessionLink, LinkReportOfARemoteSession) {
  writeDropFile("DOOR.SYS");
  writeConfig({.path = "DOOR.SYS", .format = "e71", .irq = "4", .flow = "2", .fossil = "1"});
  openOk();
  EXPECT_EQ(door.dir.read("MODEM.1"),
            "JOHN DOE\r\n"
            "2\r\n"
            "6484\r\n"  // the FOSSIL driver's answer replaces the IRQ
            "7\r\n"
            "2\r\n"
            "1\r\n"
            "19200\r\n"
            "2\r\n"
            "1\r\n"
            "19200\r\n");
}

TEST_F(SessionLink, LinkReportIsRewrittenAtEachStart) {
  door.dir.write("MODEM.1", std::string(5000, 'x'));
  writeDropFile("DORINFO1.DEF", {{5, "57600 BAUD"}});
  writeConfig({.path = "DORINFO1.DEF", .irq = "-3", .keepSpeed = "1"});
  openOk();
  EXPECT_EQ(door.dir.read("MODEM.1"),
            "JANE SMITH\r\n1\r\n-3\r\n8\r\n0\r\n1\r\n57600\r\n0\r\n0\r\n0\r\n");
}

// ---------------------------------------------------------------------------

class LocalSession : public SessionLink {
 protected:
  void SetUp() override {
    run.session.node = 5;
    run.session.localIndicator = 4;  // "N5 LOC"
  }
};

TEST_F(LocalSession, AsksForTheNameAndWritesModemZero) {
  door.console.typeEach("Sysop Sam\r");
  openOk();
  EXPECT_EQ(run.session.bbsName, "Sysop Sam");
  EXPECT_EQ(run.session.node, 0);
  EXPECT_EQ(run.session.port, 0);
  EXPECT_FALSE(run.session.linkInUse);
  EXPECT_FALSE(door.link.opened);
  EXPECT_EQ(run.session.graphics, 1);
  EXPECT_EQ(run.session.limitMinutes, 120);
  EXPECT_EQ(run.session.limitSeconds, 0);
  EXPECT_EQ(run.session.sessionEnd, static_cast<std::int32_t>(door.clock.timeOfDay()) + 7200);
  EXPECT_EQ(door.dir.read("MODEM.0"),
            "Sysop Sam\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
  EXPECT_FALSE(door.dir.has("MODEM.5"));
  EXPECT_EQ(door.link.sent, "");
}

TEST_F(LocalSession, ShowsThePromptInItsColours) {
  door.screen().write("left over from before");
  door.console.typeEach("Al\r");
  openOk();
  ScreenModel& screen = door.screen();
  EXPECT_EQ(screen.rowText(1), std::string(80, ' '));
  EXPECT_EQ(screen.rowText(2), std::string(80, ' '));
  EXPECT_NE(screen.rowText(3), std::string(80, ' '));
  EXPECT_EQ(screen.at(1, 3).fg, 13);
  EXPECT_EQ(screen.rowText(4), std::string(71, '-') + std::string(9, ' '));
  EXPECT_EQ(screen.at(71, 4).fg, 5);
  EXPECT_EQ(screen.rowText(5).substr(0, 32), "Qubix is running in Local mode. ");
  EXPECT_EQ(screen.at(1, 5).fg, 12);
  EXPECT_EQ(screen.rowText(6).substr(0, 22), "What is your Name: Al ");
  EXPECT_EQ(screen.at(19, 6).fg, 14);
  EXPECT_EQ(screen.at(20, 6).fg, 15);
  EXPECT_EQ(screen.at(21, 6).fg, 15);
  EXPECT_EQ(screen.foreground(), 7);
  EXPECT_EQ(screen.row(), 7);
}

TEST(LocalSessionTable, TypedLineIsEditedAndCut) {
  struct TypedCase {
    std::string label;
    std::vector<std::string> keys;
    std::string name;
  };
  const TypedCase cases[] = {
      {"30 characters keep 20", {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "\r"}, "ABCDEFGHIJKLMNOPQRST"},
      {"Enter alone", {"\r"}, ""},
      {"trailing blanks", {"Sam   ", "\r"}, "Sam"},
      {"blanks after the cut", {"ABCDEFGHIJKLMNOPQRS  XYZ", "\r"}, "ABCDEFGHIJKLMNOPQRS"},
      {"leading blanks stay", {"  Sam", "\r"}, "  Sam"},
      {"Backspace", {"Samx", "\b", "\r"}, "Sam"},
      {"Backspace on nothing", {"\b\b", "Al", "\r"}, "Al"},
      {"Backspace everything", {"Bob", "\b\b\b\b", "Ed", "\r"}, "Ed"},
      {"extended keys and Escape", {"A", std::string("\0H", 2), "\x1b", "\t", "B", "\r"}, "AB"},
      {"high bytes", {"J\x94rg", "\r"}, "J\x94rg"},
  };
  for (const TypedCase& c : cases) {
    SCOPED_TRACE(c.label);
    Door d;
    d.run.session.localIndicator = 1;
    for (const std::string& keys : c.keys) {
      if (keys.size() == 2 && keys[0] == '\0')
        d.door.console.type(keys);
      else
        d.door.console.typeEach(keys);
    }
    d.openOk();
    EXPECT_EQ(d.run.session.bbsName, c.name);
    EXPECT_EQ(d.door.dir.read("MODEM.0").substr(0, c.name.size() + 2), c.name + "\r\n");
    // What the screen shows after the prompt is what was kept before the cut.
    std::string shown = d.door.console.model.rowText(6).substr(19);
    EXPECT_EQ(shown.substr(0, c.name.size()), c.name);
  }
}

TEST_F(LocalSession, BackspaceErasesTheEcho) {
  door.console.typeEach("Samx\b\bm\r");
  openOk();
  EXPECT_EQ(door.screen().rowText(6).substr(19, 5), "Sam  ");
  EXPECT_EQ(run.session.bbsName, "Sam");
}

TEST_F(LocalSession, TypingStopsAtTheEndOfTheRow) {
  door.console.typeEach(std::string(70, 'z') + "\r");
  openOk();
  // The prompt takes 19 columns; 60 characters fit before column 80.
  EXPECT_EQ(door.screen().rowText(6).substr(19), std::string(60, 'z') + " ");
  EXPECT_EQ(door.screen().rowText(7), std::string(80, ' '));
  EXPECT_EQ(run.session.bbsName, std::string(20, 'z'));
}

TEST_F(LocalSession, WaitsForTheSysopWithoutSpinning) {
  installTick(run);
  door.console.typeEach("Late", 1000.0);
  door.console.type("\r", 1800.0);
  openOk();
  EXPECT_EQ(run.session.bbsName, "Late");
  EXPECT_GE(door.clock.now, 1800.0);
  // Asleep between keys: at most about one wake-up per second of waiting.
  EXPECT_LE(door.clock.waits, 1900);
  EXPECT_EQ(run.session.tick, TickState::Held);
}

TEST_F(LocalSession, HangUpSignalWhileWaitingEndsTheRun) {
  door.console.typeEach("Sa");
  door.signals.next = Signal::Terminate;
  RunEnd end = open();
  EXPECT_EQ(end.reason, EndReason::HangUp);
  EXPECT_EQ(end.status, 0);
  EXPECT_FALSE(door.dir.has("MODEM.0"));
}

TEST_F(LocalSession, ReportThatCannotBeWrittenShowsAnEmptyLine) {
  std::filesystem::create_directory(door.dir.file("MODEM.0"));
  std::filesystem::create_directory(door.dir.file("MODEM.0") + "/keep");
  door.console.typeEach("Al\r");
  RunEnd end = open();
  EXPECT_EQ(end.status, 1);
  // Standard error still learns what failed.
  EXPECT_NE(end.message.find("MODEM.0"), std::string::npos) << end.message;
  // The error line is empty: the cursor moved one row down past the prompt.
  EXPECT_EQ(door.screen().rowText(7), std::string(80, ' '));
  EXPECT_EQ(door.screen().row(), 8);
}

TEST_F(LocalSession, NeverReadsTheNodeConfiguration) {
  door.dir.write("QUBIX.5", "NOTHING\r\n");
  door.console.typeEach("Al\r");
  openOk();
  EXPECT_EQ(run.session.bbsName, "Al");
  EXPECT_FALSE(door.console.detached);
  EXPECT_TRUE(door.console.attached) << "the sysop's prompt needs the view";
}

}  // namespace
}  // namespace qubix

// The drop files read as text: the type a path names, and what the door
// takes from each of the five types, from whole, edited, short and cut files.

#include "core/drop_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/test_door.h"

namespace qubix {
namespace {

const std::string kDropFiles = std::string(QUBIX_SOURCE_DIR) + "/tests/data/dropfiles/";

// A sample drop file with lines replaced (line number from 1 to its new
// text) and cut to lineCount lines when given, with CR LF line ends.
std::string sample(const std::string& name, const std::map<int, std::string>& edits = {},
                   std::optional<size_t> lineCount = {}) {
  std::ifstream in(kDropFiles + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << "missing fixture " << name;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  for (const auto& [line, text] : edits) {
    if (lines.size() < static_cast<size_t>(line)) lines.resize(static_cast<size_t>(line));
    lines[static_cast<size_t>(line - 1)] = text;
  }
  if (lineCount) lines.resize(*lineCount);
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

const char* typeName(std::optional<DropFileType> type) {
  if (!type) return "none";
  switch (*type) {
    case DropFileType::CallInfo: return "CALLINFO";
    case DropFileType::DoorSys: return "DOOR.SYS";
    case DropFileType::Chain: return "CHAIN";
    case DropFileType::DorInfo: return "DORINFO";
    case DropFileType::Door32: return "DOOR32.SYS";
  }
  return "?";
}

TEST(DropFileType, IsTheLastTypeNameFoundInThePath) {
  const std::pair<std::string, std::optional<DropFileType>> cases[] = {
      {"C:\\BBS\\DOOR.SYS", DropFileType::DoorSys},
      {"c:\\bbs\\door.sys", DropFileType::DoorSys},
      {"/bbs/node1/DORINFO1.DEF", DropFileType::DorInfo},
      {"CALLINFO.BBS", DropFileType::CallInfo},
      {"chain.txt", DropFileType::Chain},
      // A later name in the order of the table wins.
      {"C:\\CHAIN\\DOOR.SYS", DropFileType::Chain},
      {"/doors/DORINFO/CALLINFO.BBS", DropFileType::DorInfo},
      {"CALLINFO/DOOR.SYS", DropFileType::DoorSys},
      // DOOR32.SYS is looked for after the other four.
      {"/bbs/node1/door32.sys", DropFileType::Door32},
      {"C:\\CHAIN\\DOOR32.SYS", DropFileType::Door32},
      {"DOOR32.SYS/DORINFO1.DEF", DropFileType::Door32},
      {"DORINFO/DOOR.SYS/DOOR32.SYS.BAK", DropFileType::Door32},
      // Nothing of the five names.
      {"DOOR32SYS", std::nullopt},
      {"C:\\BBS\\USERS.BBS", std::nullopt},
      {"DOORSYS", std::nullopt},
      {"DOOR SYS", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [path, type] : cases) {
    SCOPED_TRACE(path);
    EXPECT_STREQ(typeName(dropFileTypeOf(path)), typeName(type));
  }
}

struct ParseCase {
  std::string label;
  DropFileType type;
  std::string fixture;
  std::map<int, std::string> edits;
  std::string name;
  int port, handle, minutes, seconds, graphics;
  std::int32_t speed;
};

TEST(DropFileParse, ReadsEachTypesFields) {
  using T = DropFileType;
  const std::string longName(40, 'N');
  const ParseCase cases[] = {
      {"CALLINFO", T::CallInfo, "CALLINFO.BBS", {}, "CAROL WHITE", 1, -1, 44, 0, 1, 2400},
      {"CALLINFO mono", T::CallInfo, "CALLINFO.BBS", {{6, "MONO"}}, "CAROL WHITE", 1, -1, 44, 0, 0, 2400},
      {"CALLINFO part of the colour word", T::CallInfo, "CALLINFO.BBS", {{6, "col"}}, "CAROL WHITE", 1,
       -1, 44, 0, 1, 2400},
      {"CALLINFO port from column 4", T::CallInfo, "CALLINFO.BBS", {{29, "COM12"}}, "CAROL WHITE", 12,
       -1, 44, 0, 1, 2400},

      {"DOOR.SYS", T::DoorSys, "DOOR.SYS", {}, "JOHN DOE", 2, -1, 45, 0, 1, 19200},
      {"DOOR.SYS port 0", T::DoorSys, "DOOR.SYS", {{1, "COM0:"}}, "JOHN DOE", 0, -1, 45, 0, 1, 19200},
      {"DOOR.SYS RIP", T::DoorSys, "DOOR.SYS", {{20, "RIP"}}, "JOHN DOE", 2, -1, 45, 0, 1, 19200},
      {"DOOR.SYS no graphics", T::DoorSys, "DOOR.SYS", {{20, "NG"}}, "JOHN DOE", 2, -1, 45, 0, 0, 19200},
      {"DOOR.SYS empty graphics", T::DoorSys, "DOOR.SYS", {{20, ""}}, "JOHN DOE", 2, -1, 45, 0, 1, 19200},
      {"DOOR.SYS name cut to 25", T::DoorSys, "DOOR.SYS", {{10, "  " + longName}},
       std::string(23, 'N'), 2, -1, 45, 0, 1, 19200},
      {"DOOR.SYS numbers with text", T::DoorSys, "DOOR.SYS", {{2, "14400 baud"}, {19, "  12 min"}},
       "JOHN DOE", 2, -1, 12, 0, 1, 14400},
      {"DOOR.SYS minutes past a short", T::DoorSys, "DOOR.SYS", {{19, "99999"}}, "JOHN DOE", 2, -1,
       32767, 0, 1, 19200},

      // CHAIN has no minutes: 15 minutes 30 seconds.
      {"CHAIN", T::Chain, "CHAIN.TXT", {}, "MARK JONES", 1, -1, 15, 30, 1, 2400},
      {"CHAIN without ANSI", T::Chain, "CHAIN.TXT", {{14, "0"}}, "MARK JONES", 1, -1, 15, 30, 0, 2400},
      {"CHAIN port of two digits", T::Chain, "CHAIN.TXT", {{21, "12"}}, "MARK JONES", 12, -1, 15, 30, 1,
       2400},

      {"DORINFO", T::DorInfo, "DORINFO1.DEF", {}, "JANE SMITH", 1, -1, 60, 0, 1, 19200},
      {"DORINFO names with blanks", T::DorInfo, "DORINFO1.DEF", {{7, "  JANE  "}, {8, "  VAN DYKE  "}},
       "JANE   VAN DYKE", 1, -1, 60, 0, 1, 19200},
      {"DORINFO no last name", T::DorInfo, "DORINFO1.DEF", {{8, ""}}, "JANE", 1, -1, 60, 0, 1, 19200},
      {"DORINFO without graphics", T::DorInfo, "DORINFO1.DEF", {{10, "0"}}, "JANE SMITH", 1, -1, 60, 0,
       0, 19200},

      {"DOOR32.SYS telnet, no handle", T::Door32, "DOOR32.SYS", {}, "Sam Sysop", 1, -1, 546, 0, 1, 115200},
      {"DOOR32.SYS the caller's socket", T::Door32, "DOOR32.SYS", {{2, "5"}}, "Sam Sysop", 1, 5, 546, 0,
       1, 115200},
      {"DOOR32.SYS handle with blanks and a fraction", T::Door32, "DOOR32.SYS", {{2, "  6.6 "}},
       "Sam Sysop", 1, 7, 546, 0, 1, 115200},
      {"DOOR32.SYS local login", T::Door32, "DOOR32.SYS", {{1, "0"}, {2, "5"}}, "Sam Sysop", 0, -1, 546,
       0, 1, 115200},
      {"DOOR32.SYS serial with a handle", T::Door32, "DOOR32.SYS", {{1, "1"}, {2, "5"}}, "Sam Sysop", 1,
       -1, 546, 0, 1, 115200},
      {"DOOR32.SYS comm type with blanks", T::Door32, "DOOR32.SYS", {{1, "  2"}, {2, "4"}}, "Sam Sysop",
       1, 4, 546, 0, 1, 115200},
      {"DOOR32.SYS blank real name", T::Door32, "DOOR32.SYS", {{6, "   "}}, "SysopSam", 1, -1, 546, 0, 1,
       115200},
      {"DOOR32.SYS alias cut to 25", T::Door32, "DOOR32.SYS", {{6, ""}, {7, longName}},
       std::string(25, 'N'), 1, -1, 546, 0, 1, 115200},
      {"DOOR32.SYS ASCII", T::Door32, "DOOR32.SYS", {{10, "0"}}, "Sam Sysop", 1, -1, 546, 0, 0, 115200},
      {"DOOR32.SYS emulation as a word", T::Door32, "DOOR32.SYS", {{10, "ANSI"}}, "Sam Sysop", 1, -1,
       546, 0, 0, 115200},
      {"DOOR32.SYS more lines", T::Door32, "DOOR32.SYS", {{14, "extra"}}, "Sam Sysop", 1, -1, 546, 0, 1,
       115200},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::optional<DropFileInfo> info = parseDropFile(c.type, sample(c.fixture, c.edits));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->callerName, c.name);
    EXPECT_EQ(info->port, c.port);
    EXPECT_EQ(info->commHandle, c.handle);
    EXPECT_EQ(info->minutes, c.minutes);
    EXPECT_EQ(info->seconds, c.seconds);
    EXPECT_EQ(info->graphics, c.graphics);
    EXPECT_EQ(info->reportedSpeed, c.speed);
  }
}

TEST(DropFileParse, AFileShorterThanItsTypeNeedsGivesNothing) {
  struct ShortCase {
    DropFileType type;
    std::string fixture;
    size_t lines;  // the fewest the type reads
  };
  const ShortCase cases[] = {
      {DropFileType::CallInfo, "CALLINFO.BBS", 31}, {DropFileType::DoorSys, "DOOR.SYS", 20},
      {DropFileType::Chain, "CHAIN.TXT", 21},       {DropFileType::DorInfo, "DORINFO1.DEF", 12},
      {DropFileType::Door32, "DOOR32.SYS", 11},
  };
  for (const ShortCase& c : cases) {
    SCOPED_TRACE(c.fixture);
    EXPECT_TRUE(parseDropFile(c.type, sample(c.fixture, {}, c.lines)));
    EXPECT_FALSE(parseDropFile(c.type, sample(c.fixture, {}, c.lines - 1)));
    EXPECT_FALSE(parseDropFile(c.type, ""));
    // A Ctrl+Z ends the text: what follows it is no line.
    EXPECT_FALSE(parseDropFile(c.type, sample(c.fixture, {}, c.lines - 1) + "\x1a\r\nmore\r\n"));
  }
}

TEST(DropFileParse, LinesMayEndWithLineFeedsAloneOrNothing) {
  std::string text = sample("DORINFO1.DEF");
  std::string lineFeeds;
  for (char ch : text)
    if (ch != '\r') lineFeeds += ch;
  lineFeeds.pop_back();  // the last line without an end
  std::optional<DropFileInfo> info = parseDropFile(DropFileType::DorInfo, lineFeeds);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->callerName, "JANE SMITH");
  EXPECT_EQ(info->reportedSpeed, 19200);
}

TEST(DropFileLayout, EachTypeNeedsTheLinesOfItsFields) {
  // The line count a type checks covers every field it reads.
  for (const DropFileLayout& layout : kDropFileLayouts) {
    SCOPED_TRACE(std::string(layout.name));
    EXPECT_EQ(&dropFileLayout(layout.type), &layout);
    int deepest = std::max({layout.callerName.line, layout.lastNameLine, layout.aliasLine, layout.port.line,
                            layout.minutes ? layout.minutes->line : 0, layout.graphics.line, layout.speed.line});
    EXPECT_GE(layout.lines, deepest);
  }
}

}  // namespace
}  // namespace qubix

#include "visit/session_link.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "platform/serial_link.h"
#include "terminal/exits.h"
#include "terminal/tick.h"
#include "terminal/waits.h"

namespace qubix {
namespace {

// Where each drop-file type keeps its five fields. A position is "LL CC NN":
// line, column of the first character and length; the graphics position goes
// on with the words that mean the caller has graphics.
struct DropFileType {
  std::string_view name;  // found anywhere in the upper-cased path
  std::array<std::string_view, 5> fields;  // name, port, minutes, graphics, speed
};

// DOOR32.SYS keeps whole numbers on lines of their own: its port field is
// the comm handle, which goes with the comm type on line 1, and its graphics
// field is the emulation number (1 or more: ANSI or better); its name falls
// back to the alias on line 7.
constexpr std::array<DropFileType, 5> kDropFileTypes{{
    {"CALLINFO", {"01 01 25", "29 04 02", "05 01 06", "06 01 05 COLOR", "31 01 08"}},
    {"DOOR.SYS", {"10 01 25", "01 04 02", "19 01 06", "20 01 02 GR RIP", "02 01 07"}},
    {"CHAIN", {"02 01 25", "21 01 2", "00 00 0", "14 01 01 1", "20 01 07"}},
    {"DORINFO", {"07 01 25", "04 04 02", "12 01 06", "10 01 01 1", "05 01 07"}},
    {"DOOR32.SYS", {"06 01 25", "02 01 99", "09 01 99", "10 01 99", "03 01 99"}},
}};
constexpr std::string_view kDoor32 = "DOOR32.SYS";
constexpr int kDoor32Lines = 11;
constexpr int kDoor32AliasLine = 7;
constexpr int kCommLocal = 0;
constexpr int kCommTelnet = 2;

constexpr int kFossilReady = 0x1954;
const std::string kFossilFailure = " SYSOP: Fossil was not initialized correctly.";
const std::string kCredits = "Qubix " + kVersion + " - the zone-shifting puzzle door";
constexpr int kLocalNameLength = 20;

constexpr long kShortMin = std::numeric_limits<std::int16_t>::min();
constexpr long kShortMax = std::numeric_limits<std::int16_t>::max();
constexpr long kLongMin = std::numeric_limits<std::int32_t>::min();
constexpr long kLongMax = std::numeric_limits<std::int32_t>::max();

// length characters from column (from 1); shorter when the text ends first,
// empty when the text is shorter than the column.
std::string mid(const std::string& text, long column, long length) {
  if (column < 1 || length < 1 || static_cast<size_t>(column) > text.size()) return "";
  return text.substr(static_cast<size_t>(column - 1), static_cast<size_t>(length));
}

int shortNumber(const std::string& text) { return static_cast<int>(numericValue(text, kShortMin, kShortMax)); }

// Lines of a text file. A Ctrl+Z ends a DOS text file.
std::vector<std::string> textLines(const std::string& bytes) {
  return splitLines(bytes.substr(0, bytes.find('\x1a')));
}

struct FieldPosition {
  int line = 0, column = 0, length = 0;
  std::string words;  // graphics words, field 4 only
};

FieldPosition parsePosition(const std::string& position) {
  FieldPosition p;
  p.line = shortNumber(mid(position, 1, 2));
  p.column = shortNumber(mid(position, 4, 2));
  p.length = shortNumber(mid(position, 7, 2));
  if (position.size() > 9) p.words = position.substr(9);
  return p;
}

// Reads the drop file again from its first line and gives its first count
// lines; the error path (under the context of the moment) when it is gone or
// shorter.
std::vector<std::string> readDropLines(Run& run, const std::string& file, int count) {
  std::optional<std::string> bytes = run.io.files.readPath(file);
  if (!bytes) errorPath(run);
  std::vector<std::string> lines = textLines(*bytes);
  if (count < 0) count = 0;
  if (lines.size() < static_cast<size_t>(count)) errorPath(run);
  lines.resize(static_cast<size_t>(count));
  return lines;
}

std::string readField(Run& run, const std::string& file, const FieldPosition& p) {
  if (p.line < 1) return "";
  std::vector<std::string> lines = readDropLines(run, file, p.line);
  return mid(lines.back(), p.column, p.length);
}

// The five fields of CALLINFO, DOOR.SYS, CHAIN and DORINFO, each read from
// the drop file's first line on.
void readDropFields(Run& run, const std::string& path, const std::string& file,
                    const std::array<FieldPosition, 5>& field) {
  SessionState& s = run.session;
  const FieldPosition& name = field[0];
  if (upperCase(path).find("DORINFO") != std::string::npos && name.line >= 1) {
    // DORINFO keeps the last name on the line after the first name.
    std::vector<std::string> lines = readDropLines(run, file, name.line + 1);
    s.bbsName = mid(lines[lines.size() - 2], name.column, name.length) + " " +
                trimBlanks(lines.back());
  } else {
    s.bbsName = readField(run, file, name);
  }

  s.port = shortNumber(readField(run, file, field[1]));

  const FieldPosition& minutes = field[2];
  if (minutes.line > 0 && minutes.column > 0 && minutes.length > 0) {
    s.limitMinutes = shortNumber(readField(run, file, minutes));
    s.limitSeconds = 0;
  } else {
    s.limitMinutes = 15;
    s.limitSeconds = 30;
  }
  computeEndTime(run);

  const FieldPosition& graphics = field[3];
  if (graphics.line > 0 && graphics.column > 0 && graphics.length > 0) {
    std::string value = trimBlanks(upperCase(readField(run, file, graphics)));
    std::string words = trimBlanks(upperCase(graphics.words));
    s.graphics = words.find(value) != std::string::npos ? 1 : 0;
  }

  s.reportedSpeed = static_cast<std::int32_t>(numericValue(readField(run, file, field[4]), kLongMin, kLongMax));
}

// DOOR32.SYS: all eleven lines must be there. Comm type 0 is a local login
// (no modem link); comm type 2 with a handle of 0 or more is the caller's
// telnet socket, inherited from the BBS; otherwise the line is the device of
// the node configuration.
void readDoor32(Run& run, const std::string& file, const std::array<FieldPosition, 5>& field) {
  SessionState& s = run.session;
  const std::vector<std::string> lines = readDropLines(run, file, kDoor32Lines);
  auto take = [&lines](int line, const FieldPosition& p) {
    return mid(lines[static_cast<size_t>(line - 1)], p.column, p.length);
  };
  auto number = [&](const FieldPosition& p) {
    return numericValue(take(p.line, p), kLongMin, kLongMax);
  };
  s.bbsName = take(field[0].line, field[0]);
  if (trimBlanks(s.bbsName).empty()) s.bbsName = take(kDoor32AliasLine, field[0]);
  long commType = numericValue(lines[0], kLongMin, kLongMax);
  long handle = number(field[1]);
  s.port = commType == kCommLocal ? 0 : 1;
  s.serial.handle = commType == kCommTelnet && handle >= 0 ? static_cast<int>(handle) : -1;
  s.serial.telnet = s.serial.handle >= 0;
  s.limitMinutes = shortNumber(take(field[2].line, field[2]));
  s.limitSeconds = 0;
  computeEndTime(run);
  s.graphics = number(field[3]) >= 1 ? 1 : 0;
  s.reportedSpeed = static_cast<std::int32_t>(number(field[4]));
}

// The speed a FOSSIL driver accepts, rounded up from the reported one.
std::int32_t roundedFossilSpeed(std::int32_t reported) {
  if (reported <= 0) return 0;
  for (std::int32_t speed : kFossilSpeeds)
    if (reported <= speed) return speed;
  return kFossilSpeeds.back();
}

[[noreturn]] void fossilFailure(Run& run) {
  run.io.console.screen().write(kFossilFailure + "\r");
  // The device may have been opened before the driver refused: the end gives
  // it back.
  run.session.linkInUse = true;
  endRun(run, EndReason::StartUpFailure, kFossilFailure);
}

// One line typed at the local keyboard, echoed, with Backspace; Enter ends
// it. The line stops at the end of the screen row.
std::string readLocalLine(Run& run) {
  ScreenModel& screen = run.io.console.screen();
  std::string typed;
  for (;;) {
    pollingStep(run);
    std::optional<std::string> key = run.io.console.readKey();
    if (!key) {
      waitForInput(run, run.io.clock.monotonic() + 60.0);
      continue;
    }
    if (key->empty()) continue;
    auto ch = static_cast<unsigned char>((*key)[0]);
    if (ch == 13) break;
    if (ch == 8) {
      if (typed.empty()) continue;
      typed.pop_back();
      screen.moveTo(screen.column() - 1, screen.row());
      screen.draw(' ');
      screen.moveTo(screen.column() - 1, screen.row());
      continue;
    }
    // Extended keys, Escape and other control keys are not part of a name.
    if (ch < 32 || ch == 127) continue;
    if (screen.column() >= kScreenColumns) continue;
    typed += static_cast<char>(ch);
    screen.draw(ch);
  }
  screen.write("\r");
  return typed;
}

void localSessionSteps(Run& run) {
  // A local session has no caller's line: the sysop's terminal is the view's.
  run.io.console.attach();
  SessionState& s = run.session;
  s.bbsName = "SYSOP";
  s.limitMinutes = 120;
  s.limitSeconds = 0;
  computeEndTime(run);
  s.graphics = 1;

  ScreenModel& screen = run.io.console.screen();
  screen.clear();
  s.node = 0;
  screen.write("\r\r");
  screen.setColours(13, 0);
  screen.write(kCredits + "\r");
  screen.setColours(5, 0);
  screen.write(std::string(71, '-') + "\r");
  screen.setColours(12, 0);
  screen.write("Qubix is running in Local mode.\r");
  screen.setColours(14, 0);
  screen.write("What is your Name: ");

  screen.setColours(15, 0);
  s.bbsName = trimRight(readLocalLine(run).substr(0, kLocalNameLength));
  screen.setColours(7, 0);
  writeLinkReport(run);
}

}  // namespace

std::string dropFieldPosition(const std::string& path, int& k) {
  k = std::clamp(k, 1, 5);
  std::string upper = upperCase(path);
  std::string result = "*";
  // A later match wins: a path holding both DOOR.SYS and CHAIN is CHAIN.
  for (const DropFileType& type : kDropFileTypes)
    if (upper.find(type.name) != std::string::npos) result = type.fields[static_cast<size_t>(k - 1)];
  return result;
}

void writeLinkReport(Run& run) {
  const SessionState& s = run.session;
  const LinkSettings& l = s.serial;
  std::string text = s.bbsName + kLineEnd;
  for (long value : {long{s.port}, long{l.irq}, long{l.dataBits}, long{l.parity}, long{l.stopBits},
                     long{s.reportedSpeed}, long{l.flowControl}, long{l.fossil}, long{l.speed}})
    text += std::to_string(value) + kLineEnd;
  FileOperation guard(run);
  run.io.files.writeFile("MODEM." + std::to_string(s.node), text);
}

void openSession(Run& run) {
  SessionState& s = run.session;
  s.serial = LinkSettings{};
  s.serial.dataBits = 0;
  s.serial.stopBits = 0;
  s.port = 0;
  s.linkInUse = false;
  s.reportedSpeed = 0;
  if (s.localSession()) {
    localSessionSteps(run);
    return;
  }
  s.graphics = 0;

  // The node configuration.
  std::string configName = "QUBIX." + std::to_string(s.node);
  s.errorContext = "Missing: " + configName;
  std::optional<std::string> configText = run.io.files.readFile(configName);
  if (!configText) errorPath(run);
  std::vector<std::string> config = textLines(*configText);
  s.errorContext = "Missing lines in " + configName;
  if (config.empty()) errorPath(run);
  const std::string path = config[0];

  std::array<FieldPosition, 5> field;
  std::array<std::string, 5> position;
  for (int k = 1; k <= 5; ++k) {
    int clamped = k;
    position[static_cast<size_t>(k - 1)] = dropFieldPosition(path, clamped);
  }
  if (std::find(position.begin(), position.end(), "*") != position.end())
    failWith(run, path + " is not a valid drop file type.");

  if (config.size() < 6) errorPath(run);
  s.serial.fossil = shortNumber(config[5]);
  s.serial.flowControl = shortNumber(config[3]);
  // The device of the link: line 7 when present and not blank. Only now is
  // it known whether standard output is the caller's line (the word STDIO or
  // the door's own terminal): the console's view either goes away for good
  // or may start.
  std::string device = config.size() > 6 ? serial::trimmedDevice(config[6]) : "";
  // Line 8: the caller's terminal speaks UTF-8; anything else, or no line,
  // is code page 437.
  s.serial.utf8 = config.size() > 7 && upperCase(trimBlanks(config[7])) == "UTF-8";
  if (run.io.link.onStandardIo(device))
    run.io.console.detach();
  else
    run.io.console.attach();

  for (int k = 1; k <= 5; ++k) {
    s.errorContext = "LINKTO L:" + std::to_string(k);
    field[static_cast<size_t>(k - 1)] = parsePosition(position[static_cast<size_t>(k - 1)]);
  }

  s.errorContext = "LINKTO L:6";
  std::string format = upperCase(config[1]);
  s.serial.parity = format.starts_with('E') ? 2 : format.starts_with('O') ? 1 : 0;
  s.serial.dataBits = mid(format, 2, 1) == "7" ? 7 : 8;
  s.serial.stopBits = shortNumber(mid(format, 3, 1));
  s.serial.irq = shortNumber(config[2]);

  // The drop file: read again for each field, always from its first line.
  const std::string file = trimBlanks(path);
  s.errorContext = "Where's " + path + " Door file?";
  // A NUL would cut the path short and name another file.
  if (file.find('\0') != std::string::npos || !run.io.files.readPath(file)) errorPath(run);
  s.errorContext = "ErrPars " + path + ".";

  if (upperCase(path).find(kDoor32) != std::string::npos)
    readDoor32(run, file, field);
  else
    readDropFields(run, path, file, field);
  std::int32_t linkSpeed = s.reportedSpeed;
  if (shortNumber(config[4]) == 1 && s.serial.fossil == 0) linkSpeed = 0;
  if (s.serial.fossil == 1) linkSpeed = roundedFossilSpeed(s.reportedSpeed);

  s.bbsName = trimBlanks(s.bbsName);

  // The modem link.
  s.serial.port = s.port;
  s.serial.speed = linkSpeed;
  s.serial.device = device;
  std::string devicePath = device.empty() ? "/dev/ttyS" + std::to_string(s.port - 1) : device;
  const bool inherited = s.port > 0 && s.serial.handle >= 0;
  if (s.port > 0 && !inherited && device.find('\0') != std::string::npos)
    failWith(run, "Cannot open " + devicePath);
  if (inherited && run.io.link.onStandardIo(serial::handlePath(s.serial.handle)))
    run.io.console.detach();
  bool opened = run.io.link.openLink(s.serial);
  if (inherited && !opened)
    failWith(run, "Cannot open comm handle " + std::to_string(s.serial.handle) + " of " + path);
  // An inherited line has no driver to initialise.
  if (s.port > 0 && !inherited && s.serial.fossil == 1 && (!opened || s.serial.irq != kFossilReady))
    fossilFailure(run);
  if (s.port > 0 && !opened) failWith(run, "Cannot open " + devicePath);

  s.linkInUse = s.port > 0;
  writeLinkReport(run);
}

}  // namespace qubix

#include "core/drop_files.h"

#include <cstdint>
#include <limits>

#include "core/text.h"
#include "platform/files.h"

namespace qubix {
namespace {

constexpr long kShortMin = std::numeric_limits<std::int16_t>::min();
constexpr long kShortMax = std::numeric_limits<std::int16_t>::max();
constexpr long kLongMin = std::numeric_limits<std::int32_t>::min();
constexpr long kLongMax = std::numeric_limits<std::int32_t>::max();

// The time a caller has when the drop file does not say.
constexpr int kDefaultMinutes = 15, kDefaultSeconds = 30;

// DOOR32.SYS keeps whole numbers on lines of their own.
constexpr int kWhole = 99;
// DOOR32.SYS: the comm type is line 1.
constexpr size_t kCommTypeLine = 1;

int shortNumber(std::string_view text) { return static_cast<int>(numericValue(text, kShortMin, kShortMax)); }
long longNumber(std::string_view text) { return numericValue(text, kLongMin, kLongMax); }

// The field's characters in lines; empty when the line is shorter than the
// column. The caller has checked that the file has the field's line.
std::string take(const std::vector<std::string>& lines, const FieldPosition& p) {
  if (p.line < 1 || p.column < 1 || p.length < 1) return "";
  const std::string& line = lines[static_cast<size_t>(p.line - 1)];
  if (static_cast<size_t>(p.column) > line.size()) return "";
  return line.substr(static_cast<size_t>(p.column - 1), static_cast<size_t>(p.length));
}

std::string callerName(const DropFileLayout& layout, const std::vector<std::string>& lines) {
  std::string name = take(lines, layout.callerName);
  if (layout.lastNameLine > 0) name += " " + trimBlanks(lines[static_cast<size_t>(layout.lastNameLine - 1)]);
  if (layout.aliasLine > 0 && trimBlanks(name).empty()) {
    FieldPosition alias = layout.callerName;
    alias.line = layout.aliasLine;
    name = take(lines, alias);
  }
  return trimBlanks(name);
}

// The port and handle. A comm handle of 0 or more with comm type 2 is the
// caller's socket; comm type 0 hands no line over (port 0), any other comm
// type leaves the line to the node configuration (port 1).
void readPort(const DropFileLayout& layout, const std::vector<std::string>& lines, DropFileInfo& info) {
  if (layout.portField == PortField::ComPort) {
    info.port = shortNumber(take(lines, layout.port));
    return;
  }
  long commType = longNumber(lines[kCommTypeLine - 1]);
  long handle = longNumber(take(lines, layout.port));
  info.port = commType == kCommLocal ? 0 : 1;
  info.commHandle = commType == kCommTelnet && handle >= 0 ? static_cast<int>(handle) : -1;
}

int graphicsOf(const DropFileLayout& layout, const std::vector<std::string>& lines) {
  std::string value = take(lines, layout.graphics);
  if (layout.graphicsField == GraphicsField::Emulation) return longNumber(value) >= 1 ? 1 : 0;
  // The field is one of the words, or a part of one (an empty field is).
  std::string words = trimBlanks(upperCase(std::string(layout.graphicsWords)));
  return words.find(trimBlanks(upperCase(value))) != std::string::npos ? 1 : 0;
}

}  // namespace

const std::array<DropFileLayout, 5> kDropFileLayouts{{
    {DropFileType::CallInfo, "CALLINFO", 31, {1, 1, 25}, 0, 0, {29, 4, 2}, PortField::ComPort,
     FieldPosition{5, 1, 6}, {6, 1, 5}, GraphicsField::Words, "COLOR", {31, 1, 8}},
    {DropFileType::DoorSys, "DOOR.SYS", 20, {10, 1, 25}, 0, 0, {1, 4, 2}, PortField::ComPort,
     FieldPosition{19, 1, 6}, {20, 1, 2}, GraphicsField::Words, "GR RIP", {2, 1, 7}},
    {DropFileType::Chain, "CHAIN", 21, {2, 1, 25}, 0, 0, {21, 1, 2}, PortField::ComPort,
     std::nullopt, {14, 1, 1}, GraphicsField::Words, "1", {20, 1, 7}},
    // The last name is on the line after the first name.
    {DropFileType::DorInfo, "DORINFO", 12, {7, 1, 25}, 8, 0, {4, 4, 2}, PortField::ComPort,
     FieldPosition{12, 1, 6}, {10, 1, 1}, GraphicsField::Words, "1", {5, 1, 7}},
    // All eleven lines; the alias of line 7 stands in for a blank real name.
    {DropFileType::Door32, "DOOR32.SYS", 11, {6, 1, 25}, 0, 7, {2, 1, kWhole}, PortField::CommHandle,
     FieldPosition{9, 1, kWhole}, {10, 1, kWhole}, GraphicsField::Emulation, "", {3, 1, kWhole}},
}};

const DropFileLayout& dropFileLayout(DropFileType type) {
  for (const DropFileLayout& layout : kDropFileLayouts)
    if (layout.type == type) return layout;
  return kDropFileLayouts.front();
}

std::optional<DropFileType> dropFileTypeOf(std::string_view path) {
  const std::string upper = upperCase(std::string(path));
  std::optional<DropFileType> found;
  for (const DropFileLayout& layout : kDropFileLayouts)
    if (upper.find(layout.name) != std::string::npos) found = layout.type;
  return found;
}

std::vector<std::string> textFileLines(std::string_view text) {
  return splitLines(std::string(text.substr(0, text.find('\x1a'))));
}

std::optional<DropFileInfo> parseDropFile(DropFileType type, std::string_view text) {
  const DropFileLayout& layout = dropFileLayout(type);
  const std::vector<std::string> lines = textFileLines(text);
  if (lines.size() < static_cast<size_t>(layout.lines)) return std::nullopt;
  DropFileInfo info;
  info.callerName = callerName(layout, lines);
  readPort(layout, lines, info);
  if (layout.minutes) {
    info.minutes = shortNumber(take(lines, *layout.minutes));
  } else {
    info.minutes = kDefaultMinutes;
    info.seconds = kDefaultSeconds;
  }
  info.graphics = graphicsOf(layout, lines);
  info.reportedSpeed = static_cast<std::int32_t>(longNumber(take(lines, layout.speed)));
  return info;
}

}  // namespace qubix

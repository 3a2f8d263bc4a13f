#include "core/node_config.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "core/fossil.h"
#include "core/text.h"

namespace qubix {
namespace {

constexpr size_t kFormatLine = 2, kIrqLine = 3, kFlowLine = 4, kKeepSpeedLine = 5, kFossilLine = 6,
                 kDeviceLine = 7, kWordsLine = 8;

int shortNumber(std::string_view text) {
  return static_cast<int>(numericValue(text, std::numeric_limits<std::int16_t>::min(),
                                       std::numeric_limits<std::int16_t>::max()));
}

// The words of a line, separated by blanks and tabs.
std::vector<std::string> lineWords(const std::string& line) {
  std::vector<std::string> words;
  size_t at = 0;
  while ((at = line.find_first_not_of(" \t", at)) != std::string::npos) {
    size_t end = line.find_first_of(" \t", at);
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

// Line 2, upper-cased: parity (E even, O odd, else none), data bits (7, else
// 8), stop bits.
void readFormat(const std::string& line, NodeConfig& config) {
  std::string format = upperCase(line);
  config.parity = format.starts_with('E') ? 2 : format.starts_with('O') ? 1 : 0;
  config.dataBits = format.size() > 1 && format[1] == '7' ? 7 : 8;
  config.stopBits = format.size() > 2 ? shortNumber(format.substr(2, 1)) : 0;
}

// Line 8. The first word the door does not know is kept to be named.
void readWords(const std::string& line, NodeConfig& config) {
  for (const std::string& word : lineWords(line)) {
    std::string upper = upperCase(word);
    if (upper == "UTF-8")
      config.utf8 = true;
    else if (upper == "RAW")
      config.raw = true;
    else if (config.unknownWord.empty())
      config.unknownWord = word;
  }
}

}  // namespace

ParsedNodeConfig parseNodeConfig(std::string_view text) {
  ParsedNodeConfig parsed;
  NodeConfig& config = parsed.config;
  const std::vector<std::string> lines = textFileLines(text);
  auto line = [&lines](size_t n) { return lines[n - 1]; };
  if (lines.empty()) {
    parsed.problem = NodeConfigProblem::NoLines;
    return parsed;
  }
  config.dropPath = line(1);
  config.dropType = dropFileTypeOf(config.dropPath);
  // The type is checked before the other lines are read.
  if (!config.dropType) {
    parsed.problem = NodeConfigProblem::NoDropFileType;
    return parsed;
  }
  if (lines.size() < kFossilLine) {
    parsed.problem = NodeConfigProblem::TooFewLines;
    return parsed;
  }
  readFormat(line(kFormatLine), config);
  config.irq = shortNumber(line(kIrqLine));
  config.flowControl = shortNumber(line(kFlowLine));
  config.keepSpeed = shortNumber(line(kKeepSpeedLine)) == 1;
  config.fossil = shortNumber(line(kFossilLine));
  if (lines.size() >= kDeviceLine) config.device = trimmedDevice(line(kDeviceLine));
  if (lines.size() >= kWordsLine) readWords(line(kWordsLine), config);
  if (!config.unknownWord.empty()) parsed.problem = NodeConfigProblem::UnknownWord;
  return parsed;
}

std::int32_t linkSpeedFor(const NodeConfig& config, std::int32_t reported) {
  if (config.fossil == 1) return fossilSpeedFor(reported);
  return config.keepSpeed && config.fossil == 0 ? 0 : reported;
}

}  // namespace qubix

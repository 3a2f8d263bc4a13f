#pragma once
// The node configuration QUBIX.<node>: the drop file's path and type, the
// line format, IRQ, flow control, speed lock, FOSSIL flag, the device of
// line 7 and the words of line 8. Pure: the file's text in, a typed result
// out.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/drop_files.h"

namespace qubix {

struct NodeConfig {
  std::string dropPath;                  // line 1 as written
  std::optional<DropFileType> dropType;  // the type its path names
  int parity = 0;                        // line 2: 0 none, 1 odd, 2 even
  int dataBits = 8;
  int stopBits = 0;
  int irq = 0;                           // line 3
  int flowControl = 0;                   // line 4
  bool keepSpeed = false;                // line 5 reads 1
  int fossil = 0;                        // line 6
  std::string device;                    // line 7, without blanks around it
  bool utf8 = false;                     // line 8: UTF-8
  bool raw = false;                      // line 8: RAW
  std::string unknownWord;               // the first other word of line 8
};

// What keeps the door from using the file, in the order it is checked.
enum class NodeConfigProblem {
  None,
  NoLines,         // not even line 1
  NoDropFileType,  // line 1 names none of the drop-file types
  TooFewLines,     // fewer than six lines
  UnknownWord,     // line 8 holds a word the door does not know
};

struct ParsedNodeConfig {
  NodeConfigProblem problem = NodeConfigProblem::None;
  NodeConfig config;  // as far as it could be read
};

ParsedNodeConfig parseNodeConfig(std::string_view text);

// The speed the link is set to for the reported one: the port's own (0) when
// line 5 keeps it and line 6 is 0 (the line driven directly); with FOSSIL
// (line 6 is 1), rounded up to a speed the driver accepts.
std::int32_t linkSpeedFor(const NodeConfig& config, std::int32_t reported);

}  // namespace qubix

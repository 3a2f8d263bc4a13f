#pragma once
// Helpers shared by the fuzz targets: splitting one input into the several
// files or texts a target needs, and a check that stops the fuzzer with a
// message when an invariant breaks.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/fakes.h"
#include "support/test_door.h"
#include "terminal/exits.h"

namespace qubix::fuzz {

// Parts of one input are separated by this line; a seed shows it as is.
inline const std::string kPartSeparator = "\n--8<--\n";

// The input cut at each separator into at most count parts; missing parts
// are empty.
inline std::vector<std::string> splitInput(const std::uint8_t* data, std::size_t size,
                                           std::size_t count) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  std::size_t from = 0;
  while (parts.size() + 1 < count) {
    std::size_t at = text.find(kPartSeparator, from);
    if (at == std::string::npos) break;
    parts.push_back(text.substr(from, at - from));
    from = at + kPartSeparator.size();
  }
  parts.push_back(text.substr(from));
  parts.resize(count);
  return parts;
}

[[noreturn]] inline void broken(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
  std::abort();
}

// The screen model keeps every cell's colours within the PC ranges.
inline bool coloursInRange(const ScreenModel& screen) {
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = screen.at(column, row);
      if (cell.fg > 15 || cell.bg > 7) return false;
    }
  return true;
}

// A short library of screens: every screen the door shows, one line each,
// so that code that draws around a screen runs to its end.
inline std::string smallScreenLibrary() {
  std::string text;
  for (int n = 1; n <= 20; ++n)
    text += "%QX" + std::to_string(n) + ".ANS\r\n`3Screen " + std::to_string(n) + "\r\n%ESC\r\n";
  return text;
}

}  // namespace qubix::fuzz

#define FUZZ_CHECK(cond) \
  ((cond) ? static_cast<void>(0) : ::qubix::fuzz::broken(#cond, __FILE__, __LINE__))

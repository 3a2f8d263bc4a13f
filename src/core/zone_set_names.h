#pragma once
// A zone set as the list QUBIX.DAT names it: its title, its room file and
// its progress file.

#include <string>

namespace qubix {

struct ZoneSet {
  std::string title;
  std::string roomFile;      // stem + ".DAT"
  std::string progressFile;  // stem + ".SAV"
};

}  // namespace qubix

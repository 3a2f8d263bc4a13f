#include "records/zone_set_list.h"

#include <optional>
#include <string>
#include <vector>

#include "records/record_file.h"

namespace qubix {
namespace {

constexpr size_t kMostZoneSets = 24;

}  // namespace

void readZoneSetList(Run& run) {
  std::optional<std::string> text;
  {
    FileStep step(run, kZoneSetList);
    text = run.io.files.readFile(kZoneSetList);
  }
  if (!text) throw FileError("QUBIX.DAT is missing");
  std::vector<ZoneSet>& sets = run.session.zoneSets;
  sets.clear();
  std::string pendingTitle;
  bool titleExpected = true;
  for (const std::string& raw : splitLines(*text)) {
    if (sets.size() >= kMostZoneSets) break;
    std::string line = trimRight(raw);
    if (line.empty() || line.front() == ';') continue;
    if (titleExpected) {
      pendingTitle = line;
    } else {
      sets.push_back(ZoneSet{pendingTitle, line + ".DAT", line + ".SAV"});
    }
    titleExpected = !titleExpected;
  }
}

}  // namespace qubix

#include "records/default_files.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "records/record_file.h"
#include "terminal/tick.h"

namespace qubix {
namespace {

constexpr std::array<const char*, wall::kLines> kWallMessages{
    "`%Welcome to Qubix, A cool puzzle-game",
    "`%I hope you enjoy these rooms as much as",
    "`%I enjoyed building them. Shift the zones",
    "`%down to phase 1, but mind your step:",
    "`%each zone you shift drags its neighbours.",
    "`%Stuck? Leave a hint for the others here,",
    "`%and tell the sysop which rooms you like.",
    "`%Good luck, and may your phases stay high!",
};
constexpr const char* kWallSignature = "`$T`6he `$A`6uthor";

struct DefaultScore {
  const char* name;
  std::int32_t score;
};
constexpr std::array<DefaultScore, 5> kDefaultScores{{
    {"`%O`7rin `%V`7elmar", 100},
    {"`$Dr. Vantor", 90},
    {"`5Nurse Mirel", 80},
    {"`5Nurse Bram", 70},
    {"`2Grimwald", 60},
}};

// Creates the file under its lock when it is truly missing. A file that is
// there but cannot be read is an error, never replaced by the default.
void ensureFile(Run& run, const std::string& name, const std::function<std::string()>& content) {
  FileStep step(run, name);
  if (run.io.files.exists(name)) return;
  if (run.io.files.readFile(name)) return;  // written by another node meanwhile
  run.io.files.writeFile(name, content());
}

}  // namespace

std::string defaultWall() {
  std::string bytes;
  for (const char* message : kWallMessages) bytes += wall::encode({message, kWallSignature});
  return bytes;
}

std::string defaultZoneSetList() {
  return "`%Q`7u`4bix - `%O`7r`4iginal `%S`7e`4t!" + kLineEnd + "DEFAULT" + kLineEnd;
}

std::string defaultScores() {
  std::string bytes;
  for (const DefaultScore& row : kDefaultScores) bytes += scores::encode({row.name, row.score});
  // The rows below hold nothing: neither name nor score.
  for (size_t n = kDefaultScores.size(); n < scores::kRows; ++n)
    bytes += blankRecord(scores::kLayout);
  return bytes;
}

std::string defaultDateFile(const std::string& today) { return today + kLineEnd; }

void ensureDefaultFiles(Run& run) {
  ensureFile(run, wall::kFile, defaultWall);
  ensureFile(run, kZoneSetList, defaultZoneSetList);
  ensureFile(run, scores::kFile, defaultScores);
  ensureFile(run, kDateFile, [&run] { return defaultDateFile(run.io.clock.date()); });
}

}  // namespace qubix

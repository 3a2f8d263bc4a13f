#include "visit/maintenance.h"

#include <optional>
#include <vector>

#include "records/player_file.h"
#include "records/record_file.h"
#include "terminal/keys.h"
#include "terminal/output.h"
#include "terminal/status_line.h"
#include "terminal/tick.h"

namespace qubix {
namespace {

constexpr int kRetireAt = 16;

// The date of the last daily event: the first line of TheDate.Dat, or
// nothing when the file is missing or empty.
std::optional<std::string> lastEventDate(Run& run) {
  std::optional<std::string> text = run.io.files.readFile(kDateFile);
  if (!text) return std::nullopt;
  std::vector<std::string> lines = splitLines(*text);
  if (lines.empty()) return std::nullopt;
  return lines.front();
}

// Today's date for the one node that runs today's event, nothing for the
// others: under the lock, the date of the last event is tested and rewritten
// in one step.
std::optional<std::string> claimTodaysEvent(Run& run) {
  FileOperation operation(run);
  auto lock = run.io.files.lock(kDateFile);
  std::string today = run.io.clock.date();
  if (lastEventDate(run) == today) return std::nullopt;
  run.io.files.writeFile(kDateFile, today + kLineEnd);
  return today;
}

// Frees the progress record of alias in every zone set where the search
// finds it.
void retireProgress(Run& run, const std::string& alias) {
  const std::string deleted = progress::encode({kDeletedMark, {}});
  for (const ZoneSet& set : run.session.zoneSets) {
    auto lock = run.io.files.lock(set.progressFile);
    progress::Search result =
        progress::search(readRecordFile(run, set.progressFile, progress::kLength), alias);
    if (result.found) run.io.files.writeRecord(set.progressFile, result.slot, deleted);
  }
}

// Counts up every player entry and retires those that reach the limit. The
// players file stays locked throughout, so no sign-up or lookup of another
// node falls between the reading and the writing of an entry.
void countEntries(Run& run) {
  FileOperation operation(run);
  PlayersLock hold(run);
  std::string data = readRecordFile(run, players::kFile, players::kLength);
  long count = recordsIn(data, players::kLength);
  for (long n = 1; n <= count; ++n) {
    std::string record = recordOf(data, n, players::kLength);
    players::Entry entry = players::decode(record);
    std::string text;
    if (++entry.absence < kRetireAt) {
      text = players::encode(entry);
    } else {
      retireProgress(run, entry.alias);
      text = players::freedEntry();
    }
    // The whole text is written anew; the filler keeps what it held.
    run.io.files.writeRecord(players::kFile, n, withFillerOf(players::kLayout, text, record));
  }
}

}  // namespace

void dailyMaintenance(Run& run) {
  // The event is claimed before anything is shown: of several nodes starting
  // on a new day only the one that runs it shows its screen.
  std::optional<std::string> today = claimTodaysEvent(run);
  if (!today) return;
  sendText(run, "`7");
  clearScreen(run);
  sendText(run, "`6" + std::string(70, '-') + kLineEnd);
  sendText(run, "`$ Qubix Daily Event!  Please Wait While Maintenance is performed." + kLineEnd);
  sendText(run, "`6" + std::string(70, '-') + kLineEnd + kLineEnd);
  countEntries(run);
  flushInput(run);
  sendText(run, "`6 Maintenance for " + *today + " is finished!" + kLineEnd + kLineEnd);
  sendText(run, "`%>> `7Press any key to continue `%<<");
  waitKey(run);
}

}  // namespace qubix

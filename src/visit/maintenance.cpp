#include "visit/maintenance.h"

#include <optional>
#include <vector>

#include "records/player_file.h"
#include "records/record_file.h"
#include "terminal/exits.h"
#include "terminal/keys.h"
#include "terminal/output.h"
#include "terminal/status_line.h"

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

int absenceValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  return 0;
}

// Frees the progress record of alias in every zone set where the search
// finds it.
void retireProgress(Run& run, const std::string& alias) {
  PlayerState& p = run.player;
  std::string deleted(progress::kLength, ' ');
  putField(deleted, progress::kAlias, kDeletedMark);
  for (const ZoneSet& set : run.session.zoneSets) {
    p.progressFile = set.progressFile;
    auto lock = run.io.files.lock(p.progressFile);
    if (searchProgress(run, readRecordFile(run, p.progressFile, progress::kLength), alias))
      run.io.files.writeRecord(p.progressFile, p.freeSlot, deleted);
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
    std::string bbs = fieldText(record, players::kBbsName);
    std::string alias = fieldText(record, players::kAlias);
    std::string date = fieldText(record, players::kLastVisit);
    int absence = absenceValue(record[static_cast<size_t>(players::kAbsence.offset)]) + 1;
    std::string entry(players::kTextLength, ' ');
    if (absence < kRetireAt) {
      putField(entry, players::kBbsName, bbs);
      putField(entry, players::kAlias, alias);
      putField(entry, players::kLastVisit, date);
      putField(entry, players::kAbsence, std::string(1, "0123456789ABCDEF"[absence]));
    } else {
      retireProgress(run, alias);
      putField(entry, players::kBbsName, kDeletedMark);
    }
    entry += fieldOf(record, players::kFiller);
    run.io.files.writeRecord(players::kFile, n, entry);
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

#include "records/record_edits.h"

#include <array>
#include <memory>

#include "core/text.h"
#include "records/default_files.h"
#include "records/player_file.h"
#include "terminal/exits.h"
#include "terminal/output.h"

namespace qubix {
namespace {

using Levels = std::array<std::string, kLevels>;

// A file the sysop's change works on must be there: a missing one is an
// error, never created empty.
std::string existingFile(Run& run, const std::string& name) {
  std::optional<std::string> data = run.io.files.readFile(name);
  if (!data) throw FileError("No " + name + " in the door folder");
  return *data;
}

// The zone set's progress records the door's search finds for alias and,
// under the same lock, what change puts in their place. A zone set without
// a progress file holds no progress.
template <class Change>
void editProgress(Run& run, const ZoneSet& set, Change change) {
  std::unique_ptr<FileLock> lock = run.io.files.lock(set.progressFile);
  std::optional<std::string> data = run.io.files.readFile(set.progressFile);
  if (data) change(*data);
}

void moveProgress(Run& run, const ZoneSet& set, const std::string& from, const std::string& to) {
  editProgress(run, set, [&](const std::string& data) {
    progress::Search old = progress::search(data, from);
    progress::Search ahead = progress::search(data, to);
    Levels levels = old.found ? old.found->levels : Levels{};
    // The search for the new alias ends at its first record: that one gets
    // the progress. The old record is written under the new alias too, so
    // that no later player of the old alias inherits it.
    if (ahead.found && (!old.found || ahead.slot < old.slot))
      run.io.files.writeRecord(set.progressFile, ahead.slot, progress::encode({to, levels}));
    if (old.found)
      run.io.files.writeRecord(set.progressFile, old.slot, progress::encode({to, levels}));
  });
}

std::string wallData(Run& run) {
  std::string data = existingFile(run, wall::kFile);
  std::string lines;
  for (int n = 1; n <= wall::kLines; ++n) lines += recordOf(data, n, wall::kLength);
  return lines;
}

}  // namespace

int findAliasEntry(const std::string& players, const std::string& alias) {
  std::string key = upperCase(stripColourCodes(alias));
  long count = recordsIn(players, players::kLength);
  for (long n = 1; n <= count; ++n) {
    std::string record = recordOf(players, n, players::kLength);
    if (!players::holdsEntry(record)) continue;
    if (upperCase(stripColourCodes(players::decode(record).alias)) == key) return static_cast<int>(n);
  }
  return 0;
}

int retirePlayer(Run& run, const std::string& alias, const std::vector<ZoneSet>& sets) {
  PlayersLock hold(run);
  std::string data = existingFile(run, players::kFile);
  int n = findAliasEntry(data, alias);
  if (n == 0) return 0;
  std::string record = recordOf(data, n, players::kLength);
  std::string stored = players::decode(record).alias;
  const std::string deleted = progress::encode({kDeletedMark, {}});
  for (const ZoneSet& set : sets) {
    editProgress(run, set, [&](const std::string& progressData) {
      progress::Search result = progress::search(progressData, stored);
      if (result.found) run.io.files.writeRecord(set.progressFile, result.slot, deleted);
    });
  }
  run.io.files.writeRecord(players::kFile, n,
                           withFillerOf(players::kLayout, players::freedEntry(), record));
  return n;
}

Rename renamePlayer(Run& run, const std::string& from, const std::string& typed,
                    const std::vector<ZoneSet>& sets) {
  std::string to = trimRight(typed);
  PlayersLock hold(run);
  std::string data = existingFile(run, players::kFile);
  Rename out;
  out.entry = findAliasEntry(data, from);
  if (out.entry == 0) return out;
  std::string record = recordOf(data, out.entry, players::kLength);
  out.oldAlias = players::decode(record).alias;
  out.fault = aliasFault(to);
  if (out.fault != AliasFault::None) {
    out.result = RenameResult::Refused;
    return out;
  }
  // Held by another player; the player's own alias in other colours or
  // another case may be taken.
  int holder = findAliasEntry(data, to);
  if (holder != 0 && holder != out.entry) {
    out.result = RenameResult::Taken;
    return out;
  }
  for (const ZoneSet& set : sets) moveProgress(run, set, out.oldAlias, to);
  putField(record, players::kAlias, to);
  run.io.files.writeRecord(players::kFile, out.entry, record);
  out.result = RenameResult::Renamed;
  return out;
}

int resetProgress(Run& run, const std::string& alias, const std::vector<ZoneSet>& sets) {
  FileOperation operation(run);
  int cleared = 0;
  for (const ZoneSet& set : sets) {
    editProgress(run, set, [&](const std::string& data) {
      progress::Search result = progress::search(data, alias);
      if (!result.found) return;
      run.io.files.writeRecord(set.progressFile, result.slot,
                               progress::encode({result.found->alias, {}}));
      ++cleared;
    });
  }
  return cleared;
}

std::optional<wall::Line> deleteWallLine(Run& run, int n) {
  if (n < 1 || n > wall::kLines) return std::nullopt;
  FileOperation operation(run);
  std::unique_ptr<FileLock> lock = run.io.files.lock(wall::kFile);
  std::string lines = wallData(run);
  const size_t length = wall::kLength, at = static_cast<size_t>(n - 1) * length;
  wall::Line gone = wall::decode(lines.substr(at, length));
  lines = blankRecord(wall::kLayout) + lines.substr(0, at) + lines.substr(at + length);
  // All eight records in one write, as the door scrolls the wall.
  run.io.files.writeRecord(wall::kFile, 1, lines);
  return gone;
}

void clearWall(Run& run) {
  FileOperation operation(run);
  std::unique_ptr<FileLock> lock = run.io.files.lock(wall::kFile);
  existingFile(run, wall::kFile);
  std::string lines;
  for (int n = 1; n <= wall::kLines; ++n) lines += blankRecord(wall::kLayout);
  run.io.files.writeRecord(wall::kFile, 1, lines);
}

std::optional<scores::Row> deleteScoreRow(Run& run, int n) {
  if (n < 1 || n > scores::kRows) return std::nullopt;
  FileOperation operation(run);
  std::unique_ptr<FileLock> lock = run.io.files.lock(scores::kFile);
  std::string data = existingFile(run, scores::kFile);
  std::string rows;
  for (int k = 1; k <= scores::kRows; ++k)
    if (k != n) rows += recordOf(data, k, scores::kLength);
  rows += blankRecord(scores::kLayout);
  // Whatever the file holds beyond the twenty rows stays; the file is
  // replaced whole, as the door saves the table.
  if (data.size() > rows.size()) rows += data.substr(rows.size());
  scores::Row gone = scores::decode(recordOf(data, n, scores::kLength));
  run.io.files.writeFile(scores::kFile, rows);
  return gone;
}

void resetScores(Run& run) {
  FileOperation operation(run);
  std::unique_ptr<FileLock> lock = run.io.files.lock(scores::kFile);
  run.io.files.writeFile(scores::kFile, defaultScores());
}

}  // namespace qubix

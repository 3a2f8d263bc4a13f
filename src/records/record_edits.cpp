#include "records/record_edits.h"

#include <array>
#include <memory>
#include <vector>

#include "core/text.h"
#include "records/high_scores.h"
#include "records/player_file.h"
#include "records/record_file.h"
#include "records/wall.h"
#include "terminal/output.h"

namespace qubix {
namespace {

using Levels = std::array<std::string, kLevels>;

// A file the sysop's change works on must be there: a missing one is an
// error, never created empty.
void needFile(Run& run, const std::string& name) {
  if (!run.io.files.exists(name)) throw FileError("No " + name + " in the door folder");
}

// The alias as the door's searches of a progress file compare it.
std::string progressKey(const std::string& alias) { return upperCase(trimRight(alias)); }

// Moves the progress of from to to in one progress file (held by the
// caller): the first record of either alias gets from's progress under to,
// every other record of either is freed.
void moveProgress(Run& run, const std::string& file, const std::string& from, const std::string& to) {
  const std::string fromKey = progressKey(from), toKey = progressKey(to);
  std::optional<Levels> levels;
  long first = 0;
  scanRecords(run, file, progress::kLength, [&](long n, const std::string& record) {
    if (progress::freeSlot(record)) return true;
    std::string key = progress::aliasKey(record);
    if (key == fromKey && !levels) levels = progress::decode(record).levels;
    if ((key == fromKey || key == toKey) && first == 0) first = n;
    return true;
  });
  if (first == 0) return;
  rewriteRecords(run, file, progress::kLength, [&](long n, std::string& record) {
    if (progress::freeSlot(record)) return false;
    std::string key = progress::aliasKey(record);
    if (key != fromKey && key != toKey) return false;
    record = n == first ? progress::encode({to, levels.value_or(Levels{})})
                        : progress::freedRecord();
    return true;
  });
}

}  // namespace

Rename renamePlayer(Run& run, const std::string& from, const std::string& typed) {
  const std::string to = trimRight(typed);
  needFile(run, players::kFile);
  // The progress files before PLAYERS.DAT, as every step takes them.
  std::vector<std::unique_ptr<FileStep>> held;
  for (const std::string& file : progressFiles(run)) held.push_back(std::make_unique<FileStep>(run, file));
  PlayersLock hold(run);
  Rename out;
  std::optional<NumberedEntry> entry = findPlayerByAlias(run, from);
  if (!entry) return out;
  out.entry = entry->number;
  out.oldAlias = entry->entry.alias;
  out.fault = aliasFault(to);
  if (out.fault != AliasFault::None) {
    out.result = RenameResult::Refused;
    return out;
  }
  std::optional<NumberedEntry> holder = findPlayerByAlias(run, to);
  if (holder && holder->number != entry->number) {
    out.result = RenameResult::Taken;
    return out;
  }
  for (const std::string& file : progressFiles(run)) {
    if (run.io.files.exists(file)) moveProgress(run, file, out.oldAlias, to);
  }
  std::string record = run.io.files.readRecord(players::kFile, entry->number, players::kLength, false);
  putField(record, players::kAlias, to);
  run.io.files.writeRecord(players::kFile, entry->number, record);
  out.result = RenameResult::Renamed;
  return out;
}

int resetProgress(Run& run, const std::string& alias, const std::string& onlyFile) {
  int cleared = 0;
  for (const std::string& file : progressFiles(run)) {
    if (!onlyFile.empty() && upperCase(file) != upperCase(onlyFile)) continue;
    if (!run.io.files.exists(file)) continue;
    // The door's own search and write, as one step.
    run.player.progressFile = file;
    FileStep step(run, file);
    ProgressSearch search = findProgress(run, alias);
    if (!search.found()) continue;
    writeProgress(run, search.record, search.foundName, Levels{});
    ++cleared;
  }
  return cleared;
}

std::optional<wall::Line> deleteWallLine(Run& run, int n) {
  if (n < 1 || n > wall::kLines) return std::nullopt;
  needFile(run, wall::kFile);
  FileStep step(run, wall::kFile);
  std::string lines = readFirstRecords(run, wall::kFile, wall::kLines, wall::kLength);
  lines.resize(static_cast<size_t>(wall::kLines) * wall::kLength, '\0');
  const size_t length = wall::kLength, at = static_cast<size_t>(n - 1) * length;
  wall::Line gone = wall::decode(lines.substr(at, length));
  lines = blankRecord(wall::kLayout) + lines.substr(0, at) + lines.substr(at + length);
  // All eight records in one write, as the door scrolls the wall.
  run.io.files.writeRecords(wall::kFile, 1, wall::kLength, lines);
  return gone;
}

void clearWall(Run& run) {
  needFile(run, wall::kFile);
  FileStep step(run, wall::kFile);
  std::string lines;
  for (int n = 1; n <= wall::kLines; ++n) lines += blankRecord(wall::kLayout);
  run.io.files.writeRecords(wall::kFile, 1, wall::kLength, lines);
}

std::optional<scores::Row> deleteScoreRow(Run& run, int n) {
  if (n < 1 || n > scores::kRows) return std::nullopt;
  needFile(run, scores::kFile);
  FileStep step(run, scores::kFile);
  ScoreTable table = loadScores(run);
  const auto at = static_cast<size_t>(n - 1);
  scores::Row gone{table.names[at], table.scores[at]};
  for (size_t k = at; k + 1 < table.names.size(); ++k) {
    table.names[k] = table.names[k + 1];
    table.scores[k] = table.scores[k + 1];
  }
  table.names.back() = "";
  table.scores.back() = 0;
  saveScores(run, table);
  return gone;
}

}  // namespace qubix

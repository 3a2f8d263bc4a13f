#include "records/player_file.h"

#include <algorithm>
#include <optional>

#include "core/session_state.h"
#include "terminal/output.h"

namespace qubix {
namespace {

// The key an entry is matched by: its BBS name or its alias, colour codes
// removed, in upper case.
std::string entryKey(const std::string& text) { return upperCase(stripColourCodes(text)); }

// BBS names are stored cut to their field, so only that much of the name
// can ever match.
std::string lookupKey(const std::string& name, PlayerKey by) {
  return entryKey(by == PlayerKey::BbsName ? name.substr(0, players::kBbsName.width) : name);
}

// Only the field compared is taken out of the record: every record of a
// large file passes here.
bool entryMatches(const std::string& record, const std::string& key, PlayerKey by) {
  return entryKey(fieldText(record, by == PlayerKey::BbsName ? players::kBbsName : players::kAlias)) == key;
}

// When record n is an entry that matches, stamps it (in the step that read
// it) and returns true.
bool stampIfMatches(Run& run, long n, const std::string& record, const std::string& key,
                    PlayerKey by) {
  if (!players::holdsEntry(record) || !entryMatches(record, key, by)) return false;
  run.io.files.writeRecord(players::kFile, n, players::stamped(record, run.io.clock.date()));
  return true;
}

// The first entry that matches, stamped.
std::optional<players::Entry> stampMatch(Run& run, const std::string& key, PlayerKey by) {
  std::optional<players::Entry> found;
  scanRecords(run, players::kFile, players::kLength, [&](long n, const std::string& record) {
    if (!stampIfMatches(run, n, record, key, by)) return true;
    found = players::decode(record);
    return false;
  });
  return found;
}

}  // namespace

PlayersLock::PlayersLock(Run& run) : FileStep(run, players::kFile) {}

std::string lookupPlayer(Run& run, const std::string& name, PlayerKey by) {
  PlayersLock hold(run);
  std::optional<players::Entry> entry = stampMatch(run, lookupKey(name, by), by);
  if (!entry) return "";
  return by == PlayerKey::BbsName ? entry->alias : entry->bbsName;
}

int findFreeEntry(Run& run) {
  PlayersLock hold(run);
  long free = 0;
  long count = scanRecords(run, players::kFile, players::kLength,
                           [&](long n, const std::string& record) {
                             if (markedDeleted(record)) free = n;
                             return free == 0;
                           });
  return static_cast<int>(free ? free : count + 1);
}

void writePlayerEntry(Run& run, int n, const std::string& bbsName, const std::string& alias) {
  PlayersLock hold(run);
  run.io.files.writeRecord(players::kFile, n,
                           players::encode({bbsName, alias, run.io.clock.date(), 0}));
}

int addPlayer(Run& run, const std::string& bbsName, const std::string& alias) {
  PlayersLock hold(run);
  const std::string key = lookupKey(alias, PlayerKey::Alias);
  long free = 0;
  bool taken = false;
  long count = scanRecords(run, players::kFile, players::kLength,
                           [&](long n, const std::string& record) {
                             if (markedDeleted(record)) {
                               if (free == 0) free = n;
                               return true;
                             }
                             taken = stampIfMatches(run, n, record, key, PlayerKey::Alias);
                             return !taken;
                           });
  if (taken) return 0;
  int n = static_cast<int>(free ? free : count + 1);
  writePlayerEntry(run, n, bbsName, alias);
  return n;
}

void forEachPlayer(Run& run, const std::function<void(const NumberedEntry&)>& visit) {
  const long each = recordsPerPiece(players::kLength);
  for (long first = 1;; first += each) {
    std::vector<NumberedEntry> entries;
    long count = 0;
    {
      FileStep step(run, players::kFile);
      std::string piece = run.io.files.readRecords(players::kFile, first, each, players::kLength);
      count = recordsIn(piece, players::kLength);
      for (long k = 0; k < count; ++k) {
        std::string record = recordOf(piece, k + 1, players::kLength);
        if (players::holdsEntry(record) && !markedDeleted(record))
          entries.push_back({first + k, players::decode(record)});
      }
    }
    for (const NumberedEntry& entry : entries) visit(entry);
    if (count < each) return;
  }
}

std::optional<NumberedEntry> findPlayerByAlias(Run& run, const std::string& alias) {
  const std::string key = lookupKey(alias, PlayerKey::Alias);
  std::optional<NumberedEntry> found;
  scanRecords(run, players::kFile, players::kLength, [&](long n, const std::string& record) {
    if (!players::holdsEntry(record) || markedDeleted(record)) return true;
    if (!entryMatches(record, key, PlayerKey::Alias)) return true;
    found = NumberedEntry{n, players::decode(record)};
    return false;
  });
  return found;
}

bool retirePlayer(Run& run, const std::string& alias) {
  std::optional<NumberedEntry> entry;
  {
    PlayersLock hold(run);
    entry = findPlayerByAlias(run, alias);
    if (entry) {
      std::string old = run.io.files.readRecord(players::kFile, entry->number, players::kLength);
      run.io.files.writeRecord(players::kFile, entry->number,
                               withFillerOf(players::kLayout, players::freedEntry(), old));
    }
  }
  const std::string key = upperCase(entry ? entry->entry.alias : alias);
  for (const std::string& file : progressFiles(run))
    freeProgressRecords(run, file, [&](const std::string& upperAlias) { return upperAlias == key; });
  return entry.has_value();
}

std::vector<std::string> progressFiles(Run& run) {
  std::vector<std::string> files, keys;
  for (const ZoneSet& set : run.session.zoneSets) {
    std::string key = upperCase(set.progressFile);
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
    keys.push_back(key);
    files.push_back(set.progressFile);
  }
  return files;
}

long freeProgressRecords(Run& run, const std::string& file,
                         const std::function<bool(const std::string& upperAlias)>& retire) {
  long freed = 0;
  rewriteRecords(run, file, progress::kLength, [&](long, std::string& record) {
    if (progress::freeSlot(record)) return false;
    if (!retire(progress::aliasKey(record))) return false;
    record = progress::freedRecord();
    ++freed;
    return true;
  });
  return freed;
}

ProgressSearch findProgress(Run& run, const std::string& alias) {
  PlayerState& p = run.player;
  FileStep step(run, p.progressFile);
  const std::string key = upperCase(alias);
  long firstFree = 0;
  std::optional<progress::Record> found;
  long foundAt = 0;
  long count = scanRecords(run, p.progressFile, progress::kLength,
                           [&](long n, const std::string& record) {
                             if (progress::freeSlot(record)) {
                               if (firstFree == 0) firstFree = n;
                               return true;
                             }
                             if (progress::aliasKey(record) != key) return true;
                             found = progress::decode(record);
                             foundAt = n;
                             return false;
                           });
  if (found) {
    p.progress = found->levels;
    return ProgressSearch{found->alias, static_cast<int>(foundAt)};
  }
  // Past the end every record reads as zero bytes, which is a free slot.
  return ProgressSearch{"", static_cast<int>(firstFree ? firstFree : count + 1)};
}

void writeProgress(Run& run, int recordNumber, const std::string& alias,
                   const std::array<std::string, kLevels>& strings) {
  FileStep step(run, run.player.progressFile);
  run.io.files.writeRecord(run.player.progressFile, recordNumber, progress::encode({alias, strings}));
}

void clearProgress(Run& run, int recordNumber) {
  const std::string& file = run.player.progressFile;
  FileStep step(run, file);
  // Between the search that found this slot free and now, another node may
  // have put its player there; that record is not this caller's to clear.
  std::string record = run.io.files.readRecord(file, recordNumber, progress::kLength, true);
  if (!progress::freeSlot(record) &&
      progress::aliasKey(record) != upperCase(run.player.alias))
    return;
  // Empty progress strings are written as blanks: every room unsolved.
  run.io.files.writeRecord(file, recordNumber, progress::encode({run.player.alias, {}}));
}

}  // namespace qubix

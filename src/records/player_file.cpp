#include "records/player_file.h"

#include <optional>

#include "records/record_file.h"
#include "terminal/output.h"

namespace qubix {
namespace {

// lookupPlayer with the answer told apart from a match whose answer is
// empty. The caller holds the lock.
std::optional<std::string> lookupEntry(Run& run, const std::string& name, int byWhich) {
  // BBS names are stored cut to their field, so only that much of the name
  // can ever match.
  std::string key = upperCase(
      stripColourCodes(byWhich == 1 ? name.substr(0, players::kBbsName.width) : name));
  std::string data = readRecordFile(run, players::kFile, players::kLength);
  long count = recordsIn(data, players::kLength);
  for (long n = 1; n <= count; ++n) {
    std::string record = recordOf(data, n, players::kLength);
    if (!players::holdsEntry(record)) continue;
    players::Entry entry = players::decode(record);
    bool match = (byWhich == 1 && upperCase(stripColourCodes(entry.bbsName)) == key) ||
                 (byWhich == 2 && upperCase(stripColourCodes(entry.alias)) == key);
    if (!match) continue;
    run.io.files.writeRecord(players::kFile, n, players::stamped(record, run.io.clock.date()));
    return byWhich == 1 ? entry.alias : entry.bbsName;
  }
  return std::nullopt;
}

}  // namespace

PlayersLock::PlayersLock(Run& run) : run_(run), operation_(run) {
  if (run_.player.playersLockDepth == 0) lock_ = run_.io.files.lock(players::kFile);
  ++run_.player.playersLockDepth;
}

PlayersLock::~PlayersLock() { --run_.player.playersLockDepth; }

std::string lookupPlayer(Run& run, const std::string& name, int byWhich) {
  PlayersLock hold(run);
  return lookupEntry(run, name, byWhich).value_or("");
}

int findFreeEntry(Run& run) {
  PlayersLock hold(run);
  std::string data = readRecordFile(run, players::kFile, players::kLength);
  long count = recordsIn(data, players::kLength);
  for (long n = 1; n <= count; ++n)
    if (markedDeleted(recordOf(data, n, players::kLength))) return static_cast<int>(n);
  return static_cast<int>(count + 1);
}

void writePlayerEntry(Run& run, int n, const std::string& bbsName, const std::string& alias) {
  PlayersLock hold(run);
  run.io.files.writeRecord(players::kFile, n,
                           players::encode({bbsName, alias, run.io.clock.date(), 0}));
}

int addPlayer(Run& run, const std::string& bbsName, const std::string& alias) {
  PlayersLock hold(run);
  if (lookupEntry(run, alias, 2)) return 0;
  int n = findFreeEntry(run);
  writePlayerEntry(run, n, bbsName, alias);
  return n;
}

void findProgress(Run& run, const std::string& alias) {
  FileOperation operation(run);
  auto lock = run.io.files.lock(run.player.progressFile);
  PlayerState& p = run.player;
  progress::Search result =
      progress::search(readRecordFile(run, p.progressFile, progress::kLength), alias);
  p.freeSlot = result.slot;
  p.foundName = result.found ? result.found->alias : "";
  if (result.found) p.progress = result.found->levels;
}

void writeProgress(Run& run, int recordNumber, const std::string& alias,
                   const std::array<std::string, kLevels>& strings) {
  FileOperation operation(run);
  auto lock = run.io.files.lock(run.player.progressFile);
  run.io.files.writeRecord(run.player.progressFile, recordNumber, progress::encode({alias, strings}));
}

void clearProgress(Run& run, int recordNumber) {
  FileOperation operation(run);
  const std::string& file = run.player.progressFile;
  auto lock = run.io.files.lock(file);
  // Between the search that found this slot free and now, another node may
  // have put its player there; that record is not this caller's to clear.
  std::string record = run.io.files.readRecord(file, recordNumber, progress::kLength, true);
  if (!progress::freeSlot(record) &&
      upperCase(fieldText(record, progress::kAlias)) != upperCase(run.player.alias))
    return;
  // Empty progress strings are written as blanks: every room unsolved.
  run.io.files.writeRecord(file, recordNumber, progress::encode({run.player.alias, {}}));
}

}  // namespace qubix

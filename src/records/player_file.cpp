#include "records/player_file.h"

#include <optional>

#include "records/record_file.h"
#include "terminal/output.h"

namespace qubix {
namespace {

std::string progressBytes(const std::string& alias, const std::array<std::string, kLevels>& strings) {
  std::string record(progress::kLength, ' ');
  putField(record, progress::kAlias, alias);
  for (int k = 0; k < progress::kLevels; ++k)
    putField(record, Field{progress::kFirstString + k * progress::kStringWidth,
                           progress::kStringWidth},
             strings[static_cast<size_t>(k)]);
  return record;
}

bool freeProgressSlot(const std::string& record) {
  return static_cast<unsigned char>(record[0]) < ' ' || markedDeleted(record);
}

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
    if (trimBlanks(record.substr(0, players::kTextLength)).size() < 5) continue;
    std::string bbs = fieldText(record, players::kBbsName);
    std::string alias = fieldText(record, players::kAlias);
    bool match = (byWhich == 1 && upperCase(stripColourCodes(bbs)) == key) ||
                 (byWhich == 2 && upperCase(stripColourCodes(alias)) == key);
    if (!match) continue;
    putField(record, players::kLastVisit, run.io.clock.date());
    putField(record, players::kAbsence, "0");
    run.io.files.writeRecord(players::kFile, n, record);
    return byWhich == 1 ? alias : bbs;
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
  std::string record(players::kLength, ' ');
  putField(record, players::kBbsName, bbsName);
  putField(record, players::kAlias, alias);
  putField(record, players::kLastVisit, run.io.clock.date());
  putField(record, players::kAbsence, "0");
  record.replace(static_cast<size_t>(players::kFiller.offset),
                 static_cast<size_t>(players::kFiller.width), players::kFiller.width, '\0');
  run.io.files.writeRecord(players::kFile, n, record);
}

int addPlayer(Run& run, const std::string& bbsName, const std::string& alias) {
  PlayersLock hold(run);
  if (lookupEntry(run, alias, 2)) return 0;
  int n = findFreeEntry(run);
  writePlayerEntry(run, n, bbsName, alias);
  return n;
}

bool searchProgress(Run& run, const std::string& data, const std::string& alias) {
  PlayerState& p = run.player;
  p.foundName = "";
  std::string key = upperCase(alias);
  for (long n = 1;; ++n) {
    std::string record = recordOf(data, n, progress::kLength);
    std::string stored = fieldText(record, progress::kAlias);
    bool found = upperCase(stored) == key;
    if (found) {
      for (int k = 0; k < progress::kLevels; ++k)
        p.progress[static_cast<size_t>(k)] =
            record.substr(static_cast<size_t>(progress::kFirstString + k * progress::kStringWidth),
                          progress::kStringWidth);
      p.foundName = stored;
      p.freeSlot = static_cast<int>(n);
    }
    if (freeProgressSlot(record)) {
      p.foundName = "";
      p.freeSlot = static_cast<int>(n);
      return false;
    }
    if (found) return true;
  }
}

void findProgress(Run& run, const std::string& alias) {
  FileOperation operation(run);
  auto lock = run.io.files.lock(run.player.progressFile);
  std::string data = readRecordFile(run, run.player.progressFile, progress::kLength);
  searchProgress(run, data, alias);
}

void writeProgress(Run& run, int recordNumber, const std::string& alias,
                   const std::array<std::string, kLevels>& strings) {
  FileOperation operation(run);
  auto lock = run.io.files.lock(run.player.progressFile);
  run.io.files.writeRecord(run.player.progressFile, recordNumber, progressBytes(alias, strings));
}

void clearProgress(Run& run, int recordNumber) {
  FileOperation operation(run);
  const std::string& file = run.player.progressFile;
  auto lock = run.io.files.lock(file);
  // Between the search that found this slot free and now, another node may
  // have put its player there; that record is not this caller's to clear.
  std::string record = run.io.files.readRecord(file, recordNumber, progress::kLength, true);
  if (!freeProgressSlot(record) &&
      upperCase(fieldText(record, progress::kAlias)) != upperCase(run.player.alias))
    return;
  std::array<std::string, kLevels> blank;
  blank.fill(std::string(progress::kStringWidth, ' '));
  run.io.files.writeRecord(file, recordNumber, progressBytes(run.player.alias, blank));
}

}  // namespace qubix

#pragma once
// The caller directory PLAYERS.DAT and the per-zone-set progress files
// (layouts in records/record_file.h). Every operation runs under the file's
// lock and inside a FileOperation, so other nodes and the tick never see a
// half-done change.

#include <array>
#include <memory>
#include <string>

#include "core/run.h"
#include "platform/files.h"
#include "terminal/tick.h"

namespace qubix {

// byWhich 1: the alias of the entry whose BBS name matches name (first 20
// characters); byWhich 2: the BBS name of the entry whose alias matches. Colour
// codes and case are ignored. A match stamps the entry with today's date and
// absence count "0". "" when nothing matches.
std::string lookupPlayer(Run& run, const std::string& name, int byWhich);
// Searches player.progressFile for alias up to the first free slot: sets
// player.foundName and player.freeSlot, and the progress strings when found.
void findProgress(Run& run, const std::string& alias);
// Writes one progress record of player.progressFile.
void writeProgress(Run& run, int recordNumber, const std::string& alias,
                   const std::array<std::string, kLevels>& progress);
// Writes a record for player.alias with every room unsolved. A record that
// another player took since the search found it free is left alone; the next
// search then finds the next free slot.
void clearProgress(Run& run, int recordNumber);

// Holds PLAYERS.DAT locked (and the tick back) across several operations, so
// that a test and a write that depends on it are one step for the other
// nodes: lookupPlayer, findFreeEntry and writePlayerEntry inside take no lock
// of their own. Never hold it across a key wait.
class PlayersLock {
 public:
  explicit PlayersLock(Run& run);
  ~PlayersLock();
  PlayersLock(const PlayersLock&) = delete;
  PlayersLock& operator=(const PlayersLock&) = delete;

 private:
  Run& run_;
  FileOperation operation_;
  std::unique_ptr<FileLock> lock_;  // null when an outer PlayersLock holds it
};

// The record number for a new player entry: the first entry that reads
// "DELETED", else the one just past the end (1 for an empty file).
int findFreeEntry(Run& run);
// Writes entry n: BBS name, alias, today's date, absence count "0".
void writePlayerEntry(Run& run, int n, const std::string& bbsName, const std::string& alias);
// The sign-up's store as one step under the lock: when lookupPlayer(alias, 2)
// finds the alias taken, returns 0 (the holder's entry is stamped, as every
// lookup does); otherwise writes the new entry into the first free slot and
// returns its record number.
int addPlayer(Run& run, const std::string& bbsName, const std::string& alias);

}  // namespace qubix

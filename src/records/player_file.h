#pragma once
// The caller directory PLAYERS.DAT and the per-zone-set progress files
// (layouts in records/record_file.h). Every operation is one or more locked
// steps (records/record_file.h) and reads the files in pieces, so other nodes
// and the tick never see a half-done change and no operation holds more than
// one piece of a file, whatever its size.

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "core/run.h"
#include "records/record_file.h"

namespace qubix {

// byWhich 1: the alias of the entry whose BBS name matches name (first 20
// characters); byWhich 2: the BBS name of the entry whose alias matches. Colour
// codes and case are ignored. A match stamps the entry with today's date and
// absence count "0". "" when nothing matches. One pass, under the lock.
std::string lookupPlayer(Run& run, const std::string& name, int byWhich);
// Searches the whole of player.progressFile for alias (case ignored, colour
// codes not): sets player.foundName and, when found, player.freeSlot to its
// record and the progress strings to what it holds; when not found,
// foundName "" and freeSlot the first free record (one past the end when
// none is free). One pass, under the lock.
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
// nodes: the player-file operations inside take no lock of their own. Never
// hold it across a key wait.
class PlayersLock : public FileStep {
 public:
  explicit PlayersLock(Run& run);
};

// The record number for a new player entry: the first entry that reads
// "DELETED", else the one just past the end (1 for an empty file).
int findFreeEntry(Run& run);
// Writes entry n: BBS name, alias, today's date, absence count "0".
void writePlayerEntry(Run& run, int n, const std::string& bbsName, const std::string& alias);
// The sign-up's store as one pass under the lock: when the alias is taken
// (matched as lookupPlayer(alias, 2) matches it), returns 0 and the holder's
// entry is stamped, as every lookup does; otherwise writes the new entry into
// the first free slot and returns its record number.
int addPlayer(Run& run, const std::string& bbsName, const std::string& alias);

// A player entry with its record number.
struct NumberedEntry {
  long number = 0;
  players::Entry entry;
};
// Hands every player entry to visit in file order, free slots ("DELETED")
// and records that hold no entry left out. Read a piece at a time under the
// lock, which is given back before visit runs: visit may wait for keys.
void forEachPlayer(Run& run, const std::function<void(const NumberedEntry&)>& visit);
// The first entry whose alias matches (colour codes and case ignored), read
// without stamping it; nothing when none matches.
std::optional<NumberedEntry> findPlayerByAlias(Run& run, const std::string& alias);
// Retires the player who holds alias as the daily event does: the entry
// becomes a free slot and every progress record of that alias (case ignored,
// colour codes not) in every zone set of session.zoneSets is freed. False
// when no entry holds the alias (the progress records are freed all the
// same).
bool retirePlayer(Run& run, const std::string& alias);

// The progress files of session.zoneSets, each once (names matched without
// regard to case), in the order of the list.
std::vector<std::string> progressFiles(Run& run);
// One pass over a progress file: every record that is not free and whose
// alias, in upper case, retire names is written as a free slot ("DELETED").
// Returns the number freed.
long freeProgressRecords(Run& run, const std::string& file,
                         const std::function<bool(const std::string& upperAlias)>& retire);

}  // namespace qubix

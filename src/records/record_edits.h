#pragma once
// The sysop's changes to the shared records, each one locked step like the
// door's own operations, so that nodes playing at the same time lose nothing
// and never read half a change: a player retired, renamed or given a fresh
// start, a wall line or a score row taken out, the wall or the table begun
// anew. Layouts in records/record_file.h.

#include <optional>
#include <string>
#include <vector>

#include "core/alias_rules.h"
#include "core/record_codecs.h"
#include "core/run.h"

namespace qubix {

// The entry of PLAYERS.DAT whose alias matches, as the sign-up's test of a
// taken alias matches (colour codes and case ignored); 0 when none. Pure,
// over the file's bytes; nothing is stamped.
int findAliasEntry(const std::string& players, const std::string& alias);

// Retires the player as the daily event does: the progress record the
// door's search finds in each of the zone sets and the player entry become
// "DELETED". The entry's record number, or 0 when no entry holds the alias
// (then nothing is written).
int retirePlayer(Run& run, const std::string& alias, const std::vector<ZoneSet>& sets);

enum class RenameResult { Renamed, UnknownAlias, Refused, Taken };
struct Rename {
  RenameResult result = RenameResult::UnknownAlias;
  AliasFault fault = AliasFault::None;  // why, when Refused
  int entry = 0;                         // the player's record number
  std::string oldAlias;                  // as stored before
};
// Gives the player of alias from the alias to, refused where the sign-up
// refuses it: a fault of its own, or an alias that another player holds.
// Trailing blanks of to are removed first, as the sign-up does. The
// player's progress follows in every zone set: the record the door's search
// finds for the old alias is written under the new one; a record of the new
// alias that the search would find first (left by nobody's entry) takes the
// progress instead, or is emptied when the player had none there.
Rename renamePlayer(Run& run, const std::string& from, const std::string& to,
                    const std::vector<ZoneSet>& sets);

// Clears the progress the door's search finds for alias in each of the
// zone sets: every room unsolved, the record kept where it is. The number of
// records cleared.
int resetProgress(Run& run, const std::string& alias, const std::vector<ZoneSet>& sets);

// Takes line n (1 the oldest, at the top) off the wall: the older lines move
// down one, an empty line comes in at the top, as though line n had never
// been added (the line it pushed off is gone for good). The line taken off;
// nothing when n is not 1..8 (nothing written).
std::optional<wall::Line> deleteWallLine(Run& run, int n);
// Eight empty lines.
void clearWall(Run& run);

// Takes row n (1 the best) out of Scores.Dat: the rows below move up one, an
// empty row comes in at the bottom. The row taken out; nothing when n is not
// 1..20 (nothing written).
std::optional<scores::Row> deleteScoreRow(Run& run, int n);
// The table a new installation starts with.
void resetScores(Run& run);

}  // namespace qubix

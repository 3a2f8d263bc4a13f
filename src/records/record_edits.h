#pragma once
// The sysop's changes to the shared records, each made of the records
// layer's locked steps like the door's own operations, so that nodes playing
// at the same time lose nothing and never read half a change: a player
// renamed or given a fresh start, a wall line or a score row taken out, the
// wall emptied. (A player is retired with retirePlayer, the table begun anew
// with writeDefaultScores.) Layouts in records/record_file.h.

#include <optional>
#include <string>

#include "core/alias_rules.h"
#include "core/record_codecs.h"
#include "core/run.h"

namespace qubix {

enum class RenameResult { Renamed, UnknownAlias, Refused, Taken };
struct Rename {
  RenameResult result = RenameResult::UnknownAlias;
  AliasFault fault = AliasFault::None;  // why, when Refused
  long entry = 0;                        // the player's record number
  std::string oldAlias;                  // as stored before
};
// Gives the player of alias from the alias to, refused where the sign-up
// refuses it: a fault of its own, or an alias that another player holds
// (colour codes and case ignored; the player's own alias in other colours
// or another case is no other player's). Trailing blanks of to are removed
// first, as the sign-up does. The progress follows in every zone set of
// session.zoneSets: the first record that the door's search finds for
// either alias takes the old alias's progress under the new one, and every
// other record of either alias is freed, so neither the renamed player nor
// a later player of the old alias finds anything else. The progress files
// and then PLAYERS.DAT are held locked for the whole change.
Rename renamePlayer(Run& run, const std::string& from, const std::string& to);

// Clears the progress the door's search finds for alias in the progress
// files of session.zoneSets, or only in onlyFile when it is given: every
// room unsolved, the record kept where it is. A zone set without a progress
// file is passed over. The number of records cleared.
int resetProgress(Run& run, const std::string& alias, const std::string& onlyFile = "");

// Takes line n (1 the oldest, at the top) off the wall: the older lines move
// down one, an empty line comes in at the top, as though line n had never
// been added (the line it pushed off is gone for good). The line taken off;
// nothing when n is not 1..8 (nothing written). A missing wall is a
// FileError and is not created.
std::optional<wall::Line> deleteWallLine(Run& run, int n);
// Eight empty lines; a missing wall is a FileError.
void clearWall(Run& run);

// Takes row n (1 the best) out of Scores.Dat: the rows below move up one, an
// empty row comes in at the bottom. The row taken out; nothing when n is not
// 1..20 (nothing written). A missing table is a FileError.
std::optional<scores::Row> deleteScoreRow(Run& run, int n);

}  // namespace qubix

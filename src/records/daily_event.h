#pragma once
// The daily event's work on the files: claiming the day in TheDate.Dat, and
// one pass that counts up every player entry, retires the players away for
// sixteen events and frees the progress records no current player holds.
// The screen the caller watches meanwhile is the visit's.

#include <optional>
#include <string>

#include "core/run.h"

namespace qubix {

// An entry's absence count at which the player is retired.
inline constexpr int kRetireAt = 16;

// The first line of TheDate.Dat; a FileError when the file is missing or has
// no line (a date that cannot be compared is a failing read).
std::string readEventDate(Run& run);
// Today's date for the one node that runs today's event, nothing for the
// others: under the lock, the date of the last event is tested and rewritten
// in one step, before any entry is touched, so the event runs once a day.
std::optional<std::string> claimTodaysEvent(Run& run);

struct EventFigures {
  long entriesCounted = 0;  // entries whose count rose
  long playersRetired = 0;  // entries freed
  long progressFreed = 0;   // progress records freed, every zone set
};

// The event's pass. Every entry that is not already free has its absence
// count raised by one and is written back (bytes 52-78 blank, the filler
// kept); one that reaches kRetireAt becomes a free slot. Then every progress
// record of every zone set whose alias no remaining entry holds (case
// ignored, colour codes not) is freed: the retired players' records and any
// left by players gone before. One pass over PLAYERS.DAT and one over each
// progress file. PLAYERS.DAT is locked one piece at a time and left free
// for a moment after every kLongestHold of work, so a log-in on another node
// waits about that long at most; the progress files stay locked
// from the start of the pass until each one's own pass is done, so a player
// who signs up meanwhile cannot have a record freed.
EventFigures runDailyEvent(Run& run);

}  // namespace qubix

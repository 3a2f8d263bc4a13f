#pragma once
// Exact solving of one room, on the door's own rules.
//
// A shift of zone j lowers j and every zone of j's touch list that stands at
// a phase 1..6. While a room is being played every zone on the board stays at
// 1 or more (a zone at 0 loses at once), so each shift of j lowers exactly the
// same zones by one, whatever came before: the phases after any series of
// shifts depend only on how often each zone was shifted, not on the order.
// A count vector x solves the room when every zone z on the board at a phase
// 1..6 ends at 1:
//
//     p(z) - x(z) - sum of x(j) over the zones j that list z  =  1.
//
// Any order of a solving count vector is a valid key sequence: phases only
// fall, so after every prefix each zone stands at least at its final phase 1,
// never at 0; and no prefix is solved already, since every shift lowers the
// shifted zone itself. The search below therefore looks for count vectors,
// zone by zone with pruning, split into the groups of zones that touch.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/game_state.h"

namespace qubix::rooms {

// One room as the room file holds it: a board and a phase record.
struct Room {
  std::string board = std::string(240, ' ');
  std::string phases = std::string(240, ' ');
};

struct RoomAnalysis {
  std::vector<int> zones;         // zone numbers with cells on the board, ascending
  bool lostAtStart = false;       // a zone on the board stands at phase 0
  bool complete = true;           // false: the search gave up (a hostile file)
  bool solvable = false;
  int fewestShifts = -1;          // -1 when not solvable
  std::int64_t bestScore = 0;     // the most points a win can earn
  std::array<int, 27> shifts{};   // a solving count vector with the fewest shifts
  long long solutions = 0;        // solving count vectors of the board's zones
  int firstMoves = 0;             // zones on the board that a key can shift
  int deadEnds = 0;               // first moves after which no win is possible
  int traps = 0;                  // dead ends that do not lose at once
  int spareLetters = 0;           // letters off the board that a key can shift
  // What every win asks of the player: some zone shifted twice or more, and
  // some zone brought down (at least partly) by its neighbours' shifts.
  bool needsDouble = false;
  bool needsNeighbours = false;
};

RoomAnalysis analyseRoom(const Room& room);

// The room laid out as the door holds it at the room's start: the records
// padded to their full length and the touch table built.
GameState gameOf(const Room& room);

// The keys of a winning count vector, one letter per shift ("" when the room
// cannot be solved). A room that stands solved from the start needs one
// shift of a spare letter to end.
std::string winningKeys(const Room& room, const RoomAnalysis& analysis);

// Plays keys on the door's rules from the room's start: true when the last
// key solves the room and no key before it ends the room.
bool keysWin(const Room& room, const std::string& keys);

}  // namespace qubix::rooms

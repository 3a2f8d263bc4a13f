// qubix-rooms: checks, solves, shows and makes zone sets (room files).
//
//   qubix-rooms check FILE               every room: solvable, fewest shifts, ...
//   qubix-rooms solve FILE LEVEL ROOM    a winning key sequence
//   qubix-rooms show FILE LEVEL ROOM     the board with its letters and phases
//   qubix-rooms make OUT [--levels N] [--seed S]

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "core/room_data.h"
#include "core/rules.h"
#include "core/text.h"
#include "platform/files.h"
#include "room_maker.h"
#include "room_solver.h"
#include "zone_set.h"

namespace {

using namespace qubix;
using namespace qubix::rooms;

constexpr const char* kUsage =
    "usage: qubix-rooms check FILE\n"
    "       qubix-rooms solve FILE LEVEL ROOM\n"
    "       qubix-rooms show FILE LEVEL ROOM\n"
    "       qubix-rooms make OUT [--levels N] [--seed S]\n";

// An argument that is a whole number of digits and nothing else.
std::optional<long long> number(const std::string& text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  return numericValue<long long>(text);
}

int usage() {
  std::cerr << kUsage;
  return 2;
}

std::string printable(const std::string& text) {
  std::string out;
  for (unsigned char c : text) out += (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
  return out;
}

int check(const std::string& path) {
  RoomSet set = readRoomSet(path);
  int levels = playedLevels(set.levelCount);
  std::printf("%s: level count %d, %d level%s of 9 rooms played\n", path.c_str(), set.levelCount, levels,
              levels == 1 ? "" : "s");
  std::printf("level room zones shifts  best solutions moves dead traps  notes\n");
  int bad = 0;
  for (int level = 1; level <= levels; ++level) {
    for (int r = 1; r <= kRoomsPerLevel; ++r) {
      const Room& room = roomAt(set, level, r);
      RoomAnalysis a = analyseRoom(room);
      std::string notes;
      if (!a.complete) notes += " search-gave-up";
      else if (!a.solvable) notes += a.lostAtStart ? " LOST-AT-START" : " UNSOLVABLE";
      if (a.spareLetters) notes += " spare-letters";
      if (!everyLetterShows(room.board)) notes += " hidden-letter";
      if (!touchesAreVisible(room.board)) notes += " hidden-touch";
      if (!a.solvable) ++bad;
      char solutions[24];
      if (a.solutions > 999999) std::snprintf(solutions, sizeof solutions, "%s", "many");
      else std::snprintf(solutions, sizeof solutions, "%lld", a.solutions);
      std::printf("%5d %4d %5zu %6d %5lld %9s %5d %4d %5d %s\n", level, r, a.zones.size(), a.fewestShifts,
                  static_cast<long long>(a.bestScore), solutions, a.firstMoves, a.deadEnds, a.traps,
                  notes.c_str());
    }
  }
  if (bad) {
    std::printf("%d room%s cannot be solved.\n", bad, bad == 1 ? "" : "s");
    return 1;
  }
  std::printf("All %d rooms can be solved.\n", levels * kRoomsPerLevel);
  return 0;
}

std::optional<std::pair<int, int>> levelAndRoom(const RoomSet& set, const std::string& l, const std::string& r) {
  auto level = number(l), room = number(r);
  if (!level || !room || *level < 1 || *level > playedLevels(set.levelCount) || *room < 1 || *room > kRoomsPerLevel) {
    std::cerr << "qubix-rooms: no such room: level " << l << ", room " << r << " (levels 1-"
              << playedLevels(set.levelCount) << ", rooms 1-9)\n";
    return std::nullopt;
  }
  return std::pair{static_cast<int>(*level), static_cast<int>(*room)};
}

int solve(const std::string& path, const std::string& l, const std::string& r) {
  RoomSet set = readRoomSet(path);
  auto at = levelAndRoom(set, l, r);
  if (!at) return 2;
  const Room& room = roomAt(set, at->first, at->second);
  RoomAnalysis a = analyseRoom(room);
  if (!a.solvable) {
    std::printf("Level %d, room %d cannot be solved%s.\n", at->first, at->second,
                a.complete ? "" : " (the search gave up)");
    return 1;
  }
  std::string keys = winningKeys(room, a);
  for (size_t i = 0; i < keys.size(); ++i) std::printf("%s%c", i ? " " : "", keys[i]);
  std::printf("\n%d shift%s; the best score is %lld.\n", a.fewestShifts, a.fewestShifts == 1 ? "" : "s",
              static_cast<long long>(a.bestScore));
  return 0;
}

int show(const std::string& path, const std::string& l, const std::string& r) {
  RoomSet set = readRoomSet(path);
  auto at = levelAndRoom(set, l, r);
  if (!at) return 2;
  const Room& room = roomAt(set, at->first, at->second);
  GameState game;
  game.boardText = room.board;
  game.phaseText = room.phases;
  buildTouchTable(game);
  RoomAnalysis a = analyseRoom(room);
  std::printf("Level %d, room %d: %zu zones\n\n", at->first, at->second, a.zones.size());
  std::printf("  %-20s    %-20s\n", "letters", "phases");
  for (int row = 0; row < kBoardRows; ++row) {
    std::string letters, phases;
    for (int col = 0; col < kBoardColumns; ++col) {
      int c = row * kBoardColumns + col + 1;
      int z = zoneNumber(cellCharacter(game, c));
      letters += z ? static_cast<char>('A' + z - 1) : '.';
      phases += z ? static_cast<char>('0' + zonePhase(game, z)) : '.';
    }
    std::printf("  %s    %s\n", letters.c_str(), phases.c_str());
  }
  std::printf("\n");
  for (int z : a.zones) {
    std::printf("  %c  phase %c  touches", 'A' + z - 1, printable(std::string(1, room.phases[static_cast<size_t>(z - 1)]))[0]);
    bool any = false;
    for (int f : game.touch[static_cast<size_t>(z)])
      if (f) {
        std::printf(" %c", 'A' + f - 1);
        any = true;
      }
    std::printf("%s\n", any ? "" : " nothing");
  }
  return 0;
}

int make(const std::vector<std::string>& args) {
  std::string out;
  long long levels = kLevels;
  unsigned long long seed = kDefaultSeed;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if ((a == "--levels" || a == "--seed") && i + 1 < args.size()) {
      auto v = number(args[++i]);
      if (!v) return usage();
      if (a == "--levels") levels = *v;
      else seed = static_cast<unsigned long long>(*v);
    } else if (out.empty() && !a.empty() && a[0] != '-') {
      out = a;
    } else {
      return usage();
    }
  }
  if (out.empty() || levels < 1 || levels > kLevels) return usage();
  RoomSet set = makeRoomSet(static_cast<int>(levels), seed);
  for (size_t i = 0; i < set.rooms.size(); ++i) {
    if (!analyseRoom(set.rooms[i]).solvable) {
      std::cerr << "qubix-rooms: no room fitting level " << i / kRoomsPerLevel + 1
                << " was found with this seed; try another\n";
      return 1;
    }
  }
  writeRoomSet(out, set);
  std::printf("%s: %lld levels of 9 rooms, seed %llu\n", out.c_str(), levels, seed);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usage();
  try {
    const std::string& cmd = args[0];
    if (cmd == "check" && args.size() == 2) return check(args[1]);
    if (cmd == "solve" && args.size() == 4) return solve(args[1], args[2], args[3]);
    if (cmd == "show" && args.size() == 4) return show(args[1], args[2], args[3]);
    if (cmd == "make" && args.size() >= 2) return make({args.begin() + 1, args.end()});
    return usage();
  } catch (const qubix::FileError& e) {
    std::cerr << "qubix-rooms: " << e.what() << "\n";
    return 2;
  }
}

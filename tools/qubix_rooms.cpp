// qubix-rooms: checks, solves, shows and makes zone sets (room files).
//
//   qubix-rooms check FILE               every room: solvable, fewest shifts, ...
//   qubix-rooms stats FILE               how each room and level plays, rooms alike
//   qubix-rooms solve FILE LEVEL ROOM    a winning key sequence
//   qubix-rooms show FILE LEVEL ROOM     the board with its letters and phases
//   qubix-rooms make OUT [--levels N] [--seed S]
//   qubix-rooms daily [-d FOLDER] [--levels N] [--date mm-dd-yyyy]
//       the zone set of the day: DAILY.DAT from the date, DAILY.SAV
//       started afresh, and an entry in QUBIX.DAT when it has none

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "core/room_data.h"
#include "core/rules.h"
#include "core/text.h"
#include "platform/dir_files.h"
#include "platform/files.h"
#include "platform/system_clock.h"
#include "core/run.h"
#include "room_maker.h"
#include "room_solver.h"
#include "room_stats.h"
#include "zone_set.h"

namespace {

using namespace qubix;
using namespace qubix::rooms;

constexpr const char* kUsage =
    "usage: qubix-rooms check FILE\n"
    "       qubix-rooms stats FILE\n"
    "       qubix-rooms solve FILE LEVEL ROOM\n"
    "       qubix-rooms show FILE LEVEL ROOM\n"
    "       qubix-rooms make OUT [--levels N] [--seed S]\n"
    "       qubix-rooms daily [-d FOLDER] [--levels N] [--date mm-dd-yyyy]\n";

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

std::string roomName(int index) {
  return std::to_string(index / kRoomsPerLevel + 1) + "-" + std::to_string(index % kRoomsPerLevel + 1);
}

std::string countText(long long n) { return n > 999999 ? "many" : std::to_string(n); }

// How each room plays: the fewest shifts, the wins, the first moves that
// lose at once or leave no win, the footholds, and the chance of winning by
// any move that does not lose at once, the measure the rooms of a level are
// ordered by (easier first).
int stats(const std::string& path) {
  RoomSet set = readRoomSet(path);
  int levels = playedLevels(set.levelCount);
  std::vector<RoomStats> all;
  for (const Room& room : set.rooms) all.push_back(roomStats(room));
  std::vector<std::vector<int>> alike = roomsAlike(all);
  std::vector<std::string> alikeOf(all.size());
  // Appended piece by piece: GCC 12 warns of an overlapping copy in
  // "" + std::string at -O2.
  for (const auto& group : alike)
    for (int i : group)
      for (int o : group) {
        if (o == i) continue;
        std::string& names = alikeOf[static_cast<size_t>(i)];
        if (!names.empty()) names += ' ';
        names += roomName(o);
      }

  std::printf("%s: %d level%s of 9 rooms\n", path.c_str(), levels, levels == 1 ? "" : "s");
  std::printf("chance: of winning by pressing any key that does not lose at once (~ estimated)\n\n");
  std::printf("room  zones shifts solutions lose dead traps footholds chance  alike\n");
  for (int level = 1; level <= levels; ++level) {
    double zones = 0, shifts = 0, solutions = 0, lose = 0, dead = 0, traps = 0, chance = 0;
    int footholdRooms = 0, footholds = 0;
    bool ordered = true;
    for (int r = 1; r <= kRoomsPerLevel; ++r) {
      size_t i = static_cast<size_t>(kRoomsPerLevel * (level - 1) + r - 1);
      const RoomStats& s = all[i];
      const RoomAnalysis& a = s.analysis;
      std::printf("%-5s %5zu %6s %9s %4d %4d %5d %9d %c%5.3f  %s\n", roomName(static_cast<int>(i)).c_str(),
                  a.zones.size(), a.solvable ? std::to_string(a.fewestShifts).c_str() : "-",
                  countText(a.solutions).c_str(), s.loseAtOnce, a.deadEnds, a.traps, s.footholds,
                  s.estimated ? '~' : ' ', s.chance, alikeOf[i].c_str());
      zones += static_cast<double>(a.zones.size()) / kRoomsPerLevel;
      shifts += std::max(a.fewestShifts, 0) / double{kRoomsPerLevel};
      solutions += static_cast<double>(std::min(a.solutions, 1000000LL)) / kRoomsPerLevel;
      lose += s.loseAtOnce / double{kRoomsPerLevel};
      dead += a.deadEnds / double{kRoomsPerLevel};
      traps += a.traps / double{kRoomsPerLevel};
      chance += s.chance / kRoomsPerLevel;
      footholdRooms += s.footholds > 0;
      footholds += s.footholds;
      if (r > 1 && s.chance > all[i - 1].chance) ordered = false;
    }
    std::printf("level %d: zones %.1f, shifts %.1f, solutions %.1f, lose %.1f, dead %.1f, traps %.1f, "
                "chance %.3f; footholds %d in %d room%s; %s\n\n",
                level, zones, shifts, solutions, lose, dead, traps, chance, footholds, footholdRooms,
                footholdRooms == 1 ? "" : "s", ordered ? "easier to harder" : "NOT easier to harder");
  }
  if (alike.empty()) {
    std::printf("No two rooms are alike.\n");
  } else {
    std::printf("Rooms alike (the same zones, touches and phases):");
    for (const auto& group : alike) {
      std::printf(" {");
      for (size_t k = 0; k < group.size(); ++k) std::printf("%s%s", k ? ", " : "", roomName(group[k]).c_str());
      std::printf("}");
    }
    std::printf("\n");
  }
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

bool allSolvable(const RoomSet& set) {
  for (size_t i = 0; i < set.rooms.size(); ++i) {
    if (!analyseRoom(set.rooms[i]).solvable) {
      std::cerr << "qubix-rooms: no room fitting level " << i / kRoomsPerLevel + 1
                << " was found with this seed; try another\n";
      return false;
    }
  }
  return true;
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
  if (!allSolvable(set)) return 1;
  writeRoomSet(out, set);
  std::printf("%s: %lld levels of 9 rooms, seed %llu\n", out.c_str(), levels, seed);
  return 0;
}

constexpr const char* kZoneSetList = "QUBIX.DAT";
constexpr const char* kDailyStem = "DAILY";
constexpr const char* kDailyTitle = "`%Z`7one `%S`7et of the `%D`7ay";

// True when a line of the zone-set list names the stem.
bool listsStem(const std::string& list, const std::string& stem) {
  for (std::string line : splitLines(list)) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (upperCase(line) == stem) return true;
  }
  return false;
}

// The zone set of the day. The rooms come from the date alone; the progress
// file starts empty each day, since yesterday's solved rooms are other
// rooms. Both files are replaced whole (a new file renamed over the old), so
// a door never reads half a file, and under the lock the door takes to write
// progress, so no door writes into the file while it is started afresh. Run
// again on the same day it finds today's rooms in place and keeps the
// progress.
int daily(const std::vector<std::string>& args) {
  std::string folder = ".", date;
  long long levels = kLevels;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (i + 1 >= args.size()) return usage();
    if (a == "-d") {
      folder = args[++i];
    } else if (a == "--date") {
      date = args[++i];
    } else if (a == "--levels") {
      auto v = number(args[++i]);
      if (!v || *v < 1 || *v > kLevels) return usage();
      levels = *v;
    } else {
      return usage();
    }
  }
  if (date.empty()) date = SystemClock().date();
  std::uint64_t seed = daySeed(date);
  if (!seed) {
    std::cerr << "qubix-rooms: not a date of the form mm-dd-yyyy: " << date << "\n";
    return 2;
  }
  RoomSet set = makeRoomSet(static_cast<int>(levels), seed);
  if (!allSolvable(set)) return 1;
  std::string bytes = roomSetBytes(set);
  const std::string rooms = std::string(kDailyStem) + ".DAT", progress = std::string(kDailyStem) + ".SAV";

  DirFiles files(folder);
  {
    auto hold = files.lock(progress);
    if (files.readFile(rooms) == bytes) {
      std::printf("%s/%s: the rooms of %s are in place; progress kept\n", folder.c_str(), rooms.c_str(), date.c_str());
    } else {
      files.writeFile(rooms, bytes);
      files.writeFile(progress, "");
      std::printf("%s/%s: the rooms of %s, %lld levels; %s started afresh\n", folder.c_str(), rooms.c_str(),
                  date.c_str(), levels, progress.c_str());
    }
  }
  {
    auto hold = files.lock(kZoneSetList);
    // A door folder without a list gets the door's own at its next call;
    // the entry is added by the next run after it.
    std::optional<std::string> list = files.readFile(kZoneSetList);
    if (!list) {
      std::printf("%s/%s is missing: no entry added\n", folder.c_str(), kZoneSetList);
    } else if (!listsStem(*list, kDailyStem)) {
      std::string text = *list;
      if (!text.empty() && text.back() != '\n') text += kLineEnd;
      files.writeFile(kZoneSetList, text + kDailyTitle + kLineEnd + kDailyStem + kLineEnd);
      std::printf("%s/%s: the zone set of the day added\n", folder.c_str(), kZoneSetList);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usage();
  try {
    const std::string& cmd = args[0];
    if (cmd == "check" && args.size() == 2) return check(args[1]);
    if (cmd == "stats" && args.size() == 2) return stats(args[1]);
    if (cmd == "solve" && args.size() == 4) return solve(args[1], args[2], args[3]);
    if (cmd == "show" && args.size() == 4) return show(args[1], args[2], args[3]);
    if (cmd == "make" && args.size() >= 2) return make({args.begin() + 1, args.end()});
    if (cmd == "daily") return daily({args.begin() + 1, args.end()});
    return usage();
  } catch (const qubix::FileError& e) {
    std::cerr << "qubix-rooms: " << e.what() << "\n";
    return 2;
  }
}

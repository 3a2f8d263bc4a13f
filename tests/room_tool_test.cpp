// The room tool: its exact solver against a brute-force search of key
// sequences on the door's own rules, the maker, and the shipped zone set.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "core/rules.h"
#include "game/room_file.h"
#include "room_maker.h"
#include "room_solver.h"
#include "room_stats.h"
#include "support/program.h"
#include "support/test_door.h"
#include "zone_set.h"

namespace qubix::rooms {
namespace {

// ---------------------------------------------------------------------------
// Brute force: every key sequence, shift by shift, through shiftZone and
// judgeBoard.

using Counts = std::array<std::uint8_t, 27>;

struct Outcome {
  bool win = false;
  int fewest = 0;
  std::int64_t best = 0;
  std::set<Counts> vectors;  // shift counts of the board's zones over all wins
};

class BruteForce {
 public:
  explicit BruteForce(const Room& room) {
    game_.boardText = room.board;
    game_.boardText.resize(240, '\0');
    game_.phaseText = room.phases;
    game_.phaseText.resize(240, '\0');
    buildTouchTable(game_);
    for (int c = 1; c <= kCells; ++c) onBoard_[zoneNumber(cellCharacter(game_, c))] = true;
    onBoard_[0] = false;
  }

  const Outcome& from(const std::string& phases) {
    auto key = phases.substr(0, 26);
    if (auto it = memo_.find(key); it != memo_.end()) return it->second;
    Outcome out;
    for (int z = 1; z <= 26; ++z) {
      GameState g = game_;
      g.phaseText = phases;
      int points = shiftZone(g, static_cast<unsigned char>('A' + z - 1));
      if (points < 0) continue;
      Judgement j = judgeBoard(g);
      if (j == Judgement::Lost) continue;
      Outcome next;
      if (j == Judgement::Solved) {
        next.win = true;
        next.vectors.insert(Counts{});
      } else {
        next = from(g.phaseText);
        if (!next.win) continue;
      }
      int fewest = next.fewest + 1;
      std::int64_t best = next.best + points;
      if (!out.win || fewest < out.fewest) out.fewest = fewest;
      if (!out.win || best > out.best) out.best = best;
      out.win = true;
      for (Counts v : next.vectors) {
        if (onBoard_[z]) ++v[z];
        out.vectors.insert(v);
      }
    }
    return memo_[key] = out;
  }

  // After the first shift of zone z: lost at once, or no win from there.
  bool deadEnd(int z, bool& atOnce) {
    GameState g = game_;
    shiftZone(g, static_cast<unsigned char>('A' + z - 1));
    Judgement j = judgeBoard(g);
    atOnce = j == Judgement::Lost;
    if (atOnce) return true;
    return j != Judgement::Solved && !from(g.phaseText).win;
  }

  // The chance of winning from these phases by pressing, each time, any
  // letter on the board that does not lose at once.
  double safeChance(const std::string& phases) {
    GameState now = game_;
    now.phaseText = phases;
    Judgement j = judgeBoard(now);
    if (j != Judgement::Playing) return j == Judgement::Solved ? 1 : 0;
    double sum = 0;
    int moves = 0;
    for (int z = 1; z <= 26; ++z) {
      if (!onBoard_[z]) continue;
      GameState g = now;
      if (shiftZone(g, static_cast<unsigned char>('A' + z - 1)) < 0) continue;
      Judgement after = judgeBoard(g);
      if (after == Judgement::Lost) continue;
      ++moves;
      sum += after == Judgement::Solved ? 1 : safeChance(g.phaseText);
    }
    return moves ? sum / moves : 0;
  }

  const GameState& start() const { return game_; }
  bool onBoard(int z) const { return onBoard_[z]; }

 private:
  GameState game_;
  std::array<bool, 27> onBoard_{};
  std::map<std::string, Outcome> memo_;
};

void expectSameAsBruteForce(const Room& room, const std::string& label) {
  SCOPED_TRACE(label);
  RoomAnalysis a = analyseRoom(room);
  ASSERT_TRUE(a.complete);
  BruteForce brute(room);
  const Outcome& all = brute.from(brute.start().phaseText);

  EXPECT_EQ(a.solvable, all.win);
  if (all.win) {
    EXPECT_EQ(a.fewestShifts, all.fewest);
    EXPECT_EQ(a.bestScore, all.best);
    EXPECT_EQ(a.solutions, static_cast<long long>(all.vectors.size()));
    std::string keys = winningKeys(room, a);
    EXPECT_EQ(static_cast<int>(keys.size()), a.fewestShifts);
    EXPECT_TRUE(keysWin(room, keys)) << keys;
    // What every win asks: a zone shifted twice, a zone lowered by others.
    bool allDouble = true, allNeighbours = true;
    for (const Counts& v : all.vectors) {
      bool twice = false, byNeighbour = false;
      for (int z = 1; z <= 26; ++z) {
        int p = zonePhase(brute.start(), z);
        if (!brute.onBoard(z) || p < 1 || p > 6) continue;
        twice = twice || v[z] >= 2;
        byNeighbour = byNeighbour || v[z] < p - 1;
      }
      allDouble = allDouble && twice;
      allNeighbours = allNeighbours && byNeighbour;
    }
    EXPECT_EQ(a.needsDouble, allDouble);
    EXPECT_EQ(a.needsNeighbours, allNeighbours);
  } else {
    EXPECT_EQ(winningKeys(room, a), "");
  }

  int moves = 0, dead = 0, traps = 0;
  for (int z = 1; z <= 26; ++z) {
    int p = zonePhase(brute.start(), z);
    if (!brute.onBoard(z) || p < 1 || p > 6) continue;
    ++moves;
    bool atOnce = false;
    if (brute.deadEnd(z, atOnce)) {
      ++dead;
      traps += !atOnce;
    }
  }
  EXPECT_EQ(a.firstMoves, moves);
  EXPECT_EQ(a.deadEnds, dead);
  EXPECT_EQ(a.traps, traps);
  bool estimated = true;
  EXPECT_NEAR(safePlayChance(room, &estimated), brute.safeChance(brute.start().phaseText), 1e-9);
  EXPECT_FALSE(estimated);
}

// A room from rows of text: the board rows from row 1, and the phases of
// zones A, B, ... in order.
Room roomOf(std::initializer_list<std::string> rows, const std::string& phases) {
  Room room;
  room.board = std::string(240, ' ');
  int r = 0;
  for (const std::string& row : rows) {
    for (size_t c = 0; c < row.size() && c < 20; ++c)
      if (row[c] != '.') room.board[static_cast<size_t>(r * 20) + c] = row[c];
    ++r;
  }
  room.phases = std::string(240, ' ');
  room.phases.replace(0, phases.size(), phases);
  return room;
}

struct HandCase {
  const char* name;
  Room room;
  bool solvable;
};

TEST(RoomSolver, AgreesWithBruteForceOnHandMadeRooms) {
  const HandCase cases[] = {
      {"the worked example: A and C touch, B and C touch",
       roomOf({"....................", "..AAAA..BBBB........", "..AAAA..BBBB........",
               "..CCCCCCCCCC........"},
              "212"),
       true},
      {"a zone at phase 1 may not be shifted", roomOf({"AABB"}, "12"), false},
      {"a zone at 0 loses at the first shift", roomOf({"AA..BB"}, "02"), false},
      {"two zones that touch share every shift", roomOf({"AABB"}, "33"), true},
      {"two zones that touch need the same count", roomOf({"AABB"}, "34"), false},
      {"a chain of three", roomOf({"AABBCC"}, "232"), true},
      {"a chain of three with a trap", roomOf({"AABBCC"}, "343"), true},
      {"a zone at 7 never moves and never holds the room back", roomOf({"AABBCC"}, "277"), true},
      {"a letter off the board takes points, not the win", roomOf({"AA..BB"}, "22 3"), true},
      {"solved from the start, a spare letter ends it", roomOf({"AABB"}, "11 2"), true},
      {"solved from the start with no spare letter cannot end", roomOf({"AABB"}, "11"), false},
      {"an empty board with nothing to shift", roomOf({}, ""), false},
      {"a phase that is not a digit", roomOf({"AABB"}, "x2"), false},
      {"two areas of one letter are one zone", roomOf({"AABBAA"}, "22"), true},
      {"lower-case cells belong to the upper-case zone", roomOf({"aABb", "AAbB"}, "22"), true},
      {"cell 20 touches cell 21 in reading order",
       roomOf({"..................AA", "BB.................."}, "22"), true},
      // A lists only ten of the twelve; the other two still lower A.
      {"a zone that touches twelve keeps only ten in its list",
       roomOf({"B.C.D.E.F.G.H.I.J.K.", "AAAAAAAAAAAAAAAAAAAA", "L.M................."}, "4222222222222"), true},
      {"one zone needs five shifts", roomOf({"AA", "AA"}, "6"), true},
  };
  for (const HandCase& c : cases) {
    expectSameAsBruteForce(c.room, c.name);
    EXPECT_EQ(analyseRoom(c.room).solvable, c.solvable) << c.name;
  }
}

// Small rooms of random blobs, random phases and spare letters: the
// brute-force search is the judge.
TEST(RoomSolver, AgreesWithBruteForceOnRandomSmallRooms) {
  std::uint64_t s = 12345;
  auto rnd = [&](int n) {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((s >> 33) % static_cast<std::uint64_t>(n));
  };
  const char phaseChars[] = "1112222333344456780 ";
  int solvable = 0;
  for (int i = 0; i < 300; ++i) {
    int zones = 2 + rnd(4);
    Room room;
    room.board = std::string(240, ' ');
    // A 4 x 4 patch at the end of rows 1-4 and a 3 x 4 patch at the start of
    // rows 2-5, so the reading-order wrap between rows comes into play.
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 7; ++col) {
        if (rnd(5) == 0) continue;
        int cell = col < 4 ? row * 20 + 16 + col : (row + 1) * 20 + (col - 4);
        room.board[static_cast<size_t>(cell)] = static_cast<char>((rnd(2) ? 'A' : 'a') + rnd(zones));
      }
    room.phases = std::string(240, ' ');
    for (int z = 0; z < zones; ++z) room.phases[static_cast<size_t>(z)] = phaseChars[rnd(sizeof phaseChars - 1)];
    if (rnd(3) == 0) room.phases[static_cast<size_t>(zones + rnd(3))] = static_cast<char>('1' + rnd(2));
    expectSameAsBruteForce(room, "random room " + std::to_string(i));
    solvable += analyseRoom(room).solvable;
    if (HasFailure()) return;
  }
  // The table is only worth something if both outcomes occur often.
  EXPECT_GT(solvable, 30);
  EXPECT_LT(solvable, 270);
}

TEST(RoomSolver, KeysWinOnlyForAWholeWinningSequence) {
  Room room = roomOf({"....................", "..AAAA..BBBB........", "..AAAA..BBBB........",
                      "..CCCCCCCCCC........"},
                     "212");
  struct Case {
    const char* keys;
    bool wins;
  } cases[] = {{"A", true}, {"a", true}, {"C", false}, {"", false}, {"AA", false}, {"1A", false}, {"B", false}};
  for (const Case& c : cases) EXPECT_EQ(keysWin(room, c.keys), c.wins) << c.keys;
}

// ---------------------------------------------------------------------------
// The shipped zone set and the tool itself.

const std::string kDefault = std::string(QUBIX_SOURCE_DIR) + "/data/DEFAULT.DAT";
const std::string kTool = std::string(QUBIX_BINARY_DIR) + "/qubix-rooms";

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Runs the tool; returns its exit status and leaves its output in out.
int runTool(const std::string& args, std::string& out) { return test::runProgram(kTool, args, out); }

TEST(DefaultZoneSet, IsReproducedByteForByteByMakeWithTheFixedSeed) {
  test::TempDir dir;
  std::string out;
  ASSERT_EQ(runTool("make " + dir.file("NEW.DAT") + " --levels 10 --seed " + std::to_string(kDefaultSeed), out), 0)
      << out;
  std::string made = dir.read("NEW.DAT");
  std::string shipped = readBytes(kDefault);
  ASSERT_EQ(shipped.size(), static_cast<size_t>(240 * (1 + 18 * 10)));
  EXPECT_TRUE(made == shipped) << "data/DEFAULT.DAT differs from what make writes";
}

TEST(DefaultZoneSet, CheckFindsEveryRoomSolvable) {
  std::string out;
  EXPECT_EQ(runTool("check " + kDefault, out), 0) << out;
  EXPECT_NE(out.find("All 90 rooms can be solved."), std::string::npos) << out;
}

TEST(RoomTool, CheckFailsOnARoomThatCannotBeSolved) {
  test::TempDir dir;
  std::string bytes = readBytes(kDefault);
  ASSERT_FALSE(bytes.empty());
  // Room 4 of level 2 is room number 13: its phases are record 27. Zone A at
  // phase 0 loses the room at the first shift.
  bytes[static_cast<size_t>(26 * 240)] = '0';
  dir.write("BROKEN.DAT", bytes);
  std::string out;
  EXPECT_EQ(runTool("check " + dir.file("BROKEN.DAT"), out), 1) << out;
  EXPECT_NE(out.find("1 room cannot be solved."), std::string::npos) << out;
  EXPECT_EQ(runTool("solve " + dir.file("BROKEN.DAT") + " 2 4", out), 1) << out;
}

TEST(RoomTool, StatsPrintsEveryRoomAndLevelAndTheRoomsAlike) {
  // One level: room 2 is room 1 mirrored and lettered otherwise, room 5 two
  // zones at 3; the others three zones apart, all alike.
  RoomSet set;
  set.levelCount = 1;
  for (int r = 0; r < 9; ++r) set.rooms.push_back(roomOf({".AA.BB" + std::string(r, '.') + "CC"}, "222"));
  set.rooms[0] = roomOf({".AABBBCCC."}, "232");
  set.rooms[1] = roomOf({".AAABBBCC."}, "232");
  set.rooms[4] = roomOf({".AABB."}, "33");
  test::TempDir dir;
  writeRoomSet(dir.file("ALIKE.DAT"), set);
  std::string out;
  ASSERT_EQ(runTool("stats " + dir.file("ALIKE.DAT"), out), 0) << out;
  EXPECT_NE(out.find("Rooms alike (the same zones, touches and phases): {1-1, 1-2} {1-3, 1-4, 1-6, 1-7, 1-8, 1-9}"),
            std::string::npos) << out;
  // Room 1: A and C win; B first loses nothing at once but leaves no win,
  // and A or C first wins. Room 5: AA, AB or BB, any way.
  std::istringstream lines(out);
  std::string line;
  std::map<std::string, std::string> rows;
  while (std::getline(lines, line))
    if (line.size() > 5 && line.substr(0, 2) == "1-") rows[line.substr(0, 3)] = line;
  ASSERT_EQ(rows.size(), 9u) << out;
  auto fields = [](const std::string& row) {
    std::istringstream in(row);
    std::vector<std::string> f;
    for (std::string w; in >> w;) f.push_back(w);
    return f;
  };
  // room zones shifts solutions lose dead traps footholds chance alike
  EXPECT_EQ(fields(rows["1-1"]), (std::vector<std::string>{"1-1", "3", "2", "1", "0", "1", "1", "0", "0.667", "1-2"}));
  EXPECT_EQ(fields(rows["1-5"]), (std::vector<std::string>{"1-5", "2", "2", "3", "0", "0", "0", "0", "1.000"}));
  EXPECT_NE(out.find("level 1: zones 2.9,"), std::string::npos) << out;
  EXPECT_NE(out.find("NOT easier to harder"), std::string::npos) << out;

  ASSERT_EQ(runTool("stats " + kDefault, out), 0) << out;
  EXPECT_NE(out.find("No two rooms are alike."), std::string::npos) << out;
  size_t ordered = 0;
  for (size_t at = out.find("; easier to harder"); at != std::string::npos; at = out.find("; easier to harder", at + 1))
    ++ordered;
  EXPECT_EQ(ordered, 10u) << out;
}

// The zone set of the day, with the date given as the clock would give it.
TEST(DailyZoneSet, SeedComesFromTheDateAlone) {
  EXPECT_EQ(daySeed("01-02-2027"), daySeed(std::string("01-02-2027")));
  std::set<std::uint64_t> seeds;
  for (const char* date : {"01-02-2027", "01-03-2027", "02-01-2027", "01-02-2028", "12-31-1999"}) {
    EXPECT_NE(daySeed(date), 0u) << date;
    seeds.insert(daySeed(date));
  }
  EXPECT_EQ(seeds.size(), 5u);
  for (const char* bad : {"", "1-2-2027", "13-01-2027", "01-32-2027", "00-10-2027", "ab-cd-efgh", "01/02/2027"})
    EXPECT_EQ(daySeed(bad), 0u) << bad;
}

TEST(DailyZoneSet, SameDateSameRoomsAndProgressStartsAfreshEachDay) {
  test::TempDir one, two;
  const std::string list = "`%Q`7u`4bix - `%O`7r`4iginal `%S`7e`4t!\r\nDEFAULT\r\n";
  one.write("QUBIX.DAT", list);
  std::string out;
  auto daily = [&](const test::TempDir& dir, const std::string& date) {
    return runTool("daily -d " + dir.path() + " --levels 2 --date " + date, out);
  };
  ASSERT_EQ(daily(one, "01-02-2027"), 0) << out;
  ASSERT_EQ(daily(two, "01-02-2027"), 0) << out;
  std::string rooms = one.read("DAILY.DAT");
  ASSERT_EQ(rooms.size(), static_cast<size_t>(240 * (1 + 18 * 2)));
  EXPECT_TRUE(rooms == two.read("DAILY.DAT")) << "two boards made other rooms on the same day";
  EXPECT_EQ(runTool("check " + one.file("DAILY.DAT"), out), 0) << out;
  EXPECT_EQ(one.read("DAILY.SAV"), "");
  // The list offers the set once, after the sets it held.
  EXPECT_EQ(one.read("QUBIX.DAT"), list + "`%Z`7one `%S`7et of the `%D`7ay\r\nDAILY\r\n");

  // A caller solves a room; the event runs again the same day: nothing lost.
  std::string progress = "Caller" + std::string(14, ' ') + "1" + std::string(219, ' ');
  one.write("DAILY.SAV", progress);
  ASSERT_EQ(daily(one, "01-02-2027"), 0) << out;
  EXPECT_EQ(one.read("DAILY.SAV"), progress);
  EXPECT_TRUE(one.read("DAILY.DAT") == rooms);
  EXPECT_EQ(one.read("QUBIX.DAT"), list + "`%Z`7one `%S`7et of the `%D`7ay\r\nDAILY\r\n");

  // The next day: other rooms, and the progress starts afresh.
  ASSERT_EQ(daily(one, "01-03-2027"), 0) << out;
  EXPECT_FALSE(one.read("DAILY.DAT") == rooms);
  EXPECT_EQ(one.read("DAILY.SAV"), "");

  EXPECT_EQ(daily(one, "13-03-2027"), 2) << out;
  EXPECT_EQ(runTool("daily -d " + one.path() + " --levels 11", out), 2) << out;
}

TEST(RoomTool, SolvePrintsKeysThatWin) {
  RoomSet set = readRoomSet(kDefault);
  for (auto [level, room] : {std::pair{1, 1}, {5, 5}, {10, 9}}) {
    std::string out;
    ASSERT_EQ(runTool("solve " + kDefault + " " + std::to_string(level) + " " + std::to_string(room), out), 0);
    std::string keys;
    std::string firstLine = out.substr(0, out.find('\n'));
    for (char c : firstLine)
      if (c != ' ') keys += c;
    EXPECT_TRUE(keysWin(roomAt(set, level, room), keys)) << level << "-" << room << ": " << out;
  }
}

TEST(RoomTool, RefusesBadArgumentsAndMissingFiles) {
  const char* cases[] = {
      "",                              // no command
      "check",                         // no file
      "solve DEFAULT.DAT 1",           // no room
      "show DATA 0 1",                 // no level 0
      "make",                          // no output
      "make OUT.DAT --levels 11",      // at most ten levels
      "make OUT.DAT --seed x",         // not a number
      "check /nonexistent/NONE.DAT",   // no such file
  };
  for (const char* args : cases) {
    std::string out;
    EXPECT_EQ(runTool(args, out), 2) << args << ": " << out;
  }
  std::string out;
  EXPECT_EQ(runTool("solve " + kDefault + " 11 1", out), 2) << out;
  EXPECT_EQ(runTool("show " + kDefault + " 1 10", out), 2) << out;
}

TEST(RoomTool, ShowDrawsTheLettersAndPhasesOfTheRoom) {
  RoomSet set = readRoomSet(kDefault);
  const Room& room = roomAt(set, 3, 2);
  std::string out;
  ASSERT_EQ(runTool("show " + kDefault + " 3 2", out), 0);
  std::istringstream lines(out);
  std::string line;
  std::vector<std::string> rows;
  while (std::getline(lines, line))
    if (line.size() >= 46 && line.substr(0, 2) == "  " && line[2] != ' ' && line.find("phase") == std::string::npos)
      rows.push_back(line);
  ASSERT_EQ(rows.size(), 12u) << out;
  for (int r = 0; r < 12; ++r) {
    for (int c = 0; c < 20; ++c) {
      char cell = room.board[static_cast<size_t>(r * 20 + c)];
      int z = zoneNumber(static_cast<unsigned char>(cell));
      char letter = rows[r][2 + c], phase = rows[r][26 + c];
      EXPECT_EQ(letter, z ? 'A' + z - 1 : '.') << r << "," << c;
      EXPECT_EQ(phase, z ? room.phases[static_cast<size_t>(z - 1)] : '.') << r << "," << c;
    }
  }
}

// ---------------------------------------------------------------------------
// What the levels of the shipped set ask of a player.

struct LevelFigures {
  double zones = 0, shifts = 0, traps = 0;
};

TEST(DefaultZoneSet, TeachesFirstAndGetsHarderLevelByLevel) {
  RoomSet set = readRoomSet(kDefault);
  ASSERT_EQ(set.levelCount, 10);
  std::vector<LevelFigures> levels(11);
  for (int level = 1; level <= 10; ++level) {
    for (int r = 1; r <= 9; ++r) {
      RoomAnalysis a = analyseRoom(roomAt(set, level, r));
      ASSERT_TRUE(a.solvable) << level << "-" << r;
      if (level == 1) {
        EXPECT_LE(a.zones.size(), 5u);
        EXPECT_LE(a.fewestShifts, 2);
        EXPECT_LE(a.traps, 1) << "room " << r;
      }
      levels[level].zones += a.zones.size() / 9.0;
      levels[level].shifts += a.fewestShifts / 9.0;
      levels[level].traps += a.traps / 9.0;
    }
  }
  for (int level = 2; level <= 10; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    EXPECT_GT(levels[level].zones, levels[level - 1].zones);
    EXPECT_GT(levels[level].shifts, levels[level - 1].shifts);
    EXPECT_GE(levels[level].traps, levels[level - 1].traps);
  }
  EXPECT_GE(levels[10].shifts, 12);
  EXPECT_GE(levels[10].traps, 4);
}

// The ideas a room asks of a caller, in the order the first level brings
// them in.
enum Idea { kFalls, kNeighboursFall, kFootholdHolds, kShiftTwice, kTrap, kIdeas };
const char* const kIdeaNames[kIdeas] = {"a zone falls", "its touching zones fall with it",
                                        "a zone at phase 1 holds its neighbours", "a zone shifted twice",
                                        "a trap"};

std::array<bool, kIdeas> ideasOf(const RoomStats& s) {
  const RoomAnalysis& a = s.analysis;
  return {a.solvable && a.fewestShifts >= 1, a.needsNeighbours, s.footholds > 0, a.needsDouble, a.traps > 0};
}

TEST(DefaultZoneSet, FirstLevelBringsInOneIdeaARoomInOrder) {
  RoomSet set = readRoomSet(kDefault);
  std::array<bool, kIdeas> before{};
  for (int r = 1; r <= kIdeas; ++r) {
    SCOPED_TRACE("room 1-" + std::to_string(r));
    RoomStats s = roomStats(roomAt(set, 1, r));
    ASSERT_TRUE(s.analysis.solvable);
    auto ideas = ideasOf(s);
    int idea = r - 1;
    EXPECT_TRUE(ideas[static_cast<size_t>(idea)]) << "does not need " << kIdeaNames[idea];
    EXPECT_FALSE(before[static_cast<size_t>(idea)]) << "a room before needed " << kIdeaNames[idea];
    for (int later = idea + 1; later < kIdeas; ++later)
      EXPECT_FALSE(ideas[static_cast<size_t>(later)]) << "already needs " << kIdeaNames[later];
    for (int i = 0; i < kIdeas; ++i) before[static_cast<size_t>(i)] = before[static_cast<size_t>(i)] || ideas[static_cast<size_t>(i)];
  }
  RoomStats first = roomStats(roomAt(set, 1, 1));
  EXPECT_EQ(first.loseAtOnce, 0) << "a key of the first room loses at once";
  EXPECT_GE(first.analysis.firstMoves, 1);
}

TEST(DefaultZoneSet, FirstLevelsRoomsDifferInLayoutAndPuzzle) {
  RoomSet set = readRoomSet(kDefault);
  int withTrap = 0;
  for (int r = 1; r <= 9; ++r) {
    SCOPED_TRACE("room " + std::to_string(r));
    const Room& room = roomAt(set, 1, r);
    withTrap += analyseRoom(room).traps > 0;
    for (int o = 1; o < r; ++o) {
      const Room& other = roomAt(set, 1, o);
      EXPECT_NE(layoutShape(room.board), layoutShape(other.board)) << "laid out as room " << o;
    }
  }
  EXPECT_GE(withTrap, 3) << "rooms with a move that looks right and cannot win";
}

std::vector<RoomStats> statsOf(const RoomSet& set) {
  std::vector<RoomStats> out;
  for (const Room& room : set.rooms) out.push_back(roomStats(room));
  return out;
}

TEST(DefaultZoneSet, NoTwoRoomsAreAlike) {
  std::vector<RoomStats> stats = statsOf(readRoomSet(kDefault));
  for (const RoomStats& s : stats) EXPECT_FALSE(s.puzzle.empty());
  auto alike = roomsAlike(stats);
  EXPECT_TRUE(alike.empty()) << alike.size() << " groups, the first from room number " << alike[0][0] + 1;
}

TEST(DefaultZoneSet, FootholdsThinOutOverTheLevels) {
  std::vector<RoomStats> stats = statsOf(readRoomSet(kDefault));
  std::vector<int> rooms(11, 0);
  for (size_t i = 0; i < stats.size(); ++i) rooms[i / 9 + 1] += stats[i].footholds > 0;
  for (int level = 1; level <= 8; ++level) EXPECT_GT(rooms[level], 0) << "no foothold in level " << level;
  for (int level = 3; level <= 10; ++level) {
    EXPECT_LE(rooms[level], rooms[level - 1]) << "level " << level;
    EXPECT_GE(rooms[level], rooms[level - 1] - 2) << "footholds drop at once at level " << level;
  }
}

TEST(DefaultZoneSet, RoomsOfEachLevelGoFromEasierToHarder) {
  std::vector<RoomStats> stats = statsOf(readRoomSet(kDefault));
  for (size_t i = 0; i < stats.size(); ++i) {
    if (i % 9 != 0) {
      EXPECT_LE(stats[i].chance, stats[i - 1].chance) << "room number " << i + 1;
    }
  }
}

// The chance of winning by safe play, worked out by hand.
TEST(RoomStats, CountFootholdsLossesAndTheChanceOfSafePlay) {
  struct Case {
    const char* name;
    Room room;
    int footholds, loseAtOnce;
    double chance;
  } cases[] = {
      {"two zones apart: any order wins", roomOf({".AA.BB"}, "22"), 0, 0, 1.0},
      // B at first lowers A and C to 1 and leaves nothing safe; A (or C)
      // first leaves only the other, which wins.
      {"a chain of three", roomOf({".AABBCC"}, "232"), 0, 0, 2.0 / 3},
      {"the worked example: C touches B at 1", roomOf({"....................", "..AAAA..BBBB........",
                                                       "..AAAA..BBBB........", "..CCCCCCCCCC........"},
                                                      "212"),
       1, 2, 1.0},
      {"nothing is safe", roomOf({".AABB"}, "12"), 1, 2, 0.0},
      {"a zone at 0 has lost", roomOf({".AABB"}, "02"), 0, 1, 0.0},
  };
  for (const Case& c : cases) {
    RoomStats s = roomStats(c.room);
    EXPECT_EQ(s.footholds, c.footholds) << c.name;
    EXPECT_EQ(s.loseAtOnce, c.loseAtOnce) << c.name;
    EXPECT_NEAR(s.chance, c.chance, 1e-12) << c.name;
    EXPECT_FALSE(s.estimated) << c.name;
  }
}

// A room with too many positions gets an estimate from a fixed set of
// games: the same on every call, and near the exact figure.
TEST(RoomStats, EstimateIsRepeatableAndNearTheExactChance) {
  RoomSet set = readRoomSet(kDefault);
  for (auto [level, room] : {std::pair{3, 5}, {6, 2}, {8, 4}}) {
    SCOPED_TRACE(std::to_string(level) + "-" + std::to_string(room));
    const Room& r = roomAt(set, level, room);
    bool estimated = true;
    double exact = safePlayChance(r, &estimated);
    ASSERT_FALSE(estimated);
    double first = safePlayChance(r, &estimated, 10);
    EXPECT_TRUE(estimated);
    EXPECT_EQ(safePlayChance(r, &estimated, 10), first);
    // 20000 games: a few standard errors at most.
    EXPECT_NEAR(first, exact, 4 * std::sqrt(exact * (1 - exact) / 20000) + 1e-9);
  }
}

// The likeness measures that keep the first level's rooms apart.
TEST(RoomShapes, TellLayoutsAndPuzzlesApart) {
  const Room stripes = roomOf({".AAABBCCCC.", ".AAABBCCCC."}, "232");
  struct Case {
    const char* name;
    Room room;
    bool sameLayout, samePuzzle, sameTouches;
  } cases[] = {
      {"the same board", stripes, true, true, true},
      {"stretched and lettered otherwise", roomOf({".CBBBBAA.", ".CBBBBAA.", ".CBBBBAA."}, "232"), true, true, true},
      {"mirrored", roomOf({".CCCCBBAAA."}, "232"), true, true, true},
      {"turned: bands the other way", roomOf({".AAAA.", ".BBBB.", ".CCCC."}, "232"), true, true, true},
      {"other phases", roomOf({".AAABBCCCC."}, "121"), true, false, true},
      {"a fourth band", roomOf({".AAABBCCDD."}, "2321"), false, false, false},
      {"a corner cut off", roomOf({".AAABBCCCC.", ".AAABBBBBB."}, "232"), false, true, true},
      {"all three touching", roomOf({".AAABBBB.", ".CCCCCCC."}, "232"), false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(layoutShape(c.room.board) == layoutShape(stripes.board), c.sameLayout) << c.name;
    EXPECT_EQ(puzzleShape(c.room, true) == puzzleShape(stripes, true), c.samePuzzle) << c.name;
    EXPECT_EQ(puzzleShape(c.room, false) == puzzleShape(stripes, false), c.sameTouches) << c.name;
    EXPECT_EQ(puzzleForm(c.room) == puzzleForm(stripes), c.samePuzzle) << c.name;
  }
}

// The form that finds rooms alike holds for rooms of any size: a ring of
// twelve zones, mirrored and lettered otherwise, against the same ring with
// one phase changed and against a chain of twelve.
TEST(RoomShapes, PuzzleFormFindsLargeRoomsAlike) {
  const Room ring = roomOf({".AABBCCDDEEFF.", ".LL........GG.", ".KKJJIIHHGGGG."}, "232323232323");
  const Room turned = roomOf({".LLKKJJIIHHGG.", ".AA........FF.", ".AAAABBCCDDEE."}, "232323232323");
  const Room otherPhase = roomOf({".AABBCCDDEEFF.", ".LL........GG.", ".KKJJIIHHGGGG."}, "232323232324");
  const Room chain = roomOf({".AABBCCDDEEFF.", ".LL........GG.", ".KKJJIIHH.GGG."}, "232323232323");
  std::string form = puzzleForm(ring);
  ASSERT_FALSE(form.empty());
  EXPECT_EQ(puzzleForm(turned), form);
  EXPECT_NE(puzzleForm(otherPhase), form);
  EXPECT_NE(puzzleForm(chain), form);
  std::vector<RoomStats> stats = {roomStats(ring), roomStats(otherPhase), roomStats(turned)};
  auto alike = roomsAlike(stats);
  ASSERT_EQ(alike.size(), 1u);
  EXPECT_EQ(alike[0], (std::vector<int>{0, 2}));
}

TEST(DefaultZoneSet, BoardsAreDrawnToBeRead) {
  RoomSet set = readRoomSet(kDefault);
  std::set<std::string> boards;
  for (size_t i = 0; i < set.rooms.size(); ++i) {
    const Room& room = set.rooms[i];
    SCOPED_TRACE("room number " + std::to_string(i + 1));
    EXPECT_TRUE(everyLetterShows(room.board));
    EXPECT_TRUE(touchesAreVisible(room.board));
    EXPECT_GE(filledCells(room.board), 240 * 7 / 10);
    RoomAnalysis a = analyseRoom(room);
    GameState game;
    game.boardText = room.board;
    buildTouchTable(game);
    // The first room shows a zone falling on its own: its zones stand apart.
    if (i > 0) {
      for (int z : a.zones) EXPECT_NE(game.touch[static_cast<size_t>(z)][0], 0) << "zone " << z << " touches nothing";
    }
    boards.insert(room.board);
    for (int z : analyseRoom(room).zones) {
      char p = room.phases[static_cast<size_t>(z - 1)];
      EXPECT_TRUE(p >= '1' && p <= '6') << static_cast<char>('A' + z - 1);
    }
  }
  EXPECT_EQ(boards.size(), set.rooms.size()) << "a board is used twice";
}

TEST(BoardChecks, FindHiddenLettersAndHiddenTouches) {
  struct Case {
    const char* name;
    Room room;
    bool letters, touches;
  } cases[] = {
      {"two plain blocks", roomOf({".AABB", ".AABB"}, "22"), true, true},
      {"a zone in the first cell has no left edge for its letter", roomOf({"AABB", "AABB"}, "22"), false, true},
      {"a zone one cell wide shows no letter", roomOf({".ABB", ".ABB"}, "22"), false, true},
      {"the wrap from cell 20 to 21 is a touch nobody sees",
       roomOf({"................AAAA", "BBBB............AAAA", "BBBB................"}, "22"), true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(everyLetterShows(c.room.board), c.letters) << c.name;
    EXPECT_EQ(touchesAreVisible(c.room.board), c.touches) << c.name;
  }
}

}  // namespace
}  // namespace qubix::rooms

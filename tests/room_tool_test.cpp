// The room tool: its exact solver against a brute-force search of key
// sequences on the door's own rules, the maker, and the shipped zone set.

#include <gtest/gtest.h>

#include <array>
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
int runTool(const std::string& args, std::string& out) {
  std::string command = test::programShellCommand(kTool) + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  out.clear();
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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

TEST(DefaultZoneSet, FirstLevelTeachesWithNineDifferentRooms) {
  RoomSet set = readRoomSet(kDefault);
  std::set<std::string> touchPatterns;
  int withTrap = 0, shiftsBefore = 0;
  for (int r = 1; r <= 9; ++r) {
    SCOPED_TRACE("room " + std::to_string(r));
    const Room& room = roomAt(set, 1, r);
    RoomAnalysis a = analyseRoom(room);
    ASSERT_TRUE(a.solvable);
    EXPECT_GE(a.fewestShifts, shiftsBefore) << "a room needs fewer shifts than the one before";
    shiftsBefore = a.fewestShifts;
    EXPECT_GE(a.deadEnds, 1) << "no move loses this room";
    withTrap += a.traps > 0;
    if (r == 1) {
      EXPECT_EQ(a.traps, 0) << "the first room sets no trap";
    }
    touchPatterns.insert(puzzleShape(room, false));
    for (int o = 1; o < r; ++o) {
      const Room& other = roomAt(set, 1, o);
      EXPECT_NE(layoutShape(room.board), layoutShape(other.board)) << "laid out as room " << o;
      EXPECT_NE(puzzleShape(room, true), puzzleShape(other, true)) << "the same puzzle as room " << o;
    }
  }
  EXPECT_GE(withTrap, 3) << "rooms with a move that looks right and cannot win";
  EXPECT_GE(touchPatterns.size(), 5u) << "zones touch in too few different ways";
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
  }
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
    for (int z : a.zones) EXPECT_NE(game.touch[static_cast<size_t>(z)][0], 0) << "zone " << z << " touches nothing";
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

#include "room_maker.h"

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "core/room_data.h"
#include "core/rules.h"
#include "room_stats.h"

namespace qubix::rooms {
namespace {

constexpr int kWide = 18;  // design columns: board columns 2..19
constexpr int kHigh = 12;

// splitmix64: small, fast and the same everywhere, so a seed always makes
// the same file.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // 0 .. n-1
  int below(int n) { return n <= 1 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  int between(int low, int high) { return low + below(high - low + 1); }
  bool chance(int percent) { return below(100) < percent; }

 private:
  std::uint64_t state_;
};

struct Rect {
  int x, y, w, h;
};

// Piece ids on the design area; -1 is blank.
using Canvas = std::array<int, kWide * kHigh>;

void paint(Canvas& canvas, const Rect& r, int id) {
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) canvas[static_cast<size_t>(y * kWide + x)] = id;
}

// Cuts area into up to count rectangles of at least 2 x 2 cells.
std::vector<Rect> cutRectangles(Random& rnd, Rect area, int count) {
  std::vector<Rect> pieces{area};
  while (static_cast<int>(pieces.size()) < count) {
    std::vector<int> weights;
    int total = 0;
    for (const Rect& r : pieces) {
      int w = (r.w >= 4 || r.h >= 4) ? r.w * r.h : 0;
      weights.push_back(w);
      total += w;
    }
    if (total == 0) break;
    int pick = rnd.below(total);
    size_t i = 0;
    while (pick >= weights[i]) pick -= weights[i++];
    Rect r = pieces[i];
    bool across;  // a vertical cut, splitting the width
    if (r.w < 4) across = false;
    else if (r.h < 4) across = true;
    else across = rnd.below(r.w + r.h) < r.w;
    if (across) {
      int cut = rnd.between(2, r.w - 2);
      pieces[i] = {r.x, r.y, cut, r.h};
      pieces.push_back({r.x + cut, r.y, r.w - cut, r.h});
    } else {
      int cut = rnd.between(2, r.h - 2);
      pieces[i] = {r.x, r.y, r.w, cut};
      pieces.push_back({r.x, r.y + cut, r.w, r.h - cut});
    }
  }
  return pieces;
}

bool sharesEdge(const Rect& a, const Rect& b) {
  bool side = (a.x + a.w == b.x || b.x + b.w == a.x) && a.y < b.y + b.h && b.y < a.y + a.h;
  bool top = (a.y + a.h == b.y || b.y + b.h == a.y) && a.x < b.x + b.w && b.x < a.x + a.w;
  return side || top;
}

// Ids of the pieces after some neighbours have been joined.
std::vector<int> joinNeighbours(Random& rnd, const std::vector<Rect>& pieces, int percent) {
  std::vector<int> id(pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i) id[i] = static_cast<int>(i);
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (!rnd.chance(percent)) continue;
    for (size_t j = i + 1; j < pieces.size(); ++j) {
      if (id[j] == static_cast<int>(j) && id[i] == static_cast<int>(i) && sharesEdge(pieces[i], pieces[j])) {
        id[j] = static_cast<int>(i);
        break;
      }
    }
  }
  return id;
}

struct Style {
  int pieces;      // rectangles in the cut area
  int joinPercent;
  int blankPercent;
  int twinPercent;  // mirrored pairs that share one letter
};

// Mirrored left to right: the left half is cut, the right half mirrors it.
Canvas mirroredBoard(Random& rnd, const Style& s) {
  Canvas canvas;
  canvas.fill(-1);
  auto pieces = cutRectangles(rnd, {0, 0, kWide / 2, kHigh}, s.pieces);
  auto id = joinNeighbours(rnd, pieces, s.joinPercent);
  int n = static_cast<int>(pieces.size());
  std::vector<int> kind(n);  // 0 blank, 1 pair, 2 joined across the middle, 3 twin
  for (int i = 0; i < n; ++i) {
    if (id[i] != i) continue;
    bool onMiddle = pieces[i].x + pieces[i].w == kWide / 2;
    if (rnd.chance(s.blankPercent)) kind[i] = 0;
    else if (onMiddle && rnd.chance(30)) kind[i] = 2;
    else if (rnd.chance(s.twinPercent)) kind[i] = 3;
    else kind[i] = 1;
  }
  for (int i = 0; i < n; ++i) {
    int owner = id[i];
    const Rect& r = pieces[i];
    Rect mirror{kWide - r.x - r.w, r.y, r.w, r.h};
    switch (kind[owner]) {
      case 0: break;
      case 1: paint(canvas, r, owner); paint(canvas, mirror, owner + 100); break;
      case 2:
      case 3: paint(canvas, r, owner); paint(canvas, mirror, owner); break;
    }
  }
  return canvas;
}

// Mirrored both ways: one quarter is cut.
Canvas quarteredBoard(Random& rnd, const Style& s) {
  Canvas canvas;
  canvas.fill(-1);
  auto pieces = cutRectangles(rnd, {0, 0, kWide / 2, kHigh / 2}, s.pieces);
  int n = static_cast<int>(pieces.size());
  for (int i = 0; i < n; ++i) {
    const Rect& r = pieces[i];
    if (rnd.chance(s.blankPercent)) continue;
    bool right = r.x + r.w == kWide / 2, bottom = r.y + r.h == kHigh / 2;
    bool joinX = right && rnd.chance(40), joinY = bottom && rnd.chance(40);
    Rect mx{kWide - r.x - r.w, r.y, r.w, r.h};
    Rect my{r.x, kHigh - r.y - r.h, r.w, r.h};
    Rect mxy{kWide - r.x - r.w, kHigh - r.y - r.h, r.w, r.h};
    int a = i, b = joinX ? i : i + 100, c = joinY ? i : i + 200, d = joinX ? c : (joinY ? b : i + 300);
    paint(canvas, r, a);
    paint(canvas, mx, b);
    paint(canvas, my, c);
    paint(canvas, mxy, d);
  }
  return canvas;
}

// A ring round the edge, cut into two or four pieces, round a mirrored
// middle.
Canvas ringedBoard(Random& rnd, const Style& s) {
  Canvas canvas;
  int t = rnd.chance(50) ? 1 : 2;  // thickness of the ring's bars
  bool four = rnd.chance(50);
  canvas.fill(-1);
  if (four) {
    paint(canvas, {0, 0, kWide, t + 1}, 500);
    paint(canvas, {0, kHigh - t - 1, kWide, t + 1}, 501);
    paint(canvas, {0, t + 1, 2, kHigh - 2 * t - 2}, 502);
    paint(canvas, {kWide - 2, t + 1, 2, kHigh - 2 * t - 2}, 503);
  } else {
    paint(canvas, {0, 0, kWide / 2, kHigh}, 500);
    paint(canvas, {kWide / 2, 0, kWide / 2, kHigh}, 501);
  }
  int gap = rnd.chance(50) ? 1 : 0;  // a blank channel inside the ring
  Rect inner{2 + gap, t + 1 + gap, kWide - 4 - 2 * gap, kHigh - 2 * t - 2 - 2 * gap};
  if (!four) inner = {t + 1 + gap, t + gap, kWide - 2 * t - 2 - 2 * gap, kHigh - 2 * t - 2 * gap};
  Rect blankArea{inner.x - gap, inner.y - gap, inner.w + 2 * gap, inner.h + 2 * gap};
  paint(canvas, blankArea, -1);
  Style middle = s;
  middle.pieces = std::max(1, s.pieces - 2);
  Canvas inside = mirroredBoard(rnd, middle);
  // Scale the mirrored design into the inner area by taking its cells at
  // the matching places; both halves stay mirror images.
  for (int y = 0; y < inner.h; ++y)
    for (int x = 0; x < inner.w; ++x) {
      int half = inner.w / 2;
      int sx = x < half ? x : kWide - 1 - (inner.w - 1 - x);
      int sy = y * kHigh / inner.h;
      int v = inside[static_cast<size_t>(sy * kWide + std::min(sx, kWide - 1))];
      canvas[static_cast<size_t>((inner.y + y) * kWide + inner.x + x)] = v < 0 ? -1 : v + 1000;
    }
  return canvas;
}

// Cut without a mirror.
Canvas freeBoard(Random& rnd, const Style& s) {
  Canvas canvas;
  canvas.fill(-1);
  auto pieces = cutRectangles(rnd, {0, 0, kWide, kHigh}, s.pieces);
  auto id = joinNeighbours(rnd, pieces, s.joinPercent);
  for (size_t i = 0; i < pieces.size(); ++i)
    if (!rnd.chance(s.blankPercent / 2)) paint(canvas, pieces[i], id[i]);
  return canvas;
}

// Rectangles kept apart by blank gutters: zones that touch nothing, for the
// room that shows only that a shifted zone falls.
Canvas islandBoard(Random& rnd, int count) {
  Canvas canvas;
  canvas.fill(-1);
  auto pieces = cutRectangles(rnd, {0, 0, kWide, kHigh}, count);
  for (size_t i = 0; i < pieces.size(); ++i) {
    Rect r = pieces[i];
    if (r.x + r.w < kWide) --r.w;
    if (r.y + r.h < kHigh) --r.h;
    paint(canvas, r, static_cast<int>(i));
  }
  return canvas;
}

// Letters in reading order of each zone's first cell; "" when there are more
// zones than letters.
std::string boardOf(const Canvas& canvas) {
  std::string board(kRoomRecord, ' ');
  std::array<int, 2048> letterOf;
  letterOf.fill(-1);
  int letters = 0;
  for (int y = 0; y < kHigh; ++y)
    for (int x = 0; x < kWide; ++x) {
      int v = canvas[static_cast<size_t>(y * kWide + x)];
      if (v < 0) continue;
      int& letter = letterOf[static_cast<size_t>(v) % letterOf.size()];
      if (letter < 0) letter = letters++;
      if (letter >= kZones) return "";
      board[static_cast<size_t>(y * kBoardColumns + x + 1)] = static_cast<char>('A' + letter);
    }
  return board;
}

int zoneCount(const std::string& board) {
  std::array<bool, 27> seen{};
  for (char c : board) seen[static_cast<size_t>(zoneNumber(static_cast<unsigned char>(c)))] = true;
  return static_cast<int>(std::count(seen.begin() + 1, seen.end(), true));
}

// Which zones touch through the neighbours that next(cell, side) gives.
using TouchMatrix = std::array<std::array<bool, 27>, 27>;
template <typename Next>
TouchMatrix touchPairs(const GameState& game, Next next) {
  TouchMatrix pairs{};
  for (int c = 1; c <= kCells; ++c) {
    int z = zoneNumber(cellCharacter(game, c));
    if (!z) continue;
    for (Side side : {Side::Above, Side::Below, Side::Left, Side::Right}) {
      int n = next(c, side);
      int o = n ? zoneNumber(cellCharacter(game, n)) : 0;
      if (o && o != z) pairs[static_cast<size_t>(z)][static_cast<size_t>(o)] = true;
    }
  }
  return pairs;
}

struct Candidate {
  Room room;
  RoomAnalysis analysis;
  int blemish = 0;    // lower is better
  double chance = 0;  // of winning by safe play
};

// Same-phase neighbours read as one area; a board that is mostly grey is dull.
int blemishOf(const Room& room, int level) {
  GameState game;
  game.boardText = room.board;
  game.phaseText = room.phases;
  buildTouchTable(game);
  int same = 0, grey = 0, zones = 0;
  for (int z = 1; z <= kZones; ++z) {
    bool on = room.board.find(static_cast<char>('A' + z - 1)) != std::string::npos;
    if (!on) continue;
    ++zones;
    grey += zonePhase(game, z) == 1;
    for (int f : game.touch[static_cast<size_t>(z)])
      if (f > z && zonePhase(game, f) == zonePhase(game, z)) ++same;
  }
  int tooGrey = std::max(0, grey * 100 / std::max(1, zones) - (level <= 2 ? 50 : 25));
  // The first rooms have few zones at low phases: more of them may match.
  if ((level == 1 ? same : 4 * same) > zones) return -1;
  return 3 * same + tooGrey / 10;
}

// No zone may swallow the board.
bool balanced(const std::string& board, int level) {
  std::array<int, 27> area{};
  for (char c : board) ++area[static_cast<size_t>(zoneNumber(static_cast<unsigned char>(c)))];
  int largest = *std::max_element(area.begin() + 1, area.end());
  return largest * 100 <= filledCells(board) * (level <= 2 ? 50 : 35);
}

Canvas drawBoard(Random& rnd, int level, const LevelPlan& plan) {
  int target = rnd.between(plan.minZones, plan.maxZones);
  Style s{};
  s.joinPercent = 10 + 2 * level;
  s.blankPercent = level <= 2 ? 5 : 12;
  s.twinPercent = level >= 5 ? 4 * level : 0;
  int family = rnd.below(10);
  if (family < 5) {
    s.pieces = std::max(2, (target + 1) / 2 + rnd.between(0, 1));
    return mirroredBoard(rnd, s);
  }
  if (family < 7 && target >= 4) {
    s.pieces = std::max(1, target / 3 + rnd.between(0, 1));
    return quarteredBoard(rnd, s);
  }
  if (family < 9 && target >= 5) {
    s.pieces = std::max(2, (target - 2) / 2 + rnd.between(0, 1));
    return ringedBoard(rnd, s);
  }
  s.pieces = target + rnd.between(0, 1);
  return freeBoard(rnd, s);
}

// Phases from a count vector of total shifts: every zone starts at 1 plus
// the times it is lowered on the way. Foothold zones are kept at phase 1:
// neither they nor a zone touching them is shifted. A zone that touches
// nothing takes no part in the puzzle unless lone zones are asked for.
bool choosePhases(Random& rnd, Room& room, int shifts, int footholds, bool lone) {
  GameState game;
  game.boardText = room.board;
  buildTouchTable(game);
  std::vector<int> zones;
  for (int z = 1; z <= kZones; ++z)
    if (room.board.find(static_cast<char>('A' + z - 1)) != std::string::npos) zones.push_back(z);
  for (int z : zones)
    if (!lone && game.touch[static_cast<size_t>(z)][0] == 0) return false;
  std::array<bool, 27> held{};  // footholds and their neighbours: never shifted
  std::array<bool, 27> foothold{};
  for (int k = 0; k < footholds; ++k) {
    std::vector<int> free;
    for (int z : zones)
      if (!held[static_cast<size_t>(z)]) free.push_back(z);
    if (free.empty()) return false;
    int f = free[static_cast<size_t>(rnd.below(static_cast<int>(free.size())))];
    foothold[static_cast<size_t>(f)] = held[static_cast<size_t>(f)] = true;
    for (int n : game.touch[static_cast<size_t>(f)])
      if (n) held[static_cast<size_t>(n)] = true;
  }
  std::array<int, 27> phase{};
  for (int z : zones) phase[z] = 1;
  for (int k = 0; k < shifts; ++k) {
    std::vector<int> open;
    for (int z : zones) {
      bool fits = phase[z] < 6 && !held[static_cast<size_t>(z)];
      for (int f : game.touch[static_cast<size_t>(z)])
        if (f && (phase[f] >= 6 || foothold[static_cast<size_t>(f)])) fits = false;
      if (fits) open.push_back(z);
    }
    if (open.empty()) return false;
    int z = open[static_cast<size_t>(rnd.below(static_cast<int>(open.size())))];
    ++phase[z];
    for (int f : game.touch[static_cast<size_t>(z)])
      if (f) ++phase[f];
  }
  room.phases = std::string(kRoomRecord, ' ');
  for (int z : zones) room.phases[static_cast<size_t>(z - 1)] = static_cast<char>('0' + phase[z]);
  return true;
}

bool fitsPlan(const RoomAnalysis& a, const LevelPlan& p) {
  int zones = static_cast<int>(a.zones.size());
  return a.solvable && zones >= p.minZones && zones <= p.maxZones && a.fewestShifts >= p.minShifts &&
         a.fewestShifts <= p.maxShifts && a.traps >= p.minTraps && a.traps <= p.maxTraps &&
         a.solutions <= p.maxSolutions;
}

// What one room asks beyond its level's plan; -1 for either way.
struct RoomPlan {
  LevelPlan level;
  int footholds = 0;     // zones at phase 1 at the start, exactly; -1 any
  bool islands = false;  // zones apart that touch nothing
  int neighbours = -1;   // every win brings a zone down by its neighbours
  int twice = -1;        // every win shifts a zone twice
  int loseAtOnce = 99;   // first moves that lose at once, at most
};

// Rooms of each level that start with a foothold: many early, fewer level by
// level, some up to the ninth. The first level's rooms have plans of their
// own (roomPlan).
constexpr int kFootholdRooms[kLevels] = {6, 6, 5, 5, 4, 3, 3, 2, 1, 0};

// The first level teaches one idea a room, in this order: a shifted zone
// falls (zones apart, nothing touches); the zones it touches fall with it; a
// zone at phase 1 cannot be shifted and holds its neighbours; a zone must be
// shifted twice; a trap (a first move that does not lose at once but leaves
// no win). Each of these rooms needs its idea and none of the ideas after
// it, and the first has no key that loses at once. The last four rooms of
// the level use the ideas together.
RoomPlan roomPlan(int level, int room) {
  RoomPlan plan;
  plan.level = levelPlan(level);
  plan.footholds = room < kFootholdRooms[std::clamp(level, 1, kLevels) - 1] ? 1 : 0;
  if (level != 1) return plan;
  LevelPlan& l = plan.level;
  l.minTraps = l.maxTraps = 0;
  plan.footholds = 0;
  switch (room) {
    case 0:
      plan.islands = true;
      l.minZones = l.maxZones = 2;
      plan.neighbours = plan.twice = 0;
      plan.loseAtOnce = 0;
      break;
    case 1:
      plan.neighbours = 1;
      plan.twice = 0;
      break;
    case 2:
      plan.footholds = 1;
      plan.twice = 0;
      break;
    case 3:
      plan.twice = 1;
      plan.footholds = -1;
      l.maxZones = 5;
      break;
    default:
      l.minTraps = l.maxTraps = 1;
      l.maxZones = 5;
      plan.footholds = room >= 6 ? 1 : 0;
      break;
  }
  return plan;
}

// True when room repeats the layout or the puzzle of one of others.
bool repeatsAny(const Room& room, const std::vector<Room>& others) {
  std::string layout = layoutShape(room.board), puzzle = puzzleShape(room, true);
  return std::any_of(others.begin(), others.end(), [&](const Room& o) {
    return layoutShape(o.board) == layout || puzzleShape(o, true) == puzzle;
  });
}

// Bands across the board: every row, or every column, holds one zone only.
bool banded(const std::string& board) {
  auto oneZoneEach = [&](int lines, int along, auto cell) {
    for (int i = 0; i < lines; ++i) {
      int zone = 0;
      for (int j = 0; j < along; ++j) {
        int z = zoneNumber(static_cast<unsigned char>(board[static_cast<size_t>(cell(i, j))]));
        if (z && zone && z != zone) return false;
        if (z) zone = z;
      }
    }
    return true;
  };
  return oneZoneEach(kBoardRows, kBoardColumns, [](int r, int c) { return r * kBoardColumns + c; }) ||
         oneZoneEach(kBoardColumns, kBoardRows, [](int c, int r) { return r * kBoardColumns + c; });
}

bool touchesLikeAny(const Room& room, const std::vector<Room>& others) {
  std::string touches = puzzleShape(room, false);
  return std::any_of(others.begin(), others.end(), [&](const Room& o) { return puzzleShape(o, false) == touches; });
}

// classmates: the rooms of a teaching level made so far. A new room repeats
// none of their layouts or puzzles, is bands across the board only when none
// of them is, and is taken first when its zones touch in a new way. Every
// room is like none of the rooms taken before (forms: their puzzles' forms)
// and no easier to win by safe play than maxChance.
Candidate makeRoom(Random& rnd, int level, const RoomPlan& plan, const std::vector<Room>& taken,
                   const std::set<std::string>& forms, double maxChance, const std::vector<Room>* classmates) {
  std::vector<Candidate> found;
  bool newTouches = false;
  const LevelPlan& lp = plan.level;
  auto enough = [&](int attempt) {
    if (!classmates) return found.size() >= (level >= 7 ? 2u : 6u);
    if (found.size() >= 6u && newTouches) return true;
    return !found.empty() && (found.size() >= 40u || attempt >= 4000);
  };
  for (int attempt = 0; attempt < 400000 && !enough(attempt); ++attempt) {
    Room room;
    room.board = boardOf(plan.islands ? islandBoard(rnd, rnd.between(lp.minZones, lp.maxZones))
                                      : drawBoard(rnd, level, lp));
    if (room.board.empty()) continue;
    int zones = zoneCount(room.board);
    if (zones < lp.minZones || zones > lp.maxZones) continue;
    if (filledCells(room.board) < kCells * (plan.islands ? 6 : 7) / 10) continue;
    if (!plan.islands && !balanced(room.board, level)) continue;
    if (!everyLetterShows(room.board)) continue;
    bool repeat = std::any_of(taken.begin(), taken.end(), [&](const Room& r) { return r.board == room.board; });
    if (repeat) continue;
    int shifts = rnd.between(lp.minShifts, lp.maxShifts + lp.maxShifts / 4);
    int keep = plan.footholds >= 0 ? plan.footholds : rnd.below(2);
    if (!choosePhases(rnd, room, shifts, keep, plan.islands)) continue;
    int blemish = blemishOf(room, level);
    if (blemish < 0 || !touchesAreVisible(room.board)) continue;
    RoomAnalysis a = analyseRoom(room);
    if (!fitsPlan(a, lp)) continue;
    if ((plan.neighbours >= 0 && a.needsNeighbours != (plan.neighbours == 1)) ||
        (plan.twice >= 0 && a.needsDouble != (plan.twice == 1)) || a.deadEnds - a.traps > plan.loseAtOnce)
      continue;
    int footholds = 0;
    for (int z : a.zones) footholds += room.phases[static_cast<size_t>(z - 1)] == '1';
    if (plan.footholds >= 0 && footholds != plan.footholds) continue;
    if (classmates) {
      if (repeatsAny(room, *classmates)) continue;
      if (banded(room.board) && std::any_of(classmates->begin(), classmates->end(), [](const Room& o) { return banded(o.board); }))
        continue;
    }
    std::string form = puzzleForm(room);
    if (form.empty() || forms.count(form)) continue;
    // Worked out here only when it bounds the room; else for the room taken.
    double chance = maxChance < 1 ? safePlayChance(room) : -1;
    if (chance > maxChance) continue;
    if (classmates) {
      if (!touchesLikeAny(room, *classmates)) {
        newTouches = true;
      } else {
        blemish += 1000;
      }
    }
    found.push_back({room, a, blemish, chance});
  }
  if (found.empty()) return {};
  Candidate best = *std::min_element(found.begin(), found.end(),
                                     [](const Candidate& a, const Candidate& b) { return a.blemish < b.blemish; });
  if (best.chance < 0) best.chance = safePlayChance(best.room);
  return best;
}

}  // namespace

LevelPlan levelPlan(int level) {
  static const LevelPlan plans[] = {
      {3, 4, 1, 2, 0, 0, 1000},     {5, 5, 2, 3, 1, 1, 1000},   {5, 6, 3, 4, 1, 2, 1000},
      {6, 8, 4, 6, 1, 3, 100},      {7, 9, 5, 7, 2, 3, 50},     {8, 10, 6, 8, 2, 4, 8},
      {9, 11, 8, 11, 3, 5, 4},      {10, 12, 9, 13, 4, 6, 3},   {11, 14, 11, 15, 5, 8, 2},
      {13, 16, 13, 18, 6, 16, 1},
  };
  return plans[std::clamp(level, 1, kLevels) - 1];
}

RoomSet makeRoomSet(int levels, std::uint64_t seed) {
  RoomSet set;
  set.levelCount = std::clamp(levels, 1, kLevels);
  Random rnd(seed);
  std::vector<Room> taken;
  std::set<std::string> forms;
  for (int level = 1; level <= set.levelCount; ++level) {
    std::vector<Candidate> rooms;
    std::vector<Room> classmates;
    // The teaching rooms keep their order, each no easier than the one
    // before; the other rooms of a level are sorted from the easiest.
    int teaching = level == 1 ? 5 : 0;
    double ceiling = 1.0;
    for (int r = 0; r < kRoomsPerLevel; ++r) {
      Candidate c = makeRoom(rnd, level, roomPlan(level, r), taken, forms, ceiling,
                             level == 1 ? &classmates : nullptr);
      if (r < teaching) ceiling = c.chance;
      taken.push_back(c.room);
      classmates.push_back(c.room);
      forms.insert(puzzleForm(c.room));
      rooms.push_back(c);
    }
    std::stable_sort(rooms.begin() + teaching, rooms.end(),
                     [](const Candidate& a, const Candidate& b) { return a.chance > b.chance; });
    for (const Candidate& c : rooms) set.rooms.push_back(c.room);
  }
  return set;
}

std::uint64_t daySeed(const std::string& date) {
  if (date.size() != 10 || date[2] != '-' || date[5] != '-') return 0;
  for (size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u})
    if (date[i] < '0' || date[i] > '9') return 0;
  int month = std::stoi(date.substr(0, 2)), day = std::stoi(date.substr(3, 2)), year = std::stoi(date.substr(6));
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1) return 0;
  // Apart from every seed a sysop would type for make.
  return 0x5EED000000000000ULL + static_cast<std::uint64_t>(year) * 10000 + month * 100 + day;
}

bool everyLetterShows(const std::string& board) {
  GameState game;
  game.boardText = board;
  game.boardText.resize(kRoomRecord, '\0');
  std::array<bool, 27> present{}, shown{};
  for (int c = 1; c <= kCells; ++c) {
    unsigned char z = cellCharacter(game, c);
    if (!zoneNumber(z)) continue;
    present[zoneNumber(z)] = true;
    auto differs = [&](Side s) {
      int n = neighbourCell(c, s);
      return n != 0 && cellCharacter(game, n) != z;
    };
    auto same = [&](Side s) {
      int n = neighbourCell(c, s);
      return n != 0 && cellCharacter(game, n) == z;
    };
    if (!differs(Side::Right) && differs(Side::Left) && !differs(Side::Below) && !same(Side::Above))
      shown[zoneNumber(z)] = true;
  }
  return present == shown;
}

bool touchesAreVisible(const std::string& board) {
  GameState game;
  game.boardText = board;
  game.boardText.resize(kRoomRecord, '\0');
  auto rules = touchPairs(game, [](int c, Side s) { return neighbourCell(c, s); });
  auto grid = touchPairs(game, [](int c, Side s) {
    int n = neighbourCell(c, s);
    if ((s == Side::Left || s == Side::Right) && n && (n - 1) / kBoardColumns != (c - 1) / kBoardColumns) return 0;
    return n;
  });
  if (rules != grid) return false;
  for (const auto& row : rules)
    if (std::count(row.begin(), row.end(), true) > kTouchSlots) return false;
  return true;
}

std::string layoutShape(const std::string& board) {
  using Grid = std::vector<std::vector<int>>;
  Grid grid;
  for (int r = 0; r < kBoardRows; ++r) {
    std::vector<int> row;
    for (int c = 0; c < kBoardColumns; ++c) {
      size_t at = static_cast<size_t>(r * kBoardColumns + c);
      row.push_back(at < board.size() ? zoneNumber(static_cast<unsigned char>(board[at])) : 0);
    }
    grid.push_back(row);
  }
  auto transposed = [](const Grid& g) {
    Grid t(g[0].size(), std::vector<int>(g.size()));
    for (size_t r = 0; r < g.size(); ++r)
      for (size_t c = 0; c < g[r].size(); ++c) t[c][r] = g[r][c];
    return t;
  };
  // Blank rows round the edge and rows that repeat the one before go, then
  // the same for the columns (as rows of the transposed grid).
  auto squeezed = [&](Grid g) {
    auto blank = [](const std::vector<int>& line) {
      return std::all_of(line.begin(), line.end(), [](int z) { return z == 0; });
    };
    for (int pass = 0; pass < 2; ++pass) {
      while (!g.empty() && blank(g.back())) g.pop_back();
      while (!g.empty() && blank(g.front())) g.erase(g.begin());
      if (g.empty()) return g;
      g.erase(std::unique(g.begin(), g.end()), g.end());
      g = transposed(g);
    }
    return g;
  };
  auto text = [](const Grid& g) {
    std::array<int, 27> letter{};
    char next = 'a';
    std::string out;
    for (const auto& row : g) {
      for (int z : row) {
        if (z && !letter[static_cast<size_t>(z)]) letter[static_cast<size_t>(z)] = next++;
        out += z ? static_cast<char>(letter[static_cast<size_t>(z)]) : '.';
      }
      out += '/';
    }
    return out;
  };
  Grid g = squeezed(grid);
  if (g.empty()) return "";
  std::string best;
  for (int turn = 0; turn < 8; ++turn) {
    Grid v = turn & 4 ? transposed(g) : g;
    if (turn & 1) std::reverse(v.begin(), v.end());
    if (turn & 2)
      for (auto& row : v) std::reverse(row.begin(), row.end());
    std::string t = text(v);
    if (best.empty() || t < best) best = t;
  }
  return best;
}

std::string puzzleShape(const Room& room, bool withPhases) {
  GameState game;
  game.boardText = room.board;
  game.phaseText = room.phases;
  buildTouchTable(game);
  std::array<bool, 27> on{};
  for (char c : room.board) on[static_cast<size_t>(zoneNumber(static_cast<unsigned char>(c)))] = true;
  std::vector<int> zones;
  for (int z = 1; z <= kZones; ++z)
    if (on[static_cast<size_t>(z)]) zones.push_back(z);
  if (zones.size() > 8) return "";
  auto touches = [&](int a, int b) {
    const auto& list = game.touch[static_cast<size_t>(a)];
    return std::find(list.begin(), list.end(), b) != list.end();
  };
  // The least description over every order of the zones.
  std::sort(zones.begin(), zones.end());
  std::string best;
  do {
    std::string t;
    for (int a : zones) {
      if (withPhases) t += room.phases[static_cast<size_t>(a - 1)];
      for (int b : zones) t += touches(a, b) ? '1' : '0';
      t += '/';
    }
    if (best.empty() || t < best) best = t;
  } while (std::next_permutation(zones.begin(), zones.end()));
  return best;
}

int filledCells(const std::string& board) {
  return static_cast<int>(std::count_if(board.begin(), board.end(), [](char c) {
    return zoneNumber(static_cast<unsigned char>(c)) != 0;
  }));
}

}  // namespace qubix::rooms

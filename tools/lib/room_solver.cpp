#include "room_solver.h"

#include <algorithm>
#include <climits>
#include <numeric>

#include "core/room_data.h"
#include "core/rules.h"

namespace qubix::rooms {

GameState gameOf(const Room& room) {
  GameState game;
  game.boardText = room.board;
  game.boardText.resize(kRoomRecord, '\0');
  game.phaseText = room.phases;
  game.phaseText.resize(kRoomRecord, '\0');
  buildTouchTable(game);
  return game;
}

namespace {

// A search that needs more steps than this is given up on; the rooms of a
// real zone set need a few thousand at most.
constexpr long long kStepBudget = 20'000'000;

bool shiftable(int phase) { return phase >= 1 && phase <= 6; }

long long saturatingProduct(long long a, long long b) {
  if (a == 0 || b == 0) return 0;
  return a > LLONG_MAX / b ? LLONG_MAX : a * b;
}

// The zones of one group that touch each other, and the equations between
// their shift counts.
struct Group {
  std::vector<int> order;                  // zones in search order
  std::vector<std::vector<int>> equation;  // per zone of order: the zones whose shift lowers it
  std::vector<int> target;                 // per zone: its phase minus 1
  std::vector<std::vector<int>> inEquations;  // per zone: the equations it appears in
  std::vector<std::vector<int>> closing;      // per position: equations whose last zone it is
  std::vector<int> weight;                    // points per shift of each zone
};

struct GroupResult {
  long long solutions = 0;
  int fewest = INT_MAX;
  std::vector<int> fewestCounts;
  std::int64_t best = 0;
  std::vector<bool> canShift;  // per zone: some solution shifts it
  bool complete = true;
  bool allDouble = true;      // every solution shifts some zone twice or more
  bool allNeighbours = true;  // every solution lowers some zone by a neighbour
};

class GroupSearch {
 public:
  explicit GroupSearch(const Group& g)
      : g_(g), n_(static_cast<int>(g.order.size())), residual_(g.target), counts_(n_, 0) {
    result_.canShift.assign(n_, false);
  }

  GroupResult run() {
    step(0);
    return result_;
  }

 private:
  // The largest count zone u may still take: its own equation's residual.
  int ceiling(int u) const { return residual_[u]; }

  void record() {
    ++result_.solutions;
    int total = std::accumulate(counts_.begin(), counts_.end(), 0);
    if (total < result_.fewest) {
      result_.fewest = total;
      result_.fewestCounts = counts_;
    }
    std::int64_t points = 0;
    bool twice = false, byNeighbour = false;
    for (int i = 0; i < n_; ++i) {
      points += static_cast<std::int64_t>(counts_[i]) * g_.weight[i];
      if (counts_[i] > 0) result_.canShift[i] = true;
      twice = twice || counts_[i] >= 2;
      byNeighbour = byNeighbour || counts_[i] < g_.target[i];
    }
    result_.allDouble = result_.allDouble && twice;
    result_.allNeighbours = result_.allNeighbours && byNeighbour;
    result_.best = std::max(result_.best, points);
  }

  bool feasibleAfter(int pos) const {
    for (int e : g_.closing[pos])
      if (residual_[e] != 0) return false;
    // Every open equation must still be reachable by the zones not yet set.
    for (int e : g_.inEquations[pos]) {
      int room = 0;
      for (int u : g_.equation[e])
        if (u > pos) room += ceiling(u);
      if (residual_[e] > room) return false;
    }
    return true;
  }

  void apply(int pos, int delta) {
    for (int e : g_.inEquations[pos]) residual_[e] -= delta;
    counts_[pos] += delta;
  }

  void step(int pos) {
    if (!result_.complete) return;
    if (++steps_ > kStepBudget) {
      result_.complete = false;
      return;
    }
    if (pos == n_) {
      record();
      return;
    }
    int high = INT_MAX;
    for (int e : g_.inEquations[pos]) high = std::min(high, residual_[e]);
    int low = 0;
    if (!g_.closing[pos].empty()) {
      // The last unknown of an equation is fixed by it.
      int forced = residual_[g_.closing[pos].front()];
      if (forced < 0 || forced > high) return;
      low = high = forced;
    }
    for (int v = low; v <= high; ++v) {
      apply(pos, v);
      if (feasibleAfter(pos)) step(pos + 1);
      apply(pos, -v);
    }
  }

  const Group& g_;
  int n_;
  std::vector<int> residual_;
  std::vector<int> counts_;
  GroupResult result_;
  long long steps_ = 0;
};

// Orders the zones of a group so that equations close as early as possible.
std::vector<int> searchOrder(const std::vector<int>& zones,
                             const std::array<std::vector<int>, 27>& lowers) {
  std::vector<int> order;
  std::vector<bool> placed(27, false);
  auto members = [&](int e) {
    std::vector<int> m = lowers[e];
    m.push_back(e);
    return m;
  };
  while (order.size() < zones.size()) {
    int bestZone = -1, bestClosed = -1, bestLinked = -1;
    for (int z : zones) {
      if (placed[z]) continue;
      int closed = 0, linked = 0;
      for (int e : zones) {
        auto m = members(e);
        if (!std::count(m.begin(), m.end(), z)) continue;
        int open = 0;
        for (int u : m) open += !placed[u] && u != z;
        if (open == 0) ++closed;
        if (open < static_cast<int>(m.size()) - 1) ++linked;
      }
      if (closed > bestClosed || (closed == bestClosed && linked > bestLinked)) {
        bestZone = z;
        bestClosed = closed;
        bestLinked = linked;
      }
    }
    placed[bestZone] = true;
    order.push_back(bestZone);
  }
  return order;
}

}  // namespace

RoomAnalysis analyseRoom(const Room& room) {
  RoomAnalysis out;
  GameState game = gameOf(room);

  std::array<bool, 27> onBoard{};
  for (int c = 1; c <= kCells; ++c) onBoard[zoneNumber(cellCharacter(game, c))] = true;
  onBoard[0] = false;

  std::array<int, 27> phase{};
  std::array<bool, 27> active{};
  std::int64_t sparePoints = 0;
  for (int z = 1; z <= kZones; ++z) {
    phase[z] = zonePhase(game, z);
    if (onBoard[z]) {
      out.zones.push_back(z);
      if (phase[z] == 0) out.lostAtStart = true;
      active[z] = shiftable(phase[z]);
      out.firstMoves += active[z];
    } else if (shiftable(phase[z])) {
      ++out.spareLetters;
      sparePoints += 10 * phase[z];
    }
  }
  if (out.lostAtStart) {
    out.deadEnds = out.firstMoves;
    return out;
  }

  // lowers[z]: the other zones whose shift lowers z.
  std::array<std::vector<int>, 27> lowers;
  std::array<int, 27> weight{};
  std::array<bool, 27> losesAtOnce{};
  for (int j = 1; j <= kZones; ++j) {
    if (!active[j]) continue;
    weight[j] = 10;
    losesAtOnce[j] = phase[j] == 1;
    for (int f : game.touch[static_cast<size_t>(j)]) {
      if (f == 0 || !active[f]) continue;
      weight[j] += 2;
      lowers[f].push_back(j);
      if (phase[f] == 1) losesAtOnce[j] = true;
    }
  }

  // Groups: zones linked by touches, solved apart from each other.
  std::array<int, 27> group{};
  std::iota(group.begin(), group.end(), 0);
  auto find = [&](int z) {
    while (group[z] != z) z = group[z] = group[group[z]];
    return z;
  };
  for (int z = 1; z <= kZones; ++z)
    for (int j : lowers[z]) group[find(j)] = find(z);

  bool solvable = true;
  int fewest = 0;
  std::int64_t best = 0;
  long long solutions = 1;
  std::array<bool, 27> canShift{};
  for (int root = 1; root <= kZones; ++root) {
    if (!active[root] || find(root) != root) continue;
    std::vector<int> zones;
    for (int z = 1; z <= kZones; ++z)
      if (active[z] && find(z) == root) zones.push_back(z);

    Group g;
    g.order = searchOrder(zones, lowers);
    int n = static_cast<int>(zones.size());
    std::array<int, 27> position{};
    for (int i = 0; i < n; ++i) position[g.order[i]] = i;
    g.equation.resize(n);
    g.target.resize(n);
    g.inEquations.resize(n);
    g.closing.resize(n);
    g.weight.resize(n);
    for (int e = 0; e < n; ++e) {
      int z = g.order[e];
      g.target[e] = phase[z] - 1;
      g.weight[e] = weight[z];
      g.equation[e].push_back(e);
      for (int j : lowers[z]) g.equation[e].push_back(position[j]);
      int last = *std::max_element(g.equation[e].begin(), g.equation[e].end());
      g.closing[last].push_back(e);
      for (int u : g.equation[e]) g.inEquations[u].push_back(e);
    }

    GroupResult r = GroupSearch(g).run();
    if (!r.complete) out.complete = false;
    if (r.solutions == 0) {
      solvable = false;
      continue;
    }
    fewest += r.fewest;
    best += r.best;
    // A win is one solution of each group: every win has a feature when
    // every solution of some group has it.
    out.needsDouble = out.needsDouble || r.allDouble;
    out.needsNeighbours = out.needsNeighbours || r.allNeighbours;
    solutions = saturatingProduct(solutions, r.solutions);
    for (int i = 0; i < n; ++i) {
      out.shifts[g.order[i]] = r.fewestCounts[i];
      canShift[g.order[i]] = r.canShift[i];
    }
  }

  if (solvable && fewest == 0) {
    // Solved from the start: play ends only after a shift that keeps it
    // solved, and only a spare letter can do that.
    solvable = out.spareLetters > 0;
    best = 10;
    fewest = 1;
  } else {
    best += sparePoints;
  }

  out.solvable = solvable && out.complete;
  if (out.solvable) {
    out.fewestShifts = fewest;
    out.bestScore = best;
    out.solutions = solutions;
  } else {
    out.shifts.fill(0);
    out.solutions = out.complete && !solvable ? 0 : solutions;
    out.needsDouble = out.needsNeighbours = false;
  }
  for (int j = 1; j <= kZones; ++j) {
    if (!active[j]) continue;
    bool dead = !out.solvable || !canShift[j];
    out.deadEnds += dead;
    out.traps += dead && !losesAtOnce[j];
  }
  return out;
}

std::string winningKeys(const Room& room, const RoomAnalysis& analysis) {
  if (!analysis.solvable) return "";
  std::string keys;
  for (int z = 1; z <= kZones; ++z) keys.append(static_cast<size_t>(analysis.shifts[z]), static_cast<char>('A' + z - 1));
  if (keys.empty()) {
    GameState game = gameOf(room);
    for (int z = 1; z <= kZones && keys.empty(); ++z) {
      bool onBoard = std::find(analysis.zones.begin(), analysis.zones.end(), z) != analysis.zones.end();
      if (!onBoard && shiftable(zonePhase(game, z))) keys = std::string(1, static_cast<char>('A' + z - 1));
    }
  }
  return keys;
}

bool keysWin(const Room& room, const std::string& keys) {
  GameState game = gameOf(room);
  for (size_t i = 0; i < keys.size(); ++i) {
    if (shiftZone(game, static_cast<unsigned char>(keys[i])) < 0) return false;
    Judgement j = judgeBoard(game);
    if (j == Judgement::Lost) return false;
    if (j == Judgement::Solved) return i + 1 == keys.size();
  }
  return false;
}

}  // namespace qubix::rooms

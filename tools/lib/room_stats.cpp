#include "room_stats.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <numeric>
#include <unordered_map>

#include "core/room_data.h"
#include "core/rules.h"

namespace qubix::rooms {
namespace {

constexpr int kEstimateGames = 20'000;
// Orders of the zones tried for a puzzle's form before it is given up on.
constexpr int kFormLeaves = 20'000;

std::vector<int> zonesOnBoard(const GameState& game) {
  std::array<bool, 27> on{};
  for (int c = 1; c <= kCells; ++c) on[static_cast<size_t>(zoneNumber(cellCharacter(game, c)))] = true;
  std::vector<int> zones;
  for (int z = 1; z <= kZones; ++z)
    if (on[static_cast<size_t>(z)]) zones.push_back(z);
  return zones;
}

// The zones a key can move, as indexes 0..n-1, and whom each shift lowers.
// While the room is played every such zone stays at 1..6, so a shift always
// lowers the same zones.
struct Moves {
  std::vector<int> phase;                // starting phases
  std::vector<std::vector<int>> lowers;  // per zone: the zones its shift lowers, itself first
  bool lostAtStart = false;
};

Moves movesOf(const GameState& game) {
  Moves m;
  std::array<int, 27> index{};
  index.fill(-1);
  for (int z : zonesOnBoard(game)) {
    int p = zonePhase(game, z);
    if (p == 0) m.lostAtStart = true;
    if (p < 1 || p > 6) continue;
    index[static_cast<size_t>(z)] = static_cast<int>(m.phase.size());
    m.phase.push_back(p);
  }
  m.lowers.resize(m.phase.size());
  for (int z = 1; z <= kZones; ++z) {
    int i = index[static_cast<size_t>(z)];
    if (i < 0) continue;
    m.lowers[static_cast<size_t>(i)].push_back(i);
    for (int f : game.touch[static_cast<size_t>(z)])
      if (f && index[static_cast<size_t>(f)] >= 0) m.lowers[static_cast<size_t>(i)].push_back(index[static_cast<size_t>(f)]);
  }
  return m;
}

bool safe(const Moves& m, const std::vector<int>& phase, size_t j) {
  for (int f : m.lowers[j])
    if (phase[static_cast<size_t>(f)] <= 1) return false;
  return true;
}

bool solved(const std::vector<int>& phase) {
  return std::all_of(phase.begin(), phase.end(), [](int p) { return p == 1; });
}

struct Key {
  std::uint64_t low = 0, high = 0;
  bool operator==(const Key&) const = default;
};
struct KeyHash {
  size_t operator()(const Key& k) const { return std::hash<std::uint64_t>()(k.low * 0x9E3779B97F4A7C15ULL ^ k.high); }
};

Key keyOf(const std::vector<int>& phase) {
  Key k;
  for (size_t i = 0; i < phase.size(); ++i) {
    auto v = static_cast<std::uint64_t>(phase[i]);
    if (i < 21) k.low |= v << (3 * i);
    else k.high |= v << (3 * (i - 21));
  }
  return k;
}

class ExactChance {
 public:
  ExactChance(const Moves& m, size_t budget) : m_(m), budget_(budget) {}
  // False when the room has more positions than the budget.
  bool run(double& chance) {
    std::vector<int> phase = m_.phase;
    chance = from(phase);
    return !overBudget_;
  }

 private:
  double from(std::vector<int>& phase) {
    if (solved(phase)) return 1;
    Key key = keyOf(phase);
    if (auto it = memo_.find(key); it != memo_.end()) return it->second;
    if (memo_.size() >= budget_) {
      overBudget_ = true;
      return 0;
    }
    double sum = 0;
    int moves = 0;
    for (size_t j = 0; j < phase.size() && !overBudget_; ++j) {
      if (!safe(m_, phase, j)) continue;
      ++moves;
      for (int f : m_.lowers[j]) --phase[static_cast<size_t>(f)];
      sum += from(phase);
      for (int f : m_.lowers[j]) ++phase[static_cast<size_t>(f)];
    }
    double chance = moves ? sum / moves : 0;
    memo_[key] = chance;
    return chance;
  }

  const Moves& m_;
  size_t budget_;
  std::unordered_map<Key, double, KeyHash> memo_;
  bool overBudget_ = false;
};

double estimatedChance(const Moves& m) {
  std::uint64_t state = 0x51A7E5EEDULL;  // splitmix64, the same games every run
  auto next = [&] {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  };
  int wins = 0;
  std::vector<size_t> open;
  for (int game = 0; game < kEstimateGames; ++game) {
    std::vector<int> phase = m.phase;
    for (;;) {
      if (solved(phase)) {
        ++wins;
        break;
      }
      open.clear();
      for (size_t j = 0; j < phase.size(); ++j)
        if (safe(m, phase, j)) open.push_back(j);
      if (open.empty()) break;
      size_t j = open[next() % open.size()];
      for (int f : m.lowers[j]) --phase[static_cast<size_t>(f)];
    }
  }
  return static_cast<double>(wins) / kEstimateGames;
}

// Canonical form of a graph with labelled vertices and directed edges:
// colour refinement, then each way of telling apart the vertices it leaves
// alike, keeping the least description over the orders it ends in.
class Form {
 public:
  Form(std::vector<char> label, std::vector<std::vector<bool>> edge)
      : n_(static_cast<int>(label.size())), label_(std::move(label)), edge_(std::move(edge)) {}

  std::string run() {
    std::vector<int> colour(static_cast<size_t>(n_));
    for (int v = 0; v < n_; ++v) colour[static_cast<size_t>(v)] = static_cast<unsigned char>(label_[static_cast<size_t>(v)]);
    search(refine(colour));
    return leaves_ > kFormLeaves ? "" : best_;
  }

 private:
  // Colours as ranks 0..k-1 of (colour, the colours it lowers, the colours
  // that lower it), until no class splits.
  std::vector<int> refine(std::vector<int> colour) const {
    for (;;) {
      std::vector<std::vector<int>> signature(static_cast<size_t>(n_));
      for (int v = 0; v < n_; ++v) {
        std::vector<int> out, in;
        for (int u = 0; u < n_; ++u) {
          if (edge_[static_cast<size_t>(v)][static_cast<size_t>(u)]) out.push_back(colour[static_cast<size_t>(u)]);
          if (edge_[static_cast<size_t>(u)][static_cast<size_t>(v)]) in.push_back(colour[static_cast<size_t>(u)]);
        }
        std::sort(out.begin(), out.end());
        std::sort(in.begin(), in.end());
        auto& s = signature[static_cast<size_t>(v)];
        s.push_back(colour[static_cast<size_t>(v)]);
        s.push_back(static_cast<int>(out.size()));
        s.insert(s.end(), out.begin(), out.end());
        s.push_back(-1);
        s.insert(s.end(), in.begin(), in.end());
      }
      std::vector<std::vector<int>> sorted = signature;
      std::sort(sorted.begin(), sorted.end());
      sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
      std::vector<int> next(static_cast<size_t>(n_));
      for (int v = 0; v < n_; ++v)
        next[static_cast<size_t>(v)] = static_cast<int>(
            std::lower_bound(sorted.begin(), sorted.end(), signature[static_cast<size_t>(v)]) - sorted.begin());
      // Classes only split, since each signature starts with the old
      // colour; when none splits the ranks are final.
      if (static_cast<int>(sorted.size()) == classes(colour)) return next;
      colour = next;
    }
  }

  static int classes(const std::vector<int>& colour) {
    std::vector<int> c = colour;
    std::sort(c.begin(), c.end());
    return static_cast<int>(std::unique(c.begin(), c.end()) - c.begin());
  }

  void search(const std::vector<int>& colour) {
    if (leaves_ > kFormLeaves) return;
    // The first class of two or more.
    std::vector<int> count(static_cast<size_t>(n_ + 1), 0);
    for (int c : colour) ++count[static_cast<size_t>(c)];
    int split = -1;
    for (int c = 0; c < n_ && split < 0; ++c)
      if (count[static_cast<size_t>(c)] > 1) split = c;
    if (split < 0) {
      ++leaves_;
      std::vector<int> order(static_cast<size_t>(n_));
      for (int v = 0; v < n_; ++v) order[static_cast<size_t>(colour[static_cast<size_t>(v)])] = v;
      std::string text;
      for (int v : order) {
        text += label_[static_cast<size_t>(v)];
        for (int u : order) text += edge_[static_cast<size_t>(v)][static_cast<size_t>(u)] ? '1' : '0';
        text += '/';
      }
      if (best_.empty() || text < best_) best_ = text;
      return;
    }
    for (int v = 0; v < n_; ++v) {
      if (colour[static_cast<size_t>(v)] != split) continue;
      std::vector<int> c(static_cast<size_t>(n_));
      for (int u = 0; u < n_; ++u)
        c[static_cast<size_t>(u)] = 2 * colour[static_cast<size_t>(u)] + (colour[static_cast<size_t>(u)] == split && u != v ? 1 : 0);
      search(refine(c));
    }
  }

  int n_;
  std::vector<char> label_;
  std::vector<std::vector<bool>> edge_;
  std::string best_;
  int leaves_ = 0;
};

}  // namespace

double safePlayChance(const Room& room, bool* estimated, size_t exactPositions) {
  if (estimated) *estimated = false;
  Moves m = movesOf(gameOf(room));
  if (m.lostAtStart) return 0;
  double chance = 0;
  if (ExactChance(m, exactPositions).run(chance)) return chance;
  if (estimated) *estimated = true;
  return estimatedChance(m);
}

std::string puzzleForm(const Room& room) {
  GameState game = gameOf(room);
  std::vector<int> zones = zonesOnBoard(game);
  std::vector<char> label;
  std::vector<std::vector<bool>> edge(zones.size(), std::vector<bool>(zones.size(), false));
  for (size_t i = 0; i < zones.size(); ++i) {
    label.push_back(static_cast<char>(game.phaseText[static_cast<size_t>(zones[i] - 1)]));
    for (int f : game.touch[static_cast<size_t>(zones[i])]) {
      auto at = std::find(zones.begin(), zones.end(), f);
      if (f && at != zones.end()) edge[i][static_cast<size_t>(at - zones.begin())] = true;
    }
  }
  if (zones.empty()) return "";
  return Form(label, edge).run();
}

RoomStats roomStats(const Room& room) {
  RoomStats s;
  s.analysis = analyseRoom(room);
  GameState game = gameOf(room);
  for (int z : zonesOnBoard(game)) s.footholds += zonePhase(game, z) == 1;
  s.loseAtOnce = s.analysis.deadEnds - s.analysis.traps;
  s.chance = safePlayChance(room, &s.estimated);
  s.puzzle = puzzleForm(room);
  return s;
}

std::vector<std::vector<int>> roomsAlike(const std::vector<RoomStats>& stats) {
  std::map<std::string, std::vector<int>> byForm;
  for (size_t i = 0; i < stats.size(); ++i)
    if (!stats[i].puzzle.empty()) byForm[stats[i].puzzle].push_back(static_cast<int>(i));
  std::vector<std::vector<int>> groups;
  for (auto& [form, rooms] : byForm)
    if (rooms.size() > 1) groups.push_back(rooms);
  std::sort(groups.begin(), groups.end());
  return groups;
}

}  // namespace qubix::rooms

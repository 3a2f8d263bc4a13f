#include "core/rules.h"

#include "core/room_data.h"

namespace qubix {

int neighbourCell(int cell, Side side) {
  if (cell < 1 || cell > kCells) return 0;
  switch (side) {
    case Side::Above: return cell > kBoardColumns ? cell - kBoardColumns : 0;
    case Side::Below: return cell <= kCells - kBoardColumns ? cell + kBoardColumns : 0;
    case Side::Left: return cell > 1 ? cell - 1 : 0;
    case Side::Right: return cell < kCells ? cell + 1 : 0;
  }
  return 0;
}

unsigned char cellCharacter(const GameState& game, int cell) {
  if (cell < 1 || static_cast<size_t>(cell) > game.boardText.size()) return 0;
  auto ch = static_cast<unsigned char>(game.boardText[static_cast<size_t>(cell) - 1]);
  return ch >= 'a' && ch <= 'z' ? static_cast<unsigned char>(ch - 'a' + 'A') : ch;
}

void addTouch(GameState& game, int a, int b) {
  if (a < 1 || a > kZones) return;
  for (int& slot : game.touch[static_cast<size_t>(a)]) {
    if (slot == 0) {
      slot = b;
      return;
    }
    if (slot == b) return;
  }
}

void buildTouchTable(GameState& game) {
  for (auto& slots : game.touch) slots.fill(0);
  for (int c = 1; c <= kCells; ++c) {
    int z = zoneNumber(cellCharacter(game, c));
    if (z == 0) continue;
    for (Side side : {Side::Above, Side::Below, Side::Left, Side::Right}) {
      int n = neighbourCell(c, side);
      if (n == 0) continue;
      int other = zoneNumber(cellCharacter(game, n));
      if (other != 0 && other != z) addTouch(game, z, other);
    }
  }
}

int shiftZone(GameState& game, unsigned char key) {
  int k = zoneNumber(key);
  if (k == 0) return -1;
  int phase = zonePhase(game, k);
  // Only the characters "1".."6" can be shifted; a zone at 0 or 7..9, or
  // without a digit, is left alone.
  auto shiftable = [](int p) { return p >= 1 && p <= 6; };
  if (!shiftable(phase)) return -1;
  setZonePhase(game, k, phase - 1);
  int points = 10;
  for (int f : game.touch[static_cast<size_t>(k)]) {
    if (f == 0) continue;
    int touched = zonePhase(game, f);
    if (!shiftable(touched)) continue;
    setZonePhase(game, f, touched - 1);
    points += 2;
  }
  return points;
}

Judgement judgeBoard(const GameState& game) {
  bool solved = true;
  for (int c = 1; c <= kCells; ++c) {
    int z = zoneNumber(cellCharacter(game, c));
    if (z == 0) continue;
    int phase = zonePhase(game, z);
    if (phase == 0) return Judgement::Lost;
    if (phase >= 2 && phase <= 6) solved = false;
  }
  return solved ? Judgement::Solved : Judgement::Playing;
}

}  // namespace qubix

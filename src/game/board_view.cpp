#include "game/board_view.h"

#include <array>

#include "core/room_data.h"
#include "core/rules.h"
#include "core/text.h"
#include "terminal/keys.h"
#include "terminal/output.h"
#include "terminal/screen_library.h"
#include "terminal/status_line.h"

namespace qubix {
namespace {

constexpr char kUpperHalf = '\xDF';
constexpr char kLowerHalf = '\xDC';
constexpr char kFullBlock = '\xDB';

// Foreground for edge class 1, for edge class 2, and background of phases
// 0..6. Phases 7..9 have no colour of their own.
struct PhaseColours {
  int lit, shadow, background;
};
constexpr std::array<PhaseColours, 7> kPhaseColours{{
    {1, 1, 0},
    {15, 8, 7},
    {10, 8, 2},
    {12, 8, 4},
    {11, 8, 3},
    {13, 8, 5},
    {14, 8, 6},
}};

struct Glyph {
  char first, second;
  int edgeClass;
};

// The two characters of a cell and its edge class: top and left edges lit
// (class 1), bottom and right edges shadowed (class 2), the letter in the
// top-left corner.
Glyph cellGlyph(const GameState& game, int cell) {
  unsigned char z = cellCharacter(game, cell);
  auto differs = [&](Side side) {
    int n = neighbourCell(cell, side);
    return n != 0 && cellCharacter(game, n) != z;
  };
  auto same = [&](Side side) {
    int n = neighbourCell(cell, side);
    return n != 0 && cellCharacter(game, n) == z;
  };
  if (differs(Side::Right)) {
    if (differs(Side::Above)) return {kUpperHalf, kFullBlock, 2};
    if (same(Side::Below)) return {' ', kFullBlock, 2};
    return {kLowerHalf, kFullBlock, 2};
  }
  if (differs(Side::Left)) {
    if (differs(Side::Below)) return {kFullBlock, kLowerHalf, 1};
    if (same(Side::Above)) return {kFullBlock, ' ', 1};
    return {static_cast<char>(z), kUpperHalf, 1};
  }
  if (differs(Side::Below)) return {kLowerHalf, kLowerHalf, 2};
  if (differs(Side::Above)) return {kUpperHalf, kUpperHalf, 1};
  return {' ', ' ', 1};
}

}  // namespace

void drawBoard(Run& run) {
  const GameState& game = run.game;
  setColour(run, 15, 0);
  moveCursor(run, 5, 3);
  int lastPhase = -1, lastClass = -1;
  for (int c = 1; c <= kCells; ++c) {
    Glyph glyph = cellGlyph(game, c);
    int zone = zoneNumber(cellCharacter(game, c));
    if (zone != 0) {
      int phase = zonePhase(game, zone);
      if ((phase != lastPhase || glyph.edgeClass != lastClass) &&
          phase < static_cast<int>(kPhaseColours.size())) {
        const PhaseColours& colours = kPhaseColours[static_cast<size_t>(phase)];
        setColour(run, glyph.edgeClass == 1 ? colours.lit : colours.shadow, colours.background);
      }
      sendText(run, std::string{glyph.first, glyph.second});
      lastPhase = phase;
      lastClass = glyph.edgeClass;
    } else {
      if (lastPhase != -1) setColour(run, glyph.edgeClass, 0);
      sendText(run, "  ");
      lastPhase = -1;
    }
    if (c % kBoardColumns == 0) moveCursor(run, 5, 3 + c / kBoardColumns);
  }
}

void showLost(Run& run) {
  drawBevelFrame(run, 19, 6, 60, 15);
  const std::array<std::pair<int, const char*>, 5> lines{{
      {8, "`3 Remember, when a zone has reached"},
      {9, "`3 Phase 1, you can't shift it or any"},
      {10, "`3 that it touches!  You just lost!"},
      {12, "`@            GAME OVER"},
      {13, "`4    Press any key to continue"},
  }};
  for (const auto& [row, text] : lines) {
    moveCursor(run, 22, row);
    sendText(run, text);
  }
  flushInput(run);
  waitKey(run);
}

void drawScoreFields(Run& run) {
  setColour(run, 1, 7);
  moveCursor(run, 12, 21);
  sendText(run, scoreField(run.player.score));
  moveCursor(run, 28, 21);
  sendText(run, levelRoomField(run.game.level, run.game.room));
}

void showSolved(Run& run) {
  showScreen(run, kScreenLibrary, "QX7.ANS");
  flushInput(run);
  waitKey(run);
}

std::string scoreField(std::int32_t score) {
  std::string digits = std::to_string(score);
  return padText(score < 0 ? digits : " " + digits, 10);
}

std::string levelRoomField(int level, int room) {
  std::string levelText = std::to_string(level);
  return padText((level < 0 ? levelText : " " + levelText) + "-" + std::to_string(room), 5);
}

void drawPlayScreen(Run& run) {
  sendText(run, "`7");
  clearScreen(run);
  showScreen(run, kScreenLibrary, "QX2.ANS");
  moveCursor(run, 6, 16);
  sendText(run, run.game.zoneSetTitle);
}

void drawBevelFrame(Run& run, int left, int top, int right, int bottom) {
  int width = right - left;
  // Appended piece by piece: GCC 12 takes " " + std::string(...) for an
  // overlapping copy when optimising.
  auto line = [](std::string text, int count, char ch, const std::string& end) {
    text.append(static_cast<size_t>(count > 0 ? count : 0), ch);
    text += end;
    return text;
  };
  setColour(run, 15, 0);
  moveCursor(run, left, top);
  sendText(run, line(" ", width - 2, kLowerHalf, " "));
  const std::string side =
      line(std::string("`% ") + kFullBlock, width - 4, ' ', std::string("`8") + kFullBlock + " ");
  for (int row = top + 1; row < bottom; ++row) {
    moveCursor(run, left, row);
    sendText(run, side);
  }
  setColour(run, 8, 0);
  moveCursor(run, left, bottom);
  sendText(run, line(" ", width - 2, kUpperHalf, " "));
}

}  // namespace qubix

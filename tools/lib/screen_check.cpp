#include "screen_check.h"

#include <algorithm>
#include <cctype>

#include "core/colour_codes.h"
#include "platform/files.h"

namespace qubix::screens {
namespace {

std::string upper4(const std::string& line) {
  std::string c = line.substr(0, 4);
  for (char& ch : c) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return c;
}

bool isCommand(const std::string& line) {
  std::string c = upper4(line);
  return c == "%ESC" || c == "%CLS" || c == "%KEY";
}

// The mark of a cell no output has touched: no screen line holds a NUL, and
// a drawn cell never blinks on black with a black foreground and a NUL.
constexpr Cell kUntouched{0, 0, true, 0};

bool blank(const Cell& cell) { return (cell.ch == ' ' || cell.ch == 0) && cell.bg == 0; }

}  // namespace

std::vector<LibraryScreen> readLibrary(const std::string& bytes) {
  std::vector<LibraryScreen> library;
  LibraryScreen* open = nullptr;
  for (const std::string& line : splitLines(bytes)) {
    if (!line.empty() && line[0] == '%' && !isCommand(line) && (!open || open->ended)) {
      std::string name = line.substr(1);
      name = name.substr(0, name.find_first_of(" \t"));
      library.push_back({name, {}, false});
      open = &library.back();
      continue;
    }
    if (!open || open->ended) continue;
    if (upper4(line) == "%ESC") open->ended = true;
    else open->lines.push_back(line);
  }
  return library;
}

const LibraryScreen* findScreen(const std::vector<LibraryScreen>& library, const std::string& name) {
  for (const LibraryScreen& s : library) {
    if (s.name.size() != name.size()) continue;
    if (std::equal(s.name.begin(), s.name.end(), name.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
        }))
      return &s;
  }
  return nullptr;
}

Grid::Grid() {
  shown_.counts = {};
  forgetDrawn();
}

void Grid::forgetDrawn() {
  for (int r = 1; r <= kTextRows; ++r)
    for (int c = 1; c <= kScreenColumns; ++c) drawn_.at(c, r) = kUntouched;
  drawn_.moveTo(shown_.column(), shown_.row());
  drawn_.setForeground(shown_.foreground());
  drawn_.setBackground(shown_.background());
  drawnState_ = shownState_;
  shown_.counts = {};
  keyWaits_ = 0;
  waits_.clear();
}

bool Grid::drawn(int column, int row) const { return !(drawn_.at(column, row) == kUntouched); }

void Grid::send(const std::string& text) {
  std::string out = expandColourCodes(text);
  interpretAnsi(out, shown_, shownState_);
  interpretAnsi(out, drawn_, drawnState_);
}

void Grid::clearScreen() {
  send("\x1b[2J");
  send("\x1b[1;1H");
  setColours(7, 0);
}

void Grid::mark(const Area& area) {
  for (int r = area.r1; r <= area.r2; ++r) {
    moveTo(area.c1, r);
    send(std::string(static_cast<size_t>(area.c2 - area.c1 + 1), '#'));
  }
}

void Grid::moveTo(int column, int row) {
  column = std::clamp(column, 1, kScreenColumns);
  row = std::clamp(row, 1, kTextRows);
  shown_.moveTo(column, row);
  drawn_.moveTo(column, row);
}

void Grid::setColours(int fg, int bg) {
  applyColours(shown_, shownState_, fg, bg);
  applyColours(drawn_, drawnState_, fg, bg);
}

void Grid::play(const LibraryScreen& screen, bool untilKeyWait) {
  for (const std::string& line : screen.lines) {
    std::string c = upper4(line);
    if (c == "%KEY") {
      if (untilKeyWait) return;
      ++keyWaits_;
      waits_.push_back({column(), row(), foreground(), background()});
      clearScreen();  // the key it waits for is echoed, then cleared away
    } else if (c == "%CLS") {
      clearScreen();
    } else {
      send(line + "\r\n");
    }
  }
}

const std::vector<ShownOver>& screensShownOver() {
  // The places the door writes to on its screens.
  const Area board{5, 3, 44, 14}, setTitle{6, 16, 79, 16}, score{12, 21, 21, 21},
      levelRoom{28, 21, 32, 21}, moveKey{76, 21, 76, 21}, lostPanel{19, 6, 60, 15};
  const Area menuKey{1, 23, 1, 23}, answer{1, 23, 1, 23};
  const Area roomTitle{1, 8, 79, 8}, level{53, 9, 56, 9}, roomKey{55, 23, 55, 23};
  const Area setTitles{5, 9, 79, 20}, setKey{60, 22, 60, 22};
  const Area titleText{2, 8, 79, 18}, aliases{5, 13, 74, 22};
  const Area wallLines{6, 6, 75, 20}, wallPrompts{1, 24, 79, 24};
  const Before menu{"the menu", {"QX9.ANS"}, {menuKey}};
  const Before play{"a room in play", {"QX2.ANS"}, {board, setTitle, score, levelRoom, moveKey}};
  static const std::vector<ShownOver> table = {
      // The menu: the reset question over it, the menu again when it is
      // answered N, the instructions from I.
      {"QX10.ANS", {menu}},
      {"QX9.ANS", {{"the reset question", {"QX9.ANS", "QX10.ANS"}, {answer}}}},
      {"I1.ANS", {menu, play}},
      // Play: the solved room, and the place won whenever a game ends.
      {"QX7.ANS", {play}},
      {"QX15.ANS",
       {play,
        {"a lost room", {"QX2.ANS"}, {board, setTitle, score, levelRoom, lostPanel}},
        {"the room chooser", {"QX4.ANS"}, {roomTitle, level, roomKey}},
        {"the zone-set chooser", {"QX3.ANS"}, {setTitles, setKey}},
        {"a completed zone set", {"QX16.ANS"}, {}}}},
      // The title and the sign-up under it.
      {"T2.Ans", {{"the title", {"QX8.ANS"}, {titleText}}}},
      {"QX6.ANS", {{"the title head", {"QX8.ANS"}, {}}}},
      {"SCREEN2.ANS", {{"the page before", {"SCREEN1.ANS"}, {answer}}}},
      {"SCREEN3.ANS", {{"the page before", {"SCREEN2.ANS"}, {answer}}}},
      {"SCREEN4.ANS", {{"the page before", {"SCREEN3.ANS"}, {answer}}}},
      // The player list, page after page; the wall, drawn again after a line.
      {"QX11.ANS",
       {{"the title head", {"QX8.ANS"}, {}},
        {"a full page of players", {"QX8.ANS", "QX11.ANS"}, {aliases}}}},
      {"QX13.ANS",
       {{"the wall's head", {"QX12.ANS"}, {}},
        {"the wall with its lines", {"QX12.ANS", "QX13.ANS"}, {wallLines, wallPrompts}}}},
  };
  return table;
}

const std::vector<WaitingScreen>& screensWaitingForKey() {
  static const std::vector<WaitingScreen> table = {
      {"QX1.ANS", ""},     {"QX5.ANS", ""},     {"QX7.ANS", ""},     {"QX9.ANS", "\b"},
      {"QX10.ANS", ""},    {"QX16.ANS", ""},    {"SCREEN1.ANS", ""}, {"SCREEN2.ANS", ""},
      {"SCREEN3.ANS", ""}, {"SCREEN4.ANS", ""}, {"T2.Ans", ""},
  };
  return table;
}

std::string checkKeyWaits(const LibraryScreen& screen) {
  Grid grid;
  grid.play(screen);
  std::vector<Grid::KeyWait> waits = grid.keyWaitsAt();
  for (const WaitingScreen& w : screensWaitingForKey()) {
    if (!findScreen({screen}, w.screen)) continue;
    grid.send(w.sentBefore);
    waits.push_back({grid.column(), grid.row(), grid.foreground(), grid.background()});
  }
  std::string problems;
  for (const Grid::KeyWait& w : waits) {
    std::string at = " waits for a key at column " + std::to_string(w.column) + ", row " + std::to_string(w.row);
    if (w.row > kLowestKeyWaitRow) problems += at + ", where a chat's break-in scrolls the screen";
    else if (w.column >= kScreenColumns) problems += at + ", where the echo wraps";
    if ((w.fg & 15) == w.bg) problems += at + " in an unseen colour (" + std::to_string(w.fg) + " on " + std::to_string(w.bg) + ")";
  }
  return problems;
}

bool buildBefore(const std::vector<LibraryScreen>& library, const Before& before, Grid& grid) {
  grid.clearScreen();
  for (const std::string& name : before.screens) {
    const LibraryScreen* s = findScreen(library, name);
    if (!s) return false;
    grid.play(*s);
  }
  int column = grid.column(), row = grid.row();
  for (const Area& a : before.writes) grid.mark(a);
  grid.moveTo(column, row);
  return true;
}

Leftovers leftFromBefore(const Grid& before, const LibraryScreen& screen) {
  Grid g = before;
  g.forgetDrawn();
  g.play(screen, true);
  int c1 = kScreenColumns + 1, r1 = kTextRows + 1, c2 = 0, r2 = 0;
  for (int r = 1; r <= kTextRows; ++r)
    for (int c = 1; c <= kScreenColumns; ++c)
      if (g.drawn(c, r)) {
        c1 = std::min(c1, c);
        c2 = std::max(c2, c);
        r1 = std::min(r1, r);
        r2 = std::max(r2, r);
      }
  Leftovers left;
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c)
      if (!g.drawn(c, r) && !blank(g.at(c, r)) && left.count++ == 0) {
        left.column = c;
        left.row = r;
      }
  return left;
}

std::vector<std::string> checkShownOver(const std::vector<LibraryScreen>& library) {
  std::vector<std::string> problems;
  for (const ShownOver& over : screensShownOver()) {
    const LibraryScreen* s = findScreen(library, over.screen);
    if (!s) continue;  // a missing screen is told apart
    for (const Before& before : over.befores) {
      Grid grid;
      if (!buildBefore(library, before, grid)) continue;
      Leftovers left = leftFromBefore(grid, *s);
      if (left.count == 0) continue;
      problems.push_back(over.screen + " over " + before.what + " leaves " + std::to_string(left.count) +
                         " cells of it, the first at column " + std::to_string(left.column) +
                         ", row " + std::to_string(left.row));
    }
  }
  return problems;
}

std::string gridAsAnsi(const Grid& grid) {
  static const int pcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  std::string out = "\x1b[0m";
  for (int r = 1; r <= kTextRows; ++r) {
    int last = 0;
    for (int c = 1; c <= kScreenColumns - 1; ++c)
      if (grid.at(c, r).ch != ' ' || grid.at(c, r).bg != 0) last = c;
    int fg = -1, bg = -1;
    for (int c = 1; c <= last; ++c) {
      const Cell& cell = grid.at(c, r);
      if (cell.fg != fg || cell.bg != bg) {
        fg = cell.fg;
        bg = cell.bg;
        out += "\x1b[0;" + std::string(fg >= 8 ? "1;" : "") + std::to_string(30 + pcToAnsi[fg & 7]) + ";" +
               std::to_string(40 + pcToAnsi[bg & 7]) + "m";
      }
      out += static_cast<char>(cell.ch);
    }
    out += "\x1b[0m\r\n";
  }
  return out;
}

}  // namespace qubix::screens

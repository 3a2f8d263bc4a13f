#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include "platform/terminal_console.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <cwchar>

// <term.h> defines capability names as macros; none may leak below.
#undef lines
#undef columns

namespace qubix {
namespace console {
namespace {

// Code page 437, every character as the glyph a PC screen shows.
constexpr std::array<char16_t, 256> kCp437 = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

struct KeyCode {
  int code;
  int scan;  // 0: the plain character in text
  const char* text;
};

// Terminal keys as the PC keyboard's: scan codes for extended keys.
constexpr KeyCode kKeys[] = {
    {KEY_UP, 72, nullptr},    {KEY_DOWN, 80, nullptr},  {KEY_LEFT, 75, nullptr},
    {KEY_RIGHT, 77, nullptr}, {KEY_HOME, 71, nullptr},  {KEY_END, 79, nullptr},
    {KEY_PPAGE, 73, nullptr}, {KEY_NPAGE, 81, nullptr}, {KEY_IC, 82, nullptr},
    {KEY_DC, 83, nullptr},
    // The keypad's corners, and the names some terminals give Home and End.
    {KEY_A1, 71, nullptr},    {KEY_A3, 73, nullptr},    {KEY_C1, 79, nullptr},
    {KEY_C3, 81, nullptr},    {KEY_FIND, 71, nullptr},  {KEY_SELECT, 79, nullptr},
    {KEY_BACKSPACE, 0, "\b"}, {KEY_ENTER, 0, "\r"},
};

}  // namespace

void appendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

std::optional<std::string> doorKey(int code, bool isKeyCode) {
  if (isKeyCode) {
    if (code >= KEY_F(1) && code <= KEY_F(10)) return std::string{'\0', static_cast<char>(59 + code - KEY_F(1))};
    for (const KeyCode& key : kKeys) {
      if (key.code != code) continue;
      if (key.text) return std::string(key.text);
      return std::string{'\0', static_cast<char>(key.scan)};
    }
    return std::nullopt;
  }
  if (code == 127) return std::string("\b");  // DEL is the Backspace key
  // A character 0 would read as the start of an extended key.
  if (code <= 0) return std::nullopt;
  if (code < 128) return std::string(1, static_cast<char>(code));
  auto ch = unicodeToCp437(static_cast<char32_t>(code));
  if (!ch) return std::nullopt;
  return std::string(1, static_cast<char>(*ch));
}

char32_t cp437ToUnicode(std::uint8_t ch) { return kCp437[ch]; }

std::optional<std::uint8_t> unicodeToCp437(char32_t ch) {
  if (ch < 128) return static_cast<std::uint8_t>(ch);
  for (int i = 1; i < 256; ++i)
    if (kCp437[static_cast<size_t>(i)] == ch && i != 32) return static_cast<std::uint8_t>(i);
  return std::nullopt;
}

char cp437ToAscii(std::uint8_t ch) {
  if (ch >= 32 && ch < 127) return static_cast<char>(ch);
  switch (ch) {
    case 179: case 186:  // vertical lines
      return '|';
    case 196: case 205:  // horizontal lines
      return '-';
    case 176: case 177: case 178: case 219: case 220: case 221: case 222: case 223: case 254:
      return '#';
    case 0: case 255:
      return ' ';
    default:
      if (ch >= 180 && ch <= 218) return '+';  // corners and crossings
      return '?';
  }
}

int ansiColour(int pc) {
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[pc & 7];
}

Look lookFor(const Cell& cell, int colours) {
  Look look;
  bool bright = cell.fg >= 8;
  look.blink = cell.blink;
  look.bg = ansiColour(cell.bg);
  if (colours >= 16) {
    look.fg = ansiColour(cell.fg) + (bright ? 8 : 0);
  } else if (colours >= 8) {
    look.fg = ansiColour(cell.fg);
    look.bold = bright;
  } else {
    look.fg = 7;
    look.bg = 0;
    look.bold = bright;
    look.reverse = (cell.bg & 7) != 0;
  }
  return look;
}

std::string sgrFor(const Cell& cell) {
  std::string sgr = "\x1b[0";
  if (cell.blink) sgr += ";5";
  int fg = ansiColour(cell.fg);
  sgr += ";" + std::to_string(cell.fg >= 8 ? 90 + fg : 30 + fg);
  sgr += ";" + std::to_string(40 + ansiColour(cell.bg));
  return sgr + "m";
}

std::string withoutPadding(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '<') {
      size_t end = i + 2;
      bool digits = false;
      while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.')) {
        digits = digits || text[end] != '.';
        ++end;
      }
      while (end < text.size() && (text[end] == '*' || text[end] == '/')) ++end;
      if (digits && end < text.size() && text[end] == '>') {
        i = end;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

ViewLayout::ViewLayout(int rows, int columns) {
  rows = std::max(rows, 0);
  columns = std::max(columns, 0);
  height_ = std::min(rows, kScreenRows);
  width_ = std::min(columns, kScreenColumns);
  top_ = (rows - height_) / 2 + 1;
  left_ = (columns - width_) / 2 + 1;
  firstRow_ = kScreenRows - height_ + 1;
  statusLeft_ = (width_ + 1) / 2;
}

int ViewLayout::screenColumn(int viewRow, int viewColumn) const {
  if (width_ == kScreenColumns || screenRow(viewRow) != kScreenRows || viewColumn <= statusLeft_)
    return viewColumn;
  return viewColumn + (kScreenColumns - width_);
}

std::pair<int, int> ViewLayout::cursor(int column, int row) const {
  if (height_ == 0 || width_ == 0) return {top_, left_};
  int viewRow = std::clamp(row - firstRow_ + 1, 1, height_);
  int viewColumn = column;
  // In the status line's dropped middle the cursor waits at the end of its
  // left part.
  if (width_ < kScreenColumns && screenRow(viewRow) == kScreenRows && column > statusLeft_)
    viewColumn = std::max(column - (kScreenColumns - width_), statusLeft_);
  viewColumn = std::clamp(viewColumn, 1, width_);
  return {top_ + viewRow - 1, left_ + viewColumn - 1};
}

void ViewPainter::resize(int rows, int columns) {
  t_.rows = rows;
  t_.columns = columns;
  layout_ = ViewLayout(rows, columns);
  invalidate();
}

const Cell& ViewPainter::cellAt(const ScreenModel& model, int row, int column) const {
  int viewRow = row - layout_.top() + 1;
  return model.at(layout_.screenColumn(viewRow, column - layout_.left() + 1), layout_.screenRow(viewRow));
}

void ViewPainter::moveTo(std::string& out, int row, int column) {
  out += tiparm(t_.cursorTo.c_str(), row - 1, column - 1);
  row_ = row;
  column_ = column;
}

void ViewPainter::setLook(std::string& out, const Look& look) {
  out += t_.normal;
  if (look.bold) out += t_.bold;
  if (look.blink) out += t_.blink;
  if (look.reverse) out += t_.reverse;
  if (t_.colours > 0) {
    out += t_.fg[static_cast<size_t>(look.fg)];
    out += t_.bg[static_cast<size_t>(look.bg)];
  }
  look_ = look;
}

char32_t ViewPainter::glyphOf(const Cell& cell) const {
  return t_.utf8 ? cp437ToUnicode(cell.ch) : static_cast<char32_t>(cp437ToAscii(cell.ch));
}

bool ViewPainter::bridge(std::string& out, const ScreenModel& model, int row, int column) {
  // A few unchanged cells in the colours already set are written again
  // rather than jumped over: fewer bytes than a cursor motion, and a line of
  // text reaches the terminal in one piece.
  constexpr int kLongestBridge = 6;
  if (row != row_ || column_ == 0 || column <= column_ || column - column_ > kLongestBridge || !look_)
    return false;
  for (int c = column_; c < column; ++c) {
    const Cell& cell = cellAt(model, row, c);
    if (lookFor(cell, t_.colours) != *look_ || ::wcwidth(static_cast<wchar_t>(glyphOf(cell))) > 1)
      return false;
  }
  for (int c = column_; c < column; ++c) appendUtf8(out, glyphOf(cellAt(model, row, c)));
  column_ = column;
  return true;
}

std::string ViewPainter::paint(const ScreenModel& model) {
  std::string out;
  if (!valid_) {
    // Every cell of the view is written below in its own colours, so the
    // clear only has to leave nothing of the terminal's own behind (and the
    // margins of a larger terminal blank).
    out += t_.normal;
    out += t_.clear;
    row_ = column_ = 0;
    look_.reset();
  }
  // Rows and columns below are the terminal's.
  for (int viewRow = 1; viewRow <= layout_.height(); ++viewRow) {
    int r = layout_.top() + viewRow - 1;
    // A row shown whole and unchanged is passed over at once: after a tick
    // only the status line differs, and the view wakes every second for it.
    if (valid_ && layout_.width() == kScreenColumns &&
        std::memcmp(&model.at(1, layout_.screenRow(viewRow)),
                    &shown_[static_cast<size_t>((viewRow - 1) * kScreenColumns)],
                    sizeof(Cell) * kScreenColumns) == 0)
      continue;
    for (int viewColumn = 1; viewColumn <= layout_.width(); ++viewColumn) {
      int c = layout_.left() + viewColumn - 1;
      const Cell& cell = cellAt(model, r, c);
      Cell& last = shown_[static_cast<size_t>((viewRow - 1) * kScreenColumns + (viewColumn - 1))];
      if (valid_ && last == cell) continue;
      last = cell;
      if (r == t_.rows && c == t_.columns && t_.lastCellScrolls) continue;
      if (r != row_ || c != column_) {
        if (!bridge(out, model, r, c)) moveTo(out, r, c);
      }
      Look look = lookFor(cell, t_.colours);
      if (look_ != look) setLook(out, look);
      char32_t glyph = glyphOf(cell);
      appendUtf8(out, glyph);
      // A glyph the terminal draws two columns wide, or the last column
      // (where terminals differ on where the cursor waits), leaves the
      // cursor's place unknown: the next cell moves there outright.
      if (c == t_.columns || ::wcwidth(static_cast<wchar_t>(glyph)) > 1)
        row_ = column_ = 0;
      else
        ++column_;
    }
  }
  valid_ = true;
  if (layout_.height() == 0 || layout_.width() == 0) return out;
  auto [row, column] = layout_.cursor(model.column(), model.row());
  if (row != row_ || column != column_) moveTo(out, row, column);
  return out;
}

}  // namespace console

namespace {

SCREEN* asScreen(void* s) { return static_cast<SCREEN*>(s); }

void writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put > 0) {
      done += static_cast<size_t>(put);
    } else if (!(put < 0 && errno == EINTR)) {
      return;  // the sysop's terminal is gone; nothing to do about it
    }
  }
}

// How long ncurses waits after ESC for the rest of a key's sequence before
// taking it as the Escape key alone.
constexpr int kEscapeDelayMs = 40;

}  // namespace

TerminalConsole::TerminalConsole(int inFd, int outFd, ViewStart start)
    : inFd_(inFd),
      outFd_(outFd),
      outTty_(::isatty(outFd) == 1),
      inTty_(::isatty(inFd) == 1),
      held_(start == ViewStart::OnAttach) {}

TerminalConsole::~TerminalConsole() { restore(); }

bool TerminalConsole::eligible() const {
  return outTty_ && !held_ && !detached_ && !finished_ && !startFailed_;
}

bool TerminalConsole::keysLive() const { return eligible() && inTty_ && !keyboardGone_; }

int TerminalConsole::inputFd() const { return keysLive() ? inFd_ : -1; }

bool TerminalConsole::startView() {
  if (screen_) return true;
  if (!eligible()) return false;
  // ncursesw draws Unicode only under a locale that has it; only the
  // character type is taken, so numbers are still written the C way.
  const char* ctype = std::setlocale(LC_CTYPE, nullptr);
  if (!ctype || std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0)
    std::setlocale(LC_CTYPE, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

  haveOut_ = ::tcgetattr(outFd_, &foundOut_) == 0;
  haveIn_ = inTty_ && ::tcgetattr(inFd_, &foundIn_) == 0;
  int outCopy = ::fcntl(outFd_, F_DUPFD_CLOEXEC, 3);
  int inCopy = ::fcntl(inFd_, F_DUPFD_CLOEXEC, 3);
  FILE* out = outCopy >= 0 ? ::fdopen(outCopy, "w") : nullptr;
  FILE* in = inCopy >= 0 ? ::fdopen(inCopy, "r") : nullptr;
  const char* term = std::getenv("TERM");
  SCREEN* screen = out && in ? newterm(term && *term ? term : "ansi", out, in) : nullptr;
  if (!screen) {
    if (out) std::fclose(out); else if (outCopy >= 0) ::close(outCopy);
    if (in) std::fclose(in); else if (inCopy >= 0) ::close(inCopy);
    startFailed_ = true;
    return false;
  }
  screen_ = screen;
  outFile_ = out;
  inFile_ = in;
  set_term(screen);
  raw();
  noecho();
  nonl();
  // Keys are read through a pad: reading a key never makes ncurses draw, so
  // the view alone writes the screen.
  // A terminal the view cannot work on is given back and not tried again.
  auto giveUp = [this] {
    stopView(false);
    startFailed_ = true;
    return false;
  };
  WINDOW* keys = newpad(1, 1);
  if (!keys) return giveUp();
  keys_ = keys;
  keypad(keys, TRUE);
  nodelay(keys, TRUE);
  meta(keys, TRUE);
  set_escdelay(kEscapeDelayMs);

  auto cap = [](const char* name) {
    const char* text = tigetstr(const_cast<char*>(name));
    return text && text != reinterpret_cast<char*>(-1) ? console::withoutPadding(text) : std::string();
  };
  console::TerminalStrings strings;
  strings.cursorTo = cap("cup");
  if (strings.cursorTo.empty()) return giveUp();
  strings.clear = cap("clear");
  strings.normal = cap("sgr0");
  strings.bold = cap("bold");
  strings.blink = cap("blink");
  strings.reverse = cap("rev");
  std::string setaf = cap("setaf"), setab = cap("setab");
  int colours = tigetnum(const_cast<char*>("colors"));
  if (!setaf.empty() && !setab.empty() && colours >= 8) {
    strings.colours = colours >= 16 ? 16 : 8;
    for (int n = 0; n < strings.colours; ++n) strings.fg[static_cast<size_t>(n)] = tiparm(setaf.c_str(), n);
    for (int n = 0; n < 8; ++n) strings.bg[static_cast<size_t>(n)] = tiparm(setab.c_str(), n);
  }
  strings.utf8 = utf8_;
  strings.lastCellScrolls = tigetflag(const_cast<char*>("am")) > 0 && tigetflag(const_cast<char*>("xenl")) <= 0;
  strings.rows = LINES;
  strings.columns = COLS;
  painter_ = std::make_unique<console::ViewPainter>(std::move(strings));
  // ncurses keeps its set-up strings (the view's own screen among them) in
  // its buffer until it next draws: one (blank) draw of its own sends them
  // before the first paint.
  wrefresh(stdscr);
  // A terminal that switches to its own screen for the view switches back at
  // the end, and what the door showed would be gone: it is written out again.
  altScreen_ = !cap("rmcup").empty();
  return true;
}

void TerminalConsole::draw() {
  if (fullRedraw_) {
    set_term(asScreen(screen_));
    painter_->resize(LINES, COLS);
    fullRedraw_ = false;
  }
  writeAll(outFd_, painter_->paint(model_));
  model_.dirty = false;
}

void TerminalConsole::refresh() {
  if (!startView()) return;
  if (model_.dirty || fullRedraw_) draw();
}

std::optional<std::string> TerminalConsole::readKey() {
  if (!keysLive() || !startView()) return std::nullopt;
  set_term(asScreen(screen_));
  for (;;) {
    wint_t ch = 0;
    int got = wget_wch(static_cast<WINDOW*>(keys_), &ch);
    if (got == ERR) {
      // A keyboard that has hung up stays readable for ever: it is dropped,
      // or every wait would wake at once.
      pollfd fd{inFd_, POLLIN, 0};
      if (::poll(&fd, 1, 0) == 1 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL)))
        keyboardGone_ = true;
      return std::nullopt;
    }
    if (got == KEY_CODE_YES && ch == KEY_RESIZE) {
      fullRedraw_ = true;
      continue;
    }
    if (auto key = console::doorKey(static_cast<int>(ch), got == KEY_CODE_YES)) return key;
  }
}

void TerminalConsole::stopView(bool showLastScreen) {
  if (!screen_) return;
  set_term(asScreen(screen_));
  endwin();
  if (keys_) delwin(static_cast<WINDOW*>(keys_));
  keys_ = nullptr;
  delscreen(asScreen(screen_));
  screen_ = nullptr;
  painter_.reset();
  std::fclose(static_cast<FILE*>(outFile_));
  std::fclose(static_cast<FILE*>(inFile_));
  outFile_ = inFile_ = nullptr;
  // The modes exactly as they were found, whatever ncurses kept of them.
  if (haveOut_) ::tcsetattr(outFd_, TCSANOW, &foundOut_);
  if (haveIn_) ::tcsetattr(inFd_, TCSANOW, &foundIn_);
  if (!showLastScreen || !altScreen_) return;
  const ScreenModel& model = model_;
  int lastRow = 0;
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenColumns; ++c)
      if (!(model.at(c, r) == Cell{})) lastRow = r;
  std::string copy;
  for (int r = 1; r <= lastRow; ++r) {
    int lastColumn = 0;
    for (int c = 1; c <= kScreenColumns; ++c)
      if (!(model.at(c, r) == Cell{})) lastColumn = c;
    std::string sgr;
    for (int c = 1; c <= lastColumn; ++c) {
      const Cell& cell = model.at(c, r);
      std::string wanted = console::sgrFor(cell);
      if (wanted != sgr) copy += sgr = wanted;
      if (utf8_)
        console::appendUtf8(copy, console::cp437ToUnicode(cell.ch));
      else
        copy += console::cp437ToAscii(cell.ch);
    }
    copy += "\x1b[0m\r\n";
  }
  writeAll(outFd_, copy);
}

void TerminalConsole::restore() {
  stopView(true);
  finished_ = true;
}

void TerminalConsole::detach() {
  stopView(false);
  detached_ = true;
}

}  // namespace qubix

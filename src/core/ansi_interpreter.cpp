#include "core/ansi_interpreter.h"

#include <algorithm>
#include <array>

#include "platform/ascii.h"

namespace qubix {
namespace {

// ANSI colour (minus 30, or minus 40 for the background) to PC colour number,
// by bold flag. The last two columns have no colour of their own.
constexpr std::array<std::array<int, 10>, 2> kAnsiToPc{{
    {0, 4, 2, 6, 1, 5, 3, 7, 0, 0},
    {8, 12, 10, 14, 9, 13, 11, 15, 0, 0},
}};

constexpr unsigned char kEsc = 27;
constexpr int kTabWidth = 8;

bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

// The number formed by the leading digits of the (at most) two characters of
// b at index i (0-based); no digits give 0.
int numberAt(const std::string& b, size_t i) {
  int n = 0;
  for (size_t k = i; k < b.size() && k < i + 2 && isDigit(b[k]); ++k) n = n * 10 + (b[k] - '0');
  return n;
}

// The number after the first occurrence of ch at or after index from; -1 when
// ch does not occur.
int numberAfter(const std::string& b, char ch, size_t from = 0) {
  size_t at = b.find(ch, from);
  return at == std::string::npos ? -1 : numberAt(b, at + 1);
}

}  // namespace

int nextTabStop(int column) {
  return std::min((std::max(column, 1) - 1) / kTabWidth * kTabWidth + kTabWidth + 1, kScreenColumns);
}

void applyColours(ScreenModel& screen, AnsiState& state, int fg, int bg) {
  screen.setColours(fg, bg);
  state.localFg = fg;
  state.localBg = bg;
}

void AnsiInterpreter::EscapeBuffer::start() {
  text_.assign(1, static_cast<char>(kEsc));
  seen_ = 1;
  semicolons_ = 0;
  question_ = false;
  keepNext_ = 0;
}

void AnsiInterpreter::EscapeBuffer::append(char ch) {
  bool keep = seen_ < 4 || keepNext_ > 0;
  if (keepNext_ > 0) --keepNext_;
  if (ch == ';' && semicolons_ < 4) {
    ++semicolons_;
    keep = true;
    keepNext_ = 2;
  } else if (ch == '?' && !question_) {
    question_ = true;
    keep = true;
    keepNext_ = 2;
  }
  if (keep) text_ += ch;
  ++seen_;
}

std::string AnsiInterpreter::put(unsigned char ch) {
  // Row 25 belongs to the status line: the caller's text never reaches it.
  if (screen_.row() > kTextRows) screen_.moveTo(screen_.column(), kTextRows);
  if (ch == '\n') return {};  // the console starts a new line on CR alone
  if (ch == '\b') {
    screen_.moveTo(std::max(screen_.column() - 1, 1), screen_.row());
  } else if (ch == kEsc) {
    inEscape_ = true;  // a sequence in progress is abandoned
    escape_.start();
  } else if (inEscape_) {
    if (!isAsciiLetter(ch)) {
      escape_.append(static_cast<char>(ch));
      return {};
    }
    inEscape_ = false;
    return sequence(static_cast<char>(ch), escape_.text());
  } else if (ch == '\t') {
    tab();
  } else {
    screen_.put(ch);
  }
  return {};
}

// Interprets the sequence in b (ESC, "[" and the parameters) ended by final.
std::string AnsiInterpreter::sequence(char final, const std::string& b) {
  switch (final) {
    case 'm':  // SGR: select colours
      selectGraphicRendition(b);
      break;
    case 'H': case 'h': case 'F': case 'f':  // CUP: place the cursor
      cursorPosition(b);
      break;
    case 'A': case 'B': case 'C': case 'D':  // CUU, CUD, CUF, CUB
      cursorMove(final, b);
      break;
    case 'n':  // DSR: the report names the row and always column 1
      return "\x1b[" + std::to_string(screen_.row()) + ";1R\r\n";
    case 'K':  // EL
      eraseInLine();
      break;
    case 'J':  // ED, whatever its parameter: the text area only
      screen_.clearRows(1, kTextRows);
      screen_.moveTo(1, 1);
      break;
    case 's':  // SCP
      state_.savedColumn = screen_.column();
      state_.savedRow = screen_.row();
      break;
    case 'u':  // RCP
      screen_.moveTo(std::clamp(state_.savedColumn, 1, kScreenColumns),
                     std::clamp(state_.savedRow, 1, kTextRows));
      break;
    default:
      break;  // not understood: dropped
  }
  return {};
}

// At most four parameters are read; a 0 among them resets, a 5 turns blinking
// on until the next reset, and colours not given keep their remembered values.
void AnsiInterpreter::selectGraphicRendition(const std::string& b) {
  AnsiState& t = state_;
  std::array<int, 4> p{-1, -1, -1, -1};  // -1: absent
  p[0] = numberAt(b, 2);
  size_t at = 0;
  for (int k = 1; k < 4; ++k) {
    at = b.find(';', at);
    if (at == std::string::npos) break;
    p[k] = numberAt(b, at + 1);
    ++at;
  }
  if (std::find(p.begin(), p.end(), 0) != p.end()) {
    t.bold = 0;
    t.ansiFg = 37;
    t.ansiBg = 40;
    t.blink = 0;
  }
  if (std::find(p.begin(), p.end(), 5) != p.end()) t.blink = 1;
  for (int v : p) {
    if (v == 1) {
      t.bold = 1;
    } else if (v >= 30 && v <= 39) {
      t.ansiFg = v;
    } else if (v >= 40) {
      t.ansiBg = v;
    }
  }
  // Before the first reset bold is unset: take it as plain. 38 and 39 stand
  // for the terminal's default foreground; backgrounds past 47 for black.
  int row = t.bold == 1 ? 1 : 0;
  int fgColumn = t.ansiFg >= 38 ? 7 : t.ansiFg - 30;
  int pcFg = t.ansiFg >= 0 ? kAnsiToPc[row][fgColumn] + (t.blink == 1 ? 16 : 0) : 0;
  int pcBg = t.ansiBg >= 40 && t.ansiBg <= 47 ? kAnsiToPc[0][t.ansiBg - 40] : 0;
  if (t.ansiFg != -1 && t.ansiBg != -1) {
    applyColours(screen_, t, pcFg, pcBg);
  } else if (t.ansiFg != -1) {
    screen_.setForeground(pcFg);
    t.localFg = pcFg;
  } else if (t.ansiBg != -1) {
    screen_.setBackground(pcBg);
    t.localBg = pcBg;
  }
}

// Row first, then the column after the first ";" (from the fourth character
// on); "?" gives a row alone. Only two digits are read per number.
void AnsiInterpreter::cursorPosition(const std::string& b) {
  int row = 1, column = 1;
  if (b == "\x1b[") {
    row = column = 1;
  } else if (b.find('?') != std::string::npos) {
    row = numberAfter(b, '?');
  } else if (b.find(';') == std::string::npos) {
    row = numberAt(b, 2);
  } else {
    row = numberAt(b, 2);
    column = std::max(numberAfter(b, ';', 3), 0);
  }
  screen_.moveTo(std::clamp(column, 1, kScreenColumns), std::clamp(row, 1, kTextRows));
}

void AnsiInterpreter::cursorMove(char direction, const std::string& b) {
  int n = std::max(numberAt(b, 2), 1);
  int column = screen_.column(), row = screen_.row();
  switch (direction) {
    case 'A': row = std::max(row - n, 1); break;
    case 'B': row = std::min(row + n, kTextRows); break;
    case 'C': column = std::min(column + n, kScreenColumns); break;
    case 'D': column = std::max(column - n, 1); break;
  }
  screen_.moveTo(column, row);
}

// Blanks from the cursor to column 79 (column 80 is never written), then the
// cursor goes back.
void AnsiInterpreter::eraseInLine() {
  int column = screen_.column(), row = screen_.row();
  for (int c = column; c < kScreenColumns; ++c) screen_.draw(' ');
  screen_.moveTo(column, row);
}

// HT: on to the next tab stop, as the caller's terminal does; nothing is
// drawn.
void AnsiInterpreter::tab() { screen_.moveTo(nextTabStop(screen_.column()), screen_.row()); }

std::string interpretAnsi(const std::string& bytes, ScreenModel& screen, AnsiState& state) {
  AnsiInterpreter interpreter(screen, state);
  std::string replies;
  for (unsigned char ch : bytes) replies += interpreter.put(ch);
  return replies;
}

}  // namespace qubix

#include "terminal/local_ansi.h"

#include <algorithm>
#include <array>

#include "session/exits.h"
#include "session/multitasker.h"
#include "terminal/output.h"

namespace qubix {
namespace {

// ANSI colour (minus 30, or minus 40 for the background) to PC colour number,
// by bold flag. The last two columns have no colour of their own.
constexpr std::array<std::array<int, 10>, 2> kAnsiToPc{{
    {0, 4, 2, 6, 1, 5, 3, 7, 0, 0},
    {8, 12, 10, 14, 9, 13, 11, 15, 0, 0},
}};

bool isLetter(unsigned char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }
bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

// The escape sequence being read. Only a few places of a sequence are ever
// looked at: its first four characters and the two characters after each of
// the first four ";" and after the first "?". Characters that can never be
// looked at are not kept, so a hostile run of parameters costs no memory and
// the kept text is read exactly as the whole sequence would be.
class EscapeBuffer {
 public:
  void start() {
    text_.assign(1, '\x1b');
    seen_ = 1;
    semicolons_ = 0;
    question_ = false;
    keepNext_ = 0;
  }
  void append(char ch) {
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
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  long seen_ = 0;
  int semicolons_ = 0;
  bool question_ = false;
  int keepNext_ = 0;
};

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

void selectColours(Run& run, const std::string& b) {
  TerminalState& t = run.term;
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
  ScreenModel& screen = run.io.console.screen();
  if (t.ansiFg != -1 && t.ansiBg != -1) {
    applyLocalColours(run, pcFg, pcBg);
  } else if (t.ansiFg != -1) {
    screen.setForeground(pcFg);
    t.localFg = pcFg;
  } else if (t.ansiBg != -1) {
    screen.setBackground(pcBg);
    t.localBg = pcBg;
  }
}

void placeCursor(Run& run, const std::string& b) {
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
  run.io.console.screen().moveTo(std::clamp(column, 1, kScreenColumns),
                                 std::clamp(row, 1, kTextRows));
}

// CUU, CUD, CUF, CUB: n cells (at least one), stopping at the text area's
// edges.
void moveBy(Run& run, char direction, const std::string& b) {
  ScreenModel& screen = run.io.console.screen();
  int n = std::max(numberAt(b, 2), 1);
  int column = screen.column(), row = screen.row();
  switch (direction) {
    case 'A': row = std::max(row - n, 1); break;
    case 'B': row = std::min(row + n, kTextRows); break;
    case 'C': column = std::min(column + n, kScreenColumns); break;
    case 'D': column = std::max(column - n, 1); break;
  }
  screen.moveTo(column, row);
}

// CPR to the caller: the cursor's row and column 1, then CR LF.
void reportCursor(Run& run) {
  if (!run.session.linkInUse) return;
  std::string reply =
      "\x1b[" + std::to_string(run.io.console.screen().row()) + ";1R" + kLineEnd;
  run.io.link.sendString(reply);
}

// EL: blanks from the cursor up to column 79; the cursor stays.
void eraseLine(Run& run) {
  ScreenModel& screen = run.io.console.screen();
  int column = screen.column(), row = screen.row();
  for (int c = column; c < kScreenColumns; ++c) screen.draw(' ');
  screen.moveTo(column, row);
}

void interpret(Run& run, char final, const std::string& b) {
  ScreenModel& screen = run.io.console.screen();
  TerminalState& t = run.term;
  switch (final) {
    // SGR: colours, bold and blink.
    case 'm':
      selectColours(run, b);
      break;
    // CUP (H) and HVP (f) place the cursor; F (CPL) and h (SM) are read the
    // same way, so ESC[?7h puts the cursor on row 7.
    case 'H': case 'h': case 'F': case 'f':
      placeCursor(run, b);
      break;
    // CUU, CUD, CUF, CUB: up, down, right, left.
    case 'A': case 'B': case 'C': case 'D':
      moveBy(run, final, b);
      break;
    // DSR: answered with a cursor position report (CPR).
    case 'n':
      reportCursor(run);
      break;
    // EL: the rest of the row blanked, whatever the parameter.
    case 'K':
      eraseLine(run);
      break;
    // ED: the text rows cleared and the cursor homed, whatever the parameter.
    case 'J':
      screen.clearRows(1, kTextRows);
      screen.moveTo(1, 1);
      break;
    // SCOSC and SCORC: the cursor saved and restored.
    case 's':
      t.savedColumn = screen.column();
      t.savedRow = screen.row();
      break;
    case 'u':
      screen.moveTo(std::clamp(t.savedColumn, 1, kScreenColumns),
                    std::clamp(t.savedRow, 1, kTextRows));
      break;
    default:
      break;  // not understood: dropped
  }
}

// The caller's keystroke cuts the output short while the cut is armed.
bool cutShort(Run& run) {
  TerminalState& t = run.term;
  if (t.outputCut == OutputCut::Cut) return true;
  if (t.outputCut != OutputCut::Armed || !run.session.linkInUse || !run.io.link.dataWaiting())
    return false;
  t.outputCut = OutputCut::NotArmed;
  run.io.link.purgeInput();
  sendText(run, kLineEnd + "`5--`6Cancel`5--" + kLineEnd);
  t.outputCut = OutputCut::Cut;
  return true;
}

}  // namespace

void applyLocalColours(Run& run, int fg, int bg) {
  run.io.console.screen().setColours(fg, bg);
  run.term.localFg = fg;
  run.term.localBg = bg;
}

void displayLocal(Run& run, const std::string& text) {
  ScreenModel& screen = run.io.console.screen();
  EscapeBuffer escape;
  bool inEscape = false;
  pollingStep(run);
  for (unsigned char ch : text) {
    if (run.session.linkInUse && run.io.link.carrierLost()) hangUp(run);
    if (cutShort(run)) break;
    // Row 25 belongs to the status line: the caller's text never reaches it.
    if (screen.row() > kTextRows) screen.moveTo(screen.column(), kTextRows);
    if (ch == '\n') continue;  // the console starts a new line on CR alone
    if (ch == '\b') {
      screen.moveTo(std::max(screen.column() - 1, 1), screen.row());
    } else if (ch == 27) {
      inEscape = true;
      escape.start();
    } else if (inEscape) {
      if (isLetter(ch)) {
        interpret(run, static_cast<char>(ch), escape.text());
        inEscape = false;
      } else {
        escape.append(static_cast<char>(ch));
      }
    } else {
      screen.put(ch);
    }
  }
  pollingStep(run);
}

}  // namespace qubix

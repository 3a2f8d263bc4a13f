#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include "platform/terminal_console.h"

// Before <term.h>, whose capability names are macros (columns, lines).
#include "platform/cp437.h"
#include "platform/hot.h"
#include "platform/view_painter.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <term.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// <term.h> defines capability names as macros; none may leak below.
#undef lines
#undef columns

namespace qubix {
namespace console {
namespace {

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
  auto ch = cp437Of(static_cast<char32_t>(code));
  if (!ch) return std::nullopt;
  return std::string(1, static_cast<char>(*ch));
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

QUBIX_HOT bool TerminalConsole::eligible() const {
  return outTty_ && !held_ && !detached_ && !finished_ && !startFailed_;
}

QUBIX_HOT bool TerminalConsole::keysLive() const { return eligible() && inTty_ && !keyboardGone_; }

QUBIX_HOT int TerminalConsole::inputFd() const { return keysLive() ? inFd_ : -1; }

QUBIX_HOT bool TerminalConsole::startView() { return screen_ || openView(); }

bool TerminalConsole::openView() {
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
  std::string cup = cap("cup");
  if (cup.empty()) return giveUp();
  strings.cursorTo = [cup](int row, int column) { return std::string(tiparm(cup.c_str(), row, column)); };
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

QUBIX_HOT void TerminalConsole::draw() {
  if (fullRedraw_) {
    set_term(asScreen(screen_));
    painter_->resize(LINES, COLS);
    fullRedraw_ = false;
  }
  writeAll(outFd_, painter_->paint(model_));
  model_.clearChanges();
}

QUBIX_HOT void TerminalConsole::refresh() {
  if (!startView()) return;
  if (model_.dirty || fullRedraw_) draw();
}

QUBIX_HOT std::optional<std::string> TerminalConsole::readKey() {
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
  writeAll(outFd_, console::lastScreenCopy(model_, utf8_));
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

#pragma once
// The sysop's console on the machine: the 80 x 25 screen model, shown on the
// sysop's terminal through ncursesw, and the local keyboard read from it.

#include <termios.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/console.h"

namespace qubix {

class TerminalConsole : public Console {
 public:
  // The sysop's terminal: keys from inFd, the view on outFd.
  explicit TerminalConsole(int inFd = 0, int outFd = 1);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  ScreenModel& screen() override { return model_; }
  std::optional<std::string> readKey() override;
  int inputFd() const override;
  void refresh() override;
  void restore() override;
  void detach() override;

  bool viewActive() const { return screen_ != nullptr; }

 private:
  bool eligible() const;
  bool keysLive() const;
  bool startView();
  void stopView(bool showLastScreen);
  void draw();

  ScreenModel model_;
  // The cells as the view last drew them: a redraw hands ncurses only the
  // cells that changed since, so a tick that changes the clock costs a few
  // cells, not the whole screen.
  std::array<Cell, kScreenColumns * kScreenRows> shown_{};
  bool shownValid_ = false;
  int inFd_, outFd_;
  bool outTty_, inTty_;
  bool detached_ = false;
  bool finished_ = false;     // restored: the view never comes back
  bool startFailed_ = false;
  bool keyboardGone_ = false; // the sysop's terminal hung up
  bool fullRedraw_ = false;
  bool utf8_ = false;
  bool altScreen_ = false;    // the terminal switches screens for the view
  int colours_ = 0;
  void* screen_ = nullptr;     // ncurses SCREEN*
  void* outFile_ = nullptr;   // FILE*, kept opaque to keep <cstdio> out
  void* inFile_ = nullptr;
  termios foundOut_{}, foundIn_{};
  bool haveOut_ = false, haveIn_ = false;
};

// Pure parts of the console, exposed for tests.
namespace console {

// The door's key for a key that ncurses decoded: a character (isKeyCode
// false: a Unicode character) or a KEY_ code (isKeyCode true). Nothing for
// keys the door does not know.
std::optional<std::string> doorKey(int code, bool isKeyCode);
// Code page 437 as Unicode (0 and 255 as a blank, controls as their glyphs).
char32_t cp437ToUnicode(std::uint8_t ch);
// The code page 437 character of a typed Unicode character, if any.
std::optional<std::uint8_t> unicodeToCp437(char32_t ch);
// Appends a character in UTF-8.
void appendUtf8(std::string& out, char32_t ch);
// A plain ASCII stand-in for terminals without Unicode.
char cp437ToAscii(std::uint8_t ch);

// How a cell's colours look on a terminal with the given number of colours
// (16 or more, 8, or 0 for none).
struct Look {
  int fg = 7, bg = 0;    // terminal colour numbers (ANSI order)
  bool bold = false;     // bright foreground on an 8-colour terminal
  bool blink = false;
  bool reverse = false;  // a coloured background on a terminal without colour
  int pair = 0;          // the colour pair that shows fg on bg
};
Look lookFor(const Cell& cell, int colours);
// The SGR sequence that shows a cell's colours (for the copy of the last
// screen written after the view is closed).
std::string sgrFor(const Cell& cell);
// The terminal colour (ANSI order) of a PC colour 0..7.
int ansiColour(int pc);

}  // namespace console
}  // namespace qubix

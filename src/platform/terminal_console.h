#pragma once
// The sysop's console on the machine: the 80 x 25 screen model, shown on the
// sysop's terminal, and the local keyboard read from it. This is the ncurses
// side: ncursesw sets the terminal up, decodes its keys and gives the
// terminal's own strings from terminfo; the view painter (view_painter.h)
// turns the model into the bytes of each redraw, written in one write.

#include <termios.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/console.h"
#include "platform/hot.h"

namespace qubix {
namespace console {
class ViewPainter;
}

class TerminalConsole : public Console {
 public:
  // When the view may first be drawn: at once, or only after attach() (while
  // outFd may still turn out to be the caller's line).
  enum class ViewStart { AtOnce, OnAttach };
  // The sysop's terminal: keys from inFd, the view on outFd.
  explicit TerminalConsole(int inFd = 0, int outFd = 1, ViewStart start = ViewStart::AtOnce);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  QUBIX_HOT ScreenModel& screen() override { return model_; }
  std::optional<std::string> readKey() override;
  int inputFd() const override;
  void refresh() override;
  void restore() override;
  void detach() override;
  void attach() override { held_ = false; }
  bool hasView() const override { return outTty_ && !detached_ && !finished_; }

  bool viewActive() const { return screen_ != nullptr; }

 private:
  bool eligible() const;
  bool keysLive() const;
  // True while the view runs; starts it the first time it is wanted.
  bool startView();
  // The start itself, off the path every tick takes.
  bool openView();
  void stopView(bool showLastScreen);
  void draw();

  ScreenModel model_;
  std::unique_ptr<console::ViewPainter> painter_;
  int inFd_, outFd_;
  bool outTty_, inTty_;
  bool detached_ = false;
  bool held_ = false;         // no view, no keys until attach()
  bool finished_ = false;     // restored: the view never comes back
  bool startFailed_ = false;
  bool keyboardGone_ = false; // the sysop's terminal hung up
  bool fullRedraw_ = false;
  bool utf8_ = false;
  bool altScreen_ = false;    // the terminal switches screens for the view
  void* screen_ = nullptr;     // ncurses SCREEN*
  void* keys_ = nullptr;       // ncurses WINDOW*: a pad, which reading never redraws
  void* outFile_ = nullptr;   // FILE*, kept opaque to keep <cstdio> out
  void* inFile_ = nullptr;
  termios foundOut_{}, foundIn_{};
  bool haveOut_ = false, haveIn_ = false;
};

// Pure parts of the console, exposed for tests.
namespace console {

// The door's key for a key that ncurses decoded: a character (isKeyCode
// false: a Unicode character, given as its code page 437 byte) or a KEY_ code
// (isKeyCode true: an extended key as NUL and its PC scan code). Nothing for
// keys the door does not know.
std::optional<std::string> doorKey(int code, bool isKeyCode);
// A terminfo string without its padding ("$<5>", "$<2*/>"): delays that
// only slow terminals of old needed, and that would show as text if written.
std::string withoutPadding(const std::string& text);

}  // namespace console
}  // namespace qubix

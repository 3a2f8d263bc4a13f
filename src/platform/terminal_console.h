#pragma once
// The sysop's console on the machine: the 80 x 25 screen model, shown on the
// sysop's terminal, and the local keyboard read from it. ncursesw sets the
// terminal up and decodes its keys; the view paints the terminal itself with
// the terminal's own strings from terminfo, one write a redraw.

#include <termios.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/console.h"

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

  ScreenModel& screen() override { return model_; }
  std::optional<std::string> readKey() override;
  int inputFd() const override;
  void refresh() override;
  void restore() override;
  void detach() override;
  void attach() override { held_ = false; }

  bool viewActive() const { return screen_ != nullptr; }

 private:
  bool eligible() const;
  bool keysLive() const;
  bool startView();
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
  bool operator==(const Look&) const = default;
};
Look lookFor(const Cell& cell, int colours);
// The SGR sequence that shows a cell's colours (for the copy of the last
// screen written after the view is closed).
std::string sgrFor(const Cell& cell);
// The terminal colour (ANSI order) of a PC colour 0..7.
int ansiColour(int pc);

// A terminfo string without its padding ("$<5>", "$<2*/>"): delays that
// only slow terminals of old needed, and that would show as text if written.
std::string withoutPadding(const std::string& text);

// What the view writes to draw: the terminal's own strings, taken from
// terminfo once when the view starts.
struct TerminalStrings {
  std::string clear;                 // clears the screen and homes the cursor
  std::string normal, bold, blink, reverse;
  std::string cursorTo;              // cup: row and column from 0
  std::array<std::string, 16> fg{};  // as many as `colours`
  std::array<std::string, 8> bg{};
  int colours = 0;                   // 16, 8 or 0, as lookFor takes them
  bool utf8 = true;                  // Unicode glyphs, or the ASCII stand-ins
  bool lastCellScrolls = false;      // writing the bottom-right cell scrolls
  int rows = kScreenRows, columns = kScreenColumns;  // the terminal's size
};

// Where the 80 x 25 screen sits on a terminal of any size. A larger terminal
// shows it centred. On fewer rows the top rows give way, never the status
// line (row 25), which stays on the terminal's last row. On fewer columns a
// row shows its left part, and the status line both its ends (the caller's
// alias and the time left) and gives up its middle. Rows and columns are
// 1-based; the view's own from its top-left cell.
class ViewLayout {
 public:
  ViewLayout(int rows, int columns);
  int height() const { return height_; }  // the view's rows and columns
  int width() const { return width_; }
  int top() const { return top_; }        // the terminal's row and column of
  int left() const { return left_; }      // the view's top-left cell
  // The screen's row and column that a cell of the view shows.
  int screenRow(int viewRow) const { return firstRow_ + viewRow - 1; }
  int screenColumn(int viewRow, int viewColumn) const;
  // The terminal's row and column for the screen's cursor: its own cell, or
  // the nearest one in view.
  std::pair<int, int> cursor(int column, int row) const;

 private:
  int height_, width_, top_, left_;
  int firstRow_;   // the screen's row at the view's top
  int statusLeft_;  // on a narrow terminal: the status line's columns from its left end
};

// Brings a terminal from what it last painted to the screen model: only the
// cells that changed, then the cursor, as one string to write at once.
class ViewPainter {
 public:
  explicit ViewPainter(TerminalStrings strings)
      : t_(std::move(strings)), layout_(t_.rows, t_.columns) {}
  std::string paint(const ScreenModel& model);
  // What the terminal shows is unknown (it was resized, say): the next paint
  // clears it and draws every cell.
  void invalidate() { valid_ = false; }
  void resize(int rows, int columns);
  const ViewLayout& layout() const { return layout_; }

 private:
  const Cell& cellAt(const ScreenModel& model, int row, int column) const;
  void moveTo(std::string& out, int row, int column);
  bool bridge(std::string& out, const ScreenModel& model, int row, int column);
  char32_t glyphOf(const Cell& cell) const;
  void setLook(std::string& out, const Look& look);

  TerminalStrings t_;
  ViewLayout layout_;
  std::array<Cell, kScreenColumns * kScreenRows> shown_{};  // by the view's cells
  bool valid_ = false;
  int row_ = 0, column_ = 0;   // the terminal's cursor, 1-based; 0: not known
  std::optional<Look> look_;   // the colours the terminal writes with now
};

}  // namespace console
}  // namespace qubix

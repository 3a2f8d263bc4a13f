#pragma once
// The sysop's view as bytes: what a terminal is sent to show the 80 x 25
// screen model, built from the model, what the terminal showed after the last
// paint and the terminal's own strings. Nothing here talks to the terminal or
// to ncurses; the console writes what it is given, one write a redraw.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/screen_model.h"

namespace qubix {
namespace console {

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

// The screen model as plain ANSI text, for a terminal that has left the view
// and would otherwise show nothing of the last screen: every row up to the
// last one with anything on it, each up to its last cell that is not a blank
// in light grey on black, its colours set where they change, ending in
// "ESC[0m CR LF". Glyphs in UTF-8, or their ASCII stand-ins.
std::string lastScreenCopy(const ScreenModel& model, bool utf8);

// What the view writes to draw: the terminal's own strings, taken from
// terminfo once when the view starts.
struct TerminalStrings {
  std::string clear;                 // clears the screen and homes the cursor
  std::string normal, bold, blink, reverse;
  // cup: the string that moves the cursor to a row and column counted from 0.
  std::function<std::string(int row, int column)> cursorTo;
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
  // Whether a row of the view shows the screen's columns 1..width() as
  // they are (all but the status line on a narrow terminal).
  bool showsColumnsAsTheyAre(int viewRow) const {
    return width_ == kScreenColumns || screenRow(viewRow) != kScreenRows;
  }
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
  explicit ViewPainter(TerminalStrings strings);
  // The bytes that make the terminal show the model: on the first paint (and
  // the first after invalidate or resize) a clear and every cell of the view;
  // after that the cells that changed since the last paint, then the cursor
  // moved to the model's. Only the rows the model marks as changed are read,
  // so the model's marks are to be cleared after each paint. Empty when
  // nothing changed. A terminal whose bottom-right cell scrolls never has
  // that cell written.
  // The bytes stay valid until the next paint.
  const std::string& paint(const ScreenModel& model);
  // What the terminal shows is unknown (it was resized, say): the next paint
  // clears it and draws every cell.
  void invalidate() { valid_ = false; }
  // The terminal's new size; the next paint clears it and lays the view out
  // anew.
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
  // What each code page 437 byte is drawn as, and whether the terminal draws
  // it two columns wide.
  std::array<char32_t, 256> glyphs_{};
  std::array<bool, 256> wide_{};
  // The last cursor motions built: a tick moves to the same two places every
  // second, and building a motion from terminfo's string costs more than
  // everything else a tick paints.
  struct Motion {
    int row = -1, column = -1;
    std::string text;
  };
  std::array<Motion, 16> motions_{};
  std::string out_;  // the last paint's bytes, its room kept for the next
  std::array<Cell, kScreenColumns * kScreenRows> shown_{};  // by the view's cells
  bool valid_ = false;
  int row_ = 0, column_ = 0;   // the terminal's cursor, 1-based; 0: not known
  std::optional<Look> look_;   // the colours the terminal writes with now
};

}  // namespace console
}  // namespace qubix

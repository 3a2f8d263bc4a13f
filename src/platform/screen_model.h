#pragma once
// The sysop's local screen: an 80 x 25 PC text screen. Row 25 is the status
// line. Every local output of the door writes here; the terminal view shows it
// and tests read it directly.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>

namespace qubix {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr int kTextRows = 24;  // rows shared with the caller

struct Cell {
  std::uint8_t ch = ' ';     // code page 437
  std::uint8_t fg = 7;       // 0..15
  bool blink = false;
  std::uint8_t bg = 0;       // 0..7
  bool operator==(const Cell&) const = default;
};

class ScreenModel {
 public:
  ScreenModel();

  // 1-based positions, clamped to the screen.
  const Cell& at(int column, int row) const {
    column = std::clamp(column, 1, kScreenColumns);
    row = std::clamp(row, 1, kScreenRows);
    return cells_[static_cast<size_t>((row - 1) * kScreenColumns + (column - 1))];
  }
  Cell& at(int column, int row) {
    column = std::clamp(column, 1, kScreenColumns);
    row = std::clamp(row, 1, kScreenRows);
    dirty = true;
    mark(row, column, column);
    return cells_[static_cast<size_t>((row - 1) * kScreenColumns + (column - 1))];
  }

  int column() const { return column_; }
  int row() const { return row_; }
  void moveTo(int column, int row);

  // Colours of the next written character. fg 16..31 means blinking fg-16.
  void setColours(int fg, int bg);
  void setForeground(int fg);
  void setBackground(int bg);
  int foreground() const { return fg_; }  // with 16 added when blinking
  int background() const { return bg_; }

  // Writes one character at the cursor like a PC console's TTY output:
  // CR starts the next line, BEL is silent, other characters are drawn and the
  // cursor advances, wrapping at column 80. The text area scrolls within rows
  // 1..bottom (24 for the door's text, 25 only when writing on row 25 itself).
  void put(std::uint8_t ch);
  // Draws a character at the cursor and advances without interpreting it.
  void draw(std::uint8_t ch);
  void write(const std::string& text);

  // Clears rows first..last to blanks in light grey on black.
  void clearRows(int first, int last);
  void clear() { clearRows(1, kScreenRows); moveTo(1, 1); }

  // The characters of one row, as bytes, for tests and messages.
  std::string rowText(int row) const;

  // Raised whenever a cell or the cursor changes; the view clears it.
  bool dirty = true;
  // The rows whose cells may have changed since clearChanges, bit r-1 for
  // row r: every cell reached for writing marks its row, so a view repaints
  // those rows alone and reads nothing of the others.
  std::uint32_t changedRows() const { return changedRows_; }
  // The columns of a marked row that may have changed, first to last: a
  // tick changes a character or two of the status line, and the view reads
  // no further.
  int changedFrom(int row) const { return changedFrom_[static_cast<size_t>(row - 1)]; }
  int changedTo(int row) const { return changedTo_[static_cast<size_t>(row - 1)]; }
  void clearChanges() {
    dirty = false;
    for (std::uint32_t rows = changedRows_; rows != 0; rows &= rows - 1) {
      auto r = static_cast<size_t>(std::countr_zero(rows));
      changedFrom_[r] = kScreenColumns + 1;
      changedTo_[r] = 0;
    }
    changedRows_ = 0;
  }

  // What happened to the screen, counted for the screen checks: scrolls of
  // the text area, characters drawn in column 80 (each wraps the cursor),
  // and clears.
  struct Counts {
    int scrolls = 0, wrapsAt80 = 0, clears = 0;
  } counts;

 private:
  void advance();
  void newLine();
  void markRows(int first, int last) {
    for (int r = first; r <= last; ++r) mark(r, 1, kScreenColumns);
  }
  void mark(int row, int first, int last) {
    auto r = static_cast<size_t>(row - 1);
    changedRows_ |= std::uint32_t{1} << r;
    changedFrom_[r] = static_cast<std::uint8_t>(std::min<int>(changedFrom_[r], first));
    changedTo_[r] = static_cast<std::uint8_t>(std::max<int>(changedTo_[r], last));
  }
  std::array<Cell, kScreenColumns * kScreenRows> cells_{};
  int column_ = 1, row_ = 1;
  int fg_ = 7, bg_ = 0;
  std::uint32_t changedRows_ = (std::uint32_t{1} << kScreenRows) - 1;
  std::array<std::uint8_t, kScreenRows> changedFrom_ = filled(1);
  std::array<std::uint8_t, kScreenRows> changedTo_ = filled(kScreenColumns);
  static constexpr std::array<std::uint8_t, kScreenRows> filled(int column) {
    std::array<std::uint8_t, kScreenRows> columns{};
    columns.fill(static_cast<std::uint8_t>(column));
    return columns;
  }
};

}  // namespace qubix

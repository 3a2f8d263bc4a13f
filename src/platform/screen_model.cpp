#include "platform/screen_model.h"

#include <algorithm>

#include "platform/hot.h"

namespace qubix {

ScreenModel::ScreenModel() { clear(); }

QUBIX_HOT void ScreenModel::moveTo(int column, int row) {
  column_ = std::clamp(column, 1, kScreenColumns);
  row_ = std::clamp(row, 1, kScreenRows);
  dirty = true;
}

QUBIX_HOT void ScreenModel::setColours(int fg, int bg) {
  setForeground(fg);
  setBackground(bg);
}
void ScreenModel::setForeground(int fg) { fg_ = fg & 31; }
void ScreenModel::setBackground(int bg) { bg_ = bg & 7; }

void ScreenModel::clearRows(int first, int last) {
  first = std::max(first, 1);
  last = std::min(last, kScreenRows);
  ++counts.clears;
  for (int r = first; r <= last; ++r)
    for (int c = 1; c <= kScreenColumns; ++c) cells_[(r - 1) * kScreenColumns + c - 1] = Cell{};
  if (first <= last) markRows(first, last);
  dirty = true;
}

QUBIX_HOT void ScreenModel::draw(std::uint8_t ch) {
  Cell& cell = at(column_, row_);
  cell.ch = ch;
  cell.fg = static_cast<std::uint8_t>(fg_ & 15);
  cell.blink = (fg_ & 16) != 0;
  cell.bg = static_cast<std::uint8_t>(bg_);
  advance();
}

void ScreenModel::advance() {
  if (column_ < kScreenColumns) {
    ++column_;
  } else {
    ++counts.wrapsAt80;
    column_ = 1;
    newLine();
  }
  dirty = true;
}

void ScreenModel::newLine() {
  // Row 25 is the status line: text written on rows 1..24 scrolls there and
  // never reaches it. Text written on row 25 itself stays on row 25.
  if (row_ == kScreenRows) return;
  if (row_ < kTextRows) {
    ++row_;
    return;
  }
  ++counts.scrolls;
  markRows(1, kTextRows);
  std::copy(cells_.begin() + kScreenColumns, cells_.begin() + kTextRows * kScreenColumns,
            cells_.begin());
  std::fill(cells_.begin() + (kTextRows - 1) * kScreenColumns,
            cells_.begin() + kTextRows * kScreenColumns, Cell{});
}

void ScreenModel::put(std::uint8_t ch) {
  switch (ch) {
    case '\r':  // the PC console starts the next line on CR
      column_ = 1;
      newLine();
      dirty = true;
      break;
    case 7:  // BEL: no sound on the model
      break;
    default:
      draw(ch);
  }
}

void ScreenModel::write(const std::string& text) {
  for (unsigned char ch : text) put(ch);
}

std::string ScreenModel::rowText(int row) const {
  std::string out;
  for (int c = 1; c <= kScreenColumns; ++c) out += static_cast<char>(at(c, row).ch);
  return out;
}

}  // namespace qubix

#include "platform/view_painter.h"

#include <algorithm>
#include <cstddef>
#include <cwchar>

#include "platform/cp437.h"
#include "platform/hot.h"

namespace qubix {
namespace console {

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
  sgr += ';';
  sgr += std::to_string(cell.fg >= 8 ? 90 + fg : 30 + fg);
  sgr += ';';
  sgr += std::to_string(40 + ansiColour(cell.bg));
  sgr += 'm';
  return sgr;
}

std::string lastScreenCopy(const ScreenModel& model, bool utf8) {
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
      std::string wanted = sgrFor(cell);
      if (wanted != sgr) copy += sgr = wanted;
      if (utf8)
        appendUtf8(copy, codePointOf(cell.ch));
      else
        copy += asciiOf(cell.ch);
    }
    copy += "\x1b[0m\r\n";
  }
  return copy;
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

QUBIX_HOT std::pair<int, int> ViewLayout::cursor(int column, int row) const {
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

ViewPainter::ViewPainter(TerminalStrings strings) : t_(std::move(strings)), layout_(t_.rows, t_.columns) {
  for (int ch = 0; ch < 256; ++ch) {
    auto byte = static_cast<std::uint8_t>(ch);
    char32_t glyph = t_.utf8 ? codePointOf(byte) : static_cast<char32_t>(asciiOf(byte));
    glyphs_[static_cast<size_t>(ch)] = glyph;
    wide_[static_cast<size_t>(ch)] = ::wcwidth(static_cast<wchar_t>(glyph)) > 1;
  }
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

QUBIX_HOT void ViewPainter::moveTo(std::string& out, int row, int column) {
  Motion& motion = motions_[static_cast<size_t>(row * 7 + column) % motions_.size()];
  if (motion.row != row || motion.column != column)
    motion = Motion{row, column, t_.cursorTo(row - 1, column - 1)};
  out += motion.text;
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

char32_t ViewPainter::glyphOf(const Cell& cell) const { return glyphs_[cell.ch]; }

QUBIX_HOT bool ViewPainter::bridge(std::string& out, const ScreenModel& model, int row,
                                   int column) {
  // A few unchanged cells in the colours already set are written again
  // rather than jumped over: fewer bytes than a cursor motion, and a line of
  // text reaches the terminal in one piece.
  constexpr int kLongestBridge = 6;
  if (row != row_ || column_ == 0 || column <= column_ || column - column_ > kLongestBridge || !look_)
    return false;
  for (int c = column_; c < column; ++c) {
    const Cell& cell = cellAt(model, row, c);
    if (lookFor(cell, t_.colours) != *look_ || wide_[cell.ch])
      return false;
  }
  for (int c = column_; c < column; ++c) appendUtf8(out, glyphOf(cellAt(model, row, c)));
  column_ = column;
  return true;
}

QUBIX_HOT const std::string& ViewPainter::paint(const ScreenModel& model) {
  std::string& out = out_;
  out.clear();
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
    // A row the model has not marked is passed over unread: after a tick
    // only the status line has changed, and the view wakes every second for
    // it.
    int screenRow = layout_.screenRow(viewRow);
    if (valid_ && !(model.changedRows() & (std::uint32_t{1} << (screenRow - 1)))) continue;
    // Within a row, the cells outside the columns the model marks are not
    // read either.
    int from = valid_ ? model.changedFrom(screenRow) : 1;
    int to = valid_ ? model.changedTo(screenRow) : kScreenColumns;
    bool asTheyAre = layout_.showsColumnsAsTheyAre(viewRow);
    int lastColumn = asTheyAre ? std::min(to, layout_.width()) : layout_.width();
    for (int viewColumn = asTheyAre ? from : 1; viewColumn <= lastColumn; ++viewColumn) {
      int screenColumn = layout_.screenColumn(viewRow, viewColumn);
      if (screenColumn < from || screenColumn > to) continue;
      int c = layout_.left() + viewColumn - 1;
      const Cell& cell = model.at(screenColumn, screenRow);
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
      if (c == t_.columns || wide_[cell.ch])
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
}  // namespace qubix

#pragma once
// Just enough of a terminal to read back what the sysop's view writes:
// cursor motion, clearing, colours and characters, with the cursor waiting
// after the last column (and the terminal scrolling if a character comes
// then on the last row).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "support/test_door.h"

namespace qubix::test {

struct TermCell {
  char32_t ch = ' ';
  int fg = -1, bg = -1;  // terminal colours; -1 before any was set
  bool bold = false, blink = false, reverse = false;
};

class FakeTerminal {
 public:
  // wholeSession: the bytes are all a terminal got from a real view (with
  // the set-up of ncurses around the painter's), in UTF-8; modes it sets and
  // character set choices are passed over.
  FakeTerminal(int rows, int columns, bool wholeSession = false)
      : rows_(rows), columns_(columns), wholeSession_(wholeSession), cells_(rows * columns) {}

  void feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      char ch = bytes[i];
      if (ch != '\x1b') {
        if (wholeSession_) {
          ASSERT_GE(static_cast<unsigned char>(ch), 0x20u) << "control " << int(ch);
          put(decodeUtf8(bytes, i));
        } else {
          put(static_cast<unsigned char>(ch));
        }
        continue;
      }
      ASSERT_LT(i + 1, bytes.size());
      if (wholeSession_ && bytes[i + 1] != '[') {
        // ESC ( B and the like choose character sets; ESC = and ESC > the
        // keypad's mode.
        ASSERT_NE(std::string("()=>").find(bytes[i + 1]), std::string::npos) << test::visible(bytes.substr(i, 8));
        i += bytes[i + 1] == '(' || bytes[i + 1] == ')' ? 2 : 1;
        continue;
      }
      ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences are expected";
      if (wholeSession_ && i + 2 < bytes.size() && (bytes[i + 2] == '?' || bytes[i + 2] == '>')) {
        size_t end = i + 3;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
        ASSERT_LT(end, bytes.size());
        i = end;  // a private mode
        continue;
      }
      size_t end = wholeSession_ ? bytes.find_first_not_of("0123456789;", i + 2) : bytes.find_first_of("HJm", i + 2);
      ASSERT_NE(end, std::string::npos);
      if (wholeSession_ && (bytes[end] == 't' || bytes[end] == 'h' || bytes[end] == 'l')) {  // window operations, modes
        i = end;
        continue;
      }
      if (wholeSession_ && bytes[end] == 'r') {  // a scrolling region, which homes the cursor
        row_ = column_ = 1;
        pending_ = false;
        i = end;
        continue;
      }
      ASSERT_NE(std::string("HJm").find(bytes[end]), std::string::npos) << test::visible(bytes.substr(i, end - i + 1));
      std::vector<int> args;
      std::string text = bytes.substr(i + 2, end - i - 2);
      for (size_t at = 0; !text.empty() && at <= text.size();) {
        size_t semi = text.find(';', at);
        args.push_back(std::stoi(text.substr(at, semi - at)));
        if (semi == std::string::npos) break;
        at = semi + 1;
      }
      switch (bytes[end]) {
        case 'H':
          row_ = args.empty() ? 1 : args[0];
          column_ = args.size() < 2 ? 1 : args[1];
          ASSERT_TRUE(row_ >= 1 && row_ <= rows_ && column_ >= 1 && column_ <= columns_);
          pending_ = false;
          break;
        case 'J': {
          // From the cursor to the end, or the whole screen.
          size_t from = args.empty() || args[0] == 0 ? static_cast<size_t>((row_ - 1) * columns_ + (column_ - 1)) : 0;
          ASSERT_TRUE(args.empty() || args[0] == 0 || args[0] == 2);
          for (size_t at = from; at < cells_.size(); ++at) cells_[at] = TermCell{' ', pen_.fg, pen_.bg};
          break;
        }
        case 'm':
          for (int n : args.empty() ? std::vector<int>{0} : args) {
            if (n == 0) pen_ = TermCell{};
            else if (n == 1) pen_.bold = true;
            else if (n == 5) pen_.blink = true;
            else if (n == 7) pen_.reverse = true;
            else if (n >= 30 && n <= 37) pen_.fg = n - 30;
            else if (n >= 90 && n <= 97) pen_.fg = n - 82;
            else if (n >= 40 && n <= 47) pen_.bg = n - 40;
            else if (n == 39) pen_.fg = -1;
            else if (n == 49) pen_.bg = -1;
            else FAIL() << "SGR " << n;
          }
          break;
      }
      i = end;
    }
  }
  const TermCell& at(int column, int row) const { return cells_[(row - 1) * columns_ + (column - 1)]; }
  // A row's characters in UTF-8, trailing blanks dropped.
  std::string rowText(int row) const {
    std::string text;
    for (int c = 1; c <= columns_; ++c) appendUtf8(text, at(c, row).ch);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  int row() const { return row_; }
  int column() const { return column_; }
  bool scrolled = false;

 private:
  static char32_t decodeUtf8(const std::string& bytes, size_t& i) {
    auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) return lead;
    int more = lead >= 0xE0 ? 2 : 1;
    char32_t ch = lead & (more == 2 ? 0x0F : 0x1F);
    for (int n = 0; n < more && i + 1 < bytes.size(); ++n) ch = (ch << 6) | (static_cast<unsigned char>(bytes[++i]) & 0x3F);
    return ch;
  }
  void put(char32_t ch) {
    if (pending_) {  // the cursor waited after the last column
      pending_ = false;
      column_ = 1;
      if (row_ == rows_) scrolled = true; else ++row_;
    }
    TermCell& cell = cells_[(row_ - 1) * columns_ + (column_ - 1)];
    cell = pen_;
    cell.ch = ch;
    if (column_ == columns_) pending_ = true; else ++column_;
  }
  int rows_, columns_;
  bool wholeSession_;
  std::vector<TermCell> cells_;
  TermCell pen_;
  int row_ = 1, column_ = 1;
  bool pending_ = false;
};


}  // namespace qubix::test

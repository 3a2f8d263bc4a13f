#include "screen_check.h"

#include <algorithm>
#include <cctype>

#include "platform/files.h"
#include "terminal/output.h"

namespace qubix::screens {
namespace {

std::string upper4(const std::string& line) {
  std::string c = line.substr(0, 4);
  for (char& ch : c) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return c;
}

bool isCommand(const std::string& line) {
  std::string c = upper4(line);
  return c == "%ESC" || c == "%CLS" || c == "%KEY";
}

// The numbers of an ANSI parameter text; an empty one counts as 0.
std::vector<int> numbers(const std::string& params) {
  std::vector<int> out;
  int value = 0;
  bool any = false;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      value = std::min(value * 10 + (c - '0'), 9999);
      any = true;
    } else if (c == ';') {
      out.push_back(value);
      value = 0;
      any = false;
    }
  }
  if (any || !out.empty() || params.empty()) out.push_back(value);
  return out;
}

constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

std::vector<LibraryScreen> readLibrary(const std::string& bytes) {
  std::vector<LibraryScreen> library;
  LibraryScreen* open = nullptr;
  for (const std::string& line : splitLines(bytes)) {
    if (!line.empty() && line[0] == '%' && !isCommand(line) && (!open || open->ended)) {
      std::string name = line.substr(1);
      name = name.substr(0, name.find_first_of(" \t"));
      library.push_back({name, {}, false});
      open = &library.back();
      continue;
    }
    if (!open || open->ended) continue;
    if (upper4(line) == "%ESC") open->ended = true;
    else open->lines.push_back(line);
  }
  return library;
}

const LibraryScreen* findScreen(const std::vector<LibraryScreen>& library, const std::string& name) {
  for (const LibraryScreen& s : library) {
    if (s.name.size() != name.size()) continue;
    if (std::equal(s.name.begin(), s.name.end(), name.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
        }))
      return &s;
  }
  return nullptr;
}

std::string expandColourCodes(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '`') {
      out += text[i];
    } else if (i + 1 < text.size()) {
      out += colourSequence(colourCodeNumber(text[i + 1]), 0);
      ++i;
    }
  }
  return out;
}

void Grid::clear() {
  for (GridCell& c : cells_) c = GridCell{};
  column_ = row_ = 1;
}

void Grid::moveTo(int column, int row) {
  column_ = std::clamp(column, 1, 80);
  row_ = std::clamp(row, 1, 24);
}

void Grid::newLine() {
  column_ = 1;
  if (row_ < 24) {
    ++row_;
    return;
  }
  scrolled = true;
  std::copy(cells_.begin() + 80, cells_.end(), cells_.begin());
  std::fill(cells_.end() - 80, cells_.end(), GridCell{});
}

void Grid::draw(std::uint8_t ch) {
  GridCell& c = cells_[index(column_, row_)];
  c.ch = ch;
  c.fg = static_cast<std::uint8_t>(fg_);
  c.bg = static_cast<std::uint8_t>(bg_);
  c.drawn = true;
  if (column_ == 80) {
    drewColumn80 = true;
    newLine();
  } else {
    ++column_;
  }
}

void Grid::sequence(const std::string& params, char final) {
  std::vector<int> n = numbers(params);
  int first = n.empty() ? 0 : n[0];
  switch (final) {
    case 'm':  // SGR
      for (int p : n) {
        if (p == 0) bold_ = 0, ansiFg_ = 37, ansiBg_ = 40;
        else if (p == 1) bold_ = 1;
        else if (p >= 30 && p <= 37) ansiFg_ = p;
        else if (p >= 40 && p <= 47) ansiBg_ = p;
      }
      fg_ = kAnsiToPc[ansiFg_ - 30] + 8 * bold_;
      bg_ = kAnsiToPc[ansiBg_ - 40];
      break;
    case 'H': case 'h': case 'F': case 'f':  // CUP
      moveTo(n.size() > 1 ? n[1] : 1, first);
      break;
    case 'A': moveTo(column_, row_ - std::max(first, 1)); break;  // CUU
    case 'B': moveTo(column_, row_ + std::max(first, 1)); break;  // CUD
    case 'C': moveTo(column_ + std::max(first, 1), row_); break;  // CUF
    case 'D': moveTo(column_ - std::max(first, 1), row_); break;  // CUB
    case 'J':  // ED: the whole text area
      clear();
      ++clears;
      break;
    case 'K':  // EL: to column 79, column 80 is never written
      for (int c = column_; c < 80; ++c) cells_[index(c, row_)] = GridCell{' ', static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_), true};
      break;
    case 's': savedColumn_ = column_, savedRow_ = row_; break;
    case 'u': moveTo(savedColumn_, savedRow_); break;
    default: break;
  }
}

void Grid::send(const std::string& text) {
  bool inEscape = false;
  std::string params;
  for (unsigned char ch : expandColourCodes(text)) {
    if (ch == 10) continue;
    if (ch == 27) {
      inEscape = true;
      params.clear();
      continue;
    }
    if (inEscape) {
      if (std::isalpha(ch)) {
        std::string p = !params.empty() && params[0] == '[' ? params.substr(1) : params;
        sequence(p, static_cast<char>(ch));
        inEscape = false;
      } else {
        params += static_cast<char>(ch);
      }
      continue;
    }
    if (ch == 13) newLine();
    else if (ch == 8) column_ = std::max(1, column_ - 1);
    else if (ch == 7) continue;
    else draw(ch);
  }
}

void Grid::play(const LibraryScreen& screen) {
  for (const std::string& line : screen.lines) {
    std::string c = upper4(line);
    if (c == "%CLS" || c == "%KEY") {
      keyWaits += c == "%KEY";
      ++clears;
      clear();
      continue;
    }
    send(line + "\r\n");
  }
}

std::string Grid::rowText(int row) const {
  std::string out;
  for (int c = 1; c <= 80; ++c) out += static_cast<char>(at(c, row).ch);
  return out;
}

std::string gridAsAnsi(const Grid& grid) {
  static const int pcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  std::string out = "\x1b[0m";
  for (int r = 1; r <= 24; ++r) {
    int last = 0;
    for (int c = 1; c <= 79; ++c)
      if (grid.at(c, r).ch != ' ' || grid.at(c, r).bg != 0) last = c;
    int fg = -1, bg = -1;
    for (int c = 1; c <= last; ++c) {
      const GridCell& cell = grid.at(c, r);
      if (cell.fg != fg || cell.bg != bg) {
        fg = cell.fg;
        bg = cell.bg;
        out += "\x1b[0;" + std::string(fg >= 8 ? "1;" : "") + std::to_string(30 + pcToAnsi[fg & 7]) + ";" +
               std::to_string(40 + pcToAnsi[bg & 7]) + "m";
      }
      out += static_cast<char>(cell.ch);
    }
    out += "\x1b[0m\r\n";
  }
  return out;
}

}  // namespace qubix::screens

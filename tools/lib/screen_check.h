#pragma once
// Reading a screen library and playing a screen onto an 80 x 24 grid the way
// the door's local display shows it: colour codes expanded, CR starting the
// next line, LF ignored, and the ANSI cursor, colour and erase sequences.
// What it records tells whether a screen fits: a character drawn in column
// 80 (the cursor wraps), a line end on row 24 (the screen scrolls, and the
// status line on row 25 would be pushed), and which cells were drawn.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qubix::screens {

struct LibraryScreen {
  std::string name;                // as in its header line, without "%"
  std::vector<std::string> lines;  // up to the end mark, commands included
  bool ended = false;              // a "%ESC" line closes it
};

// The screens of a library file, in file order. Lines end with CR LF or LF.
std::vector<LibraryScreen> readLibrary(const std::string& bytes);
const LibraryScreen* findScreen(const std::vector<LibraryScreen>& library, const std::string& name);

struct GridCell {
  std::uint8_t ch = ' ';
  std::uint8_t fg = 7, bg = 0;
  bool drawn = false;
};

class Grid {
 public:
  Grid() { clear(); }
  // Plays one screen: its lines each followed by CR LF, its commands.
  void play(const LibraryScreen& screen);
  // Plays text as sendText would hand it to the local display.
  void send(const std::string& text);
  void moveTo(int column, int row);
  void setColours(int fg, int bg) { fg_ = fg; bg_ = bg; }

  const GridCell& at(int column, int row) const { return cells_[index(column, row)]; }
  int column() const { return column_; }
  int row() const { return row_; }
  std::string rowText(int row) const;

  bool scrolled = false;      // a line end or wrap on row 24
  bool drewColumn80 = false;  // a character in column 80
  int clears = 0;             // ESC[J and %CLS
  int keyWaits = 0;           // %KEY lines

 private:
  static size_t index(int column, int row) { return static_cast<size_t>((row - 1) * 80 + column - 1); }
  void clear();
  void newLine();
  void draw(std::uint8_t ch);
  void sequence(const std::string& params, char final);

  std::array<GridCell, 80 * 24> cells_{};
  int column_ = 1, row_ = 1;
  int fg_ = 7, bg_ = 0;
  int bold_ = 0, ansiFg_ = 37, ansiBg_ = 40;
  int savedColumn_ = 1, savedRow_ = 1;
};

// The PC colour (0..15) of a colour code character, and the expansion of
// colour codes into ANSI colour sequences, both as the door does it.
std::string expandColourCodes(const std::string& text);

// The grid as ANSI art: each row's cells with their colours, for a renderer
// of ANSI art such as ansilove.
std::string gridAsAnsi(const Grid& grid);

}  // namespace qubix::screens

// qubix-screens: checks a screen library and turns its screens into ANSI art.
//
//   qubix-screens check QX.MOD
//       every screen: closed by %ESC, nothing in column 80, no line end on
//       row 24 (which would scroll the screen and push the status line);
//       every key wait leaves the cursor on row 20 or above (a chat's
//       break-in or the caller's echoed keys do not scroll the screen) in a
//       colour that shows;
//       and every screen the door shows over another without clearing
//       first covers or clears each cell it relies on
//   qubix-screens ans QX.MOD [STEP...] > picture.ans
//       plays the steps onto one screen and writes it as ANSI art; a step is
//       a screen name, "--text COL ROW TEXT" (colour codes allowed), or
//       "--room FILE LEVEL ROOM" (that room's board as the door draws it)

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/room_data.h"
#include "core/rules.h"
#include "platform/files.h"
#include "screen_check.h"
#include "zone_set.h"

namespace {

using namespace qubix;
using namespace qubix::screens;

int usage() {
  std::cerr << "usage: qubix-screens check LIBRARY\n"
               "       qubix-screens ans LIBRARY [NAME | --text COL ROW TEXT | --room FILE LEVEL ROOM]...\n";
  return 2;
}

bool readFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  bytes = s.str();
  return true;
}

int check(const std::string& path) {
  std::string bytes;
  if (!readFile(path, bytes)) {
    std::cerr << "qubix-screens: cannot read " << path << "\n";
    return 2;
  }
  auto library = readLibrary(bytes);
  int bad = 0;
  for (const LibraryScreen& s : library) {
    Grid grid;
    grid.play(s);
    std::string problems;
    if (!s.ended) problems += " no %ESC line (runs on into the next screens)";
    if (grid.drewColumn80()) problems += " draws in column 80";
    if (grid.scrolled()) problems += " scrolls the screen (a line end on row 24)";
    problems += checkKeyWaits(s);
    std::printf("%-14s %s\n", s.name.c_str(), problems.empty() ? "fits" : problems.c_str());
    bad += !problems.empty();
  }
  std::printf("%zu screens, %d with problems\n", library.size(), bad);
  std::vector<std::string> over = checkShownOver(library);
  for (const std::string& line : over) std::printf("%s\n", line.c_str());
  return bad || !over.empty() ? 1 : 0;
}

// The board of a room, drawn with the door's glyphs and phase colours.
void drawRoom(Grid& grid, const rooms::Room& room) {
  static const int lit[7] = {1, 15, 10, 12, 11, 13, 14};
  static const int back[7] = {0, 7, 2, 4, 3, 5, 6};
  GameState game;
  game.boardText = room.board;
  game.phaseText = room.phases;
  for (int c = 1; c <= kCells; ++c) {
    grid.moveTo(5 + 2 * ((c - 1) % kBoardColumns), 3 + (c - 1) / kBoardColumns);
    unsigned char z = cellCharacter(game, c);
    int zone = zoneNumber(z);
    if (!zone) {
      grid.setColours(7, 0);
      grid.send("  ");
      continue;
    }
    auto differs = [&](Side s) {
      int n = neighbourCell(c, s);
      return n && cellCharacter(game, n) != z;
    };
    auto same = [&](Side s) {
      int n = neighbourCell(c, s);
      return n && cellCharacter(game, n) == z;
    };
    std::string glyph;
    int edge = 1;
    if (differs(Side::Right) && differs(Side::Above)) glyph = "\xdf\xdb", edge = 2;
    else if (differs(Side::Right) && same(Side::Below)) glyph = " \xdb", edge = 2;
    else if (differs(Side::Right)) glyph = "\xdc\xdb", edge = 2;
    else if (differs(Side::Left) && differs(Side::Below)) glyph = "\xdb\xdc";
    else if (differs(Side::Left) && same(Side::Above)) glyph = "\xdb ";
    else if (differs(Side::Left)) glyph = std::string(1, static_cast<char>(z)) + "\xdf";
    else if (differs(Side::Below)) glyph = "\xdc\xdc", edge = 2;
    else if (differs(Side::Above)) glyph = "\xdf\xdf";
    else glyph = "  ";
    int p = std::min(zonePhase(game, zone), 6);
    grid.setColours(edge == 1 || p == 0 ? lit[p] : 8, back[p]);
    grid.send(glyph);
  }
}

int ans(const std::vector<std::string>& args) {
  std::string bytes;
  if (!readFile(args[0], bytes)) {
    std::cerr << "qubix-screens: cannot read " << args[0] << "\n";
    return 2;
  }
  auto library = readLibrary(bytes);
  Grid grid;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--text" && i + 3 < args.size()) {
      grid.moveTo(std::stoi(args[i + 1]), std::stoi(args[i + 2]));
      grid.send(args[i + 3]);
      i += 3;
    } else if (args[i] == "--room" && i + 3 < args.size()) {
      auto set = rooms::readRoomSet(args[i + 1]);
      drawRoom(grid, rooms::roomAt(set, std::stoi(args[i + 2]), std::stoi(args[i + 3])));
      i += 3;
    } else if (const LibraryScreen* s = findScreen(library, args[i])) {
      grid.play(*s);
    } else {
      std::cerr << "qubix-screens: no screen " << args[i] << "\n";
      return 2;
    }
  }
  std::cout << gridAsAnsi(grid);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 2 && args[0] == "check") return check(args[1]);
    if (args.size() >= 2 && args[0] == "ans") return ans({args.begin() + 1, args.end()});
  } catch (const std::exception& e) {
    std::cerr << "qubix-screens: " << e.what() << "\n";
    return 2;
  }
  return usage();
}

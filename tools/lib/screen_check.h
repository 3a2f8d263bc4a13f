#pragma once
// Reading a screen library and playing its screens the way the door shows
// them: each line as one output through the door's own colour-code expansion
// and ANSI interpretation onto the door's screen model, %CLS and %KEY as the
// door's clear. What it records tells whether a screen fits: a character
// drawn in column 80 (the cursor wraps), a line end on row 24 (the screen
// scrolls, and the status line on row 25 would be pushed), which cells were
// drawn, and, for a screen the door shows over another without clearing,
// which cells it relies on but leaves as they were.

#include <string>
#include <vector>

#include "core/ansi_interpreter.h"
#include "platform/screen_model.h"

namespace qubix::screens {

struct LibraryScreen {
  std::string name;                // as in its header line, without "%"
  std::vector<std::string> lines;  // up to the end mark, commands included
  bool ended = false;              // a "%ESC" line closes it
};

// The screens of a library file, in file order. Lines end with CR LF or LF.
std::vector<LibraryScreen> readLibrary(const std::string& bytes);
const LibraryScreen* findScreen(const std::vector<LibraryScreen>& library, const std::string& name);

struct Area {
  int c1, r1, c2, r2;
};

// The text area as the door's local display shows it. Beside the picture it
// keeps a second model, played alike, whose cells start as a mark no output
// can draw: a cell that has lost the mark was drawn or cleared.
class Grid {
 public:
  Grid();
  // Plays one screen as the door's showScreen does; with untilKeyWait it
  // stops at the first %KEY line, where the caller first looks at it.
  void play(const LibraryScreen& screen, bool untilKeyWait = false);
  // One output, as sendText hands it to the local display.
  void send(const std::string& text);
  // The door's clearScreen, as the local display sees it.
  void clearScreen();
  // Fills an area with a mark, as the door's own writes fill its places.
  void mark(const Area& area);
  void moveTo(int column, int row);
  void setColours(int fg, int bg);
  // From here on, drawn() and the counts below tell only what comes after
  // this call.
  void forgetDrawn();

  const Cell& at(int column, int row) const { return shown_.at(column, row); }
  bool drawn(int column, int row) const;
  int column() const { return shown_.column(); }
  int row() const { return shown_.row(); }
  std::string rowText(int row) const { return shown_.rowText(row); }

  bool scrolled() const { return shown_.counts.scrolls > 0; }  // a line end or wrap on row 24
  bool drewColumn80() const { return shown_.counts.wrapsAt80 > 0; }
  int clears() const { return shown_.counts.clears; }  // ESC[J and the door's clears
  int keyWaits() const { return keyWaits_; }            // %KEY lines
  int foreground() const { return shown_.foreground(); }
  int background() const { return shown_.background(); }

  // Where each %KEY line waited: the cursor and its colours.
  struct KeyWait {
    int column, row, fg, bg;
  };
  const std::vector<KeyWait>& keyWaitsAt() const { return waits_; }

 private:
  ScreenModel shown_, drawn_;
  AnsiState shownState_, drawnState_;
  int keyWaits_ = 0;
  std::vector<KeyWait> waits_;
};

// A screen the door shows without clearing first, and the screens (each
// with the door's writes on it) that it can be shown over.
struct Before {
  std::string what;
  std::vector<std::string> screens;  // shown in turn after a clear
  std::vector<Area> writes;          // the places the door then writes to
};
struct ShownOver {
  std::string screen;
  std::vector<Before> befores;
};
// Every such screen of the door, from its menus, play, sign-up, wall and
// scores.
const std::vector<ShownOver>& screensShownOver();

// The screen before, as a Grid; false when a screen it names is missing.
bool buildBefore(const std::vector<LibraryScreen>& library, const Before& before, Grid& grid);

// The cells that screen, shown over before, relies on but leaves from
// before: within the rectangle of what it draws until the caller first looks
// at it (its first %KEY, or its end), a cell it neither draws nor clears
// while something other than a blank stands there.
struct Leftovers {
  int count = 0;
  int column = 0, row = 0;  // the first, row by row
};
Leftovers leftFromBefore(const Grid& before, const LibraryScreen& screen);

// Where a key wait leaves the cursor, the caller's key is echoed, and the
// sysop's chat break-in starts with four line ends: on a row below this one
// a break-in scrolls the screen, and nothing draws it again after the chat.
inline constexpr int kLowestKeyWaitRow = 20;

// The screens after which the door waits for a key at the cursor the screen
// left, with what the door sends in between (the menu's backspace).
struct WaitingScreen {
  std::string screen;
  std::string sentBefore;
};
const std::vector<WaitingScreen>& screensWaitingForKey();

// What is wrong with the places where screen waits for a key (its %KEY
// lines, and its end when the door waits after it): the cursor below
// kLowestKeyWaitRow or in column 80, or its colour unseen (the same
// foreground as background). Empty when nothing is.
std::string checkKeyWaits(const LibraryScreen& screen);

// One line per screen shown over another that leaves cells from before;
// empty when there is none.
std::vector<std::string> checkShownOver(const std::vector<LibraryScreen>& library);

// The grid as ANSI art: each row's cells with their colours, for a renderer
// of ANSI art such as ansilove.
std::string gridAsAnsi(const Grid& grid);

}  // namespace qubix::screens

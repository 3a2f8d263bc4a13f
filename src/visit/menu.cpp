#include "visit/menu.h"

#include <string>

#include "game/play.h"
#include "records/high_scores.h"
#include "records/player_file.h"
#include "records/record_file.h"
#include "terminal/exits.h"
#include "terminal/keys.h"
#include "terminal/output.h"
#include "terminal/screen_library.h"
#include "terminal/status_line.h"
#include "terminal/tick.h"
#include "visit/scores.h"
#include "visit/wall.h"

namespace qubix {
namespace {

const std::string kEscape = "\x1b";
const std::string kBackspace = "\b";

// The player list: three columns of ten, ten and eight aliases.
constexpr int kListTop = 13, kListBottom = 22, kListLastRow = 20;
constexpr int kListFirstColumn = 5, kListColumnStep = 25, kListLastColumn = 50;

// The zone-set chooser writes each title beside its letter inside the box of
// its screen, rows 9 to 20: up to twelve in one column with the titles from
// column 9, more in two columns of half the list each. A title is cut to its
// column's width, so it never runs into the next column or off the box.
constexpr int kChooserTop = 9, kChooserRows = 12;
constexpr int kChooserTitleColumn = 9, kChooserSecondColumn = 46;
constexpr int kChooserWide = 68, kChooserNarrow = 31;
constexpr int kChooserLabel = 4;  // "[A] " before the title

// A single letter A..Z (either case): its number from 1, else 0.
int letterNumber(const std::string& key) {
  if (key.size() != 1) return 0;
  char ch = upperCase(key)[0];
  return ch >= 'A' && ch <= 'Z' ? ch - 'A' + 1 : 0;
}

// The part of a colour-coded text that shows width characters, its colour
// codes kept.
std::string shownPart(const std::string& text, int width) {
  std::string out;
  int shown = 0;
  for (size_t i = 0; i < text.size() && shown < width; ++i) {
    out += text[i];
    if (text[i] != '`') {
      ++shown;
    } else if (i + 1 < text.size()) {
      out += text[++i];
    }
  }
  return out;
}

void showZoneSetTitles(Run& run) {
  const std::vector<ZoneSet>& sets = run.session.zoneSets;
  int count = static_cast<int>(sets.size());
  bool twoColumns = count > kChooserRows;
  int perColumn = twoColumns ? (count + 1) / 2 : kChooserRows;
  int width = twoColumns ? kChooserNarrow : kChooserWide;
  for (int i = 0; i < count; ++i) {
    int column = i < perColumn ? kChooserTitleColumn : kChooserSecondColumn;
    int row = kChooserTop + i % perColumn;
    moveCursor(run, column - kChooserLabel, row);
    sendText(run, std::string("`8[`%") + static_cast<char>('A' + i) + "`8] `7");
    sendText(run, shownPart(sets[static_cast<size_t>(i)].title, width));
  }
}

}  // namespace

void showStartScreen(Run& run) {
  clearScreen(run);
  showScreen(run, kScreenLibrary, "QX1.ANS");
  waitKey(run);
  clearScreen(run);
}

int mainMenu(Run& run) {
  for (;;) {
    clearScreen(run);
    bool redraw = false;
    while (!redraw) {
      showScreen(run, kScreenLibrary, "QX9.ANS");
      sendText(run, kBackspace);
      for (;;) {
        std::string key = upperCase(waitKey(run));
        if (key == "R") {
          showScreen(run, kScreenLibrary, "QX10.ANS");
          if (askYesNo(run) == "Y") return kResetAndBegin;
          break;  // the menu again, over what is on the screen
        }
        if (key == "Q") hangUp(run);
        if (key == "B") return kBeginGame;
        if (key == "L") {
          listPlayers(run);
        } else if (key == "W") {
          showWall(run);
        } else if (key == "S") {
          showScores(run);
        } else if (key == "I") {
          showScreen(run, kScreenLibrary, "I1.ANS");
        } else if (key == "A") {
          clearScreen(run);
          showScreen(run, kScreenLibrary, "QX17.ANS");
        } else {
          continue;  // an unknown key is swallowed
        }
        redraw = true;
        break;
      }
    }
  }
}

std::string askYesNo(Run& run) {
  for (;;) {
    std::string key = upperCase(waitKey(run));
    if (key == kEscape || key == "N") return "N";
    if (key == "Y") return "Y";
    // A caller's cursor key showed nothing: there is nothing to take back.
    if (isSequenceKey(key)) continue;
    sendText(run, kBackspace);
  }
}

void listPlayers(Run& run) {
  clearScreen(run);
  showScreen(run, kScreenLibrary, "QX8.ANS");

  int column = kListFirstColumn, row = kListTop;
  bool pageHasEntry = false;
  auto startPage = [&] {
    showScreen(run, kScreenLibrary, "QX11.ANS");
    column = kListFirstColumn;
    row = kListTop;
    pageHasEntry = false;
  };
  startPage();
  // Read a piece at a time (a missing file is created empty); the lock is
  // not held while a page waits for its key.
  forEachPlayer(run, [&](const NumberedEntry& entry) {
    safePoint(run);
    moveCursor(run, column, row);
    sendText(run, entry.entry.alias);
    pageHasEntry = true;
    if (++row > kListBottom) {
      row = kListTop;
      column += kListColumnStep;
    }
    if (column > kListLastColumn && row > kListLastRow) {
      flushInput(run);
      waitKey(run);
      startPage();
    }
  });
  flushInput(run);
  if (pageHasEntry) waitKey(run);
}

void chooseZoneSet(Run& run) {
  GameState& g = run.game;
  g.roomFile.clear();
  sendText(run, "`7");
  clearScreen(run);
  showScreen(run, kScreenLibrary, "QX3.ANS");
  showZoneSetTitles(run);
  const std::vector<ZoneSet>& sets = run.session.zoneSets;
  for (;;) {
    moveCursor(run, 60, 22);
    sendText(run, "`%");
    int k = 0;
    for (;;) {
      std::string key = upperCase(waitKey(run));
      if (key == kEscape) {
        g.gameResult = kLeftZoneSetChooser;
        return;
      }
      k = letterNumber(key);
      if (k != 0) break;
    }
    if (k > static_cast<int>(sets.size())) continue;
    const ZoneSet& chosen = sets[static_cast<size_t>(k - 1)];
    g.roomFile = chosen.roomFile;
    g.zoneSetTitle = chosen.title;
    run.player.progressFile = chosen.progressFile;
    return;
  }
}

}  // namespace qubix

#include "visit/menu.h"

#include <string>

#include "game/play.h"
#include "records/high_scores.h"
#include "records/record_file.h"
#include "terminal/exits.h"
#include "terminal/keys.h"
#include "terminal/output.h"
#include "terminal/screen_library.h"
#include "terminal/status_line.h"
#include "visit/scores.h"
#include "visit/wall.h"

namespace qubix {
namespace {

const std::string kLibrary = "QX.MOD";
const std::string kEscape = "\x1b";
const std::string kBackspace = "\b";

// The player list: three columns of ten, ten and eight aliases.
constexpr int kListTop = 13, kListBottom = 22, kListLastRow = 20;
constexpr int kListFirstColumn = 5, kListColumnStep = 25, kListLastColumn = 50;

// The zone-set chooser lists up to 16 titles in one column from row 9; a
// longer list is laid out in two columns of twelve with their letters.
constexpr int kChooserOneColumn = 16, kChooserRows = 12;

// A single letter A..Z (either case): its number from 1, else 0.
int letterNumber(const std::string& key) {
  if (key.size() != 1) return 0;
  char ch = upperCase(key)[0];
  return ch >= 'A' && ch <= 'Z' ? ch - 'A' + 1 : 0;
}

void showZoneSetTitles(Run& run) {
  const std::vector<ZoneSet>& sets = run.session.zoneSets;
  int count = static_cast<int>(sets.size());
  for (int i = 1; i <= count; ++i) {
    const std::string& title = sets[static_cast<size_t>(i - 1)].title;
    if (count <= kChooserOneColumn) {
      moveCursor(run, 9, 8 + i);
      sendText(run, title);
      continue;
    }
    int column = i <= kChooserRows ? 5 : 41;
    int row = 8 + (i <= kChooserRows ? i : i - kChooserRows);
    moveCursor(run, column, row);
    sendText(run, std::string("`%") + static_cast<char>('A' + i - 1) + "`8) `7");
    moveCursor(run, column + 4, row);
    sendText(run, title);
  }
}

}  // namespace

void showStartScreen(Run& run) {
  clearScreen(run);
  showScreen(run, kLibrary, "QX1.ANS");
  waitKey(run);
  clearScreen(run);
}

int mainMenu(Run& run) {
  for (;;) {
    clearScreen(run);
    bool redraw = false;
    while (!redraw) {
      showScreen(run, kLibrary, "QX9.ANS");
      sendText(run, kBackspace);
      for (;;) {
        std::string key = upperCase(waitKey(run));
        if (key == "R") {
          showScreen(run, kLibrary, "QX10.ANS");
          if (askYesNo(run) == "Y") return 2;
          break;  // the menu again, over what is on the screen
        }
        if (key == "Q") hangUp(run);
        if (key == "B") return 1;
        if (key == "L") {
          listPlayers(run);
        } else if (key == "W") {
          showWall(run);
        } else if (key == "S") {
          showScores(run);
        } else if (key == "I") {
          showScreen(run, kLibrary, "I1.ANS");
        } else if (key == "A") {
          clearScreen(run);
          showScreen(run, kLibrary, "QX17.ANS");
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
  // Reading the file creates it empty when it is missing.
  std::string data = readRecordFile(run, players::kFile, players::kLength);
  clearScreen(run);
  showScreen(run, kLibrary, "QX8.ANS");

  int column = kListFirstColumn, row = kListTop;
  bool pageHasEntry = false;
  auto startPage = [&] {
    showScreen(run, kLibrary, "QX11.ANS");
    column = kListFirstColumn;
    row = kListTop;
    pageHasEntry = false;
  };
  startPage();
  long count = recordsIn(data, players::kLength);
  for (long n = 1; n <= count; ++n) {
    safePoint(run);
    std::string entry = recordOf(data, n, players::kLength);
    if (trimBlanks(entry.substr(0, players::kTextLength)).size() < 5) continue;
    if (markedDeleted(entry)) continue;
    moveCursor(run, column, row);
    sendText(run, fieldText(entry, players::kAlias));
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
  }
  flushInput(run);
  if (pageHasEntry) waitKey(run);
}

void chooseZoneSet(Run& run) {
  GameState& g = run.game;
  g.roomFile.clear();
  sendText(run, "`7");
  clearScreen(run);
  showScreen(run, kLibrary, "QX3.ANS");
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

#include "visit/title.h"

#include <string>

#include "core/session_state.h"
#include "terminal/keys.h"
#include "terminal/output.h"
#include "terminal/screen_library.h"

namespace qubix {
namespace {

// Fifteen runs of five horizontal lines (code page 437, 196) in the colours
// white, grey, dark grey, grey, repeating.
std::string separatorBar() {
  static const char* const kColours[] = {"`%", "`7", "`8", "`7"};
  const std::string run(5, '\xC4');
  std::string bar;
  for (int i = 0; i < 15; ++i) bar += kColours[i % 4] + run;
  return bar;
}

void sendCentred(Run& run, int row, const std::string& line) {
  moveCursor(run, centreColumn(stripColourCodes(line)), row);
  sendText(run, line);
}

}  // namespace

void showTitle(Run& run) {
  const std::string bar = separatorBar();
  showScreen(run, kScreenLibrary, "QX8.ANS");

  moveCursor(run, 2, 8);
  sendText(run, bar);
  sendCentred(run, 9, "`% QUBIX: Version " + kVersion + " `8- `7a puzzle door for bulletin boards");
  sendCentred(run, 10, "`3Shift the lettered zones until every one stands at phase 1.");
  sendCentred(run, 11, "`3Levels of nine rooms, zone sets of levels, one table of scores.");
  sendCentred(run, 12, "`8Run by your sysop; every move counts.");
  moveCursor(run, 2, 13);
  sendText(run, bar);

  sendCentred(run, 14, "`!WARNING: `3This game is designed for people who like a challenge, because");
  sendCentred(run, 15, "`3Qubix is 100% Challenge. If you don't like to solve puzzles,");
  sendCentred(run, 16, "`3you shouldn't even try to play this game. You'll just end up giving up.");
  sendCentred(run, 17,
              "`!If you have the patience of Job and wisdom of Solomon, please proceed. `%;)");
  moveCursor(run, 2, 18);
  sendText(run, bar + kLineEnd);

  // The sysop at the console gets the local-mode page as well.
  if (run.session.localMode() && !run.session.linkInUse) showScreen(run, kScreenLibrary, "T2.Ans");
  waitKey(run);
}

}  // namespace qubix

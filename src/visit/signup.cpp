#include "visit/signup.h"

#include <string>

#include "core/alias_rules.h"
#include "records/player_file.h"
#include "records/record_file.h"
#include "terminal/exits.h"
#include "terminal/keys.h"
#include "terminal/line_editor.h"
#include "terminal/output.h"
#include "terminal/screen_library.h"
#include "terminal/status_line.h"
#include "visit/menu.h"

namespace qubix {
namespace {

[[noreturn]] void farewell(Run& run) {
  sendText(run, "`7");
  clearScreen(run);
  showScreen(run, kScreenLibrary, "QX5.ANS");
  flushInput(run);
  waitKey(run);
  clearScreen(run);
  hangUp(run);
}

bool introductionAccepted(Run& run) {
  for (const char* screen : {"SCREEN1.ANS", "SCREEN2.ANS", "SCREEN3.ANS", "SCREEN4.ANS"}) {
    showScreen(run, kScreenLibrary, screen);
    setColour(run, 0, 0, 0);
    if (askYesNo(run) == "N") return false;
  }
  return true;
}

void sendTaken(Run& run) {
  sendText(run, kLineEnd + kLineEnd + "`%Somebody is using that name already!");
}

}  // namespace

void signUp(Run& run) {
  clearScreen(run);
  if (!introductionAccepted(run)) farewell(run);

  sendText(run, "`7");
  clearScreen(run);
  showScreen(run, kScreenLibrary, "QX8.ANS");
  showScreen(run, kScreenLibrary, "QX6.ANS");
  moveCursor(run, 1, 11);
  sendText(run,
           "`!By what name will you be known?  If you know how to use the Marvane-style" + kLineEnd);
  sendText(run, "`!Color Codes, you may put them in your name as well.");

  for (;;) {
    sendText(run, kLineEnd + kLineEnd + "`%Your name will be `7(<Enter> alone to escape): ");
    showInputField(run, kAliasLength + 1);
    std::string alias = trimRight(editLine(run, kAliasLength));
    AliasFault fault = aliasFault(alias);
    if (fault == AliasFault::TooShort) farewell(run);
    if (fault == AliasFault::Tilde) {
      sendText(run, "`7");
      continue;
    }

    sendText(run, "`7" + kLineEnd + kLineEnd);
    sendText(run, "`7You have selected your name to be: `3" + alias + kLineEnd);
    sendText(run, "`7Is this what you want? (Y/N): ");
    if (askYesNo(run) == "N") continue;

    // An alias that reads "DELETED" would mark the player's own progress
    // records as free slots. The test for a taken alias and the new entry
    // are one locked step, so two callers signing up at once never share an
    // entry or an alias.
    if (fault != AliasFault::None || addPlayer(run, run.session.bbsName, alias) == 0) {
      sendTaken(run);
      continue;
    }
    run.player.alias = alias;
    return;
  }
}

}  // namespace qubix

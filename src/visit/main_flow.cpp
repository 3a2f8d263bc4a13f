#include "visit/main_flow.h"

#include <optional>
#include <string>
#include <vector>

#include "game/play.h"
#include "game/room_file.h"
#include "game/score_offer.h"
#include "records/default_files.h"
#include "records/player_file.h"
#include "records/daily_event.h"
#include "records/zone_set_list.h"
#include "terminal/exits.h"
#include "terminal/tick.h"
#include "visit/command_line.h"
#include "visit/maintenance.h"
#include "visit/menu.h"
#include "visit/session_link.h"
#include "visit/signup.h"
#include "visit/title.h"

namespace qubix {
namespace {

constexpr int kMostProgressRetries = 10;

// The daily event runs when the date of the last one is not today.
void checkTheDate(Run& run) {
  if (readEventDate(run) != run.io.clock.date()) dailyMaintenance(run);
}

// The caller's progress record in the chosen zone set,
// created when missing. Each failed search writes a fresh record into the
// free slot it found and searches again.
void findProgressRecord(Run& run) {
  SessionState& s = run.session;
  PlayerState& p = run.player;
  s.errorContext = "Error in Open Stats";
  s.retryCount = 0;
  for (;;) {
    safePoint(run);
    findProgress(run, p.alias);
    if (!p.foundName.empty()) break;
    s.errorContext = "Error in Init-Game";
    clearProgress(run, p.freeSlot);
    if (++s.retryCount > kMostProgressRetries)
      failWith(run, "Could not read in Player from " + p.progressFile);
  }
  p.progressRecord = p.freeSlot;
  p.score = 0;
  s.scoreOffered = false;
}

void startUp(Run& run, const std::string& tail) {
  SessionState& s = run.session;
  parseCommandLine(run, tail);  // the tick is installed, held, from here on
  openSession(run);

  s.errorContext = "Error Checking for New Player";
  s.lookupResult = lookupPlayer(run, s.bbsName, 1);
  run.player.alias = s.lookupResult.empty() ? "New Player!" : s.lookupResult;
  releaseTicks(run);
  ensureDefaultFiles(run);

  s.errorContext = "Error reading QUBIX.DAT";
  readZoneSetList(run);
  s.statusReady = 1;
  checkTheDate(run);

  showStartScreen(run);
  showTitle(run);
  if (s.lookupResult.empty()) {
    s.errorContext = "Error Generating New Player";
    signUp(run);
  }
}

[[noreturn]] void mainLoop(Run& run) {
  SessionState& s = run.session;
  GameState& g = run.game;
  for (;;) {
    safePoint(run);
    s.menuChoice = mainMenu(run);

    s.errorContext = "Error in Intro 1";
    g.gameResult = kNothing;
    chooseZoneSet(run);
    if (g.gameResult == kLeftZoneSetChooser) {
      // The score of the last game was offered when that game ended.
      if (!s.scoreOffered) offerScore(run);
      s.scoreOffered = true;
      continue;
    }

    readLevelCount(run);
    findProgressRecord(run);
    if (s.menuChoice == kResetAndBegin) {
      clearProgress(run, run.player.progressRecord);
      s.menuChoice = kBeginGame;
      findProgressRecord(run);
    }

    playGame(run);
    // Every way a game returns here has offered its score.
    s.scoreOffered = true;
  }
}

}  // namespace

void runDoor(Run& run, const std::string& tail) {
  try {
    startUp(run, tail);
    mainLoop(run);
  } catch (const FileError& e) {
    // The failing step's error context tells the sysop what went wrong.
    errorPath(run, e.what());
  }
}

}  // namespace qubix

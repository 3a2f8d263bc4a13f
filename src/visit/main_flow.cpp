#include "visit/main_flow.h"

#include <optional>
#include <string>
#include <vector>

#include "core/session_state.h"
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
  int retries = 0;
  ProgressSearch search;
  for (;;) {
    safePoint(run);
    search = findProgress(run, p.alias);
    if (search.found()) break;
    s.errorContext = "Error in Init-Game";
    clearProgress(run, search.record);
    if (++retries > kMostProgressRetries)
      failWith(run, "Could not read in Player from " + p.progressFile);
  }
  p.progressRecord = search.record;
  p.score = 0;
}

void startUp(Run& run, const std::string& tail) {
  SessionState& s = run.session;
  parseCommandLine(run, tail);  // the tick is installed, held, from here on
  openSession(run);

  s.errorContext = "Error Checking for New Player";
  std::string alias = lookupPlayer(run, s.bbsName, PlayerKey::BbsName);
  bool known = !alias.empty();
  run.player.alias = known ? alias : "New Player!";
  releaseTicks(run);
  ensureDefaultFiles(run);

  s.errorContext = "Error reading QUBIX.DAT";
  readZoneSetList(run);
  s.statusReady = 1;
  checkTheDate(run);

  showStartScreen(run);
  showTitle(run);
  if (!known) {
    s.errorContext = "Error Generating New Player";
    signUp(run);
  }
}

[[noreturn]] void mainLoop(Run& run) {
  SessionState& s = run.session;
  // The current game's score has gone to the high-score table; a later
  // Escape in the zone-set chooser does not offer it again.
  bool scoreOffered = false;
  for (;;) {
    safePoint(run);
    MenuChoice choice = mainMenu(run);

    s.errorContext = "Error in Intro 1";
    if (chooseZoneSet(run) == ZoneSetChoice::Left) {
      // The score of the last game was offered when that game ended.
      if (!scoreOffered) offerScore(run);
      scoreOffered = true;
      continue;
    }

    readLevelCount(run);
    findProgressRecord(run);
    if (choice == MenuChoice::ResetAndBegin) {
      clearProgress(run, run.player.progressRecord);
      findProgressRecord(run);
    }
    scoreOffered = false;  // a new game's score

    playGame(run);
    // Every way a game returns here has offered its score.
    scoreOffered = true;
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

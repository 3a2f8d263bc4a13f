#include "game/play.h"

#include <limits>
#include <string>

#include "core/rules.h"
#include "core/text.h"
#include "game/outcome.h"
#include "game/progress.h"
#include "game/room_file.h"
#include "game/score_offer.h"
#include "records/player_file.h"
#include "terminal/exits.h"
#include "terminal/keys.h"
#include "terminal/output.h"
#include "terminal/screen_library.h"
#include "terminal/status_line.h"
#include "terminal/tick.h"

namespace qubix {
namespace {

constexpr std::int32_t kCompletionBonus = 500;
const std::string kEscape = "\x1b";

void addPoints(Run& run, std::int32_t points) {
  std::int32_t& score = run.player.score;
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  score = score > kMax - points ? kMax : score + points;
}

void completeZoneSet(Run& run) {
  clearProgress(run, run.player.progressRecord);
  clearScreen(run);
  showScreen(run, kScreenLibrary, "QX16.ANS");
  flushInput(run);
  waitKey(run);
  addPoints(run, kCompletionBonus);
  run.game.gameResult = kGameOver;
  run.game.level = 1;
}

// The room pictures of the chooser: rooms 1..3, 4..6 and 7..9 in rows of
// three, each nine columns by three rows.
int roomColumn(int room) { return 25 + 11 * ((room - 1) % 3); }
int roomTopRow(int room) { return 11 + 4 * ((room - 1) / 3); }

}  // namespace

void findLevel(Run& run) {
  GameState& game = run.game;
  for (int level = 1;; ++level) {
    safePoint(run);
    int solved = 0;
    for (int room = 1; room <= kRoomsPerLevel; ++room) solved += roomSolved(run, level, room);
    if (solved < kRoomsPerLevel) {
      game.level = level;
      return;
    }
    if (level >= game.levelCount || level >= kLevels) {
      completeZoneSet(run);
      return;
    }
  }
}

void chooseRoom(Run& run) {
  GameState& game = run.game;
  game.roomStartScore = run.player.score;
  sendText(run, "`7");
  clearScreen(run);
  showScreen(run, kScreenLibrary, "QX4.ANS");
  moveCursor(run, centreColumn(stripColourCodes(game.zoneSetTitle)), 8);
  sendText(run, game.zoneSetTitle);
  moveCursor(run, 53, 9);
  sendText(run, "`$ " + std::to_string(game.level));
  for (int room = 1; room <= kRoomsPerLevel; ++room) {
    if (!roomSolved(run, game.level, room)) continue;
    setColour(run, 15, 0);
    for (int row = roomTopRow(room); row < roomTopRow(room) + 3; ++row) {
      moveCursor(run, roomColumn(room), row);
      sendText(run, std::string(9, ' '));
    }
  }
  for (;;) {
    safePoint(run);
    moveCursor(run, 55, 23);
    sendText(run, "`%");
    std::string key = waitKey(run);
    if (key == kEscape) {
      game.gameResult = kLeftRoomChooser;
      return;
    }
    int room = numericValue<int>(key);
    if (room < 1 || room > kRoomsPerLevel || roomSolved(run, game.level, room)) continue;
    game.room = room;
    return;
  }
}

void playRoom(Run& run) {
  GameState& game = run.game;
  for (;;) {
    safePoint(run);
    moveCursor(run, 76, 21);
    setColour(run, 0, 7);
    std::string key = waitKey(run);
    if (key == kEscape) {
      offerScore(run);
      hangUp(run);
    } else if (key == "3") {
      redrawRoom(run);
    } else if (key == "2") {
      run.player.score = game.roomStartScore;
      game.gameResult = kRestartRoom;
      return;
    } else if (key == "4") {
      sendText(run, "`7");
      offerScore(run);
      game.gameResult = kGameOver;
      return;
    } else if (key == "1") {
      showScreen(run, kScreenLibrary, "I1.ANS");
      redrawRoom(run);
    } else {
      // Only the pass that follows a shift ends the room: the outcome of an
      // earlier pass (the first drawing, a redraw) must not be taken for it
      // when the key shifts nothing.
      game.gameResult = kNothing;
      applyShift(run, key);
      if (game.gameResult == kGameOver || game.gameResult == kRoomSolved) return;
    }
  }
}

void playGame(Run& run) {
  GameState& game = run.game;
  run.player.score = 0;
  for (;;) {
    safePoint(run);
    run.session.errorContext = "Error searching for Level #";
    game.gameResult = kNothing;
    findLevel(run);
    if (game.gameResult == kGameOver) {
      offerScore(run);
      return;
    }

    game.gameResult = kNothing;
    chooseRoom(run);
    if (game.gameResult == kLeftRoomChooser) {
      game.gameResult = kNothing;
      offerScore(run);
      return;
    }

    game.roomNumber = kRoomsPerLevel * (game.level - 1) + game.room;
    loadRoom(run, game.roomNumber);
    redrawRoom(run);
    playRoom(run);

    // The score was offered, or the solved room saved, by the shift that
    // ended the room.
    if (game.gameResult == kGameOver) return;
  }
}

}  // namespace qubix

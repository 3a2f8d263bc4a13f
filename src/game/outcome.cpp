#include "game/outcome.h"

#include <limits>

#include "core/rules.h"
#include "game/board_view.h"
#include "game/progress.h"
#include "game/score_offer.h"

namespace qubix {

void evaluateBoard(Run& run) {
  GameState& game = run.game;
  game.gameResult = kNothing;
  // The board does not change in play, so building the table before the
  // drawing walk gives the same table as building it during the walk.
  buildTouchTable(game);
  drawBoard(run);
  drawScoreFields(run);

  switch (judgeBoard(game)) {
    case Judgement::Solved:
      showSolved(run);
      game.gameResult = kRoomSolved;
      break;
    case Judgement::Lost:
      showLost(run);
      game.gameResult = kGameOver;
      break;
    case Judgement::Playing:
      break;
  }
}

void redrawRoom(Run& run) {
  drawPlayScreen(run);
  evaluateBoard(run);
}

void applyShift(Run& run, const std::string& key) {
  if (key.size() != 1) return;
  int points = shiftZone(run.game, static_cast<unsigned char>(key[0]));
  if (points < 0) return;
  // The score stops at the largest 32-bit value rather than wrapping round.
  std::int32_t& score = run.player.score;
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  score = score > kMax - points ? kMax : score + points;
  // A solved room is saved before the solved screen waits for its key: a
  // caller who hangs up, idles or runs out of time there keeps the room.
  if (judgeBoard(run.game) == Judgement::Solved) saveSolvedRoom(run);
  evaluateBoard(run);
  // The loss that ends the room offers the score. A pass made only to draw
  // the board (a room lost from its file's phases, redrawn again and again)
  // leaves play going on and offers nothing: the game's score is offered
  // once, when the game ends.
  if (run.game.gameResult == kGameOver) offerScore(run);
}

}  // namespace qubix

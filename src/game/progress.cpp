#include "game/progress.h"

#include <string_view>

#include "core/text.h"
#include "records/player_file.h"

namespace qubix {

bool roomSolved(const Run& run, int level, int room) {
  if (level < 1 || level > kLevels) return false;
  const std::string& progress = run.player.progress[static_cast<size_t>(level - 1)];
  return room >= 1 && static_cast<size_t>(room) <= progress.size() &&
         numericValue<int>(std::string_view(progress).substr(static_cast<size_t>(room) - 1, 1)) != 0;
}

void saveSolvedRoom(Run& run) {
  const GameState& game = run.game;
  // Outside a game (no progress record found yet) there is nothing to save.
  if (run.player.progressRecord < 1) return;
  if (game.level < 1 || game.level > kLevels || game.room < 1 || game.room > kRoomsPerLevel) return;
  std::string& progress = run.player.progress[static_cast<size_t>(run.game.level - 1)];
  if (progress.size() < kProgressLength) progress.resize(kProgressLength, ' ');
  progress[static_cast<size_t>(run.game.room - 1)] = '1';
  writeProgress(run, run.player.progressRecord, run.player.alias, run.player.progress);
}

}  // namespace qubix

#include "visit/scores.h"

#include <cstdint>
#include <string>

#include "records/high_scores.h"
#include "records/record_file.h"
#include "terminal/keys.h"
#include "terminal/output.h"
#include "terminal/screen_library.h"
#include "terminal/status_line.h"

namespace qubix {

void showScores(Run& run) {
  ScoreTable table = loadScores(run);
  clearScreen(run);
  showScreen(run, kScreenLibrary, "QX14.ANS");
  for (int k = 1; k <= scores::kRows; ++k) {
    std::int32_t score = table.scores[static_cast<size_t>(k - 1)];
    moveCursor(run, 40, k + 2);
    sendText(run, "`3" + table.names[static_cast<size_t>(k - 1)]);
    moveCursor(run, 67, k + 2);
    sendText(run, "`3" + std::string(score < 0 ? "" : " ") + std::to_string(score));
  }
  flushInput(run);
  waitKey(run);
}

}  // namespace qubix

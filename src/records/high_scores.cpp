#include "records/high_scores.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include "records/record_file.h"
#include "terminal/keys.h"
#include "terminal/output.h"
#include "terminal/screen_library.h"
#include "terminal/status_line.h"
#include "terminal/tick.h"
#include "terminal/waits.h"

namespace qubix {
namespace {

constexpr double kPlaceShownSeconds = 2.0;

ScoreTable tableOf(const std::string& data) {
  ScoreTable table;
  for (int n = 0; n < scores::kRows; ++n) {
    scores::Row row = scores::decode(recordOf(data, n + 1, scores::kLength));
    table.names[static_cast<size_t>(n)] = row.name;
    table.scores[static_cast<size_t>(n)] = row.score;
  }
  return table;
}

std::string tableBytes(const ScoreTable& table) {
  std::string bytes;
  for (size_t n = 0; n < scores::kRows; ++n)
    bytes += scores::encode({table.names[n], table.scores[n]});
  return bytes;
}

// The table written over the first twenty rows; whatever the file holds
// beyond them stays. Replaced whole, so no reader sees half a table.
void writeTable(Run& run, const std::string& old, const ScoreTable& table) {
  std::string bytes = tableBytes(table);
  if (old.size() > bytes.size()) bytes += old.substr(bytes.size());
  run.io.files.writeFile(scores::kFile, bytes);
}

// Waits until the time of day is kPlaceShownSeconds from the start, either
// way (the clock may jump at midnight). The keys are not read and do not
// wake the sleep, so keys typed meanwhile stay pending without the wait
// spinning on them; a signal or the tick still wakes it.
void pauseKeepingKeys(Run& run, double seconds) {
  double start = run.io.clock.timeOfDay();
  for (;;) {
    pollingStep(run);
    double elapsed = std::fabs(run.io.clock.timeOfDay() - start);
    if (elapsed >= seconds) return;
    waitForTime(run, run.io.clock.monotonic() + (seconds - elapsed));
  }
}

}  // namespace

ScoreTable loadScores(Run& run) {
  return tableOf(readRecordFile(run, scores::kFile, scores::kLength));
}

void saveScores(Run& run, const ScoreTable& table) {
  FileOperation operation(run);
  auto lock = run.io.files.lock(scores::kFile);
  writeTable(run, readRecordFile(run, scores::kFile, scores::kLength), table);
}

int placeScore(ScoreTable& table, std::int32_t score, const std::string& name) {
  constexpr size_t last = scores::kRows - 1;
  if (score <= table.scores[last]) return 0;
  table.scores[last] = score;
  table.names[last] = name;
  size_t k = last;
  while (k > 0 && table.scores[k] > table.scores[k - 1]) {
    std::swap(table.scores[k], table.scores[k - 1]);
    std::swap(table.names[k], table.names[k - 1]);
    --k;
  }
  return static_cast<int>(k) + 1;
}

void recordScore(Run& run) {
  int place = 0;
  {
    FileOperation operation(run);
    auto lock = run.io.files.lock(scores::kFile);
    std::string old = readRecordFile(run, scores::kFile, scores::kLength);
    ScoreTable table = tableOf(old);
    place = placeScore(table, run.player.score, run.player.alias);
    if (place == 0) return;
    writeTable(run, old, table);
  }
  showScreen(run, kScreenLibrary, "QX15.ANS");
  moveCursor(run, 49, 12);
  setColour(run, 14, 1, 0);
  sendText(run, std::to_string(place));
  pauseKeepingKeys(run, kPlaceShownSeconds);
  setColour(run, 7, 0, 0);
}

}  // namespace qubix

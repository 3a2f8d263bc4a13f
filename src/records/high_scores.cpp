#include "records/high_scores.h"

#include <utility>

#include "records/default_files.h"
#include "records/record_file.h"

namespace qubix {
namespace {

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

// The table written over the first twenty rows with one write; whatever the
// file holds beyond them stays.
void writeTable(Run& run, const ScoreTable& table) {
  run.io.files.writeRecords(scores::kFile, 1, scores::kLength, tableBytes(table));
}

}  // namespace

ScoreTable loadScores(Run& run) {
  return tableOf(readFirstRecords(run, scores::kFile, scores::kRows, scores::kLength));
}

void saveScores(Run& run, const ScoreTable& table) {
  FileStep step(run, scores::kFile);
  writeTable(run, table);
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

int recordScore(Run& run) {
  FileStep step(run, scores::kFile);
  ScoreTable table = loadScores(run);
  int place = placeScore(table, run.player.score, run.player.alias);
  if (place > 0) writeTable(run, table);
  return place;
}

// The rows of a new installation, byte for byte, in one write.
void writeDefaultScores(Run& run) {
  FileStep step(run, scores::kFile);
  run.io.files.writeRecords(scores::kFile, 1, scores::kLength, defaultScores());
}

}  // namespace qubix

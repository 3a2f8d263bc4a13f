#pragma once
// The high-score table Scores.Dat: twenty rows of name and score, best first
// (layout in records/record_file.h). Each operation is one locked step.

#include <array>
#include <cstdint>
#include <string>

#include "core/run.h"

namespace qubix {

// The table in memory, index 0 the best row. Read afresh by every operation.
struct ScoreTable {
  std::array<std::string, 20> names;
  std::array<std::int32_t, 20> scores{};
};

// Rows 1 to 20 of Scores.Dat; a missing row has a name of twenty zero bytes
// and score 0. The file is created empty when missing.
ScoreTable loadScores(Run& run);
// Writes the table as rows 1 to 20 (the whole table replaced at once, under
// the lock; whatever the file holds past row 20 stays).
void saveScores(Run& run, const ScoreTable& table);
// The place (1 the best) the score takes when entered below every row with an
// equal score, or 0 when it does not beat row 20. Changes the table only
// when it places.
int placeScore(ScoreTable& table, std::int32_t score, const std::string& name);

// Offers player.score under player.alias, in one step: a score that beats
// row 20 is entered and the table saved. Returns the place won (1 the best),
// 0 when the score does not place (nothing is written). Shows nothing: the
// game shows the place (game/score_offer.h).
int recordScore(Run& run);
// Writes the default table (records/default_files.h) over the first twenty
// rows.
void writeDefaultScores(Run& run);

}  // namespace qubix

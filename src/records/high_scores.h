#pragma once
// The high-score table Scores.Dat: twenty rows of name and score, best first
// (layout in records/record_file.h).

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
// Writes the table as rows 1 to 20 (the whole table replaced at once).
void saveScores(Run& run, const ScoreTable& table);
// The place (1 the best) the score takes when entered below every row with an
// equal score, or 0 when it does not beat row 20. Changes the table only
// when it places.
int placeScore(ScoreTable& table, std::int32_t score, const std::string& name);

// Offers player.score under player.alias; a score that places is saved and
// its place shown for two seconds, keys typed meanwhile staying pending.
void recordScore(Run& run);

}  // namespace qubix

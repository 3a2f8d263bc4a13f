#pragma once
// The end of a game: the score offered to the high-score table and, when it
// places, the place shown.

#include "core/run.h"

namespace qubix {

// Offers player.score to the table (recordScore). When it places, QX15.ANS
// is shown with the place at column 49, row 12 in yellow on blue, for two
// seconds by the time of day; keys typed meanwhile stay pending. The score
// itself is left as it was.
void offerScore(Run& run);

}  // namespace qubix

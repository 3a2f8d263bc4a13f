#pragma once
// The high-score table as the main menu shows it.

#include "core/run.h"

namespace qubix {

// Shows the whole table of Scores.Dat, best first, and waits for a key.
void showScores(Run& run);

}  // namespace qubix

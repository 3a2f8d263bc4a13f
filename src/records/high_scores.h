#pragma once
#include "session/run.h"

namespace qubix {
void recordScore(Run& run);
void showScores(Run& run);
}

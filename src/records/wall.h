#pragma once
#include "session/run.h"

namespace qubix {
void showWall(Run& run);
}

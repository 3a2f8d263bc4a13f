#pragma once
#include "core/run.h"

namespace qubix {
void showWall(Run& run);
}

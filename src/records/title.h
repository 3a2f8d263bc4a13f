#pragma once
#include "session/run.h"

namespace qubix {
void showTitle(Run& run);
}

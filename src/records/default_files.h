#pragma once
#include "session/run.h"

namespace qubix {
void ensureDefaultFiles(Run& run);
}

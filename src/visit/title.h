#pragma once
#include "core/run.h"

namespace qubix {
void showTitle(Run& run);
}

#pragma once
#include "core/run.h"

namespace qubix {
void signUp(Run& run);
}

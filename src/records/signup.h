#pragma once
#include "session/run.h"

namespace qubix {
void signUp(Run& run);
}

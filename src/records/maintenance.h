#pragma once
#include "session/run.h"

namespace qubix {
void dailyMaintenance(Run& run);
}

#pragma once
// The key wait, with the sysop chat inside it, and the type-ahead flush.

#include <string>

#include "session/run.h"

namespace qubix {

std::string waitKey(Run& run);
void flushInput(Run& run);

}  // namespace qubix

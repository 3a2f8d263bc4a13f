#pragma once
#include <string>

#include "core/run.h"

namespace qubix {

void openSession(Run& run);
// Field position "LL CC NN[ words]" of field k for the drop-file path, or "*".
std::string dropFieldPosition(const std::string& path, int& k);
void writeLinkReport(Run& run);

}  // namespace qubix

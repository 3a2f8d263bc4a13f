#pragma once
#include <array>
#include <string>

#include "session/run.h"

namespace qubix {

std::string lookupPlayer(Run& run, const std::string& name, int byWhich);
void findProgress(Run& run, const std::string& alias);
void writeProgress(Run& run, int recordNumber, const std::string& alias,
                   const std::array<std::string, 10>& progress);
void clearProgress(Run& run, int recordNumber);

}  // namespace qubix

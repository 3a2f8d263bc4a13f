#pragma once
#include <string>

#include "core/run.h"

namespace qubix {

void clearScreen(Run& run);
void drawStatusLine(Run& run, int seconds, int minutes, const std::string& alias,
                    const std::string& bbsName);

}  // namespace qubix

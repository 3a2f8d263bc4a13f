#pragma once
#include <string>

#include "core/run.h"

namespace qubix {

// Shows one named screen of a screen library ("" shows from the first line).
void showScreen(Run& run, const std::string& library, const std::string& screen);

}  // namespace qubix

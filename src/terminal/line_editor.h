#pragma once
#include <string>

#include "core/run.h"

namespace qubix {

std::string editLine(Run& run, int maxLength);
void showInputField(Run& run, int width);

}  // namespace qubix

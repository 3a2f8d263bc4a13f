#pragma once
// The local ANSI display: interprets the byte stream sent to the caller on the
// local screen model, and answers a device status request over the link.

#include <string>

#include "core/run.h"

namespace qubix {

void displayLocal(Run& run, const std::string& text);
// Sets the local console colours and remembers them as the current ones.
void applyLocalColours(Run& run, int fg, int bg);

}  // namespace qubix

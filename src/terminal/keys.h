#pragma once
// The key wait, with the sysop chat inside it, and the type-ahead flush.

#include <optional>
#include <string>

#include "core/run.h"

namespace qubix {

std::string waitKey(Run& run);
void flushInput(Run& run);
// Reads one byte from the caller. A telnet client sends Enter as CR LF or
// CR NUL: the LF or NUL after a CR is part of that key and is dropped
// (nullopt), so that it does not answer the next key wait.
std::optional<unsigned char> readModemByte(Run& run);

}  // namespace qubix

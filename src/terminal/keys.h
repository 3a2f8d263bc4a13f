#pragma once
// The key wait, with the sysop chat inside it, and the type-ahead flush.

#include <optional>
#include <string>

#include "core/run.h"

namespace qubix {

// A caller's cursor or function key (an escape sequence) comes back as one
// key: ESC and the bytes after it. A lone ESC is the Escape key.
std::string waitKey(Run& run);
void flushInput(Run& run);
// True for the key of a caller's escape sequence, which no menu answers.
bool isSequenceKey(const std::string& key);

// A byte from the caller is waiting (the link is in use). The line is not
// read again after it was found empty until a wait says it has input.
bool modemWaiting(Run& run);
// A key of the sysop's keyboard, if one is ready; read on the same terms.
std::optional<std::string> readLocalKey(Run& run);
// Reads one byte from the caller. A telnet client sends Enter as CR LF or
// CR NUL: the LF or NUL after a CR is part of that key and is dropped
// (nullopt), so that it does not answer the next key wait.
std::optional<unsigned char> readModemByte(Run& run);
// Throws away what the caller has typed ahead.
void purgeModemInput(Run& run);

}  // namespace qubix

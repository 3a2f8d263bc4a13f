#pragma once
// The buffer of bytes for the caller: what goes to the caller is gathered
// here and handed to the link in one send.

#include <cstddef>
#include <string>

#include "core/run.h"

namespace qubix {

// What goes to the caller is gathered in one buffer and handed to the link
// in one send at the next safe point: before any wait, before the link
// closes, once it holds kOutputBurst bytes, and at once after an echo.
inline constexpr size_t kOutputBurst = 8192;

// Adds bytes for the caller to the buffer (sendText's own way out, also for
// the line editor's echo and the cursor report).
void queueForCaller(Run& run, const std::string& bytes);
// Hands the buffer to the link in one send.
void flushOutput(Run& run);

}  // namespace qubix

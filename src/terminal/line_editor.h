#pragma once
// The line input of the caller's prompts, typed on either side.

#include <string>

#include "core/run.h"

namespace qubix {

// Reads one line of up to maxLength characters from the caller or the local
// keyboard, echoed to both with a block cursor after it, and returns it
// (without the Enter that ends it). Backspace and DEL erase; dropped are
// characters past maxLength, controls, the bytes an 8-bit terminal takes as
// the start of a control sequence (and 255, telnet's IAC), the caller's
// escape sequences and the local extended keys.
// Type-ahead from before the call is purged; bytes after the Enter stay for
// the next key wait. Ends the run (RunEnd) when the caller hangs up or idles.
std::string editLine(Run& run, int maxLength);
// Shows an empty field of width blanks in light cyan on blue and returns the
// cursor to its start, in the colours the typed text takes.
void showInputField(Run& run, int width);

}  // namespace qubix

#pragma once
// The clear screen and the sysop's status line on row 25.

#include <string>

#include "core/run.h"

namespace qubix {

// Clears the screen on both sides (ESC[2J). Once the status line is ready,
// redraws it with the session's time left, alias and BBS name, homes the
// cursor and sets the local colours to light grey on black. Hangs up (RunEnd)
// when the caller's carrier is gone.
void clearScreen(Run& run);
// Writes the status line on row 25 of the local screen only (it is never
// sent to the caller): the alias (colour codes removed) in 20 columns, the
// BBS name in 22 and "Mins: m:ss" in 9, on cyan. The cursor and the colours
// are left as they were.
void drawStatusLine(Run& run, int seconds, int minutes, const std::string& alias,
                    const std::string& bbsName);

}  // namespace qubix

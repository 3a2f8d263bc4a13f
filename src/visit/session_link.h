#pragma once
// The session's link to the caller: the node configuration QUBIX.<node>, the
// BBS's drop file, the serial link, and the link report MODEM.<node>.

#include <string>

#include "core/run.h"

namespace qubix {

// Opens the session. A local session asks for the sysop's name at the
// console, with 120 minutes and graphics. Otherwise it reads QUBIX.<node>
// (the drop file's path, the line format, IRQ, flow control, speed lock,
// FOSSIL, and the link's device), reads the caller's name, port, minutes
// left, graphics and speed from the drop file, and opens the link, in use
// when the port is not 0 (port 0: the caller is at the console). Both write
// the link report. A missing or short file goes to the error path; an unknown drop
// file type or a link that does not open fails with its message (RunEnd).
void openSession(Run& run);
// The position "LL CC NN" (line, column, length; for the graphics field
// followed by the words that mean graphics) of field k (1 name, 2 port,
// 3 minutes, 4 graphics, 5 speed) in the drop file that the path names, or
// "*" for a path of no known type. k is clamped to 1..5 in place.
std::string dropFieldPosition(const std::string& path, int& k);
// Writes MODEM.<node>: the BBS name, then the port, IRQ, data bits, parity,
// stop bits, reported speed, flow control, FOSSIL and link speed, one a line.
void writeLinkReport(Run& run);

}  // namespace qubix

#pragma once
// The session's link to the caller: reads the node configuration QUBIX.<node>
// and the BBS's drop file (parsed in core/node_config and core/drop_files),
// opens the caller's line, and writes the link report MODEM.<node>.

#include <string>

#include "core/run.h"

namespace qubix {

// Opens the session. A local session asks for the sysop's name at the
// console, with 120 minutes and graphics. Otherwise it reads QUBIX.<node>
// and the drop file it names (the caller's name, port, minutes left,
// graphics and speed), and opens the caller's line: an inherited socket,
// standard I/O, or a device, in use when there is a port (port 0: the caller
// is at the console). Both write the link report. A missing or short file
// goes to the error path; an unknown drop file type, an unknown word on line
// 8, a line that does not open or no line at all fails with its message
// (RunEnd).
void openSession(Run& run);
// Writes MODEM.<node>: the BBS name, then the port, IRQ, data bits, parity,
// stop bits, reported speed, flow control, FOSSIL and link speed, one a line.
void writeLinkReport(Run& run);

}  // namespace qubix

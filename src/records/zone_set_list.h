#pragma once
// The zone-set list QUBIX.DAT: pairs of lines, a title then a file stem.

#include "core/run.h"

namespace qubix {

// Reads the list into session.zoneSets (at most 24; blank lines and lines
// starting with ";" skipped): title, stem + ".DAT", stem + ".SAV". A missing
// list is a FileError.
void readZoneSetList(Run& run);

}  // namespace qubix

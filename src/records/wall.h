#pragma once
// The wall's storage, Wis-Wall.Dat: eight lines, oldest first (layout in
// records/record_file.h). The wall's screen is the visit's (visit/wall.h).

#include <array>
#include <string>

#include "core/record_codecs.h"
#include "core/run.h"

namespace qubix {

using WallLines = std::array<wall::Line, wall::kLines>;

// Lines 1 to 8 as stored, trailing blanks included, read in one step; a
// missing line (a short file) has a message and a signature of zero bytes.
// A missing file is created empty.
WallLines readWall(Run& run);
// Scrolls the wall up one line and puts the new line (message and signature
// cut or blank-filled to their fields) at the bottom: one locked step, all
// eight records in one write, so that lines added at once on two nodes both
// stay and a reader never sees a half-scrolled wall.
void addWallLine(Run& run, const std::string& message, const std::string& signature);

}  // namespace qubix

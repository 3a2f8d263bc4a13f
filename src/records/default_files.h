#pragma once
// The shared data files a fresh door folder needs, created with their
// default content when missing: Wis-Wall.Dat, QUBIX.DAT, Scores.Dat and
// TheDate.Dat, in that order. A file that is there is left as it is.

#include <string>

#include "core/run.h"

namespace qubix {

void ensureDefaultFiles(Run& run);

// The default contents, byte for byte.
std::string defaultWall();
std::string defaultZoneSetList();
std::string defaultScores();
std::string defaultDateFile(const std::string& today);

}  // namespace qubix

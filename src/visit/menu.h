#pragma once
#include <string>

#include "core/run.h"

namespace qubix {

void showStartScreen(Run& run);
int mainMenu(Run& run);
std::string askYesNo(Run& run);
void listPlayers(Run& run);
void chooseZoneSet(Run& run);

}  // namespace qubix

#pragma once
// The sign-up of a caller the player file does not know yet.

#include "core/run.h"

namespace qubix {

// Shows the introduction (SCREEN1.ANS to SCREEN4.ANS, each asking Y/N), then
// asks for an alias of up to 20 characters and its confirmation until one is
// free, and stores the new player entry under the BBS name; returns with the
// alias in run.player.alias. An alias with "~" is asked again; one that is
// taken, or reads as a deleted entry, is told "Somebody is using that name
// already!" and asked again. An N to the introduction, or an alias shorter
// than two characters, shows the farewell (QX5.ANS), waits for a key and
// hangs up (RunEnd).
void signUp(Run& run);

}  // namespace qubix

#pragma once
// The caller's menus: the start screen, the main menu, the yes/no question,
// the player list and the zone-set chooser. Screens come from QX.MOD. Like
// every key wait, each of these can end the run (the caller hangs up, idles
// or runs out of time): RunEnd unwinds to main.

#include <string>

#include "core/run.h"

namespace qubix {

// What the main menu starts: a game where the caller left off, or a zone set
// played over from its start.
enum class MenuChoice { BeginGame, ResetAndBegin };
// What the caller did in the zone-set chooser.
enum class ZoneSetChoice { Chosen, Left };

// Clears the screen, shows QX1.ANS, waits for any key and clears again.
void showStartScreen(Run& run);
// The main menu (QX9.ANS) until the caller starts a game. Returns BeginGame
// for B (play on), ResetAndBegin for R answered Y on QX10.ANS (play a zone
// set over from its start: its progress is cleared). L lists the players, W shows the wall, S
// the high scores, I and A their screens, each followed by the menu redrawn;
// Q hangs up; any other key is swallowed.
MenuChoice mainMenu(Run& run);
// Waits for Y, N or Escape (either case) and returns "Y" or "N" (Escape is
// "N"). Any other key is answered with a Backspace and waited past.
std::string askYesNo(Run& run);
// The players' aliases on QX8.ANS and QX11.ANS, in file order, 28 a page in
// three columns from row 13; entries marked deleted or with fewer than five
// characters of text are left out. A full page waits for a key, and so does
// the last one unless it is empty. Creates the player file empty when it is
// missing.
void listPlayers(Run& run);
// The zone-set chooser (QX3.ANS with the titles of QUBIX.DAT). A letter
// chooses a set: sets the room file, the zone set's title and the progress
// file. Escape leaves it (Left) with no room file. Letters past the list and
// other keys are waited past.
ZoneSetChoice chooseZoneSet(Run& run);

}  // namespace qubix

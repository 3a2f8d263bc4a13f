#pragma once
// The state of one run of the door, grouped by subsystem. A test makes a fresh
// one over fakes; main makes one over the real machine.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ansi_interpreter.h"
#include "core/constants.h"
#include "core/game_state.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/link.h"
#include "platform/signals.h"

namespace qubix {

inline const std::string kLineEnd = "\r\n";
inline const std::string kVersion = "2.0a";

struct Machine {
  Console& console;
  Link& link;
  Clock& clock;
  Files& files;
  Signals& signals;
};

struct ZoneSet {
  std::string title;
  std::string roomFile;      // stem + ".DAT"
  std::string progressFile;  // stem + ".SAV"
};

enum class TickState { Held, Running, Off };

// Door session and modem link.
struct SessionState {
  std::string commandLine;
  int localIndicator = 0;   // position of "LOC", 0 when absent
  int node = 0;
  int sliceFlag = 0;
  int statusReady = 0;
  std::string lookupResult;
  std::vector<ZoneSet> zoneSets;  // at most 24
  int menuChoice = 0;
  int retryCount = 0;
  // The current game's score has gone to the high-score table; a later
  // Escape in the zone-set chooser does not offer it again.
  bool scoreOffered = false;

  // From the session link.
  std::string bbsName;
  int port = 0;
  bool linkInUse = false;
  int limitMinutes = 0, limitSeconds = 0;
  int graphics = 0;
  LinkSettings serial;
  std::int32_t reportedSpeed = 0;

  // Time limit and exits.
  std::string errorContext;
  std::int32_t sessionEnd = 0;
  int leftMinutes = 0, leftSeconds = 0;  // hold the time limit until a tick
  int existsFlag = 0;
  TickState tick = TickState::Off;
  bool tickDue = false;
  double nextTick = 0;  // monotonic deadline of the next tick
  bool inFileOperation = false;

  // Multitasker.
  int desqview = 0, windows = 0;
  int sliceCounter = 0;

  bool localSession() const { return localIndicator != 0; }
  bool localMode() const { return localIndicator == 1; }
};

enum class ChatState { Idle, Chatting };
enum class OutputCut { NotArmed, Armed, Cut };

// Terminal presentation and input. The local display's colour state, current
// local colours and saved cursor are its AnsiState part.
struct TerminalState : AnsiState {
  std::string lastColour;
  ChatState chat = ChatState::Idle;
  OutputCut outputCut = OutputCut::NotArmed;
  bool afterModemEnter = false;  // the caller's last byte was CR
  // A caller's byte read while looking for the rest of an escape sequence
  // that turned out not to belong to it: the next byte read.
  std::optional<unsigned char> heldModemByte;
  // Bytes for the caller not yet handed to the link (see flushOutput).
  std::string callerOutput;
  // Input may be waiting on the sysop's keyboard, on the caller's line: the
  // last wait said so, or the last read found something. A read that finds
  // nothing lowers it, so that a wait woken by one side reads only that side.
  bool consoleMayHaveInput = true;
  bool linkMayHaveInput = true;
};

// The current caller.
struct PlayerState {
  std::string alias;
  std::string progressFile;
  std::array<std::string, kLevels> progress;  // kProgressLength characters each
  std::string foundName;
  int freeSlot = 0;
  int progressRecord = 0;
  std::int32_t score = 0;
  // PlayersLock objects alive: while above 0 this node holds PLAYERS.DAT
  // locked and the player-file operations take no lock of their own.
  int playersLockDepth = 0;

  PlayerState() { progress.fill(std::string(kProgressLength, ' ')); }
};

struct Run {
  explicit Run(Machine m) : io(m) {}
  Machine io;
  SessionState session;
  TerminalState term;
  GameState game;
  PlayerState player;
};

}  // namespace qubix

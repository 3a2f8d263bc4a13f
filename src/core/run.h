#pragma once
// The state of one run of the door: the machine it runs on and one state
// for each subsystem (each in its own header). A test makes a fresh one over
// fakes; main makes one over the real machine. The session's state is held
// apart, so that only the code that reads it includes core/session_state.h
// and is built again when it changes.

#include <memory>
#include <string>

#include "core/game_state.h"
#include "core/player_state.h"
#include "core/terminal_state.h"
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

struct SessionState;

struct Run {
  explicit Run(Machine m);
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  Machine io;

 private:
  std::unique_ptr<SessionState> session_;

 public:
  SessionState& session;
  TerminalState term;
  GameState game;
  PlayerState player;
};

}  // namespace qubix

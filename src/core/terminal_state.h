#pragma once
// The state of what the caller sees and types: colours, the chat, the
// output cut, the buffer of bytes for the caller. Kept by the terminal.

#include <optional>
#include <string>

#include "core/ansi_interpreter.h"

namespace qubix {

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

}  // namespace qubix

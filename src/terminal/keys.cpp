#include "terminal/keys.h"

#include <optional>

#include "core/ansi_interpreter.h"
#include "platform/hot.h"
#include "terminal/escape_sequence.h"
#include "terminal/exits.h"
#include "terminal/idle_window.h"
#include "terminal/output.h"
#include "terminal/waits.h"

namespace qubix {
namespace {

constexpr char kBreakIn = 20;  // Ctrl+T on the local keyboard
const std::string kBreakInText = kLineEnd + kLineEnd +
                                 "`%     Doctor Vantor `$has broken in to `%chat `$with you!" +
                                 kLineEnd + kLineEnd;

constexpr unsigned char kEscape = 27;
// A sequence longer than any key is still swallowed whole; only this much of
// it is kept in the key.
constexpr size_t kLongestSequence = 32;

// What one pass of the key wait read.
struct Pass {
  std::string key;
  bool local = false;  // the key came from the sysop's keyboard
  bool chatEnded = false;
};

// The rest of a caller's escape sequence, after its ESC, read as one key. A
// byte that cannot continue the sequence is held for the next read; an ESC
// that nothing follows within the gap is the Escape key. The wait goes on
// only as long as the bytes keep coming, and a flood of them still meets the
// idle limit.
std::string readSequence(Run& run) {
  IdleWindow idle(run, false);
  EscapeSequence sequence;
  sequence.start();
  std::string key(1, static_cast<char>(kEscape));
  double deadline = run.io.clock.monotonic() + kSequenceGap;
  for (;;) {
    pollingStep(run);
    if (idle.expired()) hangUp(run);
    if (carrierGone(run)) hangUp(run);
    if (run.io.link.dataWaiting()) {
      std::uint8_t byte = run.io.link.readByte();
      EscapeSequence::Step step = sequence.feed(byte);
      if (step == EscapeSequence::Step::Outside) {
        run.term.heldModemByte = byte;
        return key;
      }
      if (key.size() < kLongestSequence) key += static_cast<char>(byte);
      if (step == EscapeSequence::Step::Complete) return key;
      deadline = run.io.clock.monotonic() + kSequenceGap;
      continue;
    }
    if (run.io.clock.monotonic() >= deadline) return key;
    waitForInput(run, deadline);
  }
}

// Waits until either side has a key, watching the carrier and the idle
// limit, and handles the break-in key. A modem byte wins over a local key
// read in the same pass.
Pass readPass(Run& run) {
  IdleWindow idle(run, false);
  for (;;) {
    pollingStep(run);
    if (idle.expired()) hangUp(run);
    if (carrierGone(run)) hangUp(run);
    std::optional<std::string> local = readLocalKey(run);
    if (local && local->empty()) local.reset();
    pollingStep(run);
    if (local && *local == std::string(1, kBreakIn)) {
      if (run.term.chat == ChatState::Chatting) {
        run.term.chat = ChatState::Idle;
        return Pass{"?", true, true};
      }
      run.term.chat = ChatState::Chatting;
      sendText(run, kBreakInText);
    }
    if (local || modemWaiting(run)) {
      if (carrierGone(run)) hangUp(run);
      if (modemWaiting(run)) {
        std::optional<unsigned char> byte = readModemByte(run);
        if (byte == kEscape) return Pass{readSequence(run)};
        if (byte) return Pass{std::string(1, static_cast<char>(*byte))};
        if (!local) continue;
      }
      return Pass{*local, true};
    }
    waitForInput(run, idle.deadline());
  }
}

// One key of the chat: shown in the colour of its side, with simple word
// wrap judged on the local cursor column.
void chatKey(Run& run, const Pass& pass) {
  if (pass.local)
    setColour(run, 12, 0);
  else
    setColour(run, 10, 0);
  const std::string& key = pass.key;
  auto code = static_cast<unsigned char>(key[0]);
  bool single = key.size() == 1;
  // A tab whose stop lies at or past column 78 starts the new line instead of
  // moving there: its block cursor would stand in column 80, where the local
  // console wraps at once and the caller's terminal does not.
  if (key == "\t" && nextTabStop(run.io.console.screen().column()) >= 78) {
    sendText(run, " " + kLineEnd + kBlockCursor);
    return;
  }
  if (single && ((code >= 32 && code <= 127) || code == 9)) {
    sendText(run, key);
    sendText(run, kBlockCursor);
  } else if (single && code == 8) {
    sendText(run, " \b\b" + kBlockCursor);
  }
  int column = run.io.console.screen().column();
  if ((column >= 60 && key == " ") || column >= 78 || key == "\r")
    sendText(run, " " + kLineEnd + kBlockCursor);
}

}  // namespace

QUBIX_HOT std::string waitKey(Run& run) {
  for (;;) {
    Pass pass = readPass(run);
    if (pass.chatEnded) return pass.key;
    if (run.term.chat == ChatState::Chatting) {
      chatKey(run, pass);
      sendEcho(run);  // the chat's echo goes out at once
      continue;
    }
    auto code = static_cast<unsigned char>(pass.key[0]);
    if (pass.key.size() == 1 && code >= 32 && code <= 127) sendText(run, pass.key);
    return pass.key;
  }
}

bool isSequenceKey(const std::string& key) {
  return key.size() > 1 && static_cast<unsigned char>(key[0]) == kEscape;
}

QUBIX_HOT bool modemWaiting(Run& run) {
  if (!run.session.linkInUse) return false;
  if (run.term.heldModemByte) return true;
  if (!run.term.linkMayHaveInput) return false;
  if (run.io.link.dataWaiting()) return true;
  run.term.linkMayHaveInput = false;
  return false;
}

QUBIX_HOT std::optional<std::string> readLocalKey(Run& run) {
  if (!run.term.consoleMayHaveInput) return std::nullopt;
  std::optional<std::string> key = run.io.console.readKey();
  if (!key) run.term.consoleMayHaveInput = false;
  return key;
}

std::optional<unsigned char> readModemByte(Run& run) {
  std::uint8_t byte = 0;
  if (run.term.heldModemByte) {
    byte = *run.term.heldModemByte;
    run.term.heldModemByte.reset();
  } else {
    byte = run.io.link.readByte();
  }
  bool enterTail = run.term.afterModemEnter && (byte == '\n' || byte == '\0');
  run.term.afterModemEnter = byte == '\r';
  if (enterTail) return std::nullopt;
  return byte;
}

void flushInput(Run& run) {
  // A keyboard found empty is not read again until a wait says it has keys.
  for (int i = 0; i < 15; ++i) readLocalKey(run);
  purgeModemInput(run);
}

void purgeModemInput(Run& run) {
  run.term.heldModemByte.reset();
  if (run.session.linkInUse) run.io.link.purgeInput();
}

}  // namespace qubix

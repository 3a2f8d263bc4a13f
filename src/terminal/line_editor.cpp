#include "terminal/line_editor.h"

#include <optional>

#include "core/alias_rules.h"
#include "terminal/escape_sequence.h"
#include "terminal/exits.h"
#include "terminal/idle_window.h"
#include "terminal/keys.h"
#include "terminal/local_ansi.h"
#include "terminal/output.h"
#include "terminal/waits.h"

namespace qubix {
namespace {

constexpr unsigned char kEnter = 13, kBackspace = 8, kDelete = 127, kEscape = 27;

// The line being typed, fed one key at a time. Escape sequences (a caller's
// cursor and function keys) are swallowed whole, so that nothing of them is
// stored, also when their bytes come in inputs a few milliseconds apart.
class LineInput {
 public:
  LineInput(Run& run, int maxLength) : run_(run), max_(maxLength) {}

  // A new input begins at time now. A sequence left unfinished by the
  // caller's last input goes on only in the caller's next one within the gap.
  void beginInput(bool caller, double now) {
    if (!caller || now - lastCallerInput_ > kSequenceGap) escape_.reset();
  }
  void endCallerInput(double now) { lastCallerInput_ = now; }

  // Handles one byte; true when it ends the line.
  bool feed(unsigned char ch) {
    if (escape_.feed(ch) != EscapeSequence::Step::Outside) return false;
    if (ch == kEnter) return true;
    if (ch == kBackspace || ch == kDelete) {
      erase();
    } else if (ch == kEscape) {
      escape_.start();
    } else if (editorKeeps(ch)) {
      append(ch);
    }
    return false;
  }

  const std::string& text() const { return text_; }

 private:
  // Each echo, with its block cursor, goes to the caller before the door
  // shows it on the local screen: what the caller waits for leaves first.
  void erase() {
    if (text_.empty()) return;
    std::optional<std::string> shown = queueText(run_, " \b\b \b" + kBlockCursor);
    sendEcho(run_);
    if (shown) displayLocal(run_, *shown);
    text_.pop_back();
  }

  void append(unsigned char ch) {
    if (static_cast<int>(text_.size()) >= max_) return;  // a full line drops it
    if (carrierGone(run_)) hangUp(run_);
    // Echoed as typed: a colour code takes effect only where the text is shown.
    std::string echo(1, static_cast<char>(ch));
    if (run_.session.linkInUse && !run_.session.localMode()) queueForCaller(run_, echo);
    std::optional<std::string> cursor = queueText(run_, kBlockCursor);
    sendEcho(run_);
    run_.io.console.screen().draw(ch);
    text_ += echo;
    pollingStep(run_);
    if (cursor) displayLocal(run_, *cursor);
  }

  Run& run_;
  int max_;
  std::string text_;
  EscapeSequence escape_;
  double lastCallerInput_ = 0;
};

// Waits until either side has input, watching the idle limit and the
// carrier. Returns the local key, or nothing when the modem has bytes.
std::optional<std::string> awaitInput(Run& run) {
  IdleWindow idle(run, true);
  for (;;) {
    pollingStep(run);
    if (idle.expired()) hangUp(run);
    std::optional<std::string> local = readLocalKey(run);
    pollingStep(run);
    if (local && !local->empty()) return local;
    if (carrierGone(run)) hangUp(run);
    if (modemWaiting(run)) return std::nullopt;
    waitForInput(run, idle.deadline());
  }
}

// Feeds the waiting modem bytes one by one, stopping at Enter so that what
// follows it stays for the next key wait. True when the line ended.
bool feedModem(Run& run, LineInput& line) {
  while (modemWaiting(run)) {
    std::optional<unsigned char> ch = readModemByte(run);
    pollingStep(run);
    if (carrierGone(run)) hangUp(run);
    if (ch && line.feed(*ch)) return true;
  }
  return false;
}

// A local key: an extended key (character 0 and a scan code) is ignored.
bool feedLocal(LineInput& line, const std::string& key) {
  if (key[0] == '\0') return false;
  for (unsigned char ch : key)
    if (line.feed(ch)) return true;
  return false;
}

}  // namespace

std::string editLine(Run& run, int maxLength) {
  LineInput line(run, maxLength);
  purgeModemInput(run);
  sendText(run, kBlockCursor);
  for (;;) {
    std::optional<std::string> local = awaitInput(run);
    line.beginInput(!local, run.io.clock.monotonic());
    bool ended = local ? feedLocal(line, *local) : feedModem(run, line);
    if (!local) line.endCallerInput(run.io.clock.monotonic());
    pollingStep(run);
    if (ended) break;
  }
  sendText(run, " \b");
  return line.text();
}

void showInputField(Run& run, int width) {
  setColour(run, 11, 1);
  if (width < 0) width = 0;
  sendText(run, std::string(static_cast<size_t>(width), ' ') +
                    std::string(static_cast<size_t>(width), '\b'));
}

}  // namespace qubix

#include "terminal/tick.h"

#include <cmath>
#include <utility>

#include "core/text.h"
#include "platform/hot.h"
#include "terminal/exits.h"
#include "terminal/output.h"

namespace qubix {

void computeEndTime(Run& run) {
  SessionState& s = run.session;
  if (s.limitMinutes > 180) s.limitMinutes = 180;
  std::int32_t secondsLeft = 60 * s.limitMinutes + s.limitSeconds;
  s.leftMinutes = s.limitMinutes;
  s.leftSeconds = s.limitSeconds;
  auto end = static_cast<std::int32_t>(std::lround(secondsLeft + run.io.clock.timeOfDay()));
  // A session never runs past midnight: the countdown needs no day wrap.
  if (end > 86400) end = 86395;
  s.sessionEnd = end;
}

QUBIX_HOT void timeTick(Run& run) {
  SessionState& s = run.session;
  std::string kept = std::move(s.errorContext);
  s.errorContext = "TuDe";
  auto left = static_cast<std::int32_t>(std::lround(s.sessionEnd - run.io.clock.timeOfDay()));
  if (left < 0) left = 0;
  s.leftMinutes = left / 60;
  s.leftSeconds = left % 60;
  if (!s.statusReady) {
    s.errorContext = std::move(kept);
    return;
  }
  ScreenModel& screen = run.io.console.screen();
  int column = screen.column(), row = screen.row();
  screen.moveTo(63, 25);
  screen.setColours(1, 3);
  char text[kTimeTextMax];
  size_t length = writeTimeText(text, s.leftMinutes, s.leftSeconds);
  for (size_t i = 0; i < 9; ++i) screen.draw(i < length ? static_cast<std::uint8_t>(text[i]) : ' ');
  screen.moveTo(column, row);
  screen.setColours(run.term.localFg, run.term.localBg);
  if (s.leftMinutes == 0) {
    s.tick = TickState::Off;
    sendText(run, "`%" + kLineEnd + kLineEnd);
    sendText(run, "Your time is up..." + kLineEnd);
    s.errorContext = std::move(kept);
    endRun(run, EndReason::TimeUp);
  }
  s.errorContext = std::move(kept);
}

void installTick(Run& run) {
  run.session.tick = TickState::Held;
  run.session.tickDue = false;
  run.session.nextTick = run.io.clock.monotonic() + 1.0;
}

void releaseTicks(Run& run) {
  if (run.session.tick == TickState::Held) run.session.tick = TickState::Running;
  safePoint(run);
}

QUBIX_HOT void safePoint(Run& run) {
  SessionState& s = run.session;
  if (s.tick != TickState::Off) {
    double now = run.io.clock.monotonic();
    if (now >= s.nextTick) {
      s.tickDue = true;  // at most one due tick is remembered
      s.nextTick = now - s.nextTick < 1.0 ? s.nextTick + 1.0 : now + 1.0;
    }
  }
  // No exit may cut a file change in half: signals and the due tick wait for
  // the next safe point after it.
  if (s.inFileOperation) return;
  switch (run.io.signals.pending()) {
    case Signal::None:
      break;
    case Signal::HangUp:     // the line dropped: lost carrier
    case Signal::Terminate:  // the BBS takes the line back
    case Signal::Interrupt:
      hangUp(run);
  }
  if (s.tick == TickState::Running && s.tickDue) {
    s.tickDue = false;
    timeTick(run);
  }
}

}  // namespace qubix

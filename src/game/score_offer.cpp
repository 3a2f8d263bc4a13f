#include "game/score_offer.h"

#include <cmath>
#include <string>

#include "records/high_scores.h"
#include "terminal/tick.h"
#include "terminal/waits.h"
#include "terminal/output.h"
#include "terminal/screen_library.h"

namespace qubix {
namespace {

constexpr double kPlaceShownSeconds = 2.0;

// Waits until the time of day is kPlaceShownSeconds from the start, either
// way (the clock may jump at midnight). The keys are not read and do not
// wake the sleep, so keys typed meanwhile stay pending without the wait
// spinning on them; a signal or the tick still wakes it.
void pauseKeepingKeys(Run& run, double seconds) {
  double start = run.io.clock.timeOfDay();
  for (;;) {
    pollingStep(run);
    double elapsed = std::fabs(run.io.clock.timeOfDay() - start);
    if (elapsed >= seconds) return;
    waitForTime(run, run.io.clock.monotonic() + (seconds - elapsed));
  }
}

}  // namespace

void offerScore(Run& run) {
  int place = recordScore(run);
  if (place == 0) return;
  showScreen(run, kScreenLibrary, "QX15.ANS");
  moveCursor(run, 49, 12);
  setColour(run, 14, 1, 0);
  sendText(run, std::to_string(place));
  pauseKeepingKeys(run, kPlaceShownSeconds);
  setColour(run, 7, 0, 0);
}

}  // namespace qubix

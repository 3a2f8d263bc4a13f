#include "visit/maintenance.h"

#include <optional>
#include <string>

#include "records/daily_event.h"
#include "terminal/keys.h"
#include "terminal/output.h"
#include "terminal/status_line.h"
#include "terminal/tick.h"

namespace qubix {

void dailyMaintenance(Run& run) {
  // The event is claimed before anything is shown: of several nodes starting
  // on a new day only the one that runs it shows its screen.
  std::optional<std::string> today = claimTodaysEvent(run);
  if (!today) return;
  sendText(run, "`7");
  clearScreen(run);
  sendText(run, "`6" + std::string(70, '-') + kLineEnd);
  sendText(run, "`$ Qubix Daily Event!  Please Wait While Maintenance is performed." + kLineEnd);
  sendText(run, "`6" + std::string(70, '-') + kLineEnd + kLineEnd);
  // The caller reads the header while the pass runs, not after it.
  flushOutput(run);
  runDailyEvent(run);
  flushInput(run);
  sendText(run, "`6 Maintenance for " + *today + " is finished!" + kLineEnd + kLineEnd);
  sendText(run, "`%>> `7Press any key to continue `%<<");
  waitKey(run);
}

}  // namespace qubix

#include "core/fossil.h"

#include <algorithm>

namespace qubix {

bool fossilAccepts(std::int32_t speed) {
  return speed == 0 || std::find(kFossilSpeeds.begin(), kFossilSpeeds.end(), speed) != kFossilSpeeds.end();
}

std::int32_t fossilSpeedFor(std::int32_t reported) {
  if (reported <= 0) return 0;
  for (std::int32_t speed : kFossilSpeeds)
    if (reported <= speed) return speed;
  return kFossilSpeeds.back();
}

int fossilAnswer(bool lineIsTerminal, std::int32_t speed) {
  return lineIsTerminal && fossilAccepts(speed) ? kFossilReady : 0;
}

LineFlow flowFor(int code, int fossil) {
  LineFlow flow;
  if (fossil == 1) {
    flow.xonXoff = code == 1 || code == 3;
    flow.rtsCts = code == 2 || code == 3;
  } else if (code != 0) {
    flow.xonXoff = code != 2;
    flow.rtsCts = code != 1;
  }
  return flow;
}

}  // namespace qubix

#pragma once
// The rules of a FOSSIL driver, which the door follows on a Linux line when
// line 6 of the node configuration asks for one: the speeds it accepts, the
// speed it rounds a caller's up to, the flow control each code turns on, and
// its answer to the initialisation. Pure.

#include <array>
#include <cstdint>

namespace qubix {

// The driver's answer when it initialised the port.
inline constexpr int kFossilReady = 0x1954;

// The speeds a FOSSIL driver accepts, lowest first (0, keep the port's own,
// as well).
inline constexpr std::array<std::int32_t, 7> kFossilSpeeds{300, 1200, 2400, 4800, 9600, 19200, 38400};

// A speed the driver accepts: 0 or one of kFossilSpeeds.
bool fossilAccepts(std::int32_t speed);
// The reported speed rounded up to one the driver accepts; 38400 past it, 0
// for none.
std::int32_t fossilSpeedFor(std::int32_t reported);
// The driver's answer to the initialisation of a line: kFossilReady when the
// line came up as a terminal at a speed the driver accepts, else 0.
int fossilAnswer(bool lineIsTerminal, std::int32_t speed);

struct LineFlow {
  bool xonXoff = false;
  bool rtsCts = false;
};
// The flow control of a flow-control code: the FOSSIL driver knows 1, 2 and
// 3; the direct driver takes any other non-zero code as both.
LineFlow flowFor(int code, int fossil);

}  // namespace qubix

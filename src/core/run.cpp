#include "core/run.h"

#include "core/session_state.h"

namespace qubix {

Run::Run(Machine m) : io(m), session_(std::make_unique<SessionState>()), session(*session_) {}

Run::~Run() = default;

}  // namespace qubix

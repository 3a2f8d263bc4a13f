#include "visit/session_link.h"

#include <optional>
#include <string>

#include "core/drop_files.h"
#include "core/fossil.h"
#include "core/node_config.h"
#include "core/session_state.h"
#include "core/text.h"
#include "terminal/exits.h"
#include "terminal/tick.h"
#include "terminal/waits.h"

namespace qubix {
namespace {

const std::string kFossilFailure = " SYSOP: Fossil was not initialized correctly.";
const std::string kCredits = "Qubix " + kVersion + " - the zone-shifting puzzle door";
constexpr int kLocalNameLength = 20;

// One line typed at the local keyboard, echoed, with Backspace; Enter ends
// it. The line stops at the end of the screen row.
std::string readLocalLine(Run& run) {
  ScreenModel& screen = run.io.console.screen();
  std::string typed;
  for (;;) {
    pollingStep(run);
    std::optional<std::string> key = run.io.console.readKey();
    if (!key) {
      waitForInput(run, run.io.clock.monotonic() + 60.0);
      continue;
    }
    if (key->empty()) continue;
    auto ch = static_cast<unsigned char>((*key)[0]);
    if (ch == 13) break;
    if (ch == 8) {
      if (typed.empty()) continue;
      typed.pop_back();
      screen.moveTo(screen.column() - 1, screen.row());
      screen.draw(' ');
      screen.moveTo(screen.column() - 1, screen.row());
      continue;
    }
    // Extended keys, Escape and other control keys are not part of a name.
    if (ch < 32 || ch == 127) continue;
    if (screen.column() >= kScreenColumns) continue;
    typed += static_cast<char>(ch);
    screen.draw(ch);
  }
  screen.write("\r");
  return typed;
}

void localSessionSteps(Run& run) {
  // A local session has no caller's line: the sysop's terminal is the view's.
  run.io.console.attach();
  SessionState& s = run.session;
  s.bbsName = "SYSOP";
  s.limitMinutes = 120;
  s.limitSeconds = 0;
  computeEndTime(run);
  s.graphics = 1;

  ScreenModel& screen = run.io.console.screen();
  screen.clear();
  s.node = 0;
  screen.write("\r\r");
  screen.setColours(13, 0);
  screen.write(kCredits + "\r");
  screen.setColours(5, 0);
  screen.write(std::string(71, '-') + "\r");
  screen.setColours(12, 0);
  screen.write("Qubix is running in Local mode.\r");
  screen.setColours(14, 0);
  screen.write("What is your Name: ");

  screen.setColours(15, 0);
  s.bbsName = trimRight(readLocalLine(run).substr(0, kLocalNameLength));
  screen.setColours(7, 0);
  writeLinkReport(run);
}

// Reads and checks QUBIX.<node>. Until its line 7 is known, standard output
// may be the caller's line: the view is held back, and the failures before
// then reach standard error only.
NodeConfig readNodeConfig(Run& run) {
  SessionState& s = run.session;
  const std::string name = "QUBIX." + std::to_string(s.node);
  s.errorContext = "Missing: " + name;
  std::optional<std::string> text = run.io.files.readFile(name);
  if (!text) errorPath(run);
  s.errorContext = "Missing lines in " + name;
  ParsedNodeConfig parsed = parseNodeConfig(*text);
  const NodeConfig& config = parsed.config;
  switch (parsed.problem) {
    case NodeConfigProblem::NoLines:
    case NodeConfigProblem::TooFewLines:
      errorPath(run);
    case NodeConfigProblem::NoDropFileType:
      failWith(run, config.dropPath + " is not a valid drop file type.");
    case NodeConfigProblem::UnknownWord:
    case NodeConfigProblem::None:
      break;
  }
  // Only now is it known whether standard output is the caller's line (the
  // word STDIO or the door's own terminal): the view goes away for good or
  // may start.
  if (run.io.link.onStandardIo(config.device))
    run.io.console.detach();
  else
    run.io.console.attach();
  if (parsed.problem == NodeConfigProblem::UnknownWord)
    failWith(run, "Unknown word \"" + config.unknownWord + "\" on line 8 of " + name);
  return config;
}

// Reads the drop file that line 1 names, with the error contexts of each
// step.
DropFileInfo readDropFile(Run& run, const NodeConfig& config) {
  SessionState& s = run.session;
  const std::string file = trimBlanks(config.dropPath);
  s.errorContext = "Where's " + config.dropPath + " Door file?";
  // A NUL would cut the path short and name another file.
  std::optional<std::string> text;
  if (file.find('\0') == std::string::npos) text = run.io.files.readPath(file);
  if (!text) errorPath(run);
  s.errorContext = "ErrPars " + config.dropPath + ".";
  std::optional<DropFileInfo> info = parseDropFile(*config.dropType, *text);
  if (!info) errorPath(run);
  return *info;
}

// The session's values and the link's settings from the two files.
void takeSettings(Run& run, const NodeConfig& config, const DropFileInfo& info) {
  SessionState& s = run.session;
  LinkSettings& l = s.serial;
  l.fossil = config.fossil;
  l.flowControl = config.flowControl;
  LineFlow flow = flowFor(config.flowControl, config.fossil);
  l.xonXoff = flow.xonXoff;
  l.rtsCts = flow.rtsCts;
  l.parity = config.parity;
  l.dataBits = config.dataBits;
  l.stopBits = config.stopBits;
  l.irq = config.irq;
  l.utf8 = config.utf8;
  l.device = config.device;

  s.bbsName = info.callerName;
  s.port = info.port;
  s.limitMinutes = info.minutes;
  s.limitSeconds = info.seconds;
  computeEndTime(run);
  s.graphics = info.graphics;
  s.reportedSpeed = info.reportedSpeed;
  l.speed = linkSpeedFor(config, info.reportedSpeed);
  l.handle = info.commHandle;
}

// Which line is the caller's. STDIO on line 7 is, whatever the drop file
// says of ports and handles: a BBS that runs its doors on standard I/O may
// write a local login (comm type 0) or a socket of its own there. A socket
// handed over speaks telnet unless line 8 says RAW.
void chooseLine(Run& run, const NodeConfig& config) {
  SessionState& s = run.session;
  if (run.io.link.onStandardIo(config.device)) {
    s.serial.handle = -1;
    if (s.port <= 0) s.port = 1;
  }
  s.serial.port = s.port;
  s.serial.telnet = s.serial.handle >= 0 && !config.raw;
  // No line to the caller and no screen for the sysop: nobody would see the
  // door, which would sit out the idle limit.
  if (s.port <= 0 && !run.io.console.hasView())
    failWith(run, "No line to the caller in " + config.dropPath + "; line 7 of QUBIX." +
                      std::to_string(s.node) + " is not STDIO");
}

[[noreturn]] void fossilFailure(Run& run) {
  run.io.console.screen().write(kFossilFailure + "\r");
  // The device may have been opened before the driver refused: the end gives
  // it back.
  run.session.linkInUse = true;
  endRun(run, EndReason::StartUpFailure, kFossilFailure);
}

// Opens the caller's line: the inherited descriptor, or the device (a
// FOSSIL driver answers for it, and refuses a speed it does not know without
// touching the port). Port 0 opens nothing.
void openLine(Run& run, const NodeConfig& config) {
  SessionState& s = run.session;
  LinkSettings& l = s.serial;
  const bool inherited = s.port > 0 && l.handle >= 0;
  const bool fossil = s.port > 0 && !inherited && l.fossil == 1;
  const std::string devicePath = l.device.empty() ? "/dev/ttyS" + std::to_string(s.port - 1) : l.device;
  if (s.port > 0 && !inherited && l.device.find('\0') != std::string::npos)
    failWith(run, "Cannot open " + devicePath);
  if (inherited && run.io.link.onStandardIo(descriptorPath(l.handle))) run.io.console.detach();
  if (fossil && !fossilAccepts(l.speed)) fossilFailure(run);
  bool opened = run.io.link.openLink(l);
  if (inherited && !opened)
    failWith(run, "Cannot open comm handle " + std::to_string(l.handle) + " of " + config.dropPath);
  if (fossil) {
    l.irq = fossilAnswer(opened && l.terminal, l.speed);
    if (l.irq != kFossilReady) fossilFailure(run);
  }
  if (s.port > 0 && !opened) failWith(run, "Cannot open " + devicePath);
  s.linkInUse = s.port > 0;
}

void remoteSession(Run& run) {
  run.session.graphics = 0;
  const NodeConfig config = readNodeConfig(run);
  takeSettings(run, config, readDropFile(run, config));
  chooseLine(run, config);
  openLine(run, config);
  writeLinkReport(run);
}

}  // namespace

void writeLinkReport(Run& run) {
  const SessionState& s = run.session;
  const LinkSettings& l = s.serial;
  std::string text = s.bbsName + kLineEnd;
  for (long value : {long{s.port}, long{l.irq}, long{l.dataBits}, long{l.parity}, long{l.stopBits},
                     long{s.reportedSpeed}, long{l.flowControl}, long{l.fossil}, long{l.speed}})
    text += std::to_string(value) + kLineEnd;
  FileOperation guard(run);
  run.io.files.writeFile("MODEM." + std::to_string(s.node), text);
}

void openSession(Run& run) {
  SessionState& s = run.session;
  s.serial = LinkSettings{};
  s.serial.dataBits = 0;
  s.serial.stopBits = 0;
  s.port = 0;
  s.linkInUse = false;
  s.reportedSpeed = 0;
  if (s.localSession())
    localSessionSteps(run);
  else
    remoteSession(run);
}

}  // namespace qubix

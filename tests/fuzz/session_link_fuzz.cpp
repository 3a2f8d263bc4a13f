// The node configuration and drop-file reader over any QUBIX.1 and drop
// file: the session opens or ends through the error path with exit status 1,
// never anything else; an opened session has a trimmed name, a link in use
// exactly when there is a port, a time limit within bounds, and a link
// report of ten lines; only DOOR32.SYS, complete, hands the link an
// inherited descriptor and turns telnet on. An optional third part sets the machine: its first
// byte turns on a local session (bit 0), a device that cannot be opened
// (bit 1) or a FOSSIL driver that does not answer (bit 2); the rest is typed
// at the local name prompt.

#include <cstdint>
#include <string>

#include "core/text.h"
#include "fuzz/fuzz_support.h"
#include "records/record_file.h"
#include "visit/session_link.h"

using namespace qubix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> parts = fuzz::splitInput(data, size, 3);
  std::string config = parts[0];
  const std::string& dropFile = parts[1];
  const unsigned flags = parts[2].empty() ? 0 : static_cast<unsigned char>(parts[2][0]);
  const std::string typed = parts[2].empty() ? "" : parts[2].substr(1);

  // The first line names the drop file. It stays inside the door folder:
  // the harness writes the drop file under the name the line gives.
  size_t lineEnd = config.find('\n');
  std::string path = config.substr(0, lineEnd);
  if (!path.empty() && path.back() == '\r') path.pop_back();
  for (char& ch : path)
    if (ch == '/') ch = '_';
  config = path + (lineEnd == std::string::npos ? "" : config.substr(lineEnd));

  test::TestDoor door;
  Run& run = door.run;
  run.session.node = 1;
  if (flags & 1) run.session.localIndicator = 1;
  door.link.openResult = (flags & 2) == 0;
  if (flags & 4) door.link.terminal = false;
  // The sysop types a name and Enter, each key a moment apart.
  for (size_t i = 0; i < typed.size(); ++i)
    door.console.type(typed.substr(i, 1), 0.1 * static_cast<double>(i));
  door.console.type("\r", 0.1 * static_cast<double>(typed.size()));
  door.dir.write("QUBIX.1", config);
  const std::string file = trimBlanks(path.substr(0, path.find('\x1a')));
  const bool plainName = !file.empty() && file != "." && file != ".." &&
                         file.find('\0') == std::string::npos;
  if (plainName) door.dir.write(file, dropFile);

  RunEnd end = door.finish([&] { openSession(run); });
  // The link report, under the name the folder holds it by: names match
  // without regard to case, so a drop file named mODEM.1 is the report.
  auto report = [&](const std::string& name) {
    return door.dir.read(plainName && upperCase(file) == name ? file : name);
  };
  FUZZ_CHECK(end.reason == EndReason::Returned || end.reason == EndReason::Error || end.reason == EndReason::StartUpFailure);
  if (flags & 1) FUZZ_CHECK(end.reason == EndReason::Returned);
  if (end.reason != EndReason::Returned) {
    FUZZ_CHECK(end.status == 1);
    FUZZ_CHECK(!run.session.linkInUse);
    return 0;
  }
  const SessionState& s = run.session;
  if (flags & 1) {
    // The local name: what was typed up to Enter, without control keys, at
    // most twenty characters, no blank at its end.
    FUZZ_CHECK(!s.linkInUse && s.port == 0 && s.node == 0);
    FUZZ_CHECK(s.bbsName.size() <= 20 && (s.bbsName.empty() || s.bbsName.back() != ' '));
    for (unsigned char ch : s.bbsName) FUZZ_CHECK(ch >= 32 && ch != 127);
    FUZZ_CHECK(splitLines(report("MODEM.0")).size() == 10);
    return 0;
  }
  FUZZ_CHECK(s.bbsName == trimBlanks(s.bbsName));
  const LinkSettings& l = door.link.lastSettings;
  FUZZ_CHECK(l.telnet == (l.handle >= 0));
  const std::vector<std::string> configLines = splitLines(config.substr(0, config.find('\x1a')));
  if (upperCase(configLines.at(0)).find("DOOR32.SYS") != std::string::npos) {
    FUZZ_CHECK(s.port == 0 || s.port == 1);
    FUZZ_CHECK(splitLines(dropFile.substr(0, dropFile.find('\x1a'))).size() >= 11);
    if (l.handle >= 0) FUZZ_CHECK(s.port == 1 && s.linkInUse && numericValue<int>(dropFile) == 2);
  } else {
    FUZZ_CHECK(l.handle == -1);
  }
  FUZZ_CHECK(s.linkInUse == (s.port > 0));
  FUZZ_CHECK(s.limitMinutes <= 180);
  FUZZ_CHECK(s.leftMinutes == s.limitMinutes && s.leftSeconds == s.limitSeconds);
  FUZZ_CHECK(s.sessionEnd <= 86400);
  FUZZ_CHECK(s.graphics == 0 || s.graphics == 1);
  FUZZ_CHECK(s.serial.parity >= 0 && s.serial.parity <= 2);
  FUZZ_CHECK(s.serial.dataBits == 7 || s.serial.dataBits == 8);
  // An inherited line has no driver to answer.
  if (s.serial.fossil == 1 && s.port > 0 && s.serial.handle < 0) FUZZ_CHECK(s.serial.irq == 0x1954);
  if (s.linkInUse) FUZZ_CHECK(door.link.opened);
  std::vector<std::string> lines = splitLines(report("MODEM.1"));
  FUZZ_CHECK(lines.size() == 10);
  FUZZ_CHECK(door.screen().rowText(kScreenRows) == std::string(kScreenColumns, ' '));
  return 0;
}

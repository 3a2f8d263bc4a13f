// showScreen over any screen library and screen name: it ends (keys for
// every pause are typed, the clock is fake), never writes on the status
// line, and a library without commands or colour codes is sent line by line
// exactly as it stands.

#include <cctype>
#include <cstdint>
#include <string>

#include "core/session_state.h"
#include "fuzz/fuzz_support.h"
#include "platform/files.h"
#include "terminal/screen_library.h"
#include "terminal/status_line.h"

using namespace qubix;

namespace {

bool plainLibrary(const std::string& text) {
  for (const std::string& line : splitLines(text))
    if (!line.empty() && line[0] == '%') return false;
  // No colour codes, and no escape that the display answers over the link.
  return text.find_first_of("`\x1b") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> parts = fuzz::splitInput(data, size, 2);
  // The first part names the screen (cut to a file-name's length), the rest
  // is the library.
  const std::string name = parts[0].substr(0, 16);
  const std::string& library = parts[1];

  test::TestDoor door;
  Run& run = door.run;
  door.connectCaller();
  run.session.statusReady = 1;
  run.player.alias = "Fuzzer";
  run.session.bbsName = "FUZZ CALLER";
  run.session.leftMinutes = 30;
  drawStatusLine(run, run.session.leftSeconds, run.session.leftMinutes, run.player.alias,
                 run.session.bbsName);
  const std::string statusRow = door.screen().rowText(kScreenRows);
  door.dir.write("QX.MOD", library);
  // Enough keys for every pause; a pause left without one idles out.
  door.link.receive(std::string(64, ' '), 0.0);

  RunEnd end = door.finish([&] { showScreen(run, "QX.MOD", name); });
  // The run may end only by the idle limit, after the keys ran out.
  FUZZ_CHECK(end.reason == EndReason::Returned || end.reason == EndReason::HangUp);
  if (end.reason == EndReason::Returned) {
    FUZZ_CHECK(door.screen().rowText(kScreenRows) == statusRow);
    FUZZ_CHECK(run.term.outputCut == OutputCut::NotArmed);
  }
  FUZZ_CHECK(fuzz::coloursInRange(door.screen()));

  if (plainLibrary(library) && name.empty()) {
    std::string expected;
    for (const std::string& line : splitLines(library)) expected += line + kLineEnd;
    FUZZ_CHECK(door.sent() == expected);
  }
  // A screen whose header is nowhere in the library shows nothing.
  if (!name.empty() && name.find_first_of("\r\n") == std::string::npos) {
    bool headerFound = false;
    for (const std::string& line : splitLines(library)) {
      if (line.size() < name.size() + 1 || line[0] != '%') continue;
      bool same = true;
      for (size_t i = 0; i < name.size() && same; ++i)
        same = std::toupper(static_cast<unsigned char>(line[i + 1])) ==
               std::toupper(static_cast<unsigned char>(name[i]));
      headerFound = headerFound || same;
    }
    if (!headerFound) FUZZ_CHECK(door.sent().empty());
  }
  return 0;
}

// Time and bytes of the door's drawing over the fakes: one board draw, one
// full screen from the screen library, and the local ANSI display's
// throughput. Run by `make bench`, never by the tests.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "game/outcome.h"
#include "game/room_file.h"
#include "platform/terminal_console.h"
#include "support/test_door.h"
#include "terminal/local_ansi.h"
#include "terminal/output.h"
#include "terminal/screen_library.h"

using namespace qubix;

namespace {

std::string readSource(const std::string& name) {
  std::ifstream in(std::string(QUBIX_SOURCE_DIR) + "/" + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A full screen of ANSI art as a sysop draws it: 23 rows of 79 characters,
// the colour changing every few characters, each row placed by a cursor move.
std::string artScreen() {
  std::string text = "%ART.ANS\r\n\x1b[2J";
  const char codes[] = "%$#@!0123456789";
  for (int row = 1; row <= 23; ++row) {
    std::string line = "\x1b[" + std::to_string(row) + ";1H";
    for (int column = 0; column < 79; ++column) {
      if (column % 6 == 0) line += std::string("`") + codes[(row + column / 6) % 15];
      line += static_cast<char>(column % 6 == 0 ? '\xDB' : 'A' + (row + column) % 26);
    }
    text += line + "\r\n";
  }
  return text + "%ESC\r\n";
}

// A door with a caller on the link and a room of the default zone set loaded.
struct BoardDoor {
  test::TestDoor door;
  BoardDoor() {
    door.connectCaller();
    std::string rooms = readSource("data/DEFAULT.DAT");
    if (rooms.empty()) rooms = readSource("tests/data/flow/DEFAULT.DAT");
    door.dir.write("DEFAULT.DAT", rooms);
    door.run.game.roomFile = "DEFAULT.DAT";
    loadRoom(door.run, 1);
    door.run.player.score = 1234;
  }
};

void BM_BoardDraw(benchmark::State& state) {
  BoardDoor b;
  Run& run = b.door.run;
  size_t bytes = 0;
  size_t sends = 0;
  for (auto _ : state) {
    b.door.link.sent.clear();
    b.door.link.sends.clear();
    evaluateBoard(run);
    flushOutput(run);  // the safe point after the draw
    bytes = b.door.link.sent.size();
    sends = b.door.link.sends.size();
    benchmark::DoNotOptimize(b.door.link.sent.data());
  }
  if (run.game.gameResult != 0) state.SkipWithError("the room was judged over");
  state.counters["bytes_per_draw"] = static_cast<double>(bytes);
  state.counters["sends_per_draw"] = static_cast<double>(sends);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_BoardDraw);

void BM_ShowScreen(benchmark::State& state) {
  test::TestDoor door;
  door.connectCaller();
  door.dir.write("QX.MOD", artScreen());
  size_t bytes = 0, sends = 0;
  for (auto _ : state) {
    door.link.sent.clear();
    door.link.sends.clear();
    showScreen(door.run, "QX.MOD", "ART.ANS");
    flushOutput(door.run);
    bytes = door.link.sent.size();
    sends = door.link.sends.size();
  }
  state.counters["bytes_per_screen"] = static_cast<double>(bytes);
  state.counters["sends_per_screen"] = static_cast<double>(sends);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ShowScreen);

void BM_DisplayLocal(benchmark::State& state) {
  test::TestDoor door;
  // The bytes of the art screen as the caller receives them.
  door.connectCaller();
  door.dir.write("QX.MOD", artScreen());
  showScreen(door.run, "QX.MOD", "ART.ANS");
  const std::string stream = door.takeSent();
  for (auto _ : state) displayLocal(door.run, stream);
  state.counters["bytes_per_call"] = static_cast<double>(stream.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_DisplayLocal);

// The sysop's view after one tick: the status line's clock changed by one
// character, the rest of the screen as it was. The view is on a
// pseudo-terminal whose other side is read as a terminal would.
void BM_ViewRefreshAfterTick(benchmark::State& state) {
  int master = -1, slave = -1;
  winsize size{25, 80, 0, 0};
  if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  ::setenv("TERM", "xterm", 1);
  char sink[65536];
  {
    TerminalConsole console(slave, slave);
    ScreenModel& screen = console.screen();
    for (int row = 1; row <= kTextRows; ++row) {
      screen.moveTo(1, row);
      screen.setColours(row % 16, row % 8);
      for (int column = 1; column < kScreenColumns; ++column) screen.draw('A' + (row + column) % 26);
    }
    console.refresh();
    size_t bytes = 0;
    int tick = 0;
    for (auto _ : state) {
      screen.at(67, 25).ch = static_cast<std::uint8_t>('0' + tick++ % 10);
      console.refresh();
      state.PauseTiming();
      for (ssize_t got; (got = ::read(master, sink, sizeof sink)) > 0;) bytes += static_cast<size_t>(got);
      state.ResumeTiming();
    }
    state.counters["bytes_per_refresh"] =
        static_cast<double>(bytes) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    console.restore();
  }
  for (ssize_t got; (got = ::read(master, sink, sizeof sink)) > 0;) {}
  ::close(slave);
  ::close(master);
}
BENCHMARK(BM_ViewRefreshAfterTick);

}  // namespace

BENCHMARK_MAIN();

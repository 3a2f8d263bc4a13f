// The local ANSI display fed with any byte stream: the caller's text never
// reaches the status line on row 25, the cursor stays on the screen, colours
// stay within the PC ranges, and every cursor report names a text row.

#include <cstdint>
#include <string>

#include "core/ansi_interpreter.h"
#include "fuzz/fuzz_support.h"
#include "terminal/local_ansi.h"

using namespace qubix;

namespace {

// Every reply over the link is a cursor report "ESC [ row ;1R CR LF" with
// row 1..24, or the cancel notice of a cut output.
bool repliesWellFormed(const std::string& sent) {
  size_t at = 0;
  while (at < sent.size()) {
    if (sent.compare(at, 2, "\x1b[") == 0) {
      size_t end = sent.find(";1R\r\n", at);
      if (end == std::string::npos) return false;
      std::string digits = sent.substr(at + 2, end - at - 2);
      if (digits.empty() || digits.size() > 2) return false;
      for (char ch : digits)
        if (ch < '0' || ch > '9') return false;
      int row = std::stoi(digits);
      if (row < 1 || row > kTextRows) return false;
      at = end + 5;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  std::string stream(reinterpret_cast<const char*>(data) + 1, size - 1);

  test::TestDoor door;
  Run& run = door.run;
  ScreenModel& screen = door.screen();
  const bool remote = (flags & 1) != 0;
  const bool cutArmed = (flags & 2) != 0;
  if (remote) door.connectCaller();
  if (cutArmed) {
    run.term.outputCut = OutputCut::Armed;
    // The caller's key arrives while the text is being shown.
    door.link.receive("x", 0.0);
  }
  // A status line to guard, and a starting cursor anywhere on the screen
  // (the status line leaves it on row 25 at times).
  for (int column = 1; column <= kScreenColumns; ++column) {
    Cell& cell = screen.at(column, kScreenRows);
    cell = Cell{static_cast<std::uint8_t>('A' + column % 26), 1, false, 3};
  }
  std::string statusRow = screen.rowText(kScreenRows);
  screen.moveTo(1 + (flags >> 2) % kScreenColumns, 1 + (flags >> 4) % kScreenRows);

  // The stream is shown in up to four pieces, as several sends would.
  const size_t pieces = 1 + (flags >> 6);
  const size_t step = (stream.size() + pieces - 1) / pieces;
  // What the interpreter alone makes of the same pieces: the display around
  // it adds nothing to the screen while no cut stops it.
  ScreenModel alone = screen;
  AnsiState aloneState = run.term;
  std::string aloneReplies;
  for (size_t from = 0; from < stream.size(); from += step)
    aloneReplies += interpretAnsi(stream.substr(from, step), alone, aloneState);
  RunEnd end = door.finish([&] {
    for (size_t from = 0; from < stream.size(); from += step) {
      displayLocal(run, stream.substr(from, step));
      FUZZ_CHECK(screen.row() >= 1 && screen.row() <= kScreenRows);
      FUZZ_CHECK(screen.column() >= 1 && screen.column() <= kScreenColumns);
      if (run.term.outputCut != OutputCut::Cut) FUZZ_CHECK(screen.row() <= kTextRows);
    }
  });
  // Nothing in the stream may end the run: the carrier stays up.
  FUZZ_CHECK(end.reason == EndReason::Returned);
  FUZZ_CHECK(screen.rowText(kScreenRows) == statusRow);
  for (int column = 1; column <= kScreenColumns; ++column) {
    const Cell& cell = screen.at(column, kScreenRows);
    FUZZ_CHECK(cell.fg == 1 && cell.bg == 3 && !cell.blink);
  }
  FUZZ_CHECK(fuzz::coloursInRange(screen));
  FUZZ_CHECK(run.term.localFg >= 0 && run.term.localFg <= 31);
  FUZZ_CHECK(run.term.localBg >= 0 && run.term.localBg <= 7);
  if (!remote) FUZZ_CHECK(door.sent().empty());
  if (!cutArmed) FUZZ_CHECK(repliesWellFormed(door.sent()));
  if (!cutArmed) {
    for (int row = 1; row <= kScreenRows; ++row)
      for (int column = 1; column <= kScreenColumns; ++column)
        FUZZ_CHECK(alone.at(column, row) == screen.at(column, row));
    FUZZ_CHECK(alone.column() == screen.column() && alone.row() == screen.row());
    FUZZ_CHECK(door.sent() == (remote ? aloneReplies : ""));
  }
  return 0;
}

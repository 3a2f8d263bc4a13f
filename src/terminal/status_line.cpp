#include "terminal/status_line.h"

#include "core/session_state.h"
#include "core/text.h"
#include "terminal/exits.h"
#include "terminal/local_ansi.h"
#include "terminal/output.h"

namespace qubix {
namespace {

constexpr int kWhite = 15, kBlue = 1, kBlack = 0, kCyan = 3;

struct Piece {
  std::string text;
  int fg;
};

}  // namespace

void clearScreen(Run& run) {
  if (!run.session.localMode() && carrierGone(run)) hangUp(run);
  sendText(run, "\x1b[2J");
  if (!run.session.statusReady) return;
  drawStatusLine(run, run.session.leftSeconds, run.session.leftMinutes, run.player.alias,
                 run.session.bbsName);
  moveCursor(run, 1, 1);
  applyLocalColours(run, 7, 0);
}

// Row 25 is the sysop's: written straight on the local screen, never sent.
// The cursor and the colours are left as they were.
void drawStatusLine(Run& run, int seconds, int minutes, const std::string& alias,
                    const std::string& bbsName) {
  const Piece pieces[] = {
      {"\xDB\xB2\xB1\xB0 ", kWhite},
      {padText(stripColourCodes(alias), 20), kBlue},
      {"\xB3 ", kBlack},
      {padText(bbsName, 22), kBlue},
      {"     \xB3 ", kBlack},
      {"Mins: ", kBlue},
      {padText(timeText(minutes, seconds), 9), kBlue},
      {"     \xB0\xB1\xB2\xDB", kWhite},
  };
  ScreenModel& screen = run.io.console.screen();
  int column = 1;
  for (const Piece& piece : pieces) {
    for (unsigned char ch : piece.text) {
      Cell& cell = screen.at(column++, 25);
      cell = Cell{ch, static_cast<std::uint8_t>(piece.fg), false, kCyan};
    }
  }
  screen.dirty = true;
}

}  // namespace qubix

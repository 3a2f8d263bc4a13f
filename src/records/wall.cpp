#include "records/wall.h"

// Wis-Wall.Dat holds eight wall lines of 80 bytes, record 1 the oldest:
//   bytes  1-44  message, as typed (colour codes allowed), blank-filled
//   bytes 45-64  signature, blank-filled
//   bytes 65-78  blanks
//   bytes 79-80  filler, never read (zero bytes)
// Message and signature are shown exactly as stored, trailing blanks too.

#include <memory>
#include <string>

#include "session/exits.h"
#include "terminal/keys.h"
#include "terminal/line_editor.h"
#include "terminal/output.h"
#include "terminal/screen_library.h"
#include "terminal/status_line.h"

namespace qubix {
namespace {

const std::string kWallFile = "Wis-Wall.Dat";
constexpr int kWallRecord = 80;
constexpr int kWallLines = 8;
constexpr int kMessageWidth = 44, kSignatureWidth = 20, kTextWidth = 78;

void drawWall(Run& run) {
  showScreen(run, "QX.MOD", "QX13.ANS");
  for (int n = 1; n <= kWallLines; ++n) {
    std::string record = run.io.files.readRecord(kWallFile, n, kWallRecord);
    moveCursor(run, 6, 2 * n + 4);
    sendText(run, "`%" + record.substr(0, kMessageWidth));
    moveCursor(run, 56, 2 * n + 4);
    sendText(run, "`$" + record.substr(kMessageWidth, kSignatureWidth));
  }
}

void blankPromptRow(Run& run) {
  moveCursor(run, 1, 24);
  sendText(run, "`7" + std::string(79, ' '));
}

std::string ask(Run& run, const std::string& prompt, int length) {
  moveCursor(run, 1, 24);
  sendText(run, prompt);
  showInputField(run, length + 1);
  std::string answer = editLine(run, length);
  blankPromptRow(run);
  return answer;
}

// Scrolls the wall up one line and puts the new line at the bottom, in one
// locked read-modify-write so that lines added at once on two nodes both stay.
void addWallLine(Run& run, const std::string& message, const std::string& signature) {
  FileOperation operation(run);
  std::unique_ptr<FileLock> lock = run.io.files.lock(kWallFile);
  std::string wall;
  for (int n = 2; n <= kWallLines; ++n) wall += run.io.files.readRecord(kWallFile, n, kWallRecord);
  std::string line = padText(message, kMessageWidth) + padText(signature, kSignatureWidth);
  line = padText(line, kTextWidth) + std::string(kWallRecord - kTextWidth, '\0');
  wall += line;
  // All eight records in one write: a reader never sees a half-scrolled wall.
  run.io.files.writeRecord(kWallFile, 1, wall);
}

}  // namespace

void showWall(Run& run) {
  clearScreen(run);
  showScreen(run, "QX.MOD", "QX12.ANS");
  bool draw = true;
  for (;;) {
    if (draw) drawWall(run);
    draw = false;
    flushInput(run);
    moveCursor(run, 79, 24);
    sendText(run, "\b");
    std::string key = waitKey(run);
    if (key == "*") hangUp(run);
    if (key == "q" || key == "Q") return;
    if (key != "a" && key != "A") continue;

    std::string message = ask(run, " `$What would you like to say? ", kMessageWidth);
    if (message.empty()) continue;
    std::string signature = run.player.alias;
    std::string typed =
        ask(run, " `$Signature (Or <enter> to use your game Alias): ", kSignatureWidth);
    if (!typed.empty()) signature = typed;
    addWallLine(run, message, signature);
    draw = true;
  }
}

}  // namespace qubix

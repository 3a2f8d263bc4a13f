#include "visit/wall.h"

// The wall's screen (its storage in records/wall.h): message and signature are shown
// exactly as stored, trailing blanks included.

#include <string>

#include "records/wall.h"
#include "terminal/exits.h"
#include "terminal/keys.h"
#include "terminal/line_editor.h"
#include "terminal/output.h"
#include "terminal/screen_library.h"
#include "terminal/status_line.h"
#include "terminal/tick.h"

namespace qubix {
namespace {

constexpr int kMessageWidth = wall::kMessage.width, kSignatureWidth = wall::kSignature.width;

void drawWall(Run& run) {
  showScreen(run, kScreenLibrary, "QX13.ANS");
  WallLines lines = readWall(run);
  for (int n = 1; n <= wall::kLines; ++n) {
    const wall::Line& line = lines[static_cast<size_t>(n - 1)];
    moveCursor(run, 6, 2 * n + 4);
    sendText(run, "`%" + line.message);
    moveCursor(run, 56, 2 * n + 4);
    sendText(run, "`$" + line.signature);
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

}  // namespace

void showWall(Run& run) {
  clearScreen(run);
  showScreen(run, kScreenLibrary, "QX12.ANS");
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

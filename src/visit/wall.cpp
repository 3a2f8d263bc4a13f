#include "visit/wall.h"

// The wall (layout in records/record_file.h): message and signature are shown
// exactly as stored, trailing blanks included.

#include <memory>
#include <string>

#include "records/record_file.h"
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
  std::string data = readRecordFile(run, wall::kFile, wall::kLength);
  for (int n = 1; n <= wall::kLines; ++n) {
    wall::Line line = wall::decode(recordOf(data, n, wall::kLength));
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

// Scrolls the wall up one line and puts the new line at the bottom, in one
// locked read-modify-write so that lines added at once on two nodes both stay.
void addWallLine(Run& run, const std::string& message, const std::string& signature) {
  FileOperation operation(run);
  std::unique_ptr<FileLock> lock = run.io.files.lock(wall::kFile);
  std::string data = readRecordFile(run, wall::kFile, wall::kLength);
  std::string lines;
  for (int n = 2; n <= wall::kLines; ++n) lines += recordOf(data, n, wall::kLength);
  lines += wall::encode({message, signature});
  // All eight records in one write: a reader never sees a half-scrolled wall.
  run.io.files.writeRecord(wall::kFile, 1, lines);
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

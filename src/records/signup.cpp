#include "records/signup.h"

#include <memory>
#include <optional>
#include <string>

#include "game/menu.h"
#include "records/player_file.h"
#include "session/exits.h"
#include "terminal/keys.h"
#include "terminal/line_editor.h"
#include "terminal/output.h"
#include "terminal/screen_library.h"
#include "terminal/status_line.h"

namespace qubix {
namespace {

const std::string kLibrary = "QX.MOD";
const std::string kPlayersFile = "PLAYERS.DAT";
constexpr int kPlayerRecord = 80, kPlayerText = 78;
constexpr size_t kAliasLength = 20;

std::string upper(std::string text) {
  for (char& ch : text)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
  return text;
}

std::string trimBlanks(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string withoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool readsDeleted(const std::string& text) { return upper(text.substr(0, 7)) == "DELETED"; }

// The name under which two aliases are the same player.
std::string aliasKey(const std::string& alias) { return upper(stripColourCodes(alias)); }

[[noreturn]] void farewell(Run& run) {
  sendText(run, "`7");
  clearScreen(run);
  showScreen(run, kLibrary, "QX5.ANS");
  flushInput(run);
  waitKey(run);
  clearScreen(run);
  hangUp(run);
}

bool introductionAccepted(Run& run) {
  for (const char* screen : {"SCREEN1.ANS", "SCREEN2.ANS", "SCREEN3.ANS", "SCREEN4.ANS"}) {
    showScreen(run, kLibrary, screen);
    setColour(run, 0, 0, 0);
    if (askYesNo(run) == "N") return false;
  }
  return true;
}

std::string playerEntry(Run& run, const std::string& alias) {
  std::string text = padText(run.session.bbsName, 20) + padText(alias, 20) +
                     padText(run.io.clock.date(), 10) + "0";
  return padText(text, kPlayerText) + std::string(kPlayerRecord - kPlayerText, '\0');
}

// Writes the new entry into the first free slot, or just past the end, in one
// locked file operation: two callers signing up at once never share an entry,
// and an alias another node took meanwhile is not taken twice. Returns false
// when the alias turned out to be taken.
bool storeEntry(Run& run, const std::string& alias) {
  FileOperation operation(run);
  std::unique_ptr<FileLock> lock = run.io.files.lock(kPlayersFile);
  long count = run.io.files.recordCount(kPlayersFile, kPlayerRecord);
  std::optional<long> slot;
  const std::string key = aliasKey(alias);
  for (long n = 1; n <= count; ++n) {
    std::string text = run.io.files.readRecord(kPlayersFile, n, kPlayerRecord).substr(0, kPlayerText);
    if (readsDeleted(text)) {
      if (!slot) slot = n;
      continue;
    }
    if (trimBlanks(text).size() < 5) continue;
    if (aliasKey(withoutTrailingBlanks(text.substr(20, 20))) == key) return false;
  }
  run.io.files.writeRecord(kPlayersFile, slot.value_or(count + 1), playerEntry(run, alias));
  return true;
}

void sendTaken(Run& run) {
  sendText(run, kLineEnd + kLineEnd + "`%Somebody is using that name already!");
}

}  // namespace

void signUp(Run& run) {
  clearScreen(run);
  if (!introductionAccepted(run)) farewell(run);

  sendText(run, "`7");
  clearScreen(run);
  showScreen(run, kLibrary, "QX8.ANS");
  showScreen(run, kLibrary, "QX6.ANS");
  moveCursor(run, 1, 11);
  sendText(run,
           "`!By what name will you be known?  If you know how to use the Marvane-style" + kLineEnd);
  sendText(run, "`!Color Codes, you may put them in your name as well.");

  for (;;) {
    sendText(run, kLineEnd + kLineEnd + "`%Your name will be `7(<Enter> alone to escape): ");
    showInputField(run, static_cast<int>(kAliasLength) + 1);
    std::string alias = withoutTrailingBlanks(editLine(run, static_cast<int>(kAliasLength)));
    if (alias.size() < 2) farewell(run);
    if (alias.find('~') != std::string::npos) {
      sendText(run, "`7");
      continue;
    }

    sendText(run, "`7" + kLineEnd + kLineEnd);
    sendText(run, "`7You have selected your name to be: `3" + alias + kLineEnd);
    sendText(run, "`7Is this what you want? (Y/N): ");
    if (askYesNo(run) == "N") continue;

    // An alias that reads "DELETED" would mark the player's own progress
    // records as free slots.
    if (readsDeleted(alias) || !lookupPlayer(run, alias, 2).empty() || !storeEntry(run, alias)) {
      sendTaken(run);
      continue;
    }
    run.player.alias = alias;
    return;
  }
}

}  // namespace qubix

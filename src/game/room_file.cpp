#include "game/room_file.h"

#include <cstdint>

#include "core/text.h"
#include "session/exits.h"

namespace qubix {
namespace {

// A record of exactly one room-file length, whatever the file layer gave.
std::string readRoomRecord(Run& run, long n) {
  // The room file is never created: a missing one is a FileError.
  std::string record = run.io.files.readRecord(run.game.roomFile, n, kRoomRecord, false);
  record.resize(kRoomRecord, '\0');
  return record;
}

}  // namespace

int levelCountOf(const std::string& header) {
  return numericValue<std::int16_t>(std::string_view(header).substr(0, 2));
}

void readLevelCount(Run& run) {
  run.session.errorContext = "Error in parsing " + run.game.roomFile;
  run.game.levelCount = levelCountOf(readRoomRecord(run, 1));
}

void loadRoom(Run& run, int roomNumber) {
  run.session.errorContext = "Error Opening Room File: " + run.game.roomFile;
  run.game.boardText = readRoomRecord(run, 2L * roomNumber);
  run.game.phaseText = readRoomRecord(run, 2L * roomNumber + 1);
}

int zoneNumber(unsigned char ch) {
  if (ch >= 'A' && ch <= 'Z') return ch - 'A' + 1;
  if (ch >= 'a' && ch <= 'z') return ch - 'a' + 1;
  return 0;
}

int zonePhase(const GameState& game, int zone) {
  if (zone < 1 || zone > kZones || static_cast<size_t>(zone) > game.phaseText.size()) return 0;
  char ch = game.phaseText[static_cast<size_t>(zone) - 1];
  return numericValue<int>(std::string_view(&ch, 1));
}

void setZonePhase(GameState& game, int zone, int phase) {
  if (zone < 1 || zone > kZones || phase < 0 || phase > 9) return;
  if (game.phaseText.size() < kRoomRecord) game.phaseText.resize(kRoomRecord, '\0');
  game.phaseText[static_cast<size_t>(zone) - 1] = static_cast<char>('0' + phase);
}

}  // namespace qubix

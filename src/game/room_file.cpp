#include "game/room_file.h"

#include "core/session_state.h"
#include "terminal/exits.h"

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

void readLevelCount(Run& run) {
  run.session.errorContext = "Error in parsing " + run.game.roomFile;
  run.game.levelCount = levelCountOf(readRoomRecord(run, 1));
}

void loadRoom(Run& run, int roomNumber) {
  run.session.errorContext = "Error Opening Room File: " + run.game.roomFile;
  run.game.boardText = readRoomRecord(run, boardRecordOf(roomNumber));
  run.game.phaseText = readRoomRecord(run, phaseRecordOf(roomNumber));
}

}  // namespace qubix

// The room file loader and the board built on it, over any room file: the
// level count is two digits at most, every room loads as two full records,
// the board draws and plays without touching the status line, a shift only
// ever lowers phases, and the game result follows the judgement.

#include <cstdint>
#include <string>

#include "core/rules.h"
#include "fuzz/fuzz_support.h"
#include "game/outcome.h"
#include "game/room_file.h"
#include "terminal/status_line.h"

using namespace qubix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string roomFile(reinterpret_cast<const char*>(data), size);
  test::TestDoor door;
  Run& run = door.run;
  door.connectCaller();
  run.session.statusReady = 1;
  run.player.alias = "Fuzzer";
  door.dir.write("ROOMS.DAT", roomFile);
  door.dir.write("QX.MOD", fuzz::smallScreenLibrary());
  run.game.roomFile = "ROOMS.DAT";
  run.game.zoneSetTitle = "Fuzzed rooms";
  // Keys for every solved or lost screen.
  door.link.receive(std::string(32, ' '), 0.0);

  RunEnd end = door.finish([&] {
    readLevelCount(run);
    // Two characters with a sign: "-9" to "99"; a count below 1 plays level 1
    // as the last.
    FUZZ_CHECK(run.game.levelCount >= -9 && run.game.levelCount <= 99);
    // Rooms are numbered from 1; room 0 would read the header as a board.
    const long rooms = static_cast<long>(size / (2 * kRoomRecord)) + 1;
    for (long room = 1; room <= rooms && room <= 4; ++room) {
      loadRoom(run, static_cast<int>(room));
      GameState& game = run.game;
      FUZZ_CHECK(game.boardText.size() == kRoomRecord && game.phaseText.size() == kRoomRecord);
      const size_t boardAt = static_cast<size_t>(2 * room - 1) * kRoomRecord;
      if (boardAt + kRoomRecord <= size)
        FUZZ_CHECK(game.boardText == roomFile.substr(boardAt, kRoomRecord));

      run.player.score = 0;
      redrawRoom(run);
      const std::string statusRow = door.screen().rowText(kScreenRows);
      // Shift the zones in the order their cells come, until the room ends.
      for (int c = 1; c <= kCells && game.gameResult == 0; ++c) {
        unsigned char key = cellCharacter(game, c);
        int zone = zoneNumber(key);
        std::string before = game.phaseText;
        buildTouchTable(game);
        int expected = 10;
        bool shiftable = zonePhase(game, zone) >= 1 && zonePhase(game, zone) <= 6;
        for (int f : game.touch[static_cast<size_t>(zone)]) {
          FUZZ_CHECK(f >= 0 && f <= kZones && (f == 0 || f != zone));
          int p = f == 0 ? 0 : zonePhase(game, f);
          if (f != 0 && p >= 1 && p <= 6) expected += 2;
        }
        std::int32_t score = run.player.score;
        applyShift(run, std::string(1, static_cast<char>(key)));
        for (size_t i = 0; i < before.size(); ++i) {
          if (before[i] >= '0' && before[i] <= '9') {
            FUZZ_CHECK(game.phaseText[i] >= '0' && game.phaseText[i] <= before[i]);
          } else {
            FUZZ_CHECK(game.phaseText[i] == before[i]);
          }
        }
        if (zone == 0 || !shiftable) {
          FUZZ_CHECK(game.phaseText == before && run.player.score == score);
          continue;
        }
        FUZZ_CHECK(zonePhase(game, zone) == before[static_cast<size_t>(zone) - 1] - '0' - 1);
        FUZZ_CHECK(run.player.score == score + expected);
        Judgement j = judgeBoard(game);
        FUZZ_CHECK((game.gameResult == 2) == (j == Judgement::Solved));
        FUZZ_CHECK((game.gameResult == 1) == (j == Judgement::Lost));
        if (game.gameResult == 0) FUZZ_CHECK(door.screen().rowText(kScreenRows) == statusRow);
      }
    }
  });
  // A room file that is there never takes the error path; only the keys
  // running out may end the run.
  if (end.reason != EndReason::Returned && end.reason != EndReason::HangUp)
    std::fprintf(stderr, "ended: %s %s\n", reasonName(end.reason), end.message.c_str());
  FUZZ_CHECK(end.reason == EndReason::Returned || end.reason == EndReason::HangUp);
  FUZZ_CHECK(fuzz::coloursInRange(door.screen()));
  return 0;
}

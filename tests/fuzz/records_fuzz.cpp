// The record readers over any PLAYERS.DAT, progress file, Scores.Dat,
// Wis-Wall.Dat, QUBIX.DAT and TheDate.Dat: lookups, sign-up stores, the
// progress search and its retry, the high-score table, the wall and the
// daily event run to their end, and what they write reads back as written.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/session_state.h"
#include "fuzz/fuzz_support.h"
#include "records/high_scores.h"
#include "records/player_file.h"
#include "records/record_file.h"
#include "terminal/output.h"
#include "visit/main_flow.h"
#include "visit/maintenance.h"
#include "visit/scores.h"
#include "visit/wall.h"

using namespace qubix;

namespace {

constexpr size_t kLongestLockedName = 255 - std::char_traits<char>::length("..lock");

enum Part { kPlayers, kProgress, kScores, kWall, kZoneSets, kDate, kNames, kParts };

// Keys from the caller, arriving one by one shortly after the present fake
// time, so that a flush of what is already there leaves them.
void keysSoon(test::TestDoor& door, const std::string& keys) {
  for (size_t i = 0; i < keys.size(); ++i)
    door.link.receive(keys.substr(i, 1), door.clock.now + 0.5 + 0.01 * static_cast<double>(i));
}

// An alias that the stores keep exactly: it fits its field, has no blank at
// its end and does not read as a free slot.
bool keptExactly(const std::string& alias) {
  return !alias.empty() && alias.size() <= 20 && alias.back() != ' ' &&
         static_cast<unsigned char>(alias[0]) > ' ' && !markedDeleted(alias + "       ") &&
         alias.find('`') == std::string::npos;
}

bool sortedBest(const ScoreTable& t) {
  return std::is_sorted(t.scores.begin(), t.scores.end(), std::greater<>());
}

std::string lettersOf(const std::string& text, size_t most) {
  std::string out;
  for (char ch : text)
    if (((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) &&
        out.size() < most)
      out += ch;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> part = fuzz::splitInput(data, size, kParts);
  std::vector<std::string> names = splitLines(part[kNames]);
  names.resize(4);
  const std::string bbsName = names[0], alias = names[1];
  const std::string wallMessage = lettersOf(names[3], 44);

  test::TestDoor door;
  Run& run = door.run;
  door.connectCaller();
  door.dir.write("PLAYERS.DAT", part[kPlayers]);
  door.dir.write("A.SAV", part[kProgress]);
  door.dir.write("Scores.Dat", part[kScores]);
  door.dir.write("Wis-Wall.Dat", part[kWall]);
  door.dir.write("QUBIX.DAT", part[kZoneSets]);
  door.dir.write("TheDate.Dat", part[kDate]);
  door.dir.write("QX.MOD", fuzz::smallScreenLibrary());
  run.player.alias = alias;
  run.player.progressFile = "A.SAV";
  run.player.score = static_cast<std::int32_t>(names[2].size() * 977 % 20000) - 1000;

  bool badZoneSet = false;
  RunEnd end = door.finish([&] {
    // The caller directory.
    lookupPlayer(run, bbsName, PlayerKey::BbsName);
    lookupPlayer(run, alias, PlayerKey::Alias);
    int free = findFreeEntry(run);
    FUZZ_CHECK(free >= 1);
    int added = addPlayer(run, bbsName, alias);
    if (added > 0) {
      FUZZ_CHECK(added == free);
      if (keptExactly(alias))
        FUZZ_CHECK(lookupPlayer(run, alias, PlayerKey::Alias) == trimRight(bbsName.substr(0, 20)));
    } else {
      FUZZ_CHECK(added == 0);
    }

    // The progress search and the retry of the main flow.
    ProgressSearch search = findProgress(run, alias);
    if (!search.found()) {
      int slot = search.record;
      FUZZ_CHECK(slot >= 1);
      clearProgress(run, slot);
      search = findProgress(run, alias);
      if (keptExactly(alias)) {
        FUZZ_CHECK(search.foundName == alias && search.record == slot);
        for (const std::string& level : run.player.progress)
          FUZZ_CHECK(level == std::string(10, ' '));
      }
    }

    // The high-score table reads back as it was written.
    ScoreTable table = loadScores(run);
    saveScores(run, table);
    ScoreTable again = loadScores(run);
    FUZZ_CHECK(again.names == table.names && again.scores == table.scores);
    const bool wasSorted = sortedBest(table);
    recordScore(run);
    ScoreTable after = loadScores(run);
    if (wasSorted && run.player.score <= 9999999 && run.player.score >= -999999) {
      FUZZ_CHECK(sortedBest(after));
      if (run.player.score > table.scores[19])
        FUZZ_CHECK(std::find(after.scores.begin(), after.scores.end(), run.player.score) !=
                   after.scores.end());
      else
        FUZZ_CHECK(after.scores == table.scores);
    }
    keysSoon(door, " ");
    showScores(run);

    // The wall: a line added scrolls in at the bottom.
    keysSoon(door, "A" + wallMessage + "\r\rQ");
    showWall(run);
    if (!wallMessage.empty()) {
      std::string wall = door.dir.read("Wis-Wall.Dat");
      FUZZ_CHECK(wall.size() >= static_cast<size_t>(wall::kLines * wall::kLength));
      std::string last = recordOf(wall, wall::kLines, wall::kLength);
      FUZZ_CHECK(fieldText(last, wall::kMessage) == wallMessage);
    }

    // The zone-set list and the daily event over every zone set, under the
    // error context the main flow sets for them.
    run.session.errorContext = "Error reading QUBIX.DAT";
    readZoneSetList(run);
    FUZZ_CHECK(run.session.zoneSets.size() <= 24);
    for (const ZoneSet& set : run.session.zoneSets) {
      FUZZ_CHECK(set.roomFile.ends_with(".DAT") && set.progressFile.ends_with(".SAV"));
      // A name that leaves the folder, or that is too long for the lock the
      // file layer keeps beside a shared file ("." + name + ".lock" within
      // the 255 bytes of a file name).
      if (set.progressFile.find_first_of(std::string("/\0", 2)) != std::string::npos ||
          set.progressFile.size() > kLongestLockedName)
        badZoneSet = true;
    }
    std::vector<std::string> lastEvent = splitLines(part[kDate]);
    const bool eventDue = lastEvent.empty() || lastEvent[0] != door.clock.date();
    keysSoon(door, " ");
    dailyMaintenance(run);
    std::vector<std::string> date = splitLines(door.dir.read("TheDate.Dat"));
    FUZZ_CHECK(!date.empty() && date[0] == door.clock.date());
    std::string players = door.dir.read("PLAYERS.DAT");
    for (long n = 1; eventDue && n <= recordsIn(players, players::kLength); ++n) {
      std::string record = recordOf(players, n, players::kLength);
      char absence = record[static_cast<size_t>(players::kAbsence.offset)];
      FUZZ_CHECK(markedDeleted(record) || (absence >= '0' && absence <= '9') ||
                 (absence >= 'A' && absence <= 'F'));
    }
  });
  // Only a zone set that names a file outside the folder, or a name too long
  // for its lock, takes the error path, and then with the step's message;
  // nothing else may end the run.
  if (badZoneSet && end.reason == EndReason::Error) {
    FUZZ_CHECK(end.message == "Error reading QUBIX.DAT");
    return 0;
  }
  if (end.reason != EndReason::Returned) std::fprintf(stderr, "ended: %s %s\n", reasonName(end.reason), end.message.c_str());
  FUZZ_CHECK(end.reason == EndReason::Returned);
  return 0;
}

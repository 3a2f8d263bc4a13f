// The record files as a long-running board meets them: the daily event's
// reading grows with the files, not with the retirements times the files;
// another node logs in while the event runs; the caller sees the event's
// header before its pass; a players file past 64 MiB still lets a returning
// caller in; the issue of a caller behind retired players, on the whole door.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "records/player_file.h"
#include "support/flow_door.h"
#include "support/test_door.h"
#include "visit/main_flow.h"
#include "visit/maintenance.h"

namespace qubix {
namespace {

using test::FakeClock;
using test::FakeConsole;
using test::FakeLink;
using test::FakeSignals;
using test::kToday;
using test::pad;

std::string entry(const std::string& bbs, const std::string& alias, const std::string& count,
                  const std::string& date = "11-30-2026") {
  return pad(bbs, 20) + pad(alias, 20) + pad(date, 10) + pad(count, 1) + pad("", 27) +
         std::string(2, '\0');
}

std::string progressRecord(const std::string& alias, const std::string& level1 = "") {
  return pad(alias, 20) + pad(level1, 10) + std::string(210, ' ');
}

// The door folder's files, counting every byte read and calling a hook
// before each lock is taken.
class InstrumentedFiles : public test::ForwardingFiles {
 public:
  using ForwardingFiles::ForwardingFiles;
  long long bytesRead = 0;
  std::function<void(const std::string& name)> beforeLock;

  std::optional<std::string> readFile(const std::string& name) override {
    auto data = ForwardingFiles::readFile(name);
    if (data) bytesRead += static_cast<long long>(data->size());
    return data;
  }
  std::string readRecord(const std::string& name, long n, int len, bool create) override {
    bytesRead += len;
    return ForwardingFiles::readRecord(name, n, len, create);
  }
  std::string readRecords(const std::string& name, long first, long count, int len,
                          bool create) override {
    std::string bytes = ForwardingFiles::readRecords(name, first, count, len, create);
    bytesRead += static_cast<long long>(bytes.size());
    return bytes;
  }
  std::unique_ptr<FileLock> lock(const std::string& name) override {
    if (beforeLock) beforeLock(name);
    return ForwardingFiles::lock(name);
  }
};

// A node whose file reads are counted, with a caller on the link and two
// zone sets.
struct CountedDoor {
  explicit CountedDoor(const std::string& folder) : files(folder) {
    test::connectCaller(run, link);
    run.session.zoneSets = {{"`%First", "FIRST.DAT", "FIRST.SAV"},
                            {"`%Second", "SECOND.DAT", "SECOND.SAV"}};
  }
  FakeClock clock;
  FakeConsole console{clock};
  FakeLink link{clock};
  InstrumentedFiles files;
  FakeSignals signals;
  Run run{Machine{console, link, clock, files, signals}};

  RunEnd event() {
    console.type("k", clock.now + 1);
    return runGuarded(run, [&] { dailyMaintenance(run); });
  }
};

// `retired` players away for fifteen events and as many who stay, each
// with a progress record in both zone sets, the two kinds interleaved.
void writeBoard(const test::TempDir& dir, int retired) {
  std::string players, first, second;
  for (int n = 0; n < 2 * retired; ++n) {
    std::string alias = "Player " + std::to_string(n);
    players += entry("Caller " + std::to_string(n), alias, n % 2 ? "F" : "3");
    first += progressRecord(alias, "1");
    second += progressRecord(alias, "11");
  }
  dir.write("PLAYERS.DAT", players);
  dir.write("FIRST.SAV", first);
  dir.write("SECOND.SAV", second);
  dir.write("TheDate.Dat", "12-19-2026\r\n");
}

struct EventReading {
  long long bytesRead = 0;
  long long fileBytes = 0;
};

EventReading eventReading(int retired) {
  test::TempDir dir;
  writeBoard(dir, retired);
  long long size = 0;
  for (const char* name : {"PLAYERS.DAT", "FIRST.SAV", "SECOND.SAV"})
    size += static_cast<long long>(std::filesystem::file_size(dir.file(name)));
  CountedDoor door(dir.path());
  EXPECT_EQ(door.event().reason, EndReason::Returned);
  // Every retired player's records are gone, every other player's kept.
  std::string first = dir.read("FIRST.SAV");
  for (int n = 0; n < 2 * retired; ++n) {
    std::string record = first.substr(static_cast<size_t>(n) * 240, 240);
    EXPECT_EQ(record.substr(0, 7) == "DELETED", n % 2 == 1) << "record " << n + 1;
  }
  return {door.files.bytesRead, size};
}

TEST(DailyEventCost, TenTimesTheRetirementsReadAboutTenTimesTheBytes) {
  EventReading small = eventReading(300), large = eventReading(3000);
  ASSERT_GT(small.bytesRead, 0);
  EXPECT_LE(large.bytesRead, 11 * small.bytesRead)
      << small.bytesRead << " bytes for 300 retirements, " << large.bytesRead << " for 3,000";
  // One pass over each file (and the date file).
  EXPECT_LE(large.bytesRead, large.fileBytes + 1024) << large.fileBytes << " bytes of files";
}

// Another node, which gives up a lock wait at once: a lock held is an error
// there, never a wait.
struct OtherNode : test::FolderNode {
  explicit OtherNode(const std::string& folder) : FolderNode(folder, [] { return true; }) {}
};

// A node logging in while another runs the event waits for one piece of the
// players file at most: here it logs in between two pieces, and its lock is
// free then. The event still counts every entry once.
TEST(DailyEventCost, AnotherNodeLogsInBetweenTwoPiecesOfThePass) {
  test::TempDir dir;
  const long entries = recordsPerPiece(80) * 2 + 10;
  std::string players;
  for (long n = 1; n <= entries; ++n)
    players += entry("Caller " + std::to_string(n), "Alias " + std::to_string(n), "2");
  dir.write("PLAYERS.DAT", players);
  dir.write("TheDate.Dat", "12-19-2026\r\n");
  CountedDoor runner(dir.path());

  OtherNode other(dir.path());

  int playersLocks = 0;
  std::string found;
  RunEnd otherEnd{};
  bool loggedIn = false;
  runner.files.beforeLock = [&](const std::string& name) {
    if (name != "PLAYERS.DAT" || ++playersLocks != 2) return;
    // The runner holds no lock of the players file here: piece 1 is done.
    otherEnd = runGuarded(other.run, [&] {
      found = lookupPlayer(other.run, "Caller " + std::to_string(entries), PlayerKey::BbsName);
    });
    loggedIn = true;
  };
  ASSERT_EQ(runner.event().reason, EndReason::Returned);
  ASSERT_TRUE(loggedIn) << "the event held the players file from start to end";
  EXPECT_EQ(otherEnd.reason, EndReason::Returned) << otherEnd.message;
  EXPECT_EQ(found, "Alias " + std::to_string(entries));
  std::string after = dir.read("PLAYERS.DAT");
  ASSERT_EQ(after.size(), players.size());
  for (long n = 1; n < entries; ++n)
    ASSERT_EQ(after.substr(static_cast<size_t>(n - 1) * 80 + 50, 1), "3") << "entry " << n;
  // Stamped before its piece was counted: one event since the visit.
  EXPECT_EQ(after.substr(static_cast<size_t>(entries - 1) * 80 + 40, 11), kToday + "1");
}

// A new caller's lookup and sign-up read the players file twice in all:
// once to find the caller missing, once to test the alias and find the
// free entry together.
TEST(SignUpCost, ANewCallerReadsThePlayersFileTwice) {
  test::TempDir dir;
  std::string players;
  for (int n = 0; n < 2000; ++n)
    players += entry("Caller " + std::to_string(n), "Alias " + std::to_string(n), "1");
  players += pad("DELETED", 78) + std::string(2, '\0');
  dir.write("PLAYERS.DAT", players);
  CountedDoor door(dir.path());
  int added = 0;
  ASSERT_EQ(runGuarded(door.run, [&] {
              EXPECT_EQ(lookupPlayer(door.run, "Newcomer", PlayerKey::BbsName), "");
              added = addPlayer(door.run, "Newcomer", "Fresh");
            }).reason,
            EndReason::Returned);
  EXPECT_EQ(added, 2001);
  EXPECT_LE(door.files.bytesRead, 2 * static_cast<long long>(players.size()));
}

TEST(DailyEventScreen, TheHeaderReachesTheCallerBeforeThePass) {
  test::TempDir dir;
  dir.write("PLAYERS.DAT", entry("Some Caller", "Somebody", "3"));
  dir.write("TheDate.Dat", "12-19-2026\r\n");
  CountedDoor door(dir.path());
  bool checked = false;
  door.files.beforeLock = [&](const std::string& name) {
    if (checked || (name != "PLAYERS.DAT" && name != "FIRST.SAV")) return;
    checked = true;
    EXPECT_NE(door.link.sent.find("Please Wait While Maintenance is performed.\r\n"),
              std::string::npos)
        << "the header was still held back when the pass began";
  };
  ASSERT_EQ(door.event().reason, EndReason::Returned);
  EXPECT_TRUE(checked);
}

// ---- whole visits -----------------------------------------------------------

struct VisitDoor : test::FlowDoor {
  VisitDoor() {
    run.session.localIndicator = 0;
    run.session.bbsName.clear();
    run.player.alias.clear();
  }
  RunEnd visit() { return finish([&] { runDoor(run, "LOC"); }); }
};

// Ann and Bob away for fifteen events, Cat at 0; Cat calls, the event runs,
// and Cat begins zone set A: Cat's four rooms are there, Bob's record is
// freed.
TEST(BoardVisit, ACallerBehindRetiredPlayersKeepsTheirRooms) {
  VisitDoor door;
  door.dir.write("PLAYERS.DAT", entry("Ann", "Ann", "F") + entry("Bob", "Bob", "F") +
                                    entry("Cat", "Cat", "0"));
  door.dir.write("DEFAULT.SAV",
                 progressRecord("Ann", "1") + progressRecord("Bob", "11") +
                     progressRecord("Cat", "1111"));
  door.dir.write("TheDate.Dat", "12-19-2026\r\n");
  door.line("Cat");
  door.keys({" ", " ", " "});       // the event's key, the start screen, the title
  door.keys({"B", "A", "\x1b"});    // begin zone set A, leave the room chooser
  door.keys({"Q"});
  RunEnd end = door.visit();
  EXPECT_EQ(end.reason, EndReason::HangUp) << end.message;
  std::string progress = door.dir.read("DEFAULT.SAV");
  ASSERT_EQ(progress.size(), 3u * 240);
  EXPECT_EQ(progress.substr(0, 7), "DELETED");
  EXPECT_EQ(progress.substr(240, 7), "DELETED") << "Bob's record is freed";
  EXPECT_EQ(progress.substr(480, 240), progressRecord("Cat", "1111"));
  EXPECT_EQ(door.run.player.progressRecord, 3);
}

// A players file past 64 MiB (mostly a hole: records of zero bytes, which
// hold no entry) with the caller's entry at its end.
TEST(BoardVisit, AReturningCallerAtTheEndOfAPlayersFilePast64MiBReachesTheTitle) {
  VisitDoor door;
  const long long holes = (64LL << 20) / 80 + 100;
  {
    std::ofstream out(door.dir.file("PLAYERS.DAT"), std::ios::binary);
    out.seekp(holes * 80);
    out << entry("Far Caller", "Far", "2");
  }
  door.dir.write("TheDate.Dat", kToday + "\r\n");
  door.line("Far Caller");
  door.keys({" ", " ", "Q"});
  RunEnd end = door.visit();
  EXPECT_EQ(end.reason, EndReason::HangUp) << end.message;
  EXPECT_TRUE(door.console.everShowed("[QX9]")) << "the title and then the main menu";
  EXPECT_EQ(door.run.player.alias, "Far");
  std::ifstream in(door.dir.file("PLAYERS.DAT"), std::ios::binary);
  in.seekg(holes * 80 + 40);
  std::string stamp(11, '\0');
  in.read(stamp.data(), 11);
  EXPECT_EQ(stamp, kToday + "0") << "the lookup stamped the entry at the end";
}

}  // namespace
}  // namespace qubix

// Several nodes on one door folder at once, as real processes (the file
// locks do not exclude threads of one process): score offers, progress
// records and new entries made together all end up in the files, whole; the
// daily event of a new day runs once however many nodes start together, and
// only the node that runs it shows it; and
// a node killed while it holds a lock does not block the others.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/session_state.h"
#include "platform/dir_files.h"
#include "records/default_files.h"
#include "records/high_scores.h"
#include "records/player_file.h"
#include "support/fakes.h"
#include "support/test_door.h"
#include "terminal/exits.h"
#include "visit/maintenance.h"

namespace qubix {
namespace {

using test::pad;
using test::TempDir;

using Node = test::FolderNode;

// Released all at once when the parent opens it, so the nodes' file
// operations overlap.
class Gate {
 public:
  Gate() {
    if (::pipe(fds_) != 0) throw std::runtime_error("pipe");
  }
  ~Gate() { closeAll(); }
  // In a node: blocks until the parent opens the gate.
  void wait() {
    ::close(fds_[1]);
    fds_[1] = -1;
    char ch;
    while (::read(fds_[0], &ch, 1) < 0 && errno == EINTR) {
    }
  }
  void open() {
    if (fds_[1] >= 0) ::close(fds_[1]);
    fds_[1] = -1;
  }

 private:
  void closeAll() {
    for (int& fd : fds_)
      if (fd >= 0) ::close(fd), fd = -1;
  }
  int fds_[2];
};

// A one-way signal from a node to the parent: one byte per node.
class Notice {
 public:
  Notice() {
    if (::pipe(fds_) != 0) throw std::runtime_error("pipe");
  }
  ~Notice() {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  void send() { (void)!::write(fds_[1], "x", 1); }
  // Waits for n bytes.
  void receive(int n) {
    char ch;
    for (int got = 0; got < n;) {
      ssize_t r = ::read(fds_[0], &ch, 1);
      if (r == 1) ++got;
      else if (r < 0 && errno != EINTR) throw std::runtime_error("read");
    }
  }

 private:
  int fds_[2];
};

// Runs body in a child process; its result is the exit status (a thrown
// end of run or exception counts as a failure). The child never returns
// into the test program.
pid_t spawn(const std::function<int()>& body) {
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    int status = 90;
    try {
      status = body();
    } catch (...) {
      status = 91;
    }
    ::_exit(status);
  }
  return pid;
}

// Waits for every child; the exit statuses in order, -signal when killed.
std::vector<int> reap(const std::vector<pid_t>& pids) {
  std::vector<int> statuses;
  for (pid_t pid : pids) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    statuses.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status));
  }
  return statuses;
}

// A body that ran the door's code without the run ending.
int returned(Node& node, const std::function<void()>& body) {
  RunEnd end = runGuarded(node.run, body);
  return end.reason == EndReason::Returned ? 0 : 10 + end.status;
}

const std::string kLibrary = "%QX15.ANS\r\nPlace:\r\n%ESC\r\n";

// ---------------------------------------------------------------------------

TEST(Nodes, ScoresOfferedTogetherAllKeepTheirRows) {
  TempDir dir;
  dir.write("QX.MOD", kLibrary);
  dir.write("Scores.Dat", defaultScores());
  const int nodes = 8, offers = 4;
  Gate gate;
  std::vector<pid_t> pids;
  for (int i = 0; i < nodes; ++i)
    pids.push_back(spawn([&, i] {
      Node node(dir.path());
      node.run.player.alias = "Node " + std::to_string(i);
      gate.wait();
      return returned(node, [&] {
        for (int k = 0; k < offers; ++k) {
          node.run.player.score = 1000 + 10 * k + i;  // every score different
          recordScore(node.run);
        }
      });
    }));
  gate.open();
  for (int status : reap(pids)) EXPECT_EQ(status, 0);

  // The best twenty of every score there was, whatever the order of the
  // offers.
  std::vector<std::pair<int, std::string>> all{
      {100, "`%O`7rin `%V`7elmar"}, {90, "`$Dr. Vantor"}, {80, "`5Nurse Mirel"},
      {70, "`5Nurse Bram"}, {60, "`2Grimwald"}};
  for (int i = 0; i < nodes; ++i)
    for (int k = 0; k < offers; ++k) all.push_back({1000 + 10 * k + i, "Node " + std::to_string(i)});
  std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::string expected;
  for (size_t n = 0; n < 20; ++n)
    expected += pad(all[n].second, 20) + pad(std::to_string(all[n].first), 7) +
                std::string(11, ' ') + std::string(2, '\0');
  EXPECT_EQ(test::visible(dir.read("Scores.Dat")), test::visible(expected));
}

TEST(Nodes, ProgressRecordsMadeTogetherAreEachPlayersOwn) {
  TempDir dir;
  // A free slot in the middle that every node's search finds first.
  dir.write("SET.SAV", pad("Old Timer", 240) + pad("DELETED", 240));
  const int nodes = 8, rooms = 9;
  Gate gate;
  std::vector<pid_t> pids;
  for (int i = 0; i < nodes; ++i)
    pids.push_back(spawn([&, i] {
      Node node(dir.path());
      PlayerState& p = node.run.player;
      p.alias = "Player " + std::to_string(i);
      p.progressFile = "SET.SAV";
      gate.wait();
      return returned(node, [&] {
        // The main flow's search: clear the free slot found, search again.
        ProgressSearch search;
        for (int tries = 0;; ++tries) {
          search = findProgress(node.run, p.alias);
          if (search.found()) break;
          if (tries > 10) throw std::runtime_error("not found");
          clearProgress(node.run, search.record);
        }
        p.progressRecord = search.record;
        // Solve the rooms of level i % 10 + 1 one by one.
        for (int room = 0; room < rooms; ++room) {
          p.progress[static_cast<size_t>(i % 10)][static_cast<size_t>(room)] = '1';
          writeProgress(node.run, p.progressRecord, p.alias, p.progress);
        }
      });
    }));
  gate.open();
  for (int status : reap(pids)) EXPECT_EQ(status, 0);

  std::string data = dir.read("SET.SAV");
  ASSERT_EQ(data.size() % 240, 0u) << "only whole records";
  std::multiset<std::string> owners;
  for (size_t off = 0; off < data.size(); off += 240) owners.insert(pad(data.substr(off, 20), 20));
  EXPECT_EQ(owners.count(pad("Old Timer", 20)), 1u);
  Node reader(dir.path());
  reader.run.player.progressFile = "SET.SAV";
  for (int i = 0; i < nodes; ++i) {
    std::string alias = "Player " + std::to_string(i);
    EXPECT_EQ(owners.count(pad(alias, 20)), 1u) << alias << " has exactly one record";
    ProgressSearch search = findProgress(reader.run, alias);
    ASSERT_EQ(search.foundName, alias);
    std::string record = data.substr(static_cast<size_t>(search.record - 1) * 240, 240);
    std::string expected = pad(alias, 20);
    for (int k = 0; k < 10; ++k) expected += k == i % 10 ? "111111111 " : std::string(10, ' ');
    EXPECT_EQ(record, expected + std::string(120, ' ')) << alias;
  }
}

TEST(Nodes, EntriesAddedTogetherGetSlotsOfTheirOwn) {
  TempDir dir;
  std::string freed = pad("DELETED", 78) + std::string(2, '\0');
  dir.write("PLAYERS.DAT", freed + freed);
  const int nodes = 8;
  Gate gate;
  std::vector<pid_t> pids;
  for (int i = 0; i < nodes; ++i)
    pids.push_back(spawn([&, i] {
      Node node(dir.path());
      gate.wait();
      return returned(node, [&] {
        // Everyone also tries one alias that only one may get.
        addPlayer(node.run, "Caller " + std::to_string(i), "`%Wanted");
        int own = addPlayer(node.run, "Caller " + std::to_string(i), "Own " + std::to_string(i));
        if (own == 0) throw std::runtime_error("own alias refused");
      });
    }));
  gate.open();
  for (int status : reap(pids)) EXPECT_EQ(status, 0);

  std::string data = dir.read("PLAYERS.DAT");
  ASSERT_EQ(data.size(), static_cast<size_t>(nodes + 1) * 80) << "the two freed slots reused";
  std::multiset<std::string> aliases;
  for (size_t off = 0; off < data.size(); off += 80) {
    std::string record = data.substr(off, 80);
    EXPECT_EQ(record.substr(40, 11), "12-20-20260");
    EXPECT_EQ(record.substr(51), std::string(27, ' ') + std::string(2, '\0'));
    aliases.insert(record.substr(20, 20));
  }
  EXPECT_EQ(aliases.count(pad("`%Wanted", 20)), 1u);
  for (int i = 0; i < nodes; ++i) EXPECT_EQ(aliases.count(pad("Own " + std::to_string(i), 20)), 1u);
}

TEST(Nodes, NodesStartingTogetherOnANewDayRunTheDailyEventOnce) {
  constexpr int kShowedTheEvent = 0, kShowedNothing = 1;
  TempDir dir;
  std::string bytes;
  for (int n = 0; n < 40; ++n)
    bytes += pad("Caller " + std::to_string(n), 20) + pad("Alias " + std::to_string(n), 20) +
             "12-01-2026" + "3" + std::string(27, ' ') + std::string(2, '\0');
  dir.write("PLAYERS.DAT", bytes);
  dir.write("TheDate.Dat", "12-19-2026\r\n");
  const int nodes = 6;
  Gate gate;
  Notice checked;
  std::vector<pid_t> pids;
  for (int i = 0; i < nodes; ++i)
    pids.push_back(spawn([&] {
      Node node(dir.path());
      node.connectCaller();
      node.console.type("k", 1.0);
      // Every node finds yesterday's date at start-up before any of them
      // goes on, so each one starts the event.
      std::optional<std::string> date = node.files.readFile("TheDate.Dat");
      if (!date || splitLines(*date).front() == node.clock.date()) return 20;
      checked.send();
      gate.wait();
      int status = returned(node, [&] { dailyMaintenance(node.run); });
      if (status != 0) return status;
      // What the caller saw: the whole event, or nothing of it.
      const std::string& sent = node.link.sent;
      if (sent.empty()) return kShowedNothing;
      bool whole = sent.find("Please Wait While Maintenance is performed.") != std::string::npos &&
                   sent.find("Maintenance for 12-20-2026 is finished!") != std::string::npos;
      return whole ? kShowedTheEvent : 30;
    }));
  checked.receive(nodes);
  gate.open();
  std::vector<int> statuses = reap(pids);
  for (int status : statuses) EXPECT_TRUE(status == kShowedTheEvent || status == kShowedNothing) << status;
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), kShowedTheEvent), 1)
      << "only the node that ran the event shows its screen";

  std::string after = dir.read("PLAYERS.DAT");
  ASSERT_EQ(after.size(), bytes.size());
  for (size_t off = 0; off < after.size(); off += 80)
    EXPECT_EQ(after.substr(off + 50, 1), "4") << "entry " << off / 80 + 1 << " counted once";
  EXPECT_EQ(dir.read("TheDate.Dat"), "12-20-2026\r\n");
}

TEST(Nodes, ANodeKilledHoldingALockDoesNotBlockTheOthers) {
  TempDir dir;
  dir.write("QX.MOD", kLibrary);
  dir.write("Scores.Dat", defaultScores());
  dir.write("PLAYERS.DAT", pad("Some Caller", 20) + pad("Somebody", 20) + "12-01-2026" + "3" +
                               std::string(27, ' ') + std::string(2, '\0'));
  Notice holding;
  pid_t holder = spawn([&]() -> int {
    Node node(dir.path());
    auto scores = node.files.lock("Scores.Dat");
    PlayersLock players(node.run);
    holding.send();
    for (;;) ::pause();
  });
  holding.receive(1);
  ::kill(holder, SIGKILL);
  EXPECT_EQ(reap({holder}).front(), -SIGKILL);

  pid_t other = spawn([&] {
    ::alarm(60);  // a lock left behind would block for ever: fail instead
    Node node(dir.path());
    node.run.player.alias = "Survivor";
    node.run.player.score = 500;
    return returned(node, [&] {
      recordScore(node.run);
      if (lookupPlayer(node.run, "some caller", PlayerKey::BbsName) != "Somebody") throw std::runtime_error("lookup");
    });
  });
  EXPECT_EQ(reap({other}).front(), 0);
  EXPECT_EQ(dir.read("Scores.Dat").substr(0, 20), pad("Survivor", 20));
}

}  // namespace
}  // namespace qubix

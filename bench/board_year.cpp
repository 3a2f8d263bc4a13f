// A board's year on the fake clock, then the daily event and a log-in on a
// large board; every figure printed beside its goal. Run by `make bench`,
// never by the tests.
//
// The year: 1,000 players to begin with, one zone set; each day ten visits
// (eight by a hundred regulars, two by anybody else) and two new callers.
// Each visit logs in, the first of the day runs the daily event, enters the
// zone set as the main flow does and solves one more room. A returning
// player whose progress record comes back with fewer rooms than the player
// had solved has lost progress.

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/record_codecs.h"
#include "core/session_state.h"
#include "core/text.h"
#include "records/player_file.h"
#if __has_include("records/daily_event.h")
#include "records/record_file.h"
#else
constexpr long kPieceBytes = 0;  // the whole file at once
#endif
#include "platform/system_clock.h"
#include "support/counting_allocator.h"
#include "support/fakes.h"
#include "support/test_door.h"
#include "terminal/output.h"
#include "visit/maintenance.h"

using namespace qubix;

namespace {

using Steady = std::chrono::steady_clock;

double secondsSince(Steady::time_point start) {
  return std::chrono::duration<double>(Steady::now() - start).count();
}

// The door folder, counting the bytes every read returns.
class CountingFiles : public DirFiles {
 public:
  using DirFiles::DirFiles;
  long long bytesRead = 0;
  double longestLockWait = 0;  // seconds
  std::unique_ptr<FileLock> lock(const std::string& name) override {
    auto start = std::chrono::steady_clock::now();
    auto held = DirFiles::lock(name);
    longestLockWait = std::max(
        longestLockWait,
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return held;
  }
  std::optional<std::string> readFile(const std::string& name) override {
    auto data = DirFiles::readFile(name);
    if (data) bytesRead += static_cast<long long>(data->size());
    return data;
  }
  std::string readRecord(const std::string& name, long n, int len, bool create) override {
    bytesRead += len;
    return DirFiles::readRecord(name, n, len, create);
  }
#if __has_include("records/daily_event.h")
  std::string readRecords(const std::string& name, long first, long count, int len,
                          bool create) override {
    std::string bytes = DirFiles::readRecords(name, first, count, len, create);
    bytesRead += static_cast<long long>(bytes.size());
    return bytes;
  }
#endif
};

// One node of the board over the shared folder.
struct Node {
  // Over the fake clock, unless a real one is given (the event then sleeps
  // for real where it gives way to the other nodes).
  explicit Node(const std::string& folder, Clock* real = nullptr)
      : files(folder), runClock(real ? *real : static_cast<Clock&>(clock)) {
    run.session.localIndicator = 1;
    run.session.zoneSets = {{"`%Default", "DEFAULT.DAT", "DEFAULT.SAV"}};
    run.player.progressFile = "DEFAULT.SAV";
  }
  test::FakeClock clock;
  test::FakeConsole console{clock};
  test::FakeLink link{clock};
  CountingFiles files;
  test::FakeSignals signals;
  Clock& runClock;
  Run run{Machine{console, link, runClock, files, signals}};

  void check(const RunEnd& end, const char* what) {
    if (end.reason == EndReason::Returned) return;
    std::fprintf(stderr, "%s ended: %s\n", what, end.message.c_str());
    std::exit(1);
  }
  void event() {
    console.type(" ", clock.now + 1);
    check(runGuarded(run, [&] { dailyMaintenance(run); }), "the daily event");
    link.sent.clear();
    run.term = TerminalState{};
  }
};

std::string pad(const std::string& text, size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

std::string entryBytes(const std::string& bbs, const std::string& alias, int absence,
                       const std::string& date) {
  return pad(bbs, 20) + pad(alias, 20) + pad(date, 10) + "0123456789ABCDEF"[absence] +
         std::string(27, ' ') + std::string(2, '\0');
}

std::string progressBytes(const std::string& alias, const std::string& level1) {
  return pad(alias, 20) + pad(level1, 10) + std::string(210, ' ');
}

// The date of day d of the year 2027 (d from 0), mm-dd-yyyy.
std::string dateOf(int d) {
  using namespace std::chrono;
  year_month_day ymd{sys_days{2027y / January / 1} + days{d}};
  char text[16];
  std::snprintf(text, sizeof text, "%02u-%02u-%04d", static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()));
  return text;
}

int solvedIn(const std::array<std::string, kLevels>& progress) {
  int solved = 0;
  for (const std::string& level : progress)
    for (char ch : level) solved += ch >= '1' && ch <= '9';
  return solved;
}

long long fileSize(const test::TempDir& dir, const char* name) {
  std::error_code ec;
  auto size = std::filesystem::file_size(dir.file(name), ec);
  return ec ? 0 : static_cast<long long>(size);
}

// Progress records in use, and those of them whose alias no entry holds.
struct ProgressCount {
  long inUse = 0, ofNoPlayer = 0;
};
ProgressCount countProgress(const test::TempDir& dir) {
  std::string players = dir.read("PLAYERS.DAT"), progress = dir.read("DEFAULT.SAV");
  std::set<std::string> aliases;
  for (long n = 1; n <= recordsIn(players, 80); ++n) {
    std::string record = recordOf(players, n, 80);
    if (!markedDeleted(record) && players::holdsEntry(record))
      aliases.insert(upperCase(fieldText(record, players::kAlias)));
  }
  ProgressCount count;
  for (long n = 1; n <= recordsIn(progress, 240); ++n) {
    std::string record = recordOf(progress, n, 240);
    if (progress::freeSlot(record)) continue;
    ++count.inUse;
    if (!aliases.count(upperCase(fieldText(record, progress::kAlias)))) ++count.ofNoPlayer;
  }
  return count;
}

long currentPlayers(const test::TempDir& dir) {
  std::string players = dir.read("PLAYERS.DAT");
  long count = 0;
  for (long n = 1; n <= recordsIn(players, 80); ++n) {
    std::string record = recordOf(players, n, 80);
    count += !markedDeleted(record) && players::holdsEntry(record);
  }
  return count;
}

struct SimPlayer {
  std::string bbs, alias;
  bool regular = false;
  int solved = 0;  // rooms the player has solved, as the player remembers them
};

void year() {
  test::TempDir dir;
  Node node(dir.path());
  Run& run = node.run;
  std::mt19937 random(20270101);
  std::vector<SimPlayer> sim;
  std::string players, progress;
  const int kStart = 1000, kRegulars = 100;
  for (int n = 0; n < kStart; ++n) {
    SimPlayer p{"Caller " + std::to_string(n), "Alias " + std::to_string(n), n < kRegulars, 1};
    players += entryBytes(p.bbs, p.alias, static_cast<int>(random() % 16), "12-01-2026");
    progress += progressBytes(p.alias, "1");
    sim.push_back(p);
  }
  dir.write("PLAYERS.DAT", players);
  dir.write("DEFAULT.SAV", progress);
  dir.write("TheDate.Dat", "12-31-2026\r\n");

  long lost = 0, visits = 0, signUps = 0, events = 0;
  int lastEventDay = -1;
  long long eventBytes = 0, eventFileBytes = 0;
  double worstRatio = 0;
  for (int day = 0; day < 365; ++day) {
    node.clock.dateText = dateOf(day);
    std::vector<size_t> today;
    for (int v = 0; v < 8; ++v) today.push_back(random() % kRegulars);
    for (int v = 0; v < 2; ++v) today.push_back(kRegulars + random() % (sim.size() - kRegulars));
    for (int v = 0; v < 2; ++v) {
      size_t n = sim.size();
      sim.push_back({"New Caller " + std::to_string(n), "New " + std::to_string(n), false, 0});
      today.push_back(n);
    }
    for (size_t who : today) {
      SimPlayer& p = sim[who];
      ++visits;
      std::string alias = lookupPlayer(run, p.bbs, PlayerKey::BbsName);
      if (lastEventDay != day) {
        long long size = fileSize(dir, "PLAYERS.DAT") + fileSize(dir, "DEFAULT.SAV");
        long long before = node.files.bytesRead;
        node.event();
        long long read = node.files.bytesRead - before;
        eventBytes += read;
        eventFileBytes += size;
        if (size > 0) worstRatio = std::max(worstRatio, static_cast<double>(read) / size);
        ++events;
        lastEventDay = day;
      }
      if (alias.empty()) {
        // New, or retired since the last visit: signs up afresh.
        ++signUps;
        p.solved = 0;
        if (addPlayer(run, p.bbs, p.alias) == 0) {
          p.alias += "!";
          addPlayer(run, p.bbs, p.alias);
        }
        alias = p.alias;
      }
      run.player.alias = alias;
      // The zone set entered as the main flow does.
      ProgressSearch search;
      for (int tries = 0;; ++tries) {
        search = findProgress(run, alias);
        if (search.found()) break;
        clearProgress(run, search.record);
        if (tries > 10) {
          std::fprintf(stderr, "no progress record for %s\n", alias.c_str());
          std::exit(1);
        }
      }
      run.player.progressRecord = search.record;
      int found = solvedIn(run.player.progress);
      if (found < p.solved) ++lost;
      p.solved = found;
      // One more room solved.
      for (std::string& level : run.player.progress) {
        size_t room = level.find(' ');
        if (room != std::string::npos && room < 9) {
          level[room] = '1';
          ++p.solved;
          break;
        }
      }
      writeProgress(run, run.player.progressRecord, alias, run.player.progress);
    }
  }
  // One more event, then the files as the next caller finds them.
  node.clock.dateText = dateOf(365);
  node.event();
  ProgressCount count = countProgress(dir);
  long current = currentPlayers(dir);

  std::printf("== a board's year (%ld visits, %ld sign-ups, %ld daily events)\n", visits, signUps,
              events + 1);
  std::printf("  progress records lost:                %8ld   goal 0\n", lost);
  std::printf("  records of no current player:         %8ld   goal 0 (after the last event)\n",
              count.ofNoPlayer);
  std::printf("  PLAYERS.DAT:  %6lld records for %6ld current players  (goal: at most the "
              "most players at once, %d)\n",
              fileSize(dir, "PLAYERS.DAT") / 80, current, kStart);
  std::printf("  DEFAULT.SAV:  %6lld records, %ld in use, for %ld current players  (goal: at most "
              "the most players at once, %d)\n",
              fileSize(dir, "DEFAULT.SAV") / 240, count.inUse, current, kStart);
  std::printf("  the events' bytes read / the files' size: %.2f over the year, %.2f at worst  "
              "(goal: 1, one pass each)\n",
              eventFileBytes ? static_cast<double>(eventBytes) / eventFileBytes : 0.0, worstRatio);
}

// A board of `players` entries, each with a progress record; every
// `retireEvery`-th entry away for fifteen events.
void writeLargeBoard(const test::TempDir& dir, long players, long retireEvery) {
  std::string entries, progress;
  entries.reserve(static_cast<size_t>(players) * 80);
  progress.reserve(static_cast<size_t>(players) * 240);
  for (long n = 0; n < players; ++n) {
    std::string alias = "Alias " + std::to_string(n);
    entries += entryBytes("Caller " + std::to_string(n), alias,
                          retireEvery && n % retireEvery == 0 ? 15 : 3, "12-01-2026");
    progress += progressBytes(alias, "1");
  }
  dir.write("PLAYERS.DAT", entries);
  dir.write("DEFAULT.SAV", progress);
  dir.write("TheDate.Dat", "12-19-2026\r\n");
}

void eventCost(long players, long retirements) {
  test::TempDir dir;
  writeLargeBoard(dir, players, players / retirements);
  long long size = fileSize(dir, "PLAYERS.DAT") + fileSize(dir, "DEFAULT.SAV");
  Node node(dir.path());
  auto start = Steady::now();
  node.event();
  double seconds = secondsSince(start);
  std::printf("  %7ld players, %5ld retirements: %12lld bytes read for %10lld bytes of files "
              "(%.2f; goal 1), %.3f s\n",
              players, retirements, node.files.bytesRead, size,
              static_cast<double>(node.files.bytesRead) / static_cast<double>(size), seconds);
}

// The longest log-in on another node while the event runs: the event in a
// child process, log-ins one after the other in this one.
void loginWait(long players, long retirements) {
  test::TempDir dir;
  writeLargeBoard(dir, players, players / retirements);
  Node other(dir.path());
  const std::string last = "Caller " + std::to_string(players - 1);
  double alone = 0;
  for (int i = 0; i < 5; ++i) {
    auto start = Steady::now();
    lookupPlayer(other.run, last, PlayerKey::BbsName);
    alone = std::max(alone, secondsSince(start));
  }
  std::fflush(stdout);
  int ready[2];
  if (::pipe(ready) != 0) return;
  auto eventStart = Steady::now();
  pid_t child = ::fork();
  if (child == 0) {
    // The machine's clock; a wait that watches the input brings the key of
    // the event's last screen (on the fake console's own clock).
    struct RealClock : SystemClock {
      unsigned waitUntil(std::initializer_list<int> fds, double deadline) override {
        if (fds.size() == 0) return SystemClock::waitUntil(fds, deadline);
        if (keys) keys->now += 1;
        return SystemClock::waitUntil(fds, std::min(deadline, monotonic() + 0.001));
      }
      test::FakeClock* keys = nullptr;
    };
    RealClock real;
    Node runner(dir.path(), &real);
    real.keys = &runner.clock;
    char go = 1;
    [[maybe_unused]] ssize_t put = ::write(ready[1], &go, 1);
    runner.event();
    ::_exit(0);
  }
  char go = 0;
  [[maybe_unused]] ssize_t got = ::read(ready[0], &go, 1);
  double longest = 0;
  long logins = 0;
  other.files.longestLockWait = 0;
  int status = 0;
  // Callers arrive some milliseconds apart, never back to back.
  while (::waitpid(child, &status, WNOHANG) == 0) {
    auto start = Steady::now();
    lookupPlayer(other.run, last, PlayerKey::BbsName);
    longest = std::max(longest, secondsSince(start));
    ++logins;
    ::usleep(5000);
  }
  double eventSeconds = secondsSince(eventStart);
  ::close(ready[0]);
  ::close(ready[1]);
  std::printf("  %7ld players, %5ld retirements: longest wait of a log-in for the lock during "
              "the event %.1f ms (goal: far below the event's %.1f ms); longest log-in %.1f ms "
              "over %ld log-ins, a log-in alone %.1f ms\n",
              players, retirements, other.files.longestLockWait * 1e3, eventSeconds * 1e3,
              longest * 1e3, logins, alone * 1e3);
}

// The most bytes allocated at once by a returning caller's lookup at the end
// of the players file.
void lookupPeak(long players) {
  test::TempDir dir;
  writeLargeBoard(dir, players, 0);
  Node node(dir.path());
  std::string last = "Caller " + std::to_string(players - 1);
  std::string alias;
  std::size_t peak =
      test::peakBytesDuring([&] { alias = lookupPlayer(node.run, last, PlayerKey::BbsName); });
  std::printf("  %7ld players: %9zu bytes at the peak of a lookup%s\n", players, peak,
              alias.empty() ? " (not found!)" : "");
}

}  // namespace

// With arguments, only the parts named: year, event, login, peak.
int main(int argc, char** argv) {
  auto wanted = [&](const char* part) {
    if (argc < 2) return true;
    for (int i = 1; i < argc; ++i)
      if (std::string(argv[i]) == part) return true;
    return false;
  };
  if (wanted("year")) year();
  if (wanted("event") || wanted("login"))
    std::printf("== the daily event on a large board\n");
  if (wanted("event")) {
    eventCost(20000, 725);
    eventCost(20000, 3000);
    eventCost(100000, 10000);
  }
  if (wanted("login")) {
    loginWait(20000, 725);
    loginWait(100000, 10000);
  }
  if (wanted("peak")) {
    std::printf("== peak memory of a lookup (goal: bounded, at most one piece of %ld bytes more "
                "whatever the file)\n",
                kPieceBytes);
    lookupPeak(10);
    lookupPeak(200000);
  }
  return 0;
}

// The real door program, run as a BBS or a sysop runs it: on a
// pseudo-terminal standing in for the sysop's terminal, in a folder of its
// own. Every way it ends gives the terminal back as it was found.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/dir_files.h"
#include "platform/scheduling.h"
#include "platform_pty.h"
#include "support/program.h"
#include "support/scheduling_probe.h"
#include "support/test_door.h"

namespace qubix {
namespace {

using test::Pty;
using test::TempDir;
using namespace std::chrono_literals;

const std::string kDoor = std::string(QUBIX_BINARY_DIR) + "/qubix";
const std::string kScreens = std::string(QUBIX_SOURCE_DIR) + "/tests/data/flow";

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Seconds the task has spent runnable but waiting for a processor, from its
// schedstat file ("/proc/<pid>/schedstat", "/proc/thread-self/schedstat").
double waitedForProcessor(const std::string& schedstat) {
  std::ifstream in(schedstat);
  long long running = 0, waiting = 0;
  if (!(in >> running >> waiting)) return 0;
  return static_cast<double>(waiting) / 1e9;
}

// How a run of the door ended.
struct Ending {
  bool exited = false;  // by itself, not killed
  int status = -1;
  std::string errors;   // its standard error
  double at = 0;        // when it was seen to end
  double doorWaited = 0;  // for a processor, by then: the door's main thread
  double testWaited = 0;  // and the test's thread that saw the end
};

class DoorProcess {
 public:
  // Starts the door in folder with the sysop's terminal on tty. With caller
  // set, standard input and output are the caller's line instead (the way a
  // BBS runs a door on standard I/O); with callerOut set too, standard output
  // is that one.
  DoorProcess(const std::string& folder, const std::vector<std::string>& args, int tty,
              int caller = -1, int callerOut = -1) {
    int errors[2];
    if (::pipe2(errors, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> argv = test::programCommand(kDoor);
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp;
    for (std::string& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    std::vector<std::string> env{"TERM=xterm", "LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin"};
    // The sanitizers' settings of the test run hold for the door too.
    if (const char* asan = std::getenv("ASAN_OPTIONS")) env.push_back(std::string("ASAN_OPTIONS=") + asan);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      // Only what is safe between fork and exec.
      ::setsid();
      ::ioctl(tty, TIOCSCTTY, 0);
      int in = caller >= 0 ? caller : tty;
      ::dup2(in, 0);
      ::dup2(callerOut >= 0 ? callerOut : in, 1);
      ::dup2(errors[1], 2);
      if (::chdir(folder.c_str()) != 0) ::_exit(126);
      ::execve(argp[0], argp.data(), envp.data());
      ::_exit(127);
    }
    ::close(errors[1]);
    errors_ = errors[0];
  }
  ~DoorProcess() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(errors_);
  }

  pid_t pid() const { return pid_; }
  void signal(int sig) const { ::kill(pid_, sig); }

  // Waits for the end, killing the door when it does not come in time.
  Ending wait(double seconds = 60) {
    Ending end;
    double giveUp = now() + seconds;
    int status = 0;
    for (;;) {
      // Seen ended but not yet reaped, while its figures can still be read.
      siginfo_t info{};
      if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
          info.si_pid == pid_) {
        end.at = now();
        end.doorWaited = waitedForProcessor();
        end.testWaited = qubix::waitedForProcessor("/proc/thread-self/schedstat");
        ::waitpid(pid_, &status, 0);
        break;
      }
      if (now() > giveUp) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        end.at = now();
        break;
      }
      std::this_thread::sleep_for(2ms);
    }
    ended_ = true;
    end.exited = WIFEXITED(status);
    end.status = end.exited ? WEXITSTATUS(status) : -WTERMSIG(status);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(errors_, buf, sizeof buf)) > 0) end.errors.append(buf, static_cast<size_t>(n));
    return end;
  }

  // Seconds the door's main thread has waited for a processor.
  double waitedForProcessor() const {
    return qubix::waitedForProcessor("/proc/" + std::to_string(pid_) + "/schedstat");
  }
  // The door asleep in a wait (or gone).
  bool asleepInAWait() const {
    std::ifstream wchan("/proc/" + std::to_string(pid_) + "/wchan");
    std::string where;
    if (!(wchan >> where)) return true;
    return where.find("poll") != std::string::npos;
  }

  // The door's count of times it went to sleep.
  long sleeps() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
    return -1;
  }
  // Processor time the door has used, in seconds.
  double processorTime() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long user = 0, system = 0;
    for (int n = 3; fields >> field; ++n) {
      if (n == 14) user = std::stol(field);
      if (n == 15) {
        system = std::stol(field);
        break;
      }
    }
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }

 private:
  pid_t pid_ = -1;
  int errors_ = -1;
  bool ended_ = false;
};

// The time a door took from a moment to its end, less what it and the test
// waited for a processor: the time the door itself spent, which a busy
// machine does not stretch.
class OwnTime {
 public:
  explicit OwnTime(const DoorProcess& door)
      : start_(now()),
        doorWaited_(door.waitedForProcessor()),
        testWaited_(waitedForProcessor("/proc/thread-self/schedstat")) {}
  double until(const Ending& end) const {
    return (end.at - start_) - (end.doorWaited - doorWaited_) - (end.testWaited - testWaited_);
  }

 private:
  double start_, doorWaited_, testWaited_;
};

// A remote caller on port 1 of node 1 (or the port that line 1 of DOOR.SYS
// names), the line named on line 7 of QUBIX.1.
void writeRemoteNode(const TempDir& dir, const std::string& line, const std::string& port = "COM1:") {
  dir.write("QUBIX.1", "DOOR.SYS\r\nN81\r\n0\r\n0\r\n1\r\n0\r\n" + line + "\r\n");
  std::string drop;
  for (int n = 1; n <= 25; ++n) {
    std::string text = "0";
    if (n == 1) text = port;
    if (n == 2) text = "38400";
    if (n == 10) text = "Remote Caller";
    if (n == 19) text = "60";
    if (n == 20) text = "GR";
    drop += text + "\r\n";
  }
  dir.write("DOOR.SYS", drop);
}

class ProcessExits : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(kDoor)) << kDoor;
    sysop.startDrain();
    before = test::modesOf(sysop.slave());
  }
  // A folder set up for a local game.
  void addScreens() {
    for (const char* name : {"QX.MOD", "DEFAULT.DAT"})
      std::filesystem::copy_file(kScreens + "/" + name, dir.file(name));
  }
  // A folder set up for a game with a remote caller on the caller's line,
  // whose bytes are gathered from now on.
  void addRemoteCaller(Pty& caller) {
    addScreens();
    writeRemoteNode(dir, caller.path());
    caller.startDrain();
  }
  bool sysopSees(const std::string& text, int timeoutMs = 60000) {
    return sysop.drainedContains(text, timeoutMs);
  }
  void expectTerminalGivenBack() {
    EXPECT_TRUE(test::sameModes(test::modesOf(sysop.slave()), before))
        << "the sysop's terminal was left in other modes";
    // Out of the view's own screen.
    std::string shown = sysop.drainedAll();
    size_t entered = shown.find("\x1b[?1049h");
    if (entered != std::string::npos) {
      EXPECT_NE(shown.find("\x1b[?1049l", entered), std::string::npos);
    }
  }

  TempDir dir;
  Pty sysop;
  termios before{};
};

TEST_F(ProcessExits, ErrorPathShowsItsContextAndEndsWithStatusOne) {
  // The node configuration names a line of its own, so the view is the
  // sysop's; the drop file is missing.
  dir.write("QUBIX.1", "DOOR.SYS\r\nN81\r\n0\r\n0\r\n1\r\n0\r\n/dev/ttyS0\r\n");
  DoorProcess door(dir.path(), {"N1"}, sysop.slave());
  Ending end = door.wait();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.errors, "Where's DOOR.SYS Door file?\n");
  expectTerminalGivenBack();
  // What the door showed last stays on the terminal.
  std::string shown = sysop.drainedAll();
  size_t left = shown.rfind("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos);
  EXPECT_NE(shown.find("Where's DOOR.SYS Door file?", left), std::string::npos);
}

TEST_F(ProcessExits, WithoutNodeOrLocNothingIsTouched) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"SLICE"}}) {
    SCOPED_TRACE(args.empty() ? "no words" : args[0]);
    DoorProcess door(dir.path(), args, sysop.slave());
    Ending end = door.wait();
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.errors, "Must us a node num\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "a file was created";
    expectTerminalGivenBack();
  }
}

class SignalExit : public ProcessExits, public ::testing::WithParamInterface<int> {};

TEST_P(SignalExit, EndsThroughTheHangUpExit) {
  addScreens();
  DoorProcess door(dir.path(), {"LOC"}, sysop.slave());
  ASSERT_TRUE(sysopSees("What is your Name: "));
  door.signal(GetParam());
  Ending end = door.wait();
  EXPECT_TRUE(end.exited) << "killed by the signal, the terminal was not given back";
  EXPECT_EQ(end.status, 0);
  expectTerminalGivenBack();
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalExit, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& p) {
                           return std::string(p.param == SIGINT    ? "SIGINT"
                                              : p.param == SIGTERM ? "SIGTERM"
                                                                   : "SIGHUP");
                         });

TEST_F(ProcessExits, SignalWhileTicksRunEndsTheRunToo) {
  addScreens();
  DoorProcess door(dir.path(), {"LOC"}, sysop.slave());
  ASSERT_TRUE(sysopSees("What is your Name: "));
  sysop.type("Tester\r");
  ASSERT_TRUE(sysopSees("Press any key"));
  door.signal(SIGTERM);
  Ending end = door.wait();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.status, 0);
  expectTerminalGivenBack();
}

// Data files that are no files: the door neither waits on them nor reads
// without end; the step that met them ends the run through the error path.
struct NoFile {
  const char* label;
  const char* name;
  bool fifo;  // else a link to /dev/zero
};

void PrintTo(const NoFile& c, std::ostream* out) { *out << c.name; }

class DataFileThatIsNoFile : public ProcessExits, public ::testing::WithParamInterface<NoFile> {};

TEST_P(DataFileThatIsNoFile, TakesTheErrorPath) {
  addScreens();
  const NoFile& c = GetParam();
  if (c.fifo)
    ASSERT_EQ(::mkfifo(dir.file(c.name).c_str(), 0664), 0);
  else
    std::filesystem::create_symlink("/dev/zero", dir.file(c.name));
  DoorProcess door(dir.path(), {"LOC"}, sysop.slave());
  ASSERT_TRUE(sysopSees("What is your Name: "));
  sysop.type("Tester\r");
  Ending end = door.wait();
  EXPECT_TRUE(end.exited) << "the door did not end by itself";
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.errors, "Error Checking for New Player\n");
  expectTerminalGivenBack();
}

INSTANTIATE_TEST_SUITE_P(Files, DataFileThatIsNoFile,
                         ::testing::Values(NoFile{"WallFifo", "Wis-Wall.Dat", true},
                                           NoFile{"PlayersFifo", "PLAYERS.DAT", true},
                                           NoFile{"ScoresDevZero", "Scores.Dat", false}),
                         [](const testing::TestParamInfo<NoFile>& param) {
                           return std::string(param.param.label);
                         });

// The file descriptor table of a process names the lock file it waits on.
bool holdsOpen(pid_t pid, const std::string& path, double seconds) {
  double giveUp = now() + seconds;
  std::error_code error;
  const std::string wanted = std::filesystem::canonical(path, error).string();
  while (now() < giveUp) {
    for (const auto& fd :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error))
      if (std::filesystem::read_symlink(fd.path(), error).string() == wanted) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

class SignalInLockWait : public ProcessExits, public ::testing::WithParamInterface<int> {};

// Another node holds the players file's lock for ever: the door waiting on it
// still ends within a second of the BBS taking the line back or hanging up.
TEST_P(SignalInLockWait, EndsWithinASecond) {
  addScreens();
  DirFiles otherNode(dir.path());
  auto held = otherNode.lock("PLAYERS.DAT");
  DoorProcess door(dir.path(), {"LOC"}, sysop.slave());
  ASSERT_TRUE(sysopSees("What is your Name: "));
  sysop.type("Tester\r");
  ASSERT_TRUE(holdsOpen(door.pid(), dir.file(".PLAYERS.DAT.lock"), 60))
      << "the door never came to wait on the lock";
  OwnTime sent(door);
  door.signal(GetParam());
  Ending end = door.wait();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.errors, "");
  EXPECT_LT(sent.until(end), 1.0) << "the door went on waiting after the signal";
  expectTerminalGivenBack();
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalInLockWait, ::testing::Values(SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& param) {
                           return std::string(param.param == SIGTERM ? "SIGTERM" : "SIGHUP");
                         });

// The sysop's view is drawn with only what changed, so screens are followed
// on the caller's line, which gets every byte.
TEST_F(ProcessExits, CallerLeavingEndsWithStatusZero) {
  Pty caller;
  addRemoteCaller(caller);
  DoorProcess door(dir.path(), {"N1"}, sysop.slave());
  ASSERT_TRUE(caller.drainedContains("Press any key")) << test::visible(caller.drained());
  caller.type("x");
  ASSERT_TRUE(caller.drainedContains("[QX8]"));
  caller.type("x");
  ASSERT_TRUE(caller.drainedContains("Go on? (Y/N)"));
  caller.type("N");  // a new caller declines the sign-up
  ASSERT_TRUE(caller.drainedContains("Farewell"));
  caller.type("x");
  Ending end = door.wait();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.errors, "");
  expectTerminalGivenBack();
  // The caller's line is left up: the device's modes are back, without
  // hang-up on close.
  EXPECT_FALSE(test::modesOf(caller.slave()).c_cflag & HUPCL);
}

TEST_F(ProcessExits, LostCarrierEndsTheRunWithinASecond) {
  Pty caller;
  addRemoteCaller(caller);
  DoorProcess door(dir.path(), {"N1"}, sysop.slave());
  ASSERT_TRUE(caller.drainedContains("Press any key")) << test::visible(caller.drained());
  EXPECT_TRUE(sysopSees("Press any key")) << "the local screen mirrors the caller's";
  OwnTime hungUp(door);
  caller.closeMaster();
  Ending end = door.wait();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.status, 0);
  EXPECT_LT(hungUp.until(end), 1.0) << "the door lingered after the caller hung up";
  expectTerminalGivenBack();
}

// The door asks for short time slices before anything else, so that it
// answers each key at once.
TEST_F(ProcessExits, RunsWithShortTimeSlices) {
  if (!test::kernelKeepsCustomSlices()) GTEST_SKIP() << "this kernel keeps no custom slices";
  Pty caller;
  addRemoteCaller(caller);
  DoorProcess door(dir.path(), {"N1"}, sysop.slave());
  ASSERT_TRUE(caller.drainedContains("Press any key")) << test::visible(caller.drained());
  EXPECT_EQ(test::sliceOf(door.pid()), static_cast<long>(kShortSliceNs));
  caller.closeMaster();
  Ending end = door.wait();
  EXPECT_TRUE(end.exited);
}

TEST_F(ProcessExits, CallerOnStandardIoSeesNothingOfTheConsole) {
  addScreens();
  Pty caller;
  writeRemoteNode(dir, "stdio");
  caller.startDrain();
  termios callerBefore = test::modesOf(caller.slave());
  DoorProcess door(dir.path(), {"N1"}, sysop.slave(), caller.slave());
  ASSERT_TRUE(caller.drainedContains("Press any key")) << test::visible(caller.drained());
  caller.type("x");
  ASSERT_TRUE(caller.drainedContains("[QX8]"));
  caller.type("x");
  ASSERT_TRUE(caller.drainedContains("Go on? (Y/N)"));
  caller.type("N");
  ASSERT_TRUE(caller.drainedContains("Farewell"));
  caller.type("x");
  Ending end = door.wait();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.status, 0);
  std::string seen = caller.drainedAll();
  EXPECT_EQ(seen.find("\x1b[?1049h"), std::string::npos) << "the console's view reached the caller";
  EXPECT_EQ(seen.find("\xe2\x96"), std::string::npos) << "the console's status line reached the caller";
  EXPECT_TRUE(test::sameModes(test::modesOf(caller.slave()), callerBefore));
  EXPECT_EQ(sysop.drainedAll(), "") << "the sysop's terminal is not the console's in this mode";
}

// Some BBSes connect a door on standard I/O over pipes. A caller who stops
// reading leaves the door writing to a pipe that nobody reads: that is a
// hang-up, not the door's death by SIGPIPE.
TEST_F(ProcessExits, CallerOnPipesWhoStopsReadingEndsAsAHangUp) {
  addScreens();
  writeRemoteNode(dir, "STDIO");
  for (bool sawFirstScreen : {false, true}) {
    SCOPED_TRACE(sawFirstScreen ? "closed after the first screen, then a key" : "closed at the start");
    std::filesystem::remove(dir.file("PLAYERS.DAT"));
    int toDoor[2], fromDoor[2];
    ASSERT_EQ(::pipe2(toDoor, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(fromDoor, O_CLOEXEC), 0);
    if (!sawFirstScreen) ::close(fromDoor[0]);
    DoorProcess door(dir.path(), {"N1"}, sysop.slave(), toDoor[0], fromDoor[1]);
    ::close(toDoor[0]);
    ::close(fromDoor[1]);
    if (sawFirstScreen) {
      std::string seen;
      char buf[4096];
      ssize_t n = 0;
      pollfd out{fromDoor[0], POLLIN, 0};
      while (seen.find("Press any key") == std::string::npos && ::poll(&out, 1, 60000) > 0 &&
             (n = ::read(fromDoor[0], buf, sizeof buf)) > 0)
        seen.append(buf, static_cast<size_t>(n));
      EXPECT_NE(seen.find("Press any key"), std::string::npos) << test::visible(seen);
      ::close(fromDoor[0]);
      ASSERT_EQ(::write(toDoor[1], "x", 1), 1);
    }
    Ending end = door.wait();
    ::close(toDoor[1]);
    EXPECT_TRUE(end.exited) << "killed by signal " << -end.status;
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.errors, "");
  }
}

// What the sysop's view would leave on a line: its own screen, the status
// line's row and the box characters of code page 437 in UTF-8.
std::string viewTrace(const std::string& seen) {
  for (const char* mark : {"\x1b[?1049h", "\x1b[25;", "\xe2\x94", "\xe2\x95", "\xe2\x96"})
    if (seen.find(mark) != std::string::npos) return test::visible(mark);
  return "";
}

// The way a Linux BBS runs a door on a pseudo-terminal: standard input and
// output are the caller's line, and it is the door's controlling terminal.
TEST_F(ProcessExits, LineSevenNamingTheDoorsOwnTerminalIsStandardIo) {
  addScreens();
  for (const std::string& line7 : {std::string("own path"), std::string("/dev/tty"),
                                   std::string("/dev/stdout"), std::string("STDIO\t")}) {
    SCOPED_TRACE("line 7: " + test::visible(line7));
    Pty caller;
    writeRemoteNode(dir, line7 == "own path" ? caller.path() : line7);
    std::filesystem::remove(dir.file("PLAYERS.DAT"));
    caller.startDrain();
    termios callerBefore = test::modesOf(caller.slave());
    DoorProcess door(dir.path(), {"N1"}, caller.slave());
    ASSERT_TRUE(caller.drainedContains("Press any key")) << test::visible(caller.drained());
    // The caller's Ctrl+T is an ordinary key: the pause goes on, no chat.
    caller.type("\x14");
    EXPECT_TRUE(caller.drainedContains("[QX8]")) << test::visible(caller.drained());
    door.signal(SIGTERM);
    Ending end = door.wait();
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.status, 0);
    std::string seen = caller.drainedAll();
    EXPECT_EQ(seen.find("has broken in"), std::string::npos) << "the caller's key opened the chat";
    EXPECT_EQ(viewTrace(seen), "") << "the sysop's view reached the caller";
    EXPECT_TRUE(test::sameModes(test::modesOf(caller.slave()), callerBefore));
  }
}

// Until the node configuration tells where the caller is, standard output
// may be the caller's line: a failure reaches standard error only.
TEST_F(ProcessExits, StartUpFailuresLeaveTheCallersLineBlank) {
  struct Case {
    std::vector<std::string> args;
    std::string config;  // QUBIX.1; none when empty
    std::string errors;
  };
  const std::string format = "\r\nN81\r\n0\r\n0\r\n1\r\n0\r\n";
  const Case cases[] = {
      {{}, "", "Must us a node num\n"},
      {{"N1"}, "", "Missing: QUBIX.1\n"},
      // Every digit is the node: node 123 is not node 12.
      {{"N123"}, "", "Missing: QUBIX.123\n"},
      {{"N1"}, "DOOR.SYS\r\nN81\r\n0\r\n", "Missing lines in QUBIX.1\n"},
      {{"N1"}, "CALLER.TXT" + format + "STDIO\r\n", "CALLER.TXT is not a valid drop file type.\n"},
      {{"N1"}, "DOOR.SYS" + format + "STDIO\r\n", "Where's DOOR.SYS Door file?\n"},
      {{"N1"}, "DOOR.SYS" + format + "/dev/stdout\r\n", "Where's DOOR.SYS Door file?\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.errors);
    TempDir folder;
    if (!c.config.empty()) folder.write("QUBIX.1", c.config);
    Pty caller;
    termios callerBefore = test::modesOf(caller.slave());
    DoorProcess door(folder.path(), c.args, caller.slave());
    Ending end = door.wait();
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.errors, c.errors);
    EXPECT_EQ(test::visible(caller.readPending()), "") << "the caller's line carried the view";
    EXPECT_TRUE(test::sameModes(test::modesOf(caller.slave()), callerBefore));
  }
}

// A BBS that runs its doors on standard I/O over a socket and writes a local
// login: without STDIO on line 7 nobody would see the door, so it says so.
TEST_F(ProcessExits, NoLineToTheCallerAndNoTerminalEndsAtOnce) {
  addScreens();
  dir.write("QUBIX.1", "DOOR32.SYS\r\nN81\r\n0\r\n0\r\n0\r\n0\r\n");
  dir.write("DOOR32.SYS", "0\r\n-1\r\n38400\r\nBBS\r\n1\r\nSam\r\nSam\r\n10\r\n60\r\n1\r\n1\r\n");
  int line[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line), 0);
  DoorProcess door(dir.path(), {"N1"}, sysop.slave(), line[0]);
  Ending end = door.wait();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.errors, "No line to the caller in DOOR32.SYS; line 7 of QUBIX.1 is not STDIO\n");
  EXPECT_FALSE(dir.has("MODEM.1"));
  EXPECT_FALSE(dir.has("PLAYERS.DAT"));
  ::close(line[0]);
  ::close(line[1]);
}

bool holdsOpen(pid_t pid, const std::string& device) {
  std::error_code ignored;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored))
    if (std::filesystem::read_symlink(fd.path(), ignored) == device) return true;
  return false;
}

TEST_F(ProcessExits, PortBelowOneOpensNoDevice) {
  addScreens();
  for (const char* port : {"COM0:", "COM-1:", "COM-9:"}) {
    SCOPED_TRACE(port);
    Pty caller;
    writeRemoteNode(dir, caller.path(), port);
    termios callerBefore = test::modesOf(caller.slave());
    Pty view;  // a fresh sysop's terminal for each case
    view.startDrain();
    DoorProcess door(dir.path(), {"N1"}, view.slave());
    // No modem link: the door goes on with the local screen only.
    ASSERT_TRUE(view.drainedContains("Press any key"));
    EXPECT_FALSE(holdsOpen(door.pid(), caller.path())) << "the door holds the device open";
    EXPECT_TRUE(test::sameModes(test::modesOf(caller.slave()), callerBefore)) << "the device was taken";
    door.signal(SIGTERM);
    Ending end = door.wait();
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(caller.readPending(), "");
  }
}

TEST_F(ProcessExits, ErrorWithoutContextStillTellsStandardErrorWhatFailed) {
  addScreens();
  // The link report of a local session cannot be written; its error line
  // on the local screen is empty.
  std::filesystem::create_directory(dir.file("MODEM.0"));
  std::filesystem::create_directory(dir.file("MODEM.0") + "/keep");
  DoorProcess door(dir.path(), {"LOC"}, sysop.slave());
  ASSERT_TRUE(sysopSees("What is your Name: "));
  sysop.type("Tester\r");
  Ending end = door.wait();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.status, 1);
  ASSERT_FALSE(end.errors.empty()) << "no reason for the sysop's log";
  EXPECT_EQ(end.errors.back(), '\n');
  EXPECT_EQ(end.errors.find('\n'), end.errors.size() - 1) << "one line";
  EXPECT_NE(end.errors.find("MODEM.0"), std::string::npos) << end.errors;
  expectTerminalGivenBack();
}

TEST_F(ProcessExits, IdleDoorSleepsBetweenTicks) {
  addScreens();
  DoorProcess door(dir.path(), {"LOC"}, sysop.slave());
  ASSERT_TRUE(sysopSees("What is your Name: "));
  sysop.type("Tester\r");
  ASSERT_TRUE(sysopSees("Press any key"));
  // Past the drawing of the screen: the door has gone to sleep in its wait.
  double giveUp = now() + 60;
  while (!door.asleepInAWait() && now() < giveUp) std::this_thread::sleep_for(5ms);
  long first = door.sleeps();
  double used = door.processorTime();
  double from = now();
  std::this_thread::sleep_for(3s);
  long last = door.sleeps();
  used = door.processorTime() - used;
  double seconds = now() - from;
  ASSERT_GE(first, 0);
  // Two wakeups a second at most, with one to spare at each end.
  EXPECT_LE(last - first, static_cast<long>(2 * seconds) + 2)
      << (last - first) << " sleeps in " << seconds << " s";
  // A wait that never sleeps would not be counted above, but it would burn
  // the processor.
  EXPECT_LT(used, seconds / 5) << used << " s of processor time in " << seconds << " s";
  door.signal(SIGTERM);
  EXPECT_EQ(door.wait().status, 0);
}

}  // namespace
}  // namespace qubix

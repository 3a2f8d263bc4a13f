// Files of the door folder: names without regard to case, record files,
// whole-file replacement, read errors, and locks shared by several processes.

#include "platform/dir_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <set>

#include "support/test_door.h"

// Every positioned write of the program is counted here: a record must reach
// the file in one call, so that a door killed mid-way never leaves half of it.
namespace {
std::atomic<int> gPositionedWrites{0};
std::atomic<size_t> gLastWriteSize{0};
}  // namespace

extern "C" ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
  ++gPositionedWrites;
  gLastWriteSize = count;
  return ::syscall(SYS_pwrite64, fd, buf, count, offset);
}

namespace qubix {
namespace {

using test::TempDir;

std::set<std::string> entries(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.insert(entry.path().filename().string());
  return names;
}

// Runs body in a child process; its exit status (or 128 + the signal that
// killed it).
template <typename F>
int inChild(F&& body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    int status = 1;
    try {
      status = body();
    } catch (...) {
      status = 99;
    }
    ::_exit(status);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(DirFiles, NamesMatchWithoutRegardToCase) {
  TempDir dir;
  DirFiles files(dir.path());
  dir.write("scores.dat", "old");
  dir.write("PLAYERS.DAT", std::string(10, 'p'));
  EXPECT_TRUE(files.exists("Scores.Dat"));
  EXPECT_TRUE(files.exists("SCORES.DAT"));
  EXPECT_EQ(files.readFile("Scores.Dat"), "old");
  files.writeFile("Scores.Dat", "new");
  files.writeRecord("players.dat", 2, "ABCDE");
  files.writeFile("Wis-Wall.Dat", "wall");
  // Existing entries are replaced under their own spelling; a missing file
  // is made under the program's.
  EXPECT_EQ(entries(dir), (std::set<std::string>{"scores.dat", "PLAYERS.DAT", "Wis-Wall.Dat"}));
  EXPECT_EQ(dir.read("scores.dat"), "new");
  EXPECT_EQ(dir.read("PLAYERS.DAT"), "pppppABCDE");
  EXPECT_EQ(files.resolve("wis-wall.dat"), dir.file("Wis-Wall.Dat"));
  EXPECT_FALSE(files.exists("Missing.Dat"));
  EXPECT_EQ(files.readFile("Missing.Dat"), std::nullopt);
}

TEST(DirFiles, NamesThatWouldLeaveTheFolderAreRefused) {
  TempDir dir;
  DirFiles files(dir.path());
  for (const std::string& name : {std::string("../escape"), std::string("a/b"), std::string(""),
                                  std::string(".."), std::string("x\0y", 3)}) {
    SCOPED_TRACE(test::visible(name));
    EXPECT_THROW(files.writeFile(name, "x"), FileError);
    EXPECT_THROW(files.readFile(name), FileError);
    EXPECT_FALSE(files.exists(name));
  }
}

TEST(DirFiles, RecordsByOffsetZeroFilledPastTheEnd) {
  TempDir dir;
  DirFiles files(dir.path());
  dir.write("R.DAT", "AAAABBBBCC");  // two records of 4 and a short third
  struct Case {
    long n;
    std::string record;
  };
  for (const Case& c : {Case{1, "AAAA"}, Case{2, "BBBB"}, Case{3, std::string("CC\0\0", 4)},
                        Case{4, std::string(4, '\0')}, Case{100, std::string(4, '\0')},
                        Case{0, std::string(4, '\0')}}) {
    EXPECT_EQ(files.readRecord("r.dat", c.n, 4, false), c.record) << c.n;
  }
  EXPECT_EQ(files.recordCount("R.DAT", 4), 3);
  EXPECT_EQ(files.recordCount("R.DAT", 5), 2);
  EXPECT_EQ(files.recordCount("None.Dat", 4), 0);
  // A record written past the end leaves zero bytes before it.
  files.writeRecord("R.DAT", 5, "EEEE");
  EXPECT_EQ(dir.read("R.DAT"), std::string("AAAABBBBCC") + std::string(6, '\0') + "EEEE");
  EXPECT_EQ(files.readRecord("R.DAT", 4, 4, true), std::string(4, '\0'));
  EXPECT_THROW(files.writeRecord("R.DAT", 0, "ZZZZ"), FileError);
}

TEST(DirFiles, MissingRecordFileIsCreatedOnlyWhenAsked) {
  TempDir dir;
  DirFiles files(dir.path());
  EXPECT_THROW(files.readRecord("Room.Dat", 1, 8, false), FileError);
  EXPECT_FALSE(dir.has("Room.Dat"));
  EXPECT_EQ(files.readRecord("Prog.Sav", 1, 8, true), std::string(8, '\0'));
  EXPECT_TRUE(dir.has("Prog.Sav"));
  EXPECT_EQ(dir.read("Prog.Sav"), "");
}

TEST(DirFiles, OneRecordIsOneWrite) {
  TempDir dir;
  DirFiles files(dir.path());
  for (size_t len : {1u, 70u, 4096u, 100000u}) {
    gPositionedWrites = 0;
    files.writeRecord("PLAYERS.DAT", 3, std::string(len, 'r'));
    EXPECT_EQ(gPositionedWrites, 1) << len;
    EXPECT_EQ(gLastWriteSize, len);
  }
}

TEST(DirFiles, TextFileIsReplacedWhole) {
  TempDir dir;
  DirFiles files(dir.path());
  dir.write("Wis-Wall.Dat", "line 1\r\nline 2\r\n");
  int reader = ::open(dir.file("Wis-Wall.Dat").c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  files.writeFile("WIS-WALL.DAT", "replaced\r\n");
  // A reader that had the file open still reads the old one, whole.
  char buf[64];
  ssize_t n = ::read(reader, buf, sizeof buf);
  ::close(reader);
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "line 1\r\nline 2\r\n");
  EXPECT_EQ(dir.read("Wis-Wall.Dat"), "replaced\r\n");
  EXPECT_EQ(entries(dir), std::set<std::string>{"Wis-Wall.Dat"}) << "a temporary file was left";
}

TEST(DirFiles, FailedReplacementKeepsTheOldFile) {
  TempDir dir;
  DirFiles files(dir.path());
  dir.write("Scores.Dat", "kept");
  // A write that fails half-way (here: past the allowed file size).
  int status = inChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{100, 100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      files.writeFile("Scores.Dat", std::string(1000, 'n'));
    } catch (const FileError&) {
      return 0;
    }
    return 2;
  });
  EXPECT_EQ(status, 0) << "the failed write was not reported";
  EXPECT_EQ(dir.read("Scores.Dat"), "kept");
  EXPECT_EQ(entries(dir), std::set<std::string>{"Scores.Dat"});
}

TEST(DirFiles, ReadErrorIsAnErrorNotAnEmptyFile) {
  TempDir dir;
  DirFiles files(dir.path());
  std::filesystem::create_directory(dir.file("PLAYERS.DAT"));
  EXPECT_FALSE(files.exists("players.dat"));
  EXPECT_THROW(files.readFile("Players.Dat"), FileError);
  EXPECT_THROW(files.readRecord("Players.Dat", 1, 70, true), FileError);
  EXPECT_THROW(files.recordCount("Players.Dat", 70), FileError);
  EXPECT_THROW(files.writeRecord("Players.Dat", 1, "x"), FileError);
  EXPECT_THROW(files.writeFile("Players.Dat", "x"), FileError);
  EXPECT_EQ(entries(dir), std::set<std::string>{"PLAYERS.DAT"});
}

TEST(DirFiles, PathFromTheNodeConfiguration) {
  TempDir dir;
  DirFiles files(dir.path());
  std::filesystem::create_directory(dir.file("node1"));
  dir.write("node1/door.sys", "drop");
  EXPECT_EQ(files.readPath(dir.file("node1/DOOR.SYS")), "drop");
  EXPECT_EQ(files.readPath("node1/Door.Sys"), "drop");
  EXPECT_EQ(files.readPath("node1/none.sys"), std::nullopt);
  EXPECT_EQ(files.readPath(""), std::nullopt);
}

TEST(SplitLines, CrLfAndLoneLf) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  for (const Case& c : {Case{"a\r\nb\r\n", {"a", "b"}}, Case{"a\nb\n", {"a", "b"}},
                        Case{"a\r\n\r\nb", {"a", "", "b"}}, Case{"", {}}, Case{"\r\n", {""}},
                        Case{"last", {"last"}}, Case{"x\ry\n", {"x\ry"}}}) {
    EXPECT_EQ(splitLines(c.text), c.lines) << test::visible(c.text);
  }
}

TEST(DirFilesLock, NoIncrementIsLostBetweenProcesses) {
  TempDir dir;
  constexpr int kChildren = 4, kTurns = 150;
  std::vector<pid_t> children;
  for (int child = 0; child < kChildren; ++child) {
    pid_t pid = ::fork();
    if (pid == 0) {
      DirFiles files(dir.path());
      for (int turn = 0; turn < kTurns; ++turn) {
        // The lock is one for the file whatever the spelling of its name.
        auto held = files.lock(turn % 2 ? "Counter.Dat" : "COUNTER.DAT");
        std::string record = files.readRecord("Counter.Dat", 1, 8, true);
        long value = std::strtol(record.c_str(), nullptr, 10);
        std::string next = std::to_string(value + 1);
        next.resize(8, ' ');
        files.writeRecord("Counter.Dat", 1, next);
      }
      ::_exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(std::strtol(dir.read("Counter.Dat").c_str(), nullptr, 10), kChildren * kTurns);
}

TEST(DirFilesLock, HolderKilledWhileHoldingDoesNotBlockOthers) {
  TempDir dir;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t holder = ::fork();
  if (holder == 0) {
    DirFiles files(dir.path());
    auto held = files.lock("Scores.Dat");
    (void)!::write(ready[1], "1", 1);
    for (;;) ::pause();
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  int status = inChild([&] {
    ::alarm(10);  // blocked for good: the child dies and the test fails
    DirFiles files(dir.path());
    auto held = files.lock("scores.dat");
    return 0;
  });
  EXPECT_EQ(status, 0);
}

TEST(DirFilesLock, ClosingAnotherDescriptorOfTheFileKeepsTheLock) {
  TempDir dir;
  DirFiles files(dir.path());
  auto held = files.lock("Wis-Wall.Dat");
  const std::string lockFile = dir.file(".WIS-WALL.DAT.lock");
  int other = ::open(lockFile.c_str(), O_RDWR);
  ASSERT_GE(other, 0) << "the lock lives on its companion file";
  ::close(other);
  auto tryLock = [&] {
    int fd = ::open(lockFile.c_str(), O_RDWR);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_len = 1;
    int got = ::fcntl(fd, F_OFD_SETLK, &fl);
    return got == 0 ? 1 : (errno == EAGAIN || errno == EACCES) ? 0 : 2;
  };
  EXPECT_EQ(inChild(tryLock), 0) << "another node got the lock";
  held.reset();
  EXPECT_EQ(inChild(tryLock), 1) << "the lock was not released";
}

}  // namespace
}  // namespace qubix

// Files of the door folder: names without regard to case, record files,
// whole-file replacement, read errors, and locks shared by several processes.

#include "platform/dir_files.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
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

// The write itself is the C library's pwrite64, which takes a 64-bit offset
// on every machine: a raw syscall() passes one of a 32-bit machine (armhf) in
// the wrong registers.
extern "C" ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
  static_assert(sizeof(off_t) == 8, "64-bit file offsets");
  using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);
  static const auto real = reinterpret_cast<Pwrite>(::dlsym(RTLD_NEXT, "pwrite64"));
  ++gPositionedWrites;
  gLastWriteSize = count;
  return real(fd, buf, count, offset);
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

// Another node that holds the lock of a file until it is killed: returns once
// the lock is held.
pid_t nodeHoldingLock(const TempDir& dir, const std::string& name) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  pid_t holder = ::fork();
  if (holder == 0) {
    DirFiles files(dir.path());
    auto held = files.lock(name);
    (void)!::write(ready[1], "1", 1);
    for (;;) ::pause();
  }
  char byte = 0;
  if (::read(ready[0], &byte, 1) != 1) holder = -1;
  ::close(ready[0]);
  ::close(ready[1]);
  return holder;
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

TEST(DirFiles, ExistsNeverFails) {
  TempDir dir;
  DirFiles files(dir.path());
  dir.write("Scores.Dat", "x");
  std::filesystem::create_directory(dir.file("ADIR"));
  struct Case {
    std::string name;
    bool found;
  };
  for (const Case& c : {Case{"Scores.Dat", true}, Case{"SCORES.DAT", true}, Case{"missing.dat", false},
                        Case{"ADIR", false}, Case{"", false}, Case{"../etc/passwd", false},
                        Case{std::string("a\0b", 3), false}, Case{std::string(5000, 'x'), false}}) {
    EXPECT_NO_THROW(EXPECT_EQ(files.exists(c.name), c.found) << test::visible(c.name));
  }
  EXPECT_EQ(dir.read("Scores.Dat"), "x");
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
  pid_t holder = nodeHoldingLock(dir, "Scores.Dat");
  ASSERT_GT(holder, 0);
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  int status = inChild([&] {
    ::alarm(60);  // blocked for good: the child dies and the test fails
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

namespace qubix {
namespace {

using test::TempDir;

// What each operation did with a file of a kind the door cannot use: bit set
// when it failed to refuse it.
int unrefused(DirFiles& files, const std::string& name) {
  int bits = 0;
  auto refused = [](auto&& operation) {
    try {
      operation();
    } catch (const FileError&) {
      return true;
    }
    return false;
  };
  if (files.exists(name)) bits |= 1;
  if (!refused([&] { files.readFile(name); })) bits |= 2;
  if (!refused([&] { files.readRecord(name, 1, 70, true); })) bits |= 4;
  if (!refused([&] { files.readRecord(name, 1, 70, false); })) bits |= 8;
  if (!refused([&] { files.writeRecord(name, 1, "x"); })) bits |= 16;
  if (!refused([&] { files.recordCount(name, 70); })) bits |= 32;
  if (!refused([&] { files.writeFile(name, "x"); })) bits |= 64;
  return bits;
}

TEST(DirFilesHostile, WhatIsNotARegularFileIsRefusedWithoutWaiting) {
  struct Case {
    const char* what;
    const char* name;
    std::function<void(const TempDir&, const std::string&)> make;
  };
  auto fifo = [](const TempDir&, const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0664), 0); };
  const std::vector<Case> cases{
      {"a FIFO", "Wis-Wall.Dat", fifo},
      {"a FIFO", "PLAYERS.DAT", fifo},
      {"a link to a FIFO", "Scores.Dat",
       [](const TempDir& dir, const std::string& path) {
         ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0664), 0);
         std::filesystem::create_symlink("pipe", path);
       }},
      {"a link to /dev/zero", "Scores.Dat",
       [](const TempDir&, const std::string& path) {
         std::filesystem::create_symlink("/dev/zero", path);
       }},
      {"a link to /dev/null", "TheDate.Dat",
       [](const TempDir&, const std::string& path) {
         std::filesystem::create_symlink("/dev/null", path);
       }},
      {"a folder", "QUBIX.DAT",
       [](const TempDir&, const std::string& path) { std::filesystem::create_directory(path); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " as " + c.name);
    TempDir dir;
    c.make(dir, dir.file(c.name));
    // A blocking open or an endless read would hold the child until the
    // alarm kills it.
    int status = inChild([&] {
      ::alarm(60);
      DirFiles files(dir.path());
      return unrefused(files, c.name);
    });
    EXPECT_EQ(status, 0) << "bits of operations that did not refuse it, or 128 + the signal";
    // The file itself is left as it was, not replaced by a regular one.
    std::filesystem::file_status st = std::filesystem::symlink_status(dir.file(c.name));
    EXPECT_NE(st.type(), std::filesystem::file_type::regular);
  }
}

TEST(DirFilesHostile, ErrorNamesTheFile) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("wis-wall.dat").c_str(), 0664), 0);
  DirFiles files(dir.path());
  try {
    files.readFile("Wis-Wall.Dat");
    ADD_FAILURE() << "no error";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find(dir.file("wis-wall.dat")), std::string::npos) << e.what();
  }
}

TEST(DirFilesHostile, ReadIsBoundedByTheFileSize) {
  TempDir dir;
  DirFiles files(dir.path());
  dir.write("Scores.Dat", "");
  std::filesystem::resize_file(dir.file("Scores.Dat"), DirFiles::kMostBytes + 1);  // sparse
  EXPECT_THROW(files.readFile("Scores.Dat"), FileError);
  std::filesystem::resize_file(dir.file("Scores.Dat"), 3);
  EXPECT_EQ(files.readFile("Scores.Dat"), std::string(3, '\0'));
}

TEST(DirFilesHostile, LinkLoopIsAnError) {
  TempDir dir;
  std::filesystem::create_symlink("b", dir.file("Scores.Dat"));
  std::filesystem::create_symlink("Scores.Dat", dir.file("b"));
  DirFiles files(dir.path());
  EXPECT_FALSE(files.exists("Scores.Dat"));
  EXPECT_THROW(files.readFile("Scores.Dat"), FileError);
  EXPECT_THROW(files.writeFile("Scores.Dat", "x"), FileError);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("Scores.Dat")));
}

// Two door folders sharing files through symbolic links, the way sysops share
// the high scores or the wall.
class SharedByLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(root.file("door"));
    std::filesystem::create_directory(root.file("other"));
    std::filesystem::create_directory(root.file("shared"));
  }
  std::string door() const { return root.file("door"); }
  std::string shared(const std::string& name) const { return root.file("shared/" + name); }
  std::set<std::string> entriesOf(const std::string& folder) const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root.file(folder)))
      names.insert(entry.path().filename().string());
    return names;
  }
  static unsigned modeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }
  TempDir root;
};

TEST_F(SharedByLinks, ReplacingWritesTheTargetAndKeepsTheLinkAndTheMode) {
  struct Case {
    const char* name;     // as the program spells it
    const char* link;     // the link's own name in the door folder
    std::string points;   // where it points
    const char* target;   // the file in the shared folder
    unsigned mode;
  };
  const std::string absolute = root.file("shared/");
  for (const Case& c : {Case{"Scores.Dat", "Scores.Dat", "../shared/Scores.Dat", "Scores.Dat", 0640},
                        Case{"TheDate.Dat", "THEDATE.DAT", absolute + "date", "date", 0600},
                        Case{"QUBIX.DAT", "qubix.dat", "../shared/list", "list", 0664}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(root.file("door"));
    std::filesystem::create_directory(root.file("door"));
    root.write(std::string("shared/") + c.target, "old");
    ASSERT_EQ(::chmod(shared(c.target).c_str(), c.mode), 0);
    std::filesystem::create_symlink(c.points, root.file(std::string("door/") + c.link));
    DirFiles files(door());
    EXPECT_EQ(files.readFile(c.name), "old");
    files.writeFile(c.name, "new");
    EXPECT_TRUE(std::filesystem::is_symlink(root.file(std::string("door/") + c.link)));
    EXPECT_EQ(root.read(std::string("shared/") + c.target), "new");
    EXPECT_EQ(modeOf(shared(c.target)), c.mode);
    EXPECT_EQ(files.readFile(c.name), "new");
    EXPECT_EQ(entriesOf("door"), std::set<std::string>{c.link}) << "a temporary file was left";
    std::filesystem::remove(shared(c.target));
  }
  EXPECT_TRUE(entriesOf("shared").empty()) << "a temporary file was left";
}

TEST_F(SharedByLinks, ChainOfLinksAndTargetMatchedWithoutRegardToCase) {
  // door/Wis-Wall.Dat -> ../other/wall -> ../shared/WIS-WALL.DAT, which is
  // there as wis-wall.dat.
  root.write("shared/wis-wall.dat", "old");
  std::filesystem::create_symlink("../other/wall", root.file("door/Wis-Wall.Dat"));
  std::filesystem::create_symlink("../shared/WIS-WALL.DAT", root.file("other/wall"));
  DirFiles files(door());
  EXPECT_TRUE(files.exists("wis-wall.dat"));
  EXPECT_EQ(files.readFile("Wis-Wall.Dat"), "old");
  files.writeFile("Wis-Wall.Dat", "new");
  files.writeRecord("Wis-Wall.Dat", 2, "RRR");
  EXPECT_EQ(root.read("shared/wis-wall.dat"), "newRRR");
  EXPECT_EQ(entriesOf("shared"), std::set<std::string>{"wis-wall.dat"});
  EXPECT_TRUE(std::filesystem::is_symlink(root.file("door/Wis-Wall.Dat")));
  EXPECT_TRUE(std::filesystem::is_symlink(root.file("other/wall")));
}

TEST_F(SharedByLinks, LinkToAMissingFileCreatesTheTarget) {
  std::filesystem::create_symlink("../shared/Scores.Dat", root.file("door/Scores.Dat"));
  DirFiles files(door());
  EXPECT_FALSE(files.exists("Scores.Dat"));
  EXPECT_EQ(files.readFile("Scores.Dat"), std::nullopt);
  files.writeFile("Scores.Dat", "first");
  EXPECT_EQ(root.read("shared/Scores.Dat"), "first");
  EXPECT_TRUE(std::filesystem::is_symlink(root.file("door/Scores.Dat")));
}

TEST_F(SharedByLinks, NodesOfBothFoldersShareOneLock) {
  root.write("shared/Scores.Dat", "rows");
  std::filesystem::create_symlink("../shared/Scores.Dat", root.file("door/Scores.Dat"));
  std::filesystem::create_symlink("../shared/Scores.Dat", root.file("other/SCORES.DAT"));
  DirFiles here(door());
  auto held = here.lock("Scores.Dat");
  // A node of the other folder waits for it; told that its run is ending, it
  // gives up instead of waiting on.
  auto tryOther = [&] {
    ::alarm(60);
    DirFiles other(root.file("other"), [] { return true; });
    try {
      auto got = other.lock("scores.dat");
    } catch (const LockWaitEnded&) {
      return 0;
    }
    return 1;
  };
  EXPECT_EQ(inChild(tryOther), 0) << "the other folder's node got the lock";
  held.reset();
  EXPECT_EQ(inChild(tryOther), 1) << "a free lock was not taken";
}

TEST(DirFilesReplace, ModeOfAPlainFileIsKept) {
  TempDir dir;
  dir.write("Scores.Dat", "old");
  ASSERT_EQ(::chmod(dir.file("Scores.Dat").c_str(), 0600), 0);
  DirFiles files(dir.path());
  files.writeFile("scores.dat", "new");
  struct stat st;
  ASSERT_EQ(::stat(dir.file("Scores.Dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(DirFilesTemporary, StaleOnesOfGoneProcessesAreClearedLiveOnesKept) {
  TempDir dir;
  DirFiles files(dir.path());
  dir.write("Scores.Dat", "old");
  // The name this process would use tells the machine and the process.
  const std::string mine = files.temporaryName("Scores.Dat");
  const std::string pid = std::to_string(::getpid());
  ASSERT_EQ(mine.rfind(".Scores.Dat.", 0), 0u) << mine;
  ASSERT_EQ(mine.substr(mine.size() - pid.size() - 1), "-" + pid) << mine;
  const std::string stem = ".Scores.Dat";
  const std::string tag = mine.substr(stem.size(), mine.size() - pid.size() - stem.size());
  auto nameOf = [&](pid_t other, const std::string& of = ".Scores.Dat") {
    return of + tag + std::to_string(other);
  };

  // A process that was killed between its temporary file and its rename.
  pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  // A live node in the middle of its write.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t live = ::fork();
  if (live == 0) {
    (void)!::write(ready[1], "1", 1);
    for (;;) ::pause();
  }
  char byte;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  const std::string otherHost = ".Scores.Dat.tmp-elsewhere-" + std::to_string(gone);
  for (const std::string& name : {nameOf(gone), nameOf(live), otherHost, std::string(".notes-1"),
                                  std::string("Scores.Dat.tmp-1")})
    dir.write(name, "part");
  dir.write(nameOf(gone, ".Wis-Wall.Dat"), "part");

  files.writeFile("Scores.Dat", "new");
  EXPECT_EQ(dir.read("Scores.Dat"), "new");
  std::set<std::string> left = entries(dir);
  EXPECT_EQ(left.count(nameOf(gone)), 0u) << "a gone process's file stayed";
  EXPECT_EQ(left.count(nameOf(live)), 1u) << "a live node's file was taken";
  EXPECT_EQ(left.count(otherHost), 1u) << "another machine's file was taken";
  EXPECT_EQ(left.count(".notes-1"), 1u);
  EXPECT_EQ(left.count("Scores.Dat.tmp-1"), 1u);
  EXPECT_EQ(left.size(), 5u) << "the other file's stale temporary stayed";

  ::kill(live, SIGKILL);
  ::waitpid(live, nullptr, 0);
  files.writeFile("TheDate.Dat", "today");
  EXPECT_EQ(entries(dir).count(nameOf(live)), 0u) << "not cleared once its process was gone";
}

TEST(DirFilesLockWait, EndingRunGivesUpOnlyAHeldLock) {
  TempDir dir;
  pid_t holder = nodeHoldingLock(dir, "PLAYERS.DAT");
  ASSERT_GT(holder, 0);
  bool ending = false;
  DirFiles files(dir.path(), [&ending] { return ending; });
  EXPECT_NO_THROW(files.lock("Scores.Dat")) << "another file's lock is free";
  int status = inChild([&] {
    ::alarm(60);
    ending = true;
    try {
      files.lock("players.dat");
    } catch (const LockWaitEnded&) {
      return 0;
    }
    return 1;
  });
  EXPECT_EQ(status, 0);
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ending = true;
  EXPECT_NO_THROW(files.lock("PLAYERS.DAT")) << "a free lock is taken even while ending";
}

}  // namespace
}  // namespace qubix

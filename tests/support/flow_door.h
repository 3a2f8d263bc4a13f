#pragma once
// A door over the fakes for the tests of the menus, the wall, the sign-up and
// the main flow. The console keeps a picture of the local screen whenever a
// key is taken and whenever the door goes to sleep, so a test can look at
// screens that were later cleared. Keys are typed a few fake seconds apart:
// every pause that flushes type-ahead then finds nothing to swallow.

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/run.h"
#include "core/session_state.h"
#include "platform/dir_files.h"
#include "support/fakes.h"
#include "support/test_door.h"
#include "terminal/exits.h"
#include "terminal/output.h"

namespace qubix::test {

// The 24 text rows of the local screen at one moment.
struct Picture {
  std::vector<std::string> rows;  // rows[0] is row 1

  std::string row(int r) const { return rows.at(static_cast<size_t>(r - 1)); }
  // Text that runs past column 80 goes on at the start of the next row, so
  // the rows are searched as one.
  bool shows(const std::string& text) const {
    std::string all;
    for (const std::string& r : rows) all += r;
    return all.find(text) != std::string::npos;
  }
  // The text at (column, row), as long as text is.
  std::string at(int column, int r, size_t length) const {
    return row(r).substr(static_cast<size_t>(column - 1), length);
  }
};

inline Picture pictureOf(const ScreenModel& screen) {
  Picture p;
  for (int r = 1; r <= kTextRows; ++r) p.rows.push_back(screen.rowText(r));
  return p;
}

class RecordingConsole : public FakeConsole {
 public:
  using FakeConsole::FakeConsole;

  // The screen as it stood before each sleep of the door (repeats left out).
  std::vector<Picture> pictures;
  // Each local key taken, with the screen at that moment.
  std::vector<std::pair<std::string, Picture>> keysTaken;

  std::optional<std::string> readKey() override {
    std::optional<std::string> key = FakeConsole::readKey();
    if (key) keysTaken.emplace_back(*key, pictureOf(model));
    return key;
  }
  void refresh() override {
    FakeConsole::refresh();
    Picture p = pictureOf(model);
    if (pictures.empty() || pictures.back().rows != p.rows) pictures.push_back(std::move(p));
  }

  // The first picture that shows text, if any.
  std::optional<Picture> firstShowing(const std::string& text) const {
    for (const Picture& p : pictures)
      if (p.shows(text)) return p;
    return std::nullopt;
  }
  // Whether any picture showed text.
  bool everShowed(const std::string& text) const { return firstShowing(text).has_value(); }
};

inline std::string readSourceFile(const std::string& relative) {
  std::ifstream in(std::string(QUBIX_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct FlowDoor {
  // A local session (LOC) whose folder holds the test screen library and the
  // test zone set DEFAULT.DAT.
  FlowDoor() {
    dir.write("QX.MOD", readSourceFile("tests/data/flow/QX.MOD"));
    dir.write("DEFAULT.DAT", readSourceFile("tests/data/flow/DEFAULT.DAT"));
    run.session.localIndicator = 1;
    run.session.bbsName = "SYSOP";
    run.player.alias = "Tester";
  }

  TempDir dir;
  FakeClock clock;
  RecordingConsole console{clock};
  FakeLink link{clock};
  DirFiles files{dir.path()};
  FakeSignals signals;
  Run run{Machine{console, link, clock, files, signals}};
  double nextKeyAt = 1;
  bool remote = false;

  // A remote caller on port 1: keys come over the link, output goes there.
  void connectCaller() {
    remote = true;
    run.session.localIndicator = 0;
    run.session.port = 1;
    run.session.linkInUse = true;
    run.session.serial.port = 1;
    link.openLink(run.session.serial);
  }

  // Each key three fake seconds after the one before.
  void keys(std::initializer_list<std::string> list) {
    for (const std::string& key : list) {
      if (remote)
        link.receive(key, nextKeyAt);
      else
        console.type(key, nextKeyAt);
      nextKeyAt += 3;
    }
  }
  // A typed line and Enter, as the line editor takes it from either side.
  void line(const std::string& text) {
    if (remote) {
      if (!text.empty()) link.receive(text, nextKeyAt);
      link.receive("\r", nextKeyAt + 1);
    } else {
      console.typeEach(text + "\r", nextKeyAt);
    }
    nextKeyAt += 3;
  }

  RunEnd finish(const std::function<void()>& body) { return runGuarded(run, body); }
  // What the caller has received once the door comes to a safe point.
  std::string& sent() {
    flushOutput(run);
    return link.sent;
  }
  ScreenModel& screen() { return console.model; }
};

// The files of a folder, every call handed on to a DirFiles: the base of a
// fake that adds something to some of the calls.
class ForwardingFiles : public Files {
 public:
  explicit ForwardingFiles(const std::string& folder) : inner_(folder) {}
  bool exists(const std::string& name) override { return inner_.exists(name); }
  std::optional<std::string> readFile(const std::string& name) override {
    return inner_.readFile(name);
  }
  std::optional<std::string> readPath(const std::string& path) override {
    return inner_.readPath(path);
  }
  void writeFile(const std::string& name, const std::string& bytes) override {
    inner_.writeFile(name, bytes);
  }
  std::string readRecord(const std::string& name, long n, int len, bool create) override {
    return inner_.readRecord(name, n, len, create);
  }
  void writeRecord(const std::string& name, long n, const std::string& bytes) override {
    inner_.writeRecord(name, n, bytes);
  }
  long recordCount(const std::string& name, int len) override {
    return inner_.recordCount(name, len);
  }
  std::string readRecords(const std::string& name, long first, long count, int len,
                          bool create) override {
    return inner_.readRecords(name, first, count, len, create);
  }
  void writeRecords(const std::string& name, long first, int len,
                    const std::string& bytes) override {
    inner_.writeRecords(name, first, len, bytes);
  }
  std::unique_ptr<FileLock> lock(const std::string& name) override { return inner_.lock(name); }

 private:
  DirFiles inner_;
};

// Files of a folder that take a little real time over every read, so that
// the read-modify-writes of several processes overlap: without a lock their
// changes would be lost.
class SlowFiles : public ForwardingFiles {
 public:
  explicit SlowFiles(const std::string& folder, useconds_t pause = 2000)
      : ForwardingFiles(folder), pause_(pause) {}
  std::optional<std::string> readFile(const std::string& name) override {
    auto data = ForwardingFiles::readFile(name);
    ::usleep(pause_);
    return data;
  }
  std::string readRecord(const std::string& name, long n, int len, bool create) override {
    auto record = ForwardingFiles::readRecord(name, n, len, create);
    ::usleep(pause_);
    return record;
  }
  std::string readRecords(const std::string& name, long first, long count, int len,
                          bool create) override {
    auto bytes = ForwardingFiles::readRecords(name, first, count, len, create);
    ::usleep(pause_);
    return bytes;
  }

 private:
  useconds_t pause_;
};

// One node of a BBS in a child process: a local session over fakes on a
// shared folder.
struct NodeDoor {
  explicit NodeDoor(const std::string& folder) : files(folder) {
    run.session.localIndicator = 1;
  }
  FakeClock clock;
  FakeConsole console{clock};
  FakeLink link{clock};
  SlowFiles files;
  FakeSignals signals;
  Run run{Machine{console, link, clock, files, signals}};
  double nextKeyAt = 1;

  void keys(std::initializer_list<std::string> list) {
    for (const std::string& key : list) {
      console.type(key, nextKeyAt);
      nextKeyAt += 3;
    }
  }
  void line(const std::string& text) {
    console.typeEach(text + "\r", nextKeyAt);
    nextKeyAt += 3;
  }
};

// Runs body(i) for i = 0..count-1, each in its own process, all let go at
// once. Returns the exit status of each (body's result; 98 for a RunEnd,
// 99 for another exception, -1 when the process did not exit normally).
inline std::vector<int> runNodes(int count, const std::function<int(int)>& body) {
  int gate[2];
  if (::pipe(gate) != 0) return {};
  std::vector<pid_t> children;
  for (int i = 0; i < count; ++i) {
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(gate[1]);
      char byte;
      while (::read(gate[0], &byte, 1) < 0) {
      }
      int status = 99;
      try {
        status = body(i);
      } catch (const RunEnd&) {
        status = 98;
      } catch (...) {
        status = 99;
      }
      ::_exit(status);
    }
    children.push_back(pid);
  }
  ::close(gate[0]);
  ::close(gate[1]);  // end of file lets every child go at once
  std::vector<int> statuses;
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    statuses.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  return statuses;
}

// A record of n bytes: text, then blanks up to length, then zero bytes.
inline std::string recordText(const std::string& text, size_t blanksTo, size_t length) {
  std::string r = text.substr(0, blanksTo);
  r.resize(blanksTo, ' ');
  r.resize(length, '\0');
  return r;
}

}  // namespace qubix::test

#pragma once
// A fresh run over the fakes in a temporary door folder.

#include <functional>
#include <string>
#include <utility>

#include "core/run.h"
#include "platform/dir_files.h"
#include "support/fakes.h"
#include "terminal/exits.h"

namespace qubix::test {

// A temporary folder, removed with everything in it when destroyed.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;  // "" when missing
  bool has(const std::string& name) const;

 private:
  std::string path_;
};

struct TestDoor {
  TestDoor();
  TempDir dir;
  FakeClock clock;
  FakeConsole console{clock};
  FakeLink link{clock};
  DirFiles files{dir.path()};
  FakeSignals signals;
  Run run{Machine{console, link, clock, files, signals}};

  // A remote caller on port 1 with the link open.
  void connectCaller();
  // Runs body as main would; returns how it ended (status -1 when it
  // returned normally).
  RunEnd finish(const std::function<void()>& body) { return runGuarded(run, body); }
  // What the caller has received once the door comes to a safe point: the
  // output it holds is handed to the link first, as the next wait would.
  std::string& sent();
  std::string takeSent();
  ScreenModel& screen() { return console.model; }
};

// A remote caller on port 1 with the link open.
void connectCaller(Run& run, FakeLink& link);

// One node of a BBS: its own run over the fakes, on a door folder that other
// nodes share. ending is handed to DirFiles: true gives up a lock wait.
struct FolderNode {
  explicit FolderNode(const std::string& folder, std::function<bool()> ending = {})
      : files(folder, std::move(ending)) {}
  FakeClock clock;
  FakeConsole console{clock};
  FakeLink link{clock};
  DirFiles files;
  FakeSignals signals;
  Run run{Machine{console, link, clock, files, signals}};
  void connectCaller() { test::connectCaller(run, link); }
};

// A record field: text cut or filled with blanks to width.
inline std::string pad(const std::string& text, size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

// Bytes written readably: ESC as "\e", control bytes as \xNN.
std::string visible(const std::string& bytes);

}  // namespace qubix::test

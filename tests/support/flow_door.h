#pragma once
// A door over the fakes for the tests of the menus, the wall, the sign-up and
// the main flow. The console keeps a picture of the local screen whenever a
// key is taken and whenever the door goes to sleep, so a test can look at
// screens that were later cleared. Keys are typed a few fake seconds apart:
// every pause that flushes type-ahead then finds nothing to swallow.

#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/dir_files.h"
#include "session/exits.h"
#include "session/run.h"
#include "support/fakes.h"
#include "support/test_door.h"

namespace qubix::test {

// The 24 text rows of the local screen at one moment.
struct Picture {
  std::vector<std::string> rows;  // rows[0] is row 1

  std::string row(int r) const { return rows.at(static_cast<size_t>(r - 1)); }
  bool shows(const std::string& text) const {
    for (const std::string& r : rows)
      if (r.find(text) != std::string::npos) return true;
    return false;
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
  ScreenModel& screen() { return console.model; }
};

// A record of n bytes: text, then blanks up to length, then zero bytes.
inline std::string recordText(const std::string& text, size_t blanksTo, size_t length) {
  std::string r = text.substr(0, blanksTo);
  r.resize(blanksTo, ' ');
  r.resize(length, '\0');
  return r;
}

}  // namespace qubix::test

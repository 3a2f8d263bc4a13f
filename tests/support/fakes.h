#pragma once
// Fakes of the machine for tests: a console with scripted keys, a link with
// scripted caller bytes, a clock that only moves when the door sleeps, and
// signals set by hand. Inputs can be scheduled at fake times; a wait sleeps
// until the next scheduled input or its deadline.

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/link.h"
#include "platform/signals.h"

namespace qubix::test {

// Thrown when the door waits with no time passing many times in a row: a
// wait that spins.
struct SpinDetected : std::logic_error {
  using std::logic_error::logic_error;
};

// The date the fake clock gives unless a test sets another.
inline const std::string kToday = "12-20-2026";

class FakeClock : public Clock {
 public:
  std::string dateText = kToday;
  double startOfDay = 12 * 3600.0;  // time of day when now == 0
  double now = 0;                   // monotonic seconds
  int waits = 0;                    // calls of waitUntil
  std::vector<double> deadlines;    // of every wait, in order
  int yields = 0;
  // Called as each wait begins, before any time passes: a test looks at
  // what the door has done by then (what it sent before it waits).
  std::function<void()> beforeWait;
  // A wait cannot tell which side has input unless this is set: then one
  // that runs to its deadline with no input due by then says that no side
  // has any, as the system clock's does.
  bool tellsTimeouts = false;

  std::string date() override { return dateText; }
  double timeOfDay() override { return startOfDay + now; }
  double monotonic() override { return now; }
  unsigned waitUntil(std::initializer_list<int> fds, double deadline) override;
  void yield() override { ++yields; }

  // An input becomes available at time t: a wait ends there.
  void schedule(double t) { events_.insert(t); }
  void advance(double seconds) { now += seconds; }

 private:
  std::multiset<double> events_;
  int idleWaits_ = 0;
};

class FakeConsole : public Console {
 public:
  explicit FakeConsole(FakeClock& clock) : clock_(clock) {}
  ScreenModel model;
  int refreshes = 0;
  int restores = 0;

  ScreenModel& screen() override { return model; }
  std::optional<std::string> readKey() override;
  // The fake clock's events stand for the descriptor: a key typed ends a
  // wait, which then says it may have input.
  int inputFd() const override { return -1; }
  void refresh() override { ++refreshes; }
  void restore() override { ++restores; }
  void detach() override { detached = true; }
  void attach() override { attached = true; }
  bool hasView() const override { return viewTerminal && !detached; }
  bool detached = false;
  bool attached = false;
  bool viewTerminal = true;  // standard output is a terminal

  // Keys typed at the local keyboard, at fake time at (default: now).
  void type(const std::string& key, std::optional<double> at = {});
  // Each byte of text as its own key.
  void typeEach(const std::string& text, std::optional<double> at = {});
  // An extended key: character 0 and the scan code.
  void typeExtended(int scanCode, std::optional<double> at = {});
  size_t pending() const { return keys_.size(); }

 private:
  FakeClock& clock_;
  std::deque<std::pair<double, std::string>> keys_;
};

class FakeLink : public Link {
 public:
  explicit FakeLink(FakeClock& clock) : clock_(clock) {}
  std::string sent;             // every byte sent to the caller
  std::vector<size_t> sends;    // the size of each sendString with bytes in it
  int carrierQueries = 0;       // carrier questions asked of the line
  int inputQueries = 0;         // dataWaiting() calls: the line asked for input
  // Called with the bytes of each send as it is made.
  std::function<void(const std::string&)> onSend;
  bool opened = false;
  bool openResult = true;
  bool terminal = true;  // the line comes up as a terminal: a FOSSIL driver answers
  LinkSettings lastSettings;
  int closes = 0;
  int purges = 0;
  int abortMode = 0;
  bool carrier = true;
  std::optional<double> carrierDropAt;

  bool openLink(LinkSettings& settings) override;
  void closeLink() override;
  void purgeInput() override;
  bool dataWaiting() override;
  // The fake keeps no buffer apart from the line: what has come is there.
  bool inputBuffered() const override;
  std::uint8_t readByte() override;
  void sendString(const std::string& bytes) override;
  // The line's state as it is at the fake time; a question to the line is
  // counted in carrierQueries.
  bool carrierLost(CarrierCheck check) override;
  void setAbortMode(int mode) override { abortMode = mode; }
  int inputFd() const override { return fd; }
  int fd = -1;               // the fakes have no descriptor unless a test gives one
  bool hangUpWakes = false;  // a hang-up wakes a wait on fd: AskUnlessWaitWakes asks nothing
  // The word STDIO, or a path listed in standardIoTerminals.
  bool onStandardIo(const std::string& device) const override;
  std::set<std::string> standardIoTerminals;

  // Bytes that arrive from the caller at fake time at (default: now).
  void receive(const std::string& bytes, std::optional<double> at = {});
  void dropCarrier(std::optional<double> at = {});
  size_t pending() const;
  std::string takeSent() {
    std::string s;
    s.swap(sent);
    return s;
  }

 private:
  FakeClock& clock_;
  std::deque<std::pair<double, std::uint8_t>> bytes_;
};

class FakeSignals : public Signals {
 public:
  Signal next = Signal::None;
  Signal pending() override {
    Signal s = next;
    next = Signal::None;
    return s;
  }
  int wakeFd() const override { return -1; }
};

}  // namespace qubix::test

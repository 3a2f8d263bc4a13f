// The ways a run ends: hang-up, time up, the error path, the end of run,
// and the whole process giving the terminal back.

#include "terminal/exits.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/timed_door.h"

namespace qubix::test {
namespace {

class Exits : public TimedDoorTest {};

// --- hangUp, the error path, endOfRun ---------------------------------------

TEST_F(Exits, HangUpBlanksStatusLineAndClosesTheLink) {
  door.connectCaller();
  startSession(10);
  second();
  ASSERT_EQ(statusTime(), "9:59     ");
  screen().moveTo(10, 10);
  RunEnd end = door.finish([&] { hangUp(door.run); });
  EXPECT_EQ(end.reason, EndReason::HangUp);
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(screen().rowText(25), std::string(80, ' '));
  EXPECT_EQ(door.link.closes, 1);
  EXPECT_EQ(door.link.abortMode, 1);
  EXPECT_EQ(s().tick, TickState::Off);
  EXPECT_EQ(door.link.sent, "");
}

TEST_F(Exits, HangUpInALocalSessionClosesNothing) {
  RunEnd end = door.finish([&] { hangUp(door.run); });
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(door.link.closes, 0);
}

TEST_F(Exits, ErrorPathShowsTheContextLocallyOnly) {
  door.connectCaller();
  s().errorContext = "Error reading QUBIX.DAT";
  screen().moveTo(1, 4);
  RunEnd end = door.finish([] { throw FileError("QUBIX.DAT: no such file"); });
  EXPECT_EQ(end.reason, EndReason::Error);
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.message, "Error reading QUBIX.DAT");
  EXPECT_EQ(screen().rowText(4).substr(0, 23), "Error reading QUBIX.DAT");
  EXPECT_EQ(screen().row(), 5);
  EXPECT_EQ(door.link.sent, "");
  EXPECT_EQ(door.link.closes, 1);
}

TEST(ErrorPathReport, StandardErrorAlwaysSaysWhatFailed) {
  struct Case {
    std::string context;
    std::function<void(qubix::Run&)> fail;
    std::string message;  // for standard error
  };
  const Case cases[] = {
      {"Error in Intro 1", [](qubix::Run&) { throw FileError("Cannot open ./ZONES.DAT"); }, "Error in Intro 1"},
      {"", [](qubix::Run&) { throw FileError("Cannot replace ./MODEM.0: Is a directory"); },
       "Cannot replace ./MODEM.0: Is a directory"},
      {"   ", [](qubix::Run&) { throw FileError("Cannot read ./QX.MOD: Input/output error"); },
       "Cannot read ./QX.MOD: Input/output error"},
      {"", [](qubix::Run& run) { errorPath(run); }, "A step failed that set no error context"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("context \"" + c.context + "\"");
    TestDoor door;
    door.run.session.errorContext = c.context;
    RunEnd end = door.finish([&] { c.fail(door.run); });
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.message, c.message);
    // The local screen shows the context as it is, an empty one too.
    EXPECT_EQ(door.screen().rowText(1), pad(c.context, kScreenColumns));
  }
}

TEST_F(Exits, ForcedFailureShowsItsMessage) {
  s().errorContext = "old";
  RunEnd end = door.finish([&] { failWith(door.run, "Missing: QUBIX.3"); });
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.message, "Missing: QUBIX.3");
  EXPECT_EQ(s().errorContext, "Missing: QUBIX.3");
  EXPECT_EQ(screen().rowText(1).substr(0, 16), "Missing: QUBIX.3");
}

TEST_F(Exits, EndOfRunClosesTheLinkWithTheGivenStatus) {
  door.connectCaller();
  RunEnd end = door.finish([&] { endOfRun(door.run, 0); });
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(door.link.closes, 1);
  EXPECT_FALSE(s().linkInUse);
}

TEST_F(Exits, OnlyOneCloseWhenAnExitFollowsAnother) {
  door.connectCaller();
  door.finish([&] { endOfRun(door.run, 0); });
  door.finish([&] { hangUp(door.run); });
  EXPECT_EQ(door.link.closes, 1);
}

// --- the whole process --------------------------------------------------------

// Every end, a fault of the door's own too, gives the line and the terminal
// back before standard error gets its line.
TEST(RunToEnd, EveryEndRestoresTheTerminalBeforeItsLine) {
  struct Case {
    const char* name;
    std::function<void(qubix::Run&)> body;
    int status;
    std::vector<std::string> lines;  // standard error
  };
  const Case cases[] = {
      {"UnexpectedException", [](qubix::Run&) { throw std::out_of_range("vector::at"); }, 1,
       {"Qubix stopped: vector::at"}},
      {"NotAnException", [](qubix::Run&) { throw 42; }, 1, {"Qubix stopped: an unknown failure"}},
      {"FileError", [](qubix::Run&) { throw FileError("Cannot read ./QX.MOD"); }, 1, {"Cannot read ./QX.MOD"}},
      {"HangUp", [](qubix::Run& run) { hangUp(run); }, 0, {}},
      {"Returned", [](qubix::Run&) {}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDoor door;
    door.connectCaller();
    std::vector<std::string> lines;
    int status = runToEnd(door.run, [&] { c.body(door.run); }, [&](const std::string& line) {
      EXPECT_EQ(door.console.restores, 1) << "the line comes after the terminal is given back";
      lines.push_back(line);
    });
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(door.console.restores, 1);
    EXPECT_EQ(door.link.closes, 1);
    EXPECT_FALSE(door.run.session.linkInUse);
  }
}

// A signal that came while the door waited for another node's lock ends the
// run the same way, not through the error path.
TEST_F(Exits, LockWaitGivenUpForASignalEndsThroughHangUp) {
  door.connectCaller();
  s().errorContext = "Error Checking for New Player";
  RunEnd end = door.finish([] { throw LockWaitEnded("Gave up waiting for .PLAYERS.DAT.lock"); });
  EXPECT_EQ(end.reason, EndReason::HangUp);
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.message, "");
  EXPECT_EQ(door.link.closes, 1);
}

}  // namespace
}  // namespace qubix::test

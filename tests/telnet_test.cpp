// Telnet on the caller's socket: the input filter byte by byte and split at
// every position, the answers it owes, the doubling of 255 on the way out,
// and the line that carries it into the key wait and the line editor.

#include "core/telnet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/session_state.h"
#include "support/test_door.h"
#include "terminal/line_editor.h"
#include "terminal/telnet_link.h"

namespace qubix {
namespace {

using test::visible;

std::string bytes(std::initializer_list<int> list) {
  std::string out;
  for (int b : list) out += static_cast<char>(b);
  return out;
}

constexpr int IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, GA = 249,
              EL = 248, EC = 247, AYT = 246, AO = 245, IP = 244, BRK = 243, DM = 242, NOP = 241,
              SE = 240;
constexpr int BINARY = 0, ECHO = 1, SGA = 3, TTYPE = 24, NAWS = 31;

struct FilterCase {
  const char* name;
  std::string in;
  std::string data;
  std::string replies;
};

std::string run(TelnetFilter& filter, const std::string& in, std::string& replies) {
  std::string data;
  filter.feed(in, data, replies);
  return data;
}

TEST(TelnetFilter, TakesCommandsOutAndAnswersOptionsSplitAnywhere) {
  const FilterCase cases[] = {
      {"plain text", "hello", "hello", ""},
      {"high bytes but 255", "\x80\xb0\xfe", "\x80\xb0\xfe", ""},
      {"IAC IAC is the byte 255", bytes({'a', IAC, IAC, 'b'}), bytes({'a', 255, 'b'}), ""},
      {"two escaped 255s", bytes({IAC, IAC, IAC, IAC}), bytes({255, 255}), ""},
      {"commands without options",
       bytes({'a', IAC, NOP, IAC, AYT, 'b', IAC, GA, IAC, BRK, IAC, IP, IAC, DM, IAC, AO, IAC, EC,
              IAC, EL, 'c'}),
       "abc", ""},
      {"a stray SE", bytes({'x', IAC, SE, 'y'}), "xy", ""},
      {"an undefined command byte", bytes({'x', IAC, 'A', 'y'}), "xy", ""},
      // The options the BBS turned on are on: a request for them is no news.
      {"DO for the door's options", bytes({IAC, DO, BINARY, IAC, DO, ECHO, IAC, DO, SGA}), "", ""},
      {"WILL for the caller's options", bytes({IAC, WILL, BINARY, IAC, WILL, SGA}), "", ""},
      // Anything else is refused.
      {"DO window size", bytes({IAC, DO, NAWS}), "", bytes({IAC, WONT, NAWS})},
      {"DO terminal type", bytes({IAC, DO, TTYPE}), "", bytes({IAC, WONT, TTYPE})},
      {"DO option 255", bytes({IAC, DO, 255}), "", bytes({IAC, WONT, 255})},
      {"WILL window size", bytes({IAC, WILL, NAWS}), "", bytes({IAC, DONT, NAWS})},
      {"WILL terminal type", bytes({IAC, WILL, TTYPE}), "", bytes({IAC, DONT, TTYPE})},
      {"the caller offers to echo", bytes({IAC, WILL, ECHO}), "", bytes({IAC, DONT, ECHO})},
      {"a refused option asked again is refused again",
       bytes({IAC, DO, 200, IAC, DO, 200}), "", bytes({IAC, WONT, 200, IAC, WONT, 200})},
      // A refusal, or turning off what is off, is never answered.
      {"WONT and DONT for options that are off",
       bytes({IAC, WONT, NAWS, IAC, DONT, TTYPE, IAC, WONT, ECHO, IAC, DONT, 200}), "", ""},
      // Turning off what is on is agreed to, once; turning it on again too.
      {"DONT echo, then DO echo", bytes({IAC, DONT, ECHO, IAC, DONT, ECHO, IAC, DO, ECHO}), "",
       bytes({IAC, WONT, ECHO, IAC, WILL, ECHO})},
      {"WONT binary, then WILL binary",
       bytes({IAC, WONT, BINARY, IAC, WONT, BINARY, IAC, WILL, BINARY}), "",
       bytes({IAC, DONT, BINARY, IAC, DO, BINARY})},
      {"window size subnegotiation",
       "ab" + bytes({IAC, SB, NAWS, 0, 80, 0, 24, IAC, SE}) + "cd", "abcd", ""},
      {"window size 255 wide", bytes({IAC, SB, NAWS, 0, IAC, IAC, 0, 24, IAC, SE, 'z'}), "z", ""},
      {"terminal type",
       "q" + bytes({IAC, SB, TTYPE, 0}) + "ANSI" + bytes({IAC, SE}) + "r", "qr", ""},
      {"a subnegotiation holding CR, NUL and SE bytes",
       bytes({IAC, SB, 99, 13, 0, SE, 10, IAC, SE, 'k'}), "k", ""},
      {"an empty subnegotiation", bytes({IAC, SB, IAC, SE, 'k'}), "k", ""},
      // A command inside a subnegotiation ends it and is taken as itself.
      {"a subnegotiation cut by a request",
       bytes({IAC, SB, NAWS, 0, 80, IAC, WILL, TTYPE, 'k'}), "k", bytes({IAC, DONT, TTYPE})},
      {"a subnegotiation cut by NOP", bytes({IAC, SB, NAWS, 1, IAC, NOP, 'k'}), "k", ""},
      {"a subnegotiation cut by IAC SB", bytes({IAC, SB, 1, IAC, SB, 2, IAC, SE, 'k'}), "k", ""},
      // Carriage returns as telnet sends them.
      {"CR NUL", bytes({'a', 13, 0, 'b'}), bytes({'a', 13, 'b'}), ""},
      {"CR LF", bytes({'a', 13, 10, 'b'}), bytes({'a', 13, 10, 'b'}), ""},
      {"CR CR NUL", bytes({13, 13, 0}), bytes({13, 13}), ""},
      {"CR, a command, NUL", bytes({13, IAC, NOP, 0, 'x'}), bytes({13, 'x'}), ""},
      {"NUL not after CR", bytes({'a', 0, 0, 13, 0, 0}), bytes({'a', 0, 0, 13, 0}), ""},
      {"CR then the byte 255 then NUL", bytes({13, IAC, IAC, 0}), bytes({13, 255, 0}), ""},
      {"commands and text between", bytes({'W', IAC, DO, NAWS, 'a', IAC, WILL, SGA, 'l', 'l'}),
       "Wall", bytes({IAC, WONT, NAWS})},
      {"an IAC at the end waits for its command", bytes({'a', 'b', IAC}), "ab", ""},
      {"a request at the end waits for its option", bytes({'a', IAC, DO}), "a", ""},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t split = 0; split <= c.in.size(); ++split) {
      SCOPED_TRACE("split at " + std::to_string(split));
      TelnetFilter filter;
      std::string replies;
      std::string data = run(filter, c.in.substr(0, split), replies);
      data += run(filter, c.in.substr(split), replies);
      EXPECT_EQ(visible(data), visible(c.data));
      EXPECT_EQ(visible(replies), visible(c.replies));
    }
    TelnetFilter filter;
    std::string data, replies;
    for (char ch : c.in) filter.feed(static_cast<std::uint8_t>(ch), data, replies);
    EXPECT_EQ(visible(data), visible(c.data)) << "byte by byte";
  }
}

TEST(TelnetFilter, KeepsTheOptionsTheBbsTurnedOn) {
  TelnetFilter filter;
  for (std::uint8_t option : {BINARY, ECHO, SGA}) EXPECT_TRUE(filter.localOn(option));
  for (std::uint8_t option : {BINARY, SGA}) EXPECT_TRUE(filter.remoteOn(option));
  EXPECT_FALSE(filter.remoteOn(ECHO));
  EXPECT_FALSE(filter.localOn(NAWS));
  std::string data, replies;
  filter.feed(bytes({IAC, WILL, NAWS, IAC, DO, TTYPE, IAC, SB, NAWS, 0, 80, 0, 24, IAC, SE}), data,
              replies);
  EXPECT_FALSE(filter.remoteOn(NAWS));
  EXPECT_FALSE(filter.localOn(TTYPE));
  for (std::uint8_t option : {BINARY, ECHO, SGA}) EXPECT_TRUE(filter.localOn(option));
}

// What keeps the two sides from answering each other for ever: whatever
// came before, a request for the state an option already has, which is
// also how the other side acknowledges the door's answer, is not answered.
TEST(TelnetFilter, RequestsForTheStateAnOptionHasAreNeverAnswered) {
  std::string everything;
  for (int option = 0; option < 256; ++option)
    everything += bytes({IAC, DO, option, IAC, WILL, option, IAC, DONT, option, IAC, WONT, option});
  const std::pair<const char*, std::string> histories[] = {
      {"as the BBS left it", ""},
      {"after every request for every option", everything},
      {"after options turned off and on", bytes({IAC, DONT, ECHO, IAC, WONT, BINARY, IAC, WONT, SGA,
                                                 IAC, WILL, SGA, IAC, DO, 200})},
  };
  for (const auto& [name, history] : histories) {
    SCOPED_TRACE(name);
    TelnetFilter filter;
    std::string data, replies;
    filter.feed(history, data, replies);
    std::string same;
    for (int option = 0; option < 256; ++option) {
      auto o = static_cast<std::uint8_t>(option);
      same += bytes({IAC, filter.localOn(o) ? DO : DONT, option});
      same += bytes({IAC, filter.remoteOn(o) ? WILL : WONT, option});
    }
    replies.clear();
    filter.feed(same, data, replies);
    EXPECT_EQ(visible(replies), "");
    EXPECT_EQ(data, "");
  }
}

// A client that asks for an option the door does not take and then
// acknowledges the refusal hears nothing more.
TEST(TelnetFilter, AnAcknowledgedRefusalEndsTheExchange) {
  const std::pair<std::string, std::string> exchanges[] = {
      {bytes({IAC, WILL, NAWS}), bytes({IAC, WONT, NAWS})},
      {bytes({IAC, DO, TTYPE}), bytes({IAC, DONT, TTYPE})},
      {bytes({IAC, WILL, ECHO}), bytes({IAC, WONT, ECHO})},
  };
  for (const auto& [request, acknowledgement] : exchanges) {
    TelnetFilter filter;
    std::string data, replies;
    filter.feed(request, data, replies);
    EXPECT_EQ(replies.size(), 3u);
    replies.clear();
    filter.feed(acknowledgement, data, replies);
    EXPECT_EQ(visible(replies), "");
  }
}

TEST(TelnetOutput, DoublesEvery255) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"plain", "plain"},
      {bytes({255}), bytes({255, 255})},
      {bytes({'a', 255, 255, 'b'}), bytes({'a', 255, 255, 255, 255, 'b'})},
      {bytes({254, 253, 251, 240, 0}), bytes({254, 253, 251, 240, 0})},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(visible(doubleIac(in)), visible(out));
}

// ---------------------------------------------------------------------------

struct TelnetDoor : test::TestDoor {
  TelnetLink telnet{link};
  Run telnetRun{Machine{console, telnet, clock, files, signals}};

  explicit TelnetDoor(bool on = true) {
    telnetRun.session.port = 1;
    telnetRun.session.linkInUse = true;
    telnetRun.session.serial.port = 1;
    telnetRun.session.serial.handle = 5;
    telnetRun.session.serial.telnet = on;
    telnet.openLink(telnetRun.session.serial);
  }
  // What the door reads from the line until it has nothing more.
  std::string readAll() {
    std::string out;
    while (telnet.dataWaiting()) out += static_cast<char>(telnet.readByte());
    return out;
  }
};

TEST(TelnetLink, FiltersTheCallersBytesAsTheyArrive) {
  TelnetDoor d;
  ASSERT_TRUE(d.telnet.telnet());
  // Pieces that cut a subnegotiation and a request in two.
  d.link.receive("ab" + bytes({IAC, SB, NAWS, 0}));
  EXPECT_EQ(d.readAll(), "ab");
  d.link.receive(bytes({80, 0, 24, IAC}));
  EXPECT_FALSE(d.telnet.dataWaiting()) << "only telnet has arrived";
  EXPECT_EQ(d.telnet.readByte(), 0);
  d.link.receive(bytes({SE, IAC, DO}));
  EXPECT_FALSE(d.telnet.dataWaiting());
  d.link.receive(bytes({NAWS, IAC, IAC, 'c'}));
  EXPECT_EQ(visible(d.readAll()), visible(bytes({255, 'c'})));
  EXPECT_EQ(visible(d.link.takeSent()), visible(bytes({IAC, WONT, NAWS})));
}

// A filtered byte not yet read counts as input at hand, though the line
// holds nothing more; a telnet command alone does not.
TEST(TelnetLink, FilteredBytesNotYetReadAreBufferedInput) {
  TelnetDoor d;
  d.link.receive("a");
  ASSERT_TRUE(d.telnet.dataWaiting());
  EXPECT_EQ(d.link.pending(), 0u);
  EXPECT_TRUE(d.telnet.inputBuffered());
  EXPECT_EQ(d.telnet.readByte(), 'a');
  EXPECT_FALSE(d.telnet.inputBuffered());
  d.link.receive(bytes({IAC, NOP}));
  EXPECT_FALSE(d.telnet.dataWaiting());
  EXPECT_FALSE(d.telnet.inputBuffered());
}

TEST(TelnetLink, SendsEvery255Doubled) {
  TelnetDoor d;
  d.telnet.sendString(bytes({'x', 255, 'y'}));
  EXPECT_EQ(visible(d.link.takeSent()), visible(bytes({'x', 255, 255, 'y'})));
}

TEST(TelnetLink, PurgeStillFollowsTheCommandsItDrops) {
  TelnetDoor d;
  d.link.receive("typed ahead" + bytes({IAC, SB, NAWS, 0, 80}));
  d.telnet.purgeInput();
  EXPECT_FALSE(d.telnet.dataWaiting());
  // The rest of the subnegotiation arrives after the purge.
  d.link.receive(bytes({0, 24, IAC, SE, 'k', IAC, DO, TTYPE}));
  EXPECT_EQ(d.readAll(), "k");
  EXPECT_EQ(visible(d.link.takeSent()), visible(bytes({IAC, WONT, TTYPE})));
}

TEST(TelnetLink, WithoutTelnetEveryBytePassesUnchanged) {
  for (bool portZero : {false, true}) {
    SCOPED_TRACE(portZero ? "port 0" : "telnet off");
    TelnetDoor d(portZero);
    if (portZero) {
      // Telnet asked for a session without a modem link: nothing to filter.
      LinkSettings none = d.telnetRun.session.serial;
      none.port = 0;
      d.telnet.openLink(none);
    }
    EXPECT_FALSE(d.telnet.telnet());
    const std::string raw = bytes({'a', IAC, DO, NAWS, IAC, IAC, 13, 0});
    d.link.receive(raw);
    EXPECT_EQ(visible(d.readAll()), visible(raw));
    d.telnet.sendString(bytes({255}));
    EXPECT_EQ(visible(d.link.takeSent()), visible(bytes({255})));
  }
}

TEST(TelnetLink, ClosingTurnsTelnetOff) {
  TelnetDoor d;
  d.link.receive(bytes({IAC, SB}));
  d.telnet.readByte();
  d.telnet.closeLink();
  EXPECT_FALSE(d.telnet.telnet());
  LinkSettings plain;
  plain.port = 1;
  d.telnet.openLink(plain);
  d.link.receive("x");
  EXPECT_EQ(d.readAll(), "x");
}

// The caller types a line while the client sends commands and a window
// size: the line holds the typed characters only.
TEST(TelnetLink, LineEditorSeesOnlyTheTypedKeys) {
  TelnetDoor d;
  d.link.receive("Wis" + bytes({IAC, NOP, IAC, SB, NAWS, 0, 132, 0}), 1.0);
  d.link.receive(bytes({43, IAC, SE}) + "e w" + bytes({IAC, AYT, IAC, WILL, TTYPE}), 2.0);
  d.link.receive(bytes({IAC, IAC}) + "ords" + bytes({13, 0}), 3.0);
  std::string line;
  RunEnd end = runGuarded(d.telnetRun, [&] { line = editLine(d.telnetRun, 40); });
  EXPECT_EQ(end.reason, EndReason::Returned) << end.message;
  // The escaped 255 was the caller's byte 255, which no line stores.
  EXPECT_EQ(visible(line), "Wise words");
  // The answer to WILL went back; nothing else of telnet is in the echo.
  std::string sent = d.link.takeSent();
  size_t reply = sent.find(bytes({IAC, DONT, TTYPE}));
  ASSERT_NE(reply, std::string::npos) << visible(sent);
  sent.erase(reply, 3);
  EXPECT_EQ(sent.find(static_cast<char>(IAC)), std::string::npos) << visible(sent);
}

}  // namespace
}  // namespace qubix

// The caller's line turned to UTF-8 around any link: what goes on the line
// and what the door reads, characters split over arrivals, purges and opens,
// and a typed line that the door stores as code page 437 while the sysop's
// screen shows the same bytes as for any caller.

#include "terminal/utf8_link.h"

#include <gtest/gtest.h>

#include <string>

#include "core/session_state.h"
#include "support/test_door.h"
#include "terminal/line_editor.h"
#include "terminal/output.h"

namespace qubix {
namespace {

using test::FakeClock;
using test::FakeLink;
using test::visible;

struct Line {
  FakeClock clock;
  FakeLink fake{clock};
  Utf8Link link{fake};

  void open(bool utf8) {
    LinkSettings settings;
    settings.port = 1;
    settings.utf8 = utf8;
    link.openLink(settings);
  }
  // Everything the door can read now.
  std::string read() {
    std::string out;
    while (link.dataWaiting()) out += static_cast<char>(link.readByte());
    return out;
  }
};

// A character decoded and not yet read counts as input at hand, though the
// line holds nothing more; half a character does not.
TEST(Utf8Link, ADecodedCharacterNotYetReadIsBufferedInput) {
  Line line;
  line.open(true);
  line.fake.receive("\xC3\xA9");
  ASSERT_TRUE(line.link.dataWaiting());
  EXPECT_EQ(line.fake.pending(), 0u);
  EXPECT_TRUE(line.link.inputBuffered());
  EXPECT_EQ(line.link.readByte(), 0x82);
  EXPECT_FALSE(line.link.inputBuffered());
  line.fake.receive("\xC3");
  EXPECT_FALSE(line.link.dataWaiting());
  EXPECT_FALSE(line.link.inputBuffered());
}

TEST(Utf8Link, ACodePage437LineIsLeftAlone) {
  Line line;
  line.open(false);
  line.link.sendString("\x1b[1;33m\xC9\xCD\xBB\x01\x7F");
  EXPECT_EQ(visible(line.fake.sent), visible("\x1b[1;33m\xC9\xCD\xBB\x01\x7F"));
  line.fake.receive("caf\xC3\xA9\x82\r");
  EXPECT_EQ(visible(line.read()), visible("caf\xC3\xA9\x82\r"));
  EXPECT_EQ(line.fake.lastSettings.utf8, false);
}

TEST(Utf8Link, AUtf8LineSendsGlyphsAndReadsCodePage437) {
  Line line;
  line.open(true);
  EXPECT_TRUE(line.fake.lastSettings.utf8) << "the settings reach the line below";
  line.link.sendString("\x1b[1;33m\xC9\xCD\xBB\r\n");
  line.link.sendString("\x01\xDB");
  EXPECT_EQ(visible(line.fake.sent), visible("\x1b[1;33m\u2554\u2550\u2557\r\n\u263A\u2588"));
  line.fake.receive("caf\u00E9 \u20AC\x1b[A\r");
  EXPECT_EQ(visible(line.read()), visible("caf\x82 \x1b[A\r"));
}

TEST(Utf8Link, ACharacterArrivesWholeOrNotAtAll) {
  Line line;
  line.open(true);
  line.fake.receive("a\xE2\x96", 1.0);
  line.fake.receive("\x88" "b", 2.0);
  line.clock.now = 1.0;
  EXPECT_EQ(line.read(), "a");
  EXPECT_FALSE(line.link.dataWaiting()) << "half a character is nothing to read yet";
  EXPECT_EQ(line.link.readByte(), 0);
  line.clock.now = 2.0;
  EXPECT_EQ(visible(line.read()), visible("\xDB" "b"));
}

TEST(Utf8Link, APurgeDropsAHalfArrivedCharacter) {
  Line line;
  line.open(true);
  line.fake.receive("\xC3");
  EXPECT_FALSE(line.link.dataWaiting());
  line.link.purgeInput();
  EXPECT_EQ(line.fake.purges, 1);
  line.fake.receive("\xA9" "A");
  EXPECT_EQ(line.read(), "A");
}

TEST(Utf8Link, EachOpenSetsTheCharacterSet) {
  Line line;
  line.open(true);
  line.link.sendString("\x1b[1;");  // a sequence left open
  line.fake.receive("\xC3");
  line.link.closeLink();
  EXPECT_EQ(line.fake.closes, 1);
  line.open(true);
  line.fake.receive("A");
  EXPECT_EQ(line.read(), "A") << "nothing of the last call is kept";
  line.fake.takeSent();
  line.link.sendString("\xDB");
  EXPECT_EQ(visible(line.fake.sent), visible("\u2588"));
  line.open(false);
  line.fake.takeSent();
  line.link.sendString("\xDB");
  EXPECT_EQ(visible(line.fake.sent), visible("\xDB"));
}

// A caller on a UTF-8 terminal types a line, with characters split over
// arrivals and one that the code page lacks.
TEST(Utf8Link, ATypedLineIsStoredAsCodePage437) {
  test::TestDoor door;
  Utf8Link line(door.link);
  qubix::Run run{Machine{door.console, line, door.clock, door.files, door.signals}};
  run.session.port = run.session.serial.port = 1;
  run.session.serial.utf8 = true;
  run.session.linkInUse = true;
  line.openLink(run.session.serial);
  door.link.receive("\xC3", 1);
  door.link.receive("\xA9\xE2\x82", 2);
  door.link.receive("\xAC" "a\xE2\x96\x88", 3);
  door.link.receive("\r", 4);
  std::string text;
  RunEnd end = runGuarded(run, [&] { text = editLine(run, 20); });
  EXPECT_EQ(end.status, -1) << end.message;
  EXPECT_EQ(visible(text), visible("\x82" "a\xDB"));
  // The echo with its block cursor, in UTF-8 to the caller (what is left in
  // the output buffer goes at the next wait).
  flushOutput(run);
  const std::string cursor = "\u2590\b";
  EXPECT_EQ(visible(door.link.sent), visible(cursor + "\u00E9" + cursor + "a" + cursor + "\u2588" +
                                             cursor + " \b"));
  // The sysop's screen holds the code page 437 bytes.
  bool shown = false;
  for (int row = 1; row <= kScreenRows; ++row)
    shown = shown || door.console.model.rowText(row).find("\x82" "a\xDB") != std::string::npos;
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace qubix

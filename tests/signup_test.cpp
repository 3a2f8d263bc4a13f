// The new-player sign-up: the introduction pages, the name rules, the
// uniqueness test and the entry it writes to PLAYERS.DAT.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/session_state.h"
#include "support/case_names.h"
#include "support/flow_door.h"
#include "terminal/output.h"
#include "visit/signup.h"

namespace qubix::test {
namespace {

using test::kToday;

const std::string kPlayers = "PLAYERS.DAT";
const std::string kTaken = "Somebody is using that name already!";

std::string entry(const std::string& bbs, const std::string& alias, const std::string& date,
                  const std::string& count) {
  return recordText(padText(bbs, 20) + padText(alias, 20) + padText(date, 10) + count, 78, 80);
}

std::string recordOf(const std::string& file, int n) {
  return file.substr(static_cast<size_t>(n - 1) * 80, 80);
}

struct SignUpDoor : FlowDoor {
  SignUpDoor() { run.session.bbsName = "Caller One"; }
  void acceptPages() { keys({"Y", "y", "Y", "Y"}); }
  // A name, then the answer to "Is this what you want?".
  void name(const std::string& alias, const std::string& answer = "Y") {
    line(alias);
    keys({answer});
  }
  RunEnd signUpNow() { return finish([&] { signUp(run); }); }
};

// ---- the introduction pages ---------------------------------------------------

struct DeclineCase {
  int page;  // 1..4
  std::string key;
  friend void PrintTo(const DeclineCase& c, std::ostream* os) {
    *os << "page " << c.page << " key " << visible(c.key);
  }
};

class DeclinePage : public ::testing::TestWithParam<DeclineCase> {};

TEST_P(DeclinePage, LeadsToTheFarewellAndEndsTheCall) {
  const DeclineCase& c = GetParam();
  SignUpDoor door;
  for (int i = 1; i < c.page; ++i) door.keys({"Y"});
  door.keys({c.key, " "});
  RunEnd end = door.signUpNow();
  EXPECT_EQ(end.reason, EndReason::HangUp);
  EXPECT_EQ(end.status, 0);
  ASSERT_EQ(door.console.keysTaken.size(), static_cast<size_t>(c.page) + 1);
  EXPECT_TRUE(door.console.keysTaken[static_cast<size_t>(c.page) - 1].second.shows(
      "[SCREEN" + std::to_string(c.page) + "]"));
  EXPECT_TRUE(door.console.keysTaken.back().second.shows("[QX5]"));
  EXPECT_EQ(door.dir.read(kPlayers), "");
}

INSTANTIATE_TEST_SUITE_P(Pages, DeclinePage,
                         ::testing::Values(DeclineCase{1, "N"}, DeclineCase{2, "\x1b"},
                                           DeclineCase{3, "n"}, DeclineCase{4, "\x1b"}),
                         [](const testing::TestParamInfo<DeclineCase>& p) {
                           return "Page" + std::to_string(p.param.page) + "_" + spelled(p.param.key);
                         });

TEST(SignUpPages, OtherKeysAreRefusedAtAPage) {
  SignUpDoor door;
  door.keys({"x", "Y", "Y", "Y", "Y"});
  door.name("Alice");
  RunEnd end = door.signUpNow();
  ASSERT_EQ(end.reason, EndReason::Returned) << end.message;
  EXPECT_EQ(door.run.player.alias, "Alice");
}

// ---- the name -----------------------------------------------------------------

struct NameCase {
  const char* name;
  std::string typed;
  std::string stored;
  friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
};

class AcceptedName : public ::testing::TestWithParam<NameCase> {};

TEST_P(AcceptedName, IsStoredAsTyped) {
  const NameCase& c = GetParam();
  SignUpDoor door;
  door.acceptPages();
  door.name(c.typed);
  RunEnd end = door.signUpNow();
  ASSERT_EQ(end.reason, EndReason::Returned) << end.message;
  EXPECT_EQ(door.run.player.alias, c.stored);
  EXPECT_EQ(visible(door.dir.read(kPlayers)), visible(entry("Caller One", c.stored, kToday, "0")));
}

INSTANTIATE_TEST_SUITE_P(
    Names, AcceptedName,
    ::testing::Values(NameCase{"TwoCharacters", "Al", "Al"},
                      NameCase{"TrailingBlanksGo", "Bob   ", "Bob"},
                      NameCase{"LeadingBlanksStay", " Bob", " Bob"},
                      // Twenty characters as typed, colour codes counted.
                      NameCase{"ColourCodes", "`%R`4e`2d`3Knight`%!", "`%R`4e`2d`3Knight`%!"},
                      NameCase{"CutAtTwenty", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRST"},
                      // Only a name that begins with the mark is one.
                      NameCase{"ColouredDeleted", "`%DELETED", "`%DELETED"},
                      NameCase{"DeletedInside", "XDELETED", "XDELETED"},
                      NameCase{"AlmostDeleted", "DELETE", "DELETE"}),
    [](const auto& test) { return std::string(test.param.name); });

class ShortName : public ::testing::TestWithParam<std::string> {};

TEST_P(ShortName, EndsTheCallWithoutAnEntry) {
  SignUpDoor door;
  door.acceptPages();
  door.line(GetParam());
  door.keys({" "});
  RunEnd end = door.signUpNow();
  EXPECT_EQ(end.reason, EndReason::HangUp);
  EXPECT_TRUE(door.console.keysTaken.back().second.shows("[QX5]"));
  EXPECT_EQ(door.dir.read(kPlayers), "");
}

INSTANTIATE_TEST_SUITE_P(Names, ShortName, ::testing::Values("", "A", "   ", "B   "),
                         [](const testing::TestParamInfo<std::string>& p) { return spelled(p.param); });

TEST(SignUpName, ATildeAsksAgainWithoutAMessage) {
  SignUpDoor door;
  door.connectCaller();
  door.acceptPages();
  door.line("a~b");
  door.name("Good");
  RunEnd end = door.signUpNow();
  ASSERT_EQ(end.reason, EndReason::Returned) << end.message;
  EXPECT_EQ(door.run.player.alias, "Good");
  const std::string& sent = door.link.sent;
  EXPECT_EQ(sent.find(kTaken), std::string::npos);
  EXPECT_EQ(sent.find("You have selected your name to be: \x1b[0;36;40m" "a~b"), std::string::npos);
  size_t first = sent.find("Your name will be");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(sent.find("Your name will be", first + 1), std::string::npos);
}

TEST(SignUpName, NoAtTheConfirmationAsksAgain) {
  SignUpDoor door;
  door.connectCaller();
  door.acceptPages();
  door.name("First", "N");
  door.name("Second", "Y");
  RunEnd end = door.signUpNow();
  ASSERT_EQ(end.reason, EndReason::Returned) << end.message;
  EXPECT_EQ(door.run.player.alias, "Second");
  EXPECT_NE(door.link.sent.find("You have selected your name to be: \x1b[0;36;40m" "First\r\n"),
            std::string::npos);
  EXPECT_EQ(door.dir.read(kPlayers), entry("Caller One", "Second", kToday, "0"));
}

// The caller's screen from the name page to the confirmation, byte for byte:
// the texts, their colours, the cursor row and the input field.
TEST(SignUpName, TheNamePageAndTheConfirmationSendTheirExactTexts) {
  SignUpDoor door;
  door.connectCaller();
  door.acceptPages();
  door.name("Alice");
  RunEnd end = door.signUpNow();
  ASSERT_EQ(end.reason, EndReason::Returned) << end.message;
  const std::string white = "\x1b[1;37;40m", grey = "\x1b[0;37;40m",
                    lightCyan = "\x1b[1;36;40m", cyan = "\x1b[0;36;40m";
  const std::string field = "\x1b[1;36;44m" + std::string(21, ' ') + std::string(21, '\b');
  const std::vector<std::string> inOrder{
      // Each page is followed by black on black before its question.
      "[SCREEN1]", "\x1b[0;30;40m", "[SCREEN4]", "\x1b[0;30;40m",
      grey, "[QX8]", "[QX6]",
      "\x1b[11;1H" + lightCyan +
          "By what name will you be known?  If you know how to use the Marvane-style\r\n" +
          lightCyan + "Color Codes, you may put them in your name as well.\r\n\r\n" + white +
          "Your name will be " + grey + "(<Enter> alone to escape): " + field,
      grey + "\r\n\r\n" + grey + "You have selected your name to be: " + cyan + "Alice\r\n" +
          grey + "Is this what you want? (Y/N): "};
  const std::string& sent = door.link.sent;
  size_t at = 0;
  for (const std::string& part : inOrder) {
    size_t found = sent.find(part, at);
    ASSERT_NE(found, std::string::npos) << visible(part);
    at = found + part.size();
  }
}

// ---- names already taken ----------------------------------------------------

class TakenName : public ::testing::TestWithParam<std::string> {};

TEST_P(TakenName, IsRefusedUntilAFreeOneIsGiven) {
  SignUpDoor door;
  door.connectCaller();
  door.dir.write(kPlayers, entry("Other", "`%Big`4Cat", "01-02-2025", "7"));
  door.acceptPages();
  door.name(GetParam());
  door.name("Fresh");
  RunEnd end = door.signUpNow();
  ASSERT_EQ(end.reason, EndReason::Returned) << end.message;
  EXPECT_NE(door.link.sent.find("\r\n\r\n\x1b[1;37;40m" + kTaken), std::string::npos);
  EXPECT_EQ(door.run.player.alias, "Fresh");
  std::string file = door.dir.read(kPlayers);
  ASSERT_EQ(file.size(), 160u);
  // The test for a taken name renews the holder's last visit.
  EXPECT_EQ(recordOf(file, 1), entry("Other", "`%Big`4Cat", kToday, "0"));
  EXPECT_EQ(recordOf(file, 2), entry("Caller One", "Fresh", kToday, "0"));
}

INSTANTIATE_TEST_SUITE_P(Names, TakenName,
                         ::testing::Values("`%Big`4Cat", "BigCat", "bigcat", "`2BIG`3cat"),
                         [](const testing::TestParamInfo<std::string>& p) { return spelled(p.param); });

// A name that reads "DELETED" would make the player's own progress records
// look like free slots.
class DeletedName : public ::testing::TestWithParam<std::string> {};

TEST_P(DeletedName, IsRefusedAsTaken) {
  SignUpDoor door;
  door.connectCaller();
  door.acceptPages();
  door.name(GetParam());
  door.name("Fine");
  RunEnd end = door.signUpNow();
  ASSERT_EQ(end.reason, EndReason::Returned) << end.message;
  EXPECT_NE(door.link.sent.find(kTaken), std::string::npos);
  EXPECT_EQ(door.dir.read(kPlayers), entry("Caller One", "Fine", kToday, "0"));
}

INSTANTIATE_TEST_SUITE_P(Names, DeletedName,
                         ::testing::Values("DELETED", "deleted", "DeLeTeD Bob", "Deletedness"),
                         [](const testing::TestParamInfo<std::string>& p) { return spelled(p.param); });

// ---- where the entry goes ---------------------------------------------------

struct SlotCase {
  const char* name;
  std::vector<std::string> bbsNames;  // the entries already there
  int slot;
  friend void PrintTo(const SlotCase& c, std::ostream* os) { *os << c.name; }
};

class EntrySlot : public ::testing::TestWithParam<SlotCase> {};

TEST_P(EntrySlot, TheFirstFreeEntryOrTheEnd) {
  const SlotCase& c = GetParam();
  SignUpDoor door;
  std::string before;
  for (size_t i = 0; i < c.bbsNames.size(); ++i)
    before += entry(c.bbsNames[i], "Alias" + std::to_string(i), "12-01-2026", "3");
  door.dir.write(kPlayers, before);
  door.acceptPages();
  door.name("Newcomer");
  RunEnd end = door.signUpNow();
  ASSERT_EQ(end.reason, EndReason::Returned) << end.message;
  std::string file = door.dir.read(kPlayers);
  size_t records = std::max(c.bbsNames.size(), static_cast<size_t>(c.slot));
  ASSERT_EQ(file.size(), 80 * records);
  for (int n = 1; n <= static_cast<int>(records); ++n) {
    if (n == c.slot)
      EXPECT_EQ(recordOf(file, n), entry("Caller One", "Newcomer", kToday, "0"));
    else
      EXPECT_EQ(recordOf(file, n), recordOf(before, n)) << "record " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, EntrySlot,
    ::testing::Values(SlotCase{"Empty", {}, 1}, SlotCase{"NoneFree", {"A", "B", "C"}, 4},
                      SlotCase{"SecondFree", {"A", "DELETED", "C"}, 2},
                      SlotCase{"LowerCaseMark", {"A", "B", "deleted", "DELETED"}, 3},
                      // An entry without a BBS name is still taken.
                      SlotCase{"NamelessIsTaken", {"", "B"}, 3}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace qubix::test

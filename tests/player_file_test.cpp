// The caller directory and the progress files: lookups that ignore colour
// codes and case and stamp the entry they find, the free-slot rules of the
// progress search, the bytes every write leaves, the new-entry slot, and
// damaged, short and unreadable files.

#include "records/player_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/test_door.h"
#include "terminal/exits.h"
#include "terminal/tick.h"

namespace qubix {
namespace {

using test::pad;
using test::kToday;

using test::TestDoor;
using test::visible;


// A player entry as another program (or an older visit) left it: 78
// characters of text and two filler bytes.
std::string entry(const std::string& bbs, const std::string& alias,
                  const std::string& date = "01-02-2026", const std::string& count = "3",
                  const std::string& rest = "", const std::string& filler = "zz") {
  return pad(bbs, 20) + pad(alias, 20) + pad(date, 10) + pad(count, 1) + pad(rest, 27) + filler;
}

std::string progressRecord(const std::string& alias, const std::vector<std::string>& levels = {}) {
  std::string out = pad(alias, 20);
  for (size_t k = 0; k < 10; ++k) out += pad(k < levels.size() ? levels[k] : "", 10);
  return out + std::string(120, ' ');
}

struct Door : TestDoor {
  Door() { run.player.progressFile = "DEFAULT.SAV"; }
  std::string players() { return dir.read("PLAYERS.DAT"); }
  std::string record(const std::string& file, size_t n, size_t len) {
    return dir.read(file).substr((n - 1) * len, len);
  }
};

// ---------------------------------------------------------------------------
// lookupPlayer

TEST(LookupPlayer, MissingFileIsCreatedEmptyAndNothingMatches) {
  Door door;
  EXPECT_EQ(lookupPlayer(door.run, "Anyone", 1), "");
  ASSERT_TRUE(door.dir.has("PLAYERS.DAT"));
  EXPECT_EQ(door.players().size(), 0u);
}

struct LookupCase {
  const char* name;
  std::string storedBbs, storedAlias;
  std::string query;
  int byWhich;
  std::string result;  // "" when no match
};
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class LookupTest : public testing::TestWithParam<LookupCase> {};

TEST_P(LookupTest, MatchesIgnoringCodesAndCaseAndStampsTheEntry) {
  const LookupCase& c = GetParam();
  Door door;
  std::string other = entry("Somebody Else", "Elsewhere", "03-03-2026", "7");
  std::string mine = entry(c.storedBbs, c.storedAlias, "01-02-2026", "9", "", "zz");
  door.dir.write("PLAYERS.DAT", other + mine);

  EXPECT_EQ(lookupPlayer(door.run, c.query, c.byWhich), c.result);

  std::string after = door.players();
  ASSERT_EQ(after.size(), 160u);
  EXPECT_EQ(after.substr(0, 80), other) << "the other entry is untouched";
  std::string expected = mine;
  if (!c.result.empty()) expected.replace(40, 11, kToday + "0");
  EXPECT_EQ(visible(after.substr(80)), visible(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LookupTest,
    testing::Values(
        LookupCase{"SameName", "John Doe", "Zapper", "John Doe", 1, "Zapper"},
        LookupCase{"CaseIgnored", "john doe", "Zapper", "JOHN DOE", 1, "Zapper"},
        LookupCase{"StoredCodesIgnored", "`%John `4Doe", "Zapper", "JOHN DOE", 1, "Zapper"},
        LookupCase{"QueryCodesIgnored", "John Doe", "Zapper", "`!john `$doe", 1, "Zapper"},
        LookupCase{"AliasKeepsItsCodes", "John Doe", "`4Zap`%per", "John Doe", 1, "`4Zap`%per"},
        LookupCase{"ByAlias", "John Doe", "`4Zap`%per", "ZAPPER", 2, "John Doe"},
        LookupCase{"ByAliasNeedsTheWholeAlias", "John Doe", "Zapper", "Zap", 2, ""},
        LookupCase{"ByNameDoesNotLookAtAliases", "John Doe", "Zapper", "Zapper", 1, ""},
        LookupCase{"ByAliasDoesNotLookAtNames", "John Doe", "Zapper", "John Doe", 2, ""},
        LookupCase{"OtherName", "John Doe", "Zapper", "John Do", 1, ""},
        LookupCase{"TrailingBlanksOfQuery", "John Doe", "Zapper", "John Doe   ", 1, "Zapper"},
        LookupCase{"LeadingBlanksCount", "John Doe", "Zapper", " John Doe", 1, ""},
        // A BBS name is stored cut to 20 characters; the caller must be found
        // again under the whole name.
        LookupCase{"LongNameFoundByItsFirst20", "Bartholomew Q. Smith", "Barty",
                   "Bartholomew Q. Smithers-Jones", 1, "Barty"},
        LookupCase{"LongNameDiffersWithinFirst20", "Bartholomew Q. Smith", "Barty",
                   "Bartholomew Q. Smyth-Jones", 1, ""}),
    [](const testing::TestParamInfo<LookupCase>& i) { return std::string(i.param.name); });

TEST(LookupPlayer, SkipsEntriesOfFewerThanFiveCharactersAndGoesOn) {
  Door door;
  std::string blank(78, ' ');
  blank += "zz";
  std::string shortText = pad("Abcd", 78) + "zz";  // 4 characters once trimmed
  std::string real = entry("Abcd", "Found", "01-01-2026", "2");
  door.dir.write("PLAYERS.DAT", blank + shortText + real);
  EXPECT_EQ(lookupPlayer(door.run, "abcd", 1), "Found");
  std::string after = door.players();
  EXPECT_EQ(after.substr(0, 160), blank + shortText);
  EXPECT_EQ(after.substr(160 + 40, 11), kToday + "0");
}

TEST(LookupPlayer, TheFirstMatchingEntryWins) {
  Door door;
  std::string first = entry("Twin", "First");
  std::string second = entry("TWIN", "Second");
  door.dir.write("PLAYERS.DAT", first + second);
  EXPECT_EQ(lookupPlayer(door.run, "twin", 1), "First");
  EXPECT_EQ(door.players().substr(80), second);
}

TEST(LookupPlayer, AShortLastEntryIsCompletedWithZeroBytes) {
  Door door;
  std::string full = entry("Alpha Caller", "Alpha");
  std::string cut = pad("Beta Caller", 20) + pad("Beta", 20);  // 40 bytes only
  door.dir.write("PLAYERS.DAT", full + cut);
  EXPECT_EQ(lookupPlayer(door.run, "beta caller", 1), "Beta");
  std::string after = door.players();
  ASSERT_EQ(after.size(), 160u);
  EXPECT_EQ(visible(after.substr(80)),
            visible(cut + kToday + "0" + std::string(29, '\0')));
}

// A read error must take the error path; the directory standing in for the
// file shows the door never took the failure for an empty file.
TEST(LookupPlayer, AnUnreadableFileTakesTheErrorPath) {
  Door door;
  std::filesystem::create_directory(door.dir.file("PLAYERS.DAT"));
  door.run.session.errorContext = "Error Checking for New Player";
  RunEnd end = door.finish([&] { lookupPlayer(door.run, "John", 1); });
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.message, "Error Checking for New Player");
  EXPECT_TRUE(std::filesystem::is_directory(door.dir.file("PLAYERS.DAT")));
}

TEST(LookupPlayer, FindsTheFileWhateverTheCaseOfItsName) {
  Door door;
  door.dir.write("players.dat", entry("John Doe", "Zapper"));
  EXPECT_EQ(lookupPlayer(door.run, "John Doe", 1), "Zapper");
  EXPECT_FALSE(door.dir.has("PLAYERS.DAT")) << "no second file under the door's spelling";
  EXPECT_EQ(door.dir.read("players.dat").substr(40, 11), kToday + "0");
}

// ---------------------------------------------------------------------------
// The new entry of a sign-up.

struct FreeEntryCase {
  const char* name;
  std::vector<std::string> entries;
  int slot;
};
void PrintTo(const FreeEntryCase& c, std::ostream* os) { *os << c.name; }

class FreeEntryTest : public testing::TestWithParam<FreeEntryCase> {};

TEST_P(FreeEntryTest, FirstDeletedEntryOrJustPastTheEnd) {
  const FreeEntryCase& c = GetParam();
  Door door;
  std::string bytes;
  for (const std::string& e : c.entries) bytes += e;
  door.dir.write("PLAYERS.DAT", bytes);
  EXPECT_EQ(findFreeEntry(door.run), c.slot);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FreeEntryTest,
    testing::Values(
        FreeEntryCase{"Empty", {}, 1},
        FreeEntryCase{"NoneDeleted", {entry("A1234", "a"), entry("B1234", "b"), entry("C1234", "c")}, 4},
        FreeEntryCase{"SecondDeleted",
                      {entry("A1234", "a"), entry("DELETED", ""), entry("C1234", "c")}, 2},
        FreeEntryCase{"LowerCaseMark",
                      {entry("A1234", "a"), entry("deletedX", "x"), entry("DELETED", "")}, 2},
        FreeEntryCase{"BlankEntryIsNotFree", {std::string(80, ' '), entry("B1234", "b")}, 3}),
    [](const testing::TestParamInfo<FreeEntryCase>& i) { return std::string(i.param.name); });

TEST(AddPlayer, WritesTheWholeEntryIntoTheFreeSlot) {
  Door door;
  std::string a = entry("Alpha Caller", "Alpha");
  std::string c = entry("Gamma Caller", "Gamma");
  door.dir.write("PLAYERS.DAT", a + entry("DELETED", "") + c);
  EXPECT_EQ(addPlayer(door.run, "A Very Long BBS Name Indeed", "`%New`4bie"), 2);
  std::string after = door.players();
  ASSERT_EQ(after.size(), 240u);
  EXPECT_EQ(after.substr(0, 80), a);
  EXPECT_EQ(after.substr(160), c);
  EXPECT_EQ(visible(after.substr(80, 80)),
            visible("A Very Long BBS Name`%New`4bie          " + kToday + "0" +
                    std::string(27, ' ') + std::string(2, '\0')));
  // The new player is found again under the whole name.
  EXPECT_EQ(lookupPlayer(door.run, "A Very Long BBS Name Indeed", 1), "`%New`4bie");
}

TEST(AddPlayer, ATakenAliasIsRefusedAndItsHolderStamped) {
  Door door;
  std::string holder = entry("Holder", "`4Zap`%per", "05-05-2025", "C");
  door.dir.write("PLAYERS.DAT", holder);
  EXPECT_EQ(addPlayer(door.run, "Newcomer", "zApPeR"), 0);
  std::string after = door.players();
  ASSERT_EQ(after.size(), 80u) << "nothing was added";
  EXPECT_EQ(after.substr(40, 11), kToday + "0");
}

// ---------------------------------------------------------------------------
// findProgress

struct SearchCase {
  const char* name;
  std::vector<std::string> records;
  std::string alias;
  std::string foundName;
  int freeSlot;
};
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class SearchTest : public testing::TestWithParam<SearchCase> {};

TEST_P(SearchTest, FindsTheCallerAnywhereElseTheFirstFreeSlot) {
  const SearchCase& c = GetParam();
  Door door;
  std::string bytes;
  for (const std::string& r : c.records) bytes += r;
  door.dir.write("DEFAULT.SAV", bytes);
  door.run.player.foundName = "stale";
  findProgress(door.run, c.alias);
  EXPECT_EQ(door.run.player.foundName, c.foundName);
  EXPECT_EQ(door.run.player.freeSlot, c.freeSlot);
  EXPECT_EQ(door.dir.read("DEFAULT.SAV"), bytes) << "a search writes nothing";
}

const std::string kZeros(240, '\0');

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchTest,
    testing::Values(
        SearchCase{"EmptyFile", {}, "Ann", "", 1},
        SearchCase{"Found", {progressRecord("Ann"), progressRecord("Bob")}, "Bob", "Bob", 2},
        SearchCase{"CaseIgnored", {progressRecord("Ann"), progressRecord("bOB")}, "Bob", "bOB", 2},
        SearchCase{"NotThereFreeSlotPastTheEnd", {progressRecord("Ann"), progressRecord("Bob")},
                   "Cy", "", 3},
        // A free record ends nothing: the caller is found behind it, and a
        // caller not there gets the first free record.
        SearchCase{"FoundBehindADeletedRecord",
                   {progressRecord("A"), progressRecord("DELETED"), progressRecord("B")}, "B", "B",
                   3},
        SearchCase{"LowerCaseDeleted", {progressRecord("deleted"), progressRecord("B")}, "B", "B",
                   2},
        SearchCase{"FoundBehindAZeroRecord", {progressRecord("A"), kZeros, progressRecord("B")},
                   "B", "B", 3},
        SearchCase{"ControlByteFirstIsFree",
                   {progressRecord("A"), "\x01" + progressRecord("x").substr(1),
                    progressRecord("B")},
                   "B", "B", 3},
        SearchCase{"NotThereTakesTheFirstFreeRecord",
                   {progressRecord("A"), progressRecord("DELETED"), progressRecord("B"), kZeros},
                   "Cy", "", 2},
        SearchCase{"AFreeRecordNeverMatches", {progressRecord("DELETED")}, "deleted", "", 1},
        SearchCase{"HighByteFirstIsNotFree",
                   {"\xC9" + progressRecord("x").substr(1), progressRecord("B")}, "B", "B", 2},
        SearchCase{"BlankRecordIsNotFree", {std::string(240, ' '), progressRecord("B")}, "B", "B",
                   2},
        SearchCase{"CodesAreNotIgnored", {progressRecord("`%Ann"), progressRecord("Ann")}, "Ann",
                   "Ann", 2},
        SearchCase{"CodesMustMatch", {progressRecord("`%Ann")}, "Ann", "", 2},
        SearchCase{"ShortLastRecordIsStillARecord", {progressRecord("A"), pad("Bob", 30)}, "BOB",
                   "Bob", 2}),
    [](const testing::TestParamInfo<SearchCase>& i) { return std::string(i.param.name); });

TEST(FindProgress, LoadsTheTenProgressStringsOfTheCaller) {
  Door door;
  std::vector<std::string> levels{"1 1 1    ", "111111111", "", "1", "", "", "", "", "", "  1"};
  door.dir.write("DEFAULT.SAV", progressRecord("Ann") + progressRecord("Bob", levels));
  findProgress(door.run, "bob");
  ASSERT_EQ(door.run.player.foundName, "Bob");
  for (size_t k = 0; k < 10; ++k)
    EXPECT_EQ(door.run.player.progress[k], pad(levels[k], 10)) << "level " << k + 1;
}

TEST(FindProgress, AMissingProgressFileIsCreatedEmpty) {
  Door door;
  door.run.player.progressFile = "NEWSET.SAV";
  findProgress(door.run, "Ann");
  EXPECT_EQ(door.run.player.freeSlot, 1);
  ASSERT_TRUE(door.dir.has("NEWSET.SAV"));
  EXPECT_EQ(door.dir.read("NEWSET.SAV").size(), 0u);
}

TEST(FindProgress, AnUnreadableFileTakesTheErrorPath) {
  Door door;
  std::filesystem::create_directory(door.dir.file("DEFAULT.SAV"));
  door.run.session.errorContext = "Error in Open Stats";
  RunEnd end = door.finish([&] { findProgress(door.run, "Ann"); });
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.message, "Error in Open Stats");
}

// ---------------------------------------------------------------------------
// writeProgress and clearProgress

TEST(WriteProgress, WritesOne240ByteRecordCuttingLongValues) {
  Door door;
  std::string first = progressRecord("Ann", {"1"});
  door.dir.write("DEFAULT.SAV", first);
  std::array<std::string, 10> levels;
  levels.fill("");
  levels[0] = "1 1 1 1 1 EXTRA";  // longer than 10
  levels[9] = "1";
  writeProgress(door.run, 2, "An Alias Longer Than Twenty", levels);
  std::string after = door.dir.read("DEFAULT.SAV");
  ASSERT_EQ(after.size(), 480u);
  EXPECT_EQ(after.substr(0, 240), first);
  std::string expected = "An Alias Longer Than" + std::string("1 1 1 1 1 ") + std::string(80, ' ') +
                         "1         " + std::string(120, ' ');
  EXPECT_EQ(after.substr(240), expected);
}

TEST(WriteProgress, RewritesARecordInPlace) {
  Door door;
  door.dir.write("DEFAULT.SAV", progressRecord("Ann") + progressRecord("Bob") + progressRecord("Cy"));
  std::array<std::string, 10> levels;
  levels.fill(std::string(10, ' '));
  levels[2] = "    1    ";
  writeProgress(door.run, 2, "Bob", levels);
  EXPECT_EQ(door.dir.read("DEFAULT.SAV"), progressRecord("Ann") +
                                              progressRecord("Bob", {"", "", "    1"}) +
                                              progressRecord("Cy"));
}

struct ClearCase {
  const char* name;
  std::string existing;  // record 2 before the clear
  bool written;
};
void PrintTo(const ClearCase& c, std::ostream* os) { *os << c.name; }

class ClearTest : public testing::TestWithParam<ClearCase> {};

TEST_P(ClearTest, ClearsAFreeSlotOrTheCallersOwnRecordOnly) {
  const ClearCase& c = GetParam();
  Door door;
  door.run.player.alias = "`%Zed";
  std::string before = progressRecord("Ann") + c.existing;
  door.dir.write("DEFAULT.SAV", before);
  clearProgress(door.run, 2);
  std::string after = door.dir.read("DEFAULT.SAV");
  if (c.written)
    EXPECT_EQ(after, progressRecord("Ann") + progressRecord("`%Zed"));
  else
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClearTest,
    testing::Values(ClearCase{"PastTheEnd", "", true},
                    ClearCase{"ZeroBytes", kZeros, true},
                    ClearCase{"Deleted", progressRecord("DELETED"), true},
                    ClearCase{"OwnRecordWithProgress", progressRecord("`%ZED", {"111111111"}), true},
                    // Another node's player took the slot after this
                    // caller's search found it free.
                    ClearCase{"AnotherPlayersRecord", progressRecord("Bob", {"11"}), false},
                    ClearCase{"SameNameWithoutCodesIsAnotherPlayer", progressRecord("Zed"),
                              false}),
    [](const testing::TestParamInfo<ClearCase>& i) { return std::string(i.param.name); });

// The main flow's search-and-create loop converges on a record of the
// caller's own even when a slot is taken from under it.
TEST(ClearProgress, ASlotTakenMeanwhileIsLeftAndTheNextSearchGoesPastIt) {
  Door door;
  door.run.player.alias = "Zed";
  door.dir.write("DEFAULT.SAV", progressRecord("Ann") + progressRecord("DELETED") +
                                    progressRecord("Cy", {"1"}));
  findProgress(door.run, "Zed");
  ASSERT_EQ(door.run.player.freeSlot, 2);
  // Another node puts its player into record 2 before this one clears it.
  door.dir.write("DEFAULT.SAV", progressRecord("Ann") + progressRecord("Bob") +
                                    progressRecord("Cy", {"1"}));
  clearProgress(door.run, 2);
  EXPECT_EQ(door.record("DEFAULT.SAV", 2, 240), progressRecord("Bob"));
  findProgress(door.run, "Zed");
  EXPECT_EQ(door.run.player.foundName, "");
  EXPECT_EQ(door.run.player.freeSlot, 4);
}

// The search reads the file a piece at a time: a caller and a free record
// are found wherever the pieces end.
TEST(FindProgress, FindsTheCallerAndTheFreeRecordAcrossPieces) {
  const long each = recordsPerPiece(240);
  struct Case {
    long freeAt, callerAt;  // 0: none
  };
  for (Case c : {Case{0, each + 1}, Case{each, each + 1}, Case{each + 2, 2 * each + 3},
                 Case{each + 1, 0}, Case{0, 0}}) {
    SCOPED_TRACE(std::to_string(c.freeAt) + " " + std::to_string(c.callerAt));
    Door door;
    std::string bytes;
    long count = 2 * each + 5;
    for (long n = 1; n <= count; ++n)
      bytes += n == c.freeAt     ? progressRecord("DELETED")
               : n == c.callerAt ? progressRecord("Zed", {"11"})
                                 : progressRecord("P" + std::to_string(n));
    door.dir.write("DEFAULT.SAV", bytes);
    findProgress(door.run, "zed");
    EXPECT_EQ(door.run.player.foundName, c.callerAt ? "Zed" : "");
    EXPECT_EQ(door.run.player.freeSlot, c.callerAt ? c.callerAt : c.freeAt ? c.freeAt : count + 1);
    if (c.callerAt) {
      EXPECT_EQ(door.run.player.progress[0], pad("11", 10));
    }
  }
}

// ---------------------------------------------------------------------------
// Locks

TEST(PlayersLock, NestedHoldsTakeTheLockOnceAndFileOperationsHoldTheTick) {
  Door door;
  door.dir.write("PLAYERS.DAT", entry("John Doe", "Zapper"));
  {
    PlayersLock outer(door.run);
    EXPECT_TRUE(door.run.session.inFileOperation);
    // The lookup inside would block for ever if it locked the file again.
    EXPECT_EQ(lookupPlayer(door.run, "John Doe", 1), "Zapper");
    EXPECT_EQ(addPlayer(door.run, "Jane Roe", "Jane"), 2);
    EXPECT_EQ(door.run.player.lockedFiles, std::vector<std::string>{"PLAYERS.DAT"});
  }
  EXPECT_TRUE(door.run.player.lockedFiles.empty());
  EXPECT_FALSE(door.run.session.inFileOperation);
}

}  // namespace
}  // namespace qubix

// The record layouts and the codecs of their records: which layouts the check
// refuses, the blank record of every file against its documented bytes, and
// records with every field full, built byte by byte from the documented
// positions, decoded to their values and encoded back unchanged.

#include "core/record_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/record_codecs.h"

namespace qubix {
namespace {

const std::string kTwoZeros(2, '\0');

std::string blanks(size_t n) { return std::string(n, ' '); }

TEST(RecordLayout, TheCheckRefusesGapsOverlapsAndAWrongLength) {
  struct Case {
    const char* name;
    int length;
    std::vector<Field> fields;
    Field filler;
    bool consistent;
  };
  for (const Case& c : std::vector<Case>{
           {"contiguous_with_filler", 40, {{0, 20}, {20, 7}, {27, 11}}, {38, 2}, true},
           {"no_filler", 30, {{0, 20}, {20, 10}}, {30, 0}, true},
           {"gap_between_fields", 40, {{0, 20}, {21, 6}, {27, 11}}, {38, 2}, false},
           {"fields_overlap", 40, {{0, 20}, {19, 8}, {27, 11}}, {38, 2}, false},
           {"first_field_not_at_byte_one", 40, {{1, 19}, {20, 18}}, {38, 2}, false},
           {"empty_field", 40, {{0, 20}, {20, 0}, {20, 18}}, {38, 2}, false},
           {"gap_before_filler", 40, {{0, 20}, {20, 17}}, {38, 2}, false},
           {"filler_inside_last_field", 40, {{0, 20}, {20, 19}}, {38, 2}, false},
           {"filler_short_of_length", 40, {{0, 20}, {20, 18}}, {38, 1}, false},
           {"filler_past_length", 40, {{0, 20}, {20, 18}}, {38, 3}, false},
           {"negative_filler", 40, {{0, 20}, {20, 20}}, {40, -1}, false},
           {"no_fields", 2, {}, {0, 2}, false},
       }) {
    EXPECT_EQ(consistentLayout(c.length, c.fields, c.filler), c.consistent) << c.name;
  }
}

TEST(RecordLayout, ABlankRecordIsBlanksWithTheFillerZero) {
  struct Case {
    const char* name;
    const RecordLayout& layout;
    std::string bytes;
  };
  for (const Case& c : std::vector<Case>{
           {"players", players::kLayout, blanks(78) + kTwoZeros},
           {"progress", progress::kLayout, blanks(240)},
           {"scores", scores::kLayout, blanks(38) + kTwoZeros},
           {"wall", wall::kLayout, blanks(78) + kTwoZeros},
       }) {
    EXPECT_EQ(blankRecord(c.layout), c.bytes) << c.name;
  }
}

TEST(RecordLayout, ARewrittenRecordKeepsTheOldFiller) {
  std::string old = std::string(78, 'x') + "zz";
  std::string fresh = blankRecord(wall::kLayout);
  EXPECT_EQ(withFillerOf(wall::kLayout, fresh, old), blanks(78) + "zz");
  EXPECT_EQ(withFillerOf(progress::kLayout, blanks(240), std::string(240, 'x')), blanks(240));
}

TEST(RecordLayout, PutFieldCutsAndBlankFillsWithinItsField) {
  std::string record = "abcdefghij";
  putField(record, Field{2, 4}, "XY");
  EXPECT_EQ(record, "abXY  ghij");
  putField(record, Field{2, 4}, "123456");
  EXPECT_EQ(record, "ab1234ghij");
  EXPECT_EQ(fieldText("ab  XY    ", Field{2, 8}), "  XY");
}

// ---------------------------------------------------------------------------
// Player entries: bytes 1-20 BBS name, 21-40 alias, 41-50 date, 51 absence.

const std::string kFullEntry = "Caller Twenty Chars!" + std::string("`%Alias`4Of Twenty!!") +
                               "12-31-2025" + "F" + blanks(27) + kTwoZeros;

TEST(PlayerEntry, EveryFieldFullDecodesAndEncodesBackUnchanged) {
  players::Entry entry = players::decode(kFullEntry);
  EXPECT_EQ(entry.bbsName, "Caller Twenty Chars!");
  EXPECT_EQ(entry.alias, "`%Alias`4Of Twenty!!");
  EXPECT_EQ(entry.lastVisit, "12-31-2025");
  EXPECT_EQ(entry.absence, 15);
  EXPECT_EQ(players::encode(entry), kFullEntry);
}

TEST(PlayerEntry, EncodingCutsLongTextsAndKeepsTheAbsenceADigit) {
  std::string bytes =
      players::encode({"A BBS name longer than twenty", "Ann", "01-02-2026", 3});
  EXPECT_EQ(bytes, "A BBS name longer th" + std::string("Ann") + blanks(17) + "01-02-2026" +
                       "3" + blanks(27) + kTwoZeros);
  struct Case {
    int absence;
    char digit;
  };
  for (const Case& c : std::vector<Case>{{0, '0'}, {9, '9'}, {10, 'A'}, {15, 'F'}, {16, 'F'},
                                         {-1, '0'}}) {
    EXPECT_EQ(players::encode({"", "", "", c.absence})[50], c.digit) << c.absence;
  }
}

TEST(PlayerEntry, TheAbsenceDigitReadsAsHexadecimalAndAnythingElseAsZero) {
  struct Case {
    char digit;
    int absence;
  };
  for (const Case& c : std::vector<Case>{{'0', 0}, {'7', 7}, {'A', 10}, {'F', 15}, {'a', 10},
                                         {'f', 15}, {'G', 0}, {' ', 0}, {'\0', 0}, {'-', 0}}) {
    std::string record = kFullEntry;
    record[50] = c.digit;
    EXPECT_EQ(players::decode(record).absence, c.absence) << "digit code " << int(c.digit);
  }
}

TEST(PlayerEntry, TrailingBlanksOfTheTextFieldsAreNotPartOfTheValue) {
  std::string record = "  Bob" + blanks(15) + " Ann  " + blanks(14) + "01-02" + blanks(5) +
                       "1" + blanks(27) + kTwoZeros;
  players::Entry entry = players::decode(record);
  EXPECT_EQ(entry.bbsName, "  Bob");
  EXPECT_EQ(entry.alias, " Ann");
  EXPECT_EQ(entry.lastVisit, "01-02");
}

TEST(PlayerEntry, FewerThanFiveCharactersOfTextIsNoEntry) {
  struct Case {
    const char* name;
    std::string text;  // the first 78 bytes
    std::string filler;
    bool holds;
  };
  for (const Case& c : std::vector<Case>{
           {"all_blank", blanks(78), kTwoZeros, false},
           {"four_characters", "Abcd" + blanks(74), kTwoZeros, false},
           {"five_characters", "Abcde" + blanks(73), kTwoZeros, true},
           {"blanks_inside_count", "Ab cd" + blanks(73), kTwoZeros, true},
           {"leading_blanks_do_not_count", blanks(40) + "Abcd" + blanks(34), kTwoZeros, false},
           {"spread_over_the_fields", "A" + blanks(39) + "01-02" + blanks(33), kTwoZeros, true},
           {"the_filler_does_not_count", "Abc" + blanks(75), "zz", false},
           {"zero_bytes_count", std::string(5, '\0') + blanks(73), kTwoZeros, true},
       }) {
    ASSERT_EQ(c.text.size(), 78u) << c.name;
    EXPECT_EQ(players::holdsEntry(c.text + c.filler), c.holds) << c.name;
  }
}

TEST(PlayerEntry, AStampChangesTheDateAndAbsenceOnly) {
  std::string record = "Caller" + blanks(14) + "Ann" + blanks(17) + "01-02-2020" + "9" +
                       "left by another program" + blanks(4) + "zz";
  std::string expected = "Caller" + blanks(14) + "Ann" + blanks(17) + "12-31-2025" + "0" +
                         "left by another program" + blanks(4) + "zz";
  EXPECT_EQ(players::stamped(record, "12-31-2025"), expected);
}

TEST(PlayerEntry, AFreedEntryReadsDeletedAndHoldsNothingElse) {
  std::string freed = players::freedEntry();
  EXPECT_EQ(freed, "DELETED" + blanks(71) + kTwoZeros);
  EXPECT_TRUE(markedDeleted(freed));
}

// ---------------------------------------------------------------------------
// Progress records: bytes 1-20 alias, level k at bytes 10k + 11 to 10k + 20.

TEST(ProgressRecord, EveryFieldFullDecodesAndEncodesBackUnchanged) {
  std::string bytes = "A twenty-char alias!";
  for (char level = '0'; level <= '9'; ++level) bytes += std::string(10, level);
  bytes += blanks(120);
  ASSERT_EQ(bytes.size(), 240u);

  progress::Record record = progress::decode(bytes);
  EXPECT_EQ(record.alias, "A twenty-char alias!");
  for (int k = 1; k <= 10; ++k)
    EXPECT_EQ(record.levels[static_cast<size_t>(k - 1)], std::string(10, char('0' + k - 1)))
        << "level " << k;
  EXPECT_EQ(progress::encode(record), bytes);
}

TEST(ProgressRecord, StringsAreReadAsStoredAndWrittenCutOrBlankFilled) {
  std::string bytes = "Ann" + blanks(17);
  bytes += "1 1      " + std::string(" ") + blanks(90) + blanks(120);
  progress::Record record = progress::decode(bytes);
  EXPECT_EQ(record.alias, "Ann");
  EXPECT_EQ(record.levels[0], "1 1       ") << "trailing blanks stay";
  EXPECT_EQ(record.levels[9], blanks(10));

  std::array<std::string, 10> levels{"1", "11111111111111", ""};
  std::string written = progress::encode({"An alias longer than twenty", levels});
  EXPECT_EQ(written.substr(0, 40), "An alias longer than" + std::string("1") + blanks(9) +
                                       std::string(10, '1'));
  EXPECT_EQ(written.substr(40), blanks(200));
}

// ---------------------------------------------------------------------------
// Score rows: bytes 1-20 name, 21-27 score.

TEST(ScoreRow, EveryFieldFullDecodesAndEncodesBackUnchanged) {
  for (const char* score : {"-999999", "9999999"}) {
    std::string bytes = "`%Twenty`7Char Name!" + std::string(score) + blanks(11) + kTwoZeros;
    scores::Row row = scores::decode(bytes);
    EXPECT_EQ(row.name, "`%Twenty`7Char Name!");
    EXPECT_EQ(row.score, std::stoi(score));
    EXPECT_EQ(scores::encode(row), bytes) << score;
  }
}

TEST(ScoreRow, ScoresBeyondTheFieldAreWrittenAsItsWidestValues) {
  struct Case {
    std::int32_t score;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{{0, "0      "},
                                         {-5, "-5     "},
                                         {9999999, "9999999"},
                                         {10000000, "9999999"},
                                         {2147483647, "9999999"},
                                         {-999999, "-999999"},
                                         {-1000000, "-999999"},
                                         {-2147483647 - 1, "-999999"}}) {
    EXPECT_EQ(scores::encode({"N", c.score}).substr(20, 7), c.text) << c.score;
  }
}

TEST(ScoreRow, TheNameLosesBlanksOnBothSidesAndTheScoreIsItsNumber) {
  scores::Row row = scores::decode("  Ann  " + blanks(13) + "  42abc" + blanks(11) + kTwoZeros);
  EXPECT_EQ(row.name, "Ann");
  EXPECT_EQ(row.score, 42);
  EXPECT_EQ(scores::decode(std::string(40, '\0')).name, std::string(20, '\0'));
  EXPECT_EQ(scores::decode(std::string(40, '\0')).score, 0);
}

// ---------------------------------------------------------------------------
// Wall lines: bytes 1-44 message, 45-64 signature.

TEST(WallLine, EveryFieldFullDecodesAndEncodesBackUnchanged) {
  std::string message = "`%A message of exactly forty-four characters";
  std::string signature = "`$Twenty-char sign.!";
  ASSERT_EQ(message.size(), 44u);
  ASSERT_EQ(signature.size(), 20u);
  std::string bytes = message + signature + blanks(14) + kTwoZeros;
  wall::Line line = wall::decode(bytes);
  EXPECT_EQ(line.message, message);
  EXPECT_EQ(line.signature, signature);
  EXPECT_EQ(wall::encode(line), bytes);
}

TEST(WallLine, FieldsAreReadWithTheirTrailingBlanks) {
  wall::Line line = wall::decode("Hi" + blanks(42) + "Me" + blanks(18) + blanks(14) + kTwoZeros);
  EXPECT_EQ(line.message, "Hi" + blanks(42));
  EXPECT_EQ(line.signature, "Me" + blanks(18));
}

}  // namespace
}  // namespace qubix

// The numeric value of a text and the upper-case and trimming helpers that
// every reader of the door's files shares.

#include "core/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace qubix {
namespace {

constexpr long long kLongMost = std::numeric_limits<long long>::max();
constexpr long long kLongLeast = std::numeric_limits<long long>::min();

TEST(NumericValue, LeadingCharactersFormTheNumber) {
  struct Case {
    const char* name;
    std::string text;
    long value;
  };
  for (const Case& c : std::vector<Case>{
           {"digits", "42", 42},
           {"leading_blanks", "   7", 7},
           {"leading_tab", "\t7", 7},
           {"blanks_and_tabs", " \t 7", 7},
           {"plus_sign", "+2", 2},
           {"minus_sign", "-3", -3},
           {"blank_before_sign", "  -3", -3},
           {"blank_after_sign", "- 3", 0},
           {"sign_alone", "+", 0},
           {"stops_at_letter", "2x", 2},
           {"letter_first", "x2", 0},
           {"stops_at_blank", "1 2", 1},
           {"empty", "", 0},
           {"blanks_only", "    ", 0},
           {"zero_byte_first", std::string("\0" "5", 2), 0},
           {"high_byte_first", "\xB3" "5", 0},
           {"leading_zeros", "007", 7},
           {"fraction_below_half", "  7.4", 7},
           {"fraction_half_rounds_up", "  7.5", 8},
           {"fraction_above_half", "7.9", 8},
           {"only_first_fraction_digit_rounds", "7.49999", 7},
           {"negative_half_rounds_away", "-7.5", -8},
           {"point_without_fraction", "7.", 7},
           {"fraction_only", ".6", 1},
           {"second_point_ends", "1.2.9", 1},
           {"line_end_after", "12\r\n", 12},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(numericValue(c.text, kLongLeast, kLongMost), c.value);
  }
}

TEST(NumericValue, KeptWithinTheRangeOfItsValue) {
  struct Case {
    const char* name;
    std::string text;
    long long lowest, highest, value;
  };
  const std::string manyDigits(400, '9');
  for (const Case& c : std::vector<Case>{
           {"above", "40000", -32768, 32767, 32767},
           {"below", "-40000", -32768, 32767, -32768},
           {"at_the_top", "32767", -32768, 32767, 32767},
           {"rounding_past_the_top", "32767.5", -32768, 32767, 32767},
           {"huge", manyDigits, -32768, 32767, 32767},
           {"huge_negative", "-" + manyDigits, -32768, 32767, -32768},
           {"huge_in_the_widest_range", manyDigits, kLongLeast, kLongMost, kLongMost},
           {"widest_top_exactly", "9223372036854775807", kLongLeast, kLongMost, kLongMost},
           {"just_below_the_widest_top", "9223372036854775806", kLongLeast, kLongMost,
            kLongMost - 1},
           {"no_number_below_the_range", "x", 1, 9, 1},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(numericValue(c.text, c.lowest, c.highest), c.value);
  }
}

TEST(NumericValue, TheIntegerTypeGivesTheRange) {
  EXPECT_EQ(numericValue<std::int16_t>("99999"), 32767);
  EXPECT_EQ(numericValue<std::int16_t>("-99999"), -32768);
  EXPECT_EQ(numericValue<std::int32_t>("3000000000"), 2147483647);
  EXPECT_EQ(numericValue<std::int32_t>("-3000000000"), -2147483647 - 1);
  EXPECT_EQ(numericValue<long long>("123456789012345678"), 123456789012345678LL)
      << "counted exactly, not through a floating value";
}

TEST(TextHelpers, UpperCaseChangesOnlyAsciiLetters) {
  EXPECT_EQ(upperCase("abc XYZ 09 `%q"), "ABC XYZ 09 `%Q");
  EXPECT_EQ(upperCase(std::string("\xe4\0z", 3)), std::string("\xe4\0Z", 3));
  EXPECT_EQ(upperCase(""), "");
}

TEST(TextHelpers, TrimmingRemovesBlanksOnly) {
  struct Case {
    const char* name;
    std::string text, right, both;
  };
  for (const Case& c : std::vector<Case>{
           {"none", "ab", "ab", "ab"},
           {"both_ends", "  a b  ", "  a b", "a b"},
           {"blanks_only", "   ", "", ""},
           {"empty", "", "", ""},
           {"tab_kept", "\ta\t", "\ta\t", "\ta\t"},
           {"zero_bytes_kept", std::string("a \0", 3), std::string("a \0", 3), std::string("a \0", 3)},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(trimRight(c.text), c.right);
    EXPECT_EQ(trimBlanks(c.text), c.both);
  }
}

}  // namespace
}  // namespace qubix

#pragma once
// Texts as the door reads them: the numeric value of a text, upper case and
// blank trimming. Pure; every reader of a number in a text file, a drop file,
// a record field or a key goes through numericValue.

#include <concepts>
#include <limits>
#include <string>
#include <string_view>

#include "platform/ascii.h"  // upperCase

namespace qubix {

// The number the leading characters of text form: blanks and tabs skipped,
// an optional sign, digits, an optional fraction after a point; no number
// gives 0 ("2x" is 2, "x2" is 0). Rounded to a whole number, halves away
// from zero ("7.5" is 8, "-7.5" is -8), and kept within lowest..highest.
// Counted in 64 bits on every machine (long has 32 on armhf).
long long numericValue(std::string_view text, long long lowest, long long highest);

// The same, kept within the range of the integer type it goes into.
template <std::integral Int>
Int numericValue(std::string_view text) {
  return static_cast<Int>(numericValue(text, static_cast<long long>(std::numeric_limits<Int>::min()),
                                       static_cast<long long>(std::numeric_limits<Int>::max())));
}

// Without trailing blanks (0x20 only).
std::string trimRight(std::string text);
// Without leading and trailing blanks (0x20 only).
std::string trimBlanks(std::string_view text);

// A time left as the status line shows it: the minutes, ":", the seconds as
// two digits ("9:05").
std::string timeText(int minutes, int seconds);
// The same text written into out (room for kTimeTextMax bytes); returns its
// length. For the tick, which draws it every second.
inline constexpr size_t kTimeTextMax = 32;
size_t writeTimeText(char* out, int minutes, int seconds);

}  // namespace qubix

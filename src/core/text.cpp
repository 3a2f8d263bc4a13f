#include "core/text.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "platform/hot.h"

namespace qubix {

long long numericValue(std::string_view text, long long lowest, long long highest) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  auto digit = [&](size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
  // The whole part is counted exactly until it is past every range; only the
  // first digit of a fraction decides the rounding.
  constexpr unsigned long long kBeyond = static_cast<unsigned long long>(std::numeric_limits<long long>::max()) + 1;
  unsigned long long whole = 0;
  for (; digit(i); ++i) {
    unsigned d = static_cast<unsigned>(text[i] - '0');
    whole = whole > (kBeyond - d) / 10 ? kBeyond : whole * 10 + d;
  }
  if (i < text.size() && text[i] == '.' && digit(i + 1) && text[i + 1] >= '5') ++whole;
  if (whole >= kBeyond) return negative ? lowest : highest;
  long long value = static_cast<long long>(whole);
  return std::clamp(negative ? -value : value, lowest, highest);
}

std::string trimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string trimBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

QUBIX_HOT size_t writeTimeText(char* out, int minutes, int seconds) {
  char* end = std::to_chars(out, out + 12, minutes).ptr;
  *end++ = ':';
  if (seconds >= 0 && seconds < 10) *end++ = '0';
  end = std::to_chars(end, out + kTimeTextMax, seconds).ptr;
  return static_cast<size_t>(end - out);
}

std::string timeText(int minutes, int seconds) {
  char text[kTimeTextMax];
  return std::string(text, writeTimeText(text, minutes, seconds));
}

}  // namespace qubix

#include "core/colour_codes.h"

#include <array>

namespace qubix {
namespace {

constexpr std::array<int, 16> kPcToAnsi{0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// Reads text from position from on, the one reading of colour codes: each
// character shown goes to onChar, each colour code's number to onCode; a
// backquote that ends the text is dropped.
template <class OnChar, class OnCode>
void scanColourCodes(const std::string& text, size_t from, OnChar onChar, OnCode onCode) {
  for (size_t i = from; i < text.size(); ++i) {
    if (text[i] != '`') {
      onChar(text[i]);
    } else if (i + 1 < text.size()) {
      onCode(colourCodeNumber(text[i + 1]));
      ++i;
    }
  }
}

}  // namespace

int colourCodeNumber(char code) {
  switch (code) {
    case '%': return 15;
    case '$': return 14;
    case '#': return 13;
    case '@': return 12;
    case '!': return 11;
    case '0': return 10;
    default: return code >= '1' && code <= '9' ? code - '0' : 7;
  }
}

std::string colourSequence(int foreground, int background) {
  int f = foreground >= 0 && foreground <= 15 ? kPcToAnsi[foreground] : 0;
  int b = background >= 0 && background <= 7 ? kPcToAnsi[background] : 0;
  int bold = f >= 8 ? 1 : 0;
  f += bold ? 22 : 30;
  b += 40;
  return "\x1b[" + std::to_string(bold) + ";" + std::to_string(f) + ";" + std::to_string(b) + "m";
}

std::string expandColourCodes(const std::string& text, std::string* last) {
  // Most texts (an echo, a cursor move) hold no code: they are copied as they
  // are, and a short one then needs no heap block.
  size_t first = text.find('`');
  if (first == std::string::npos) return text;
  std::string out(text, 0, first);
  out.reserve(text.size() + 16);
  scanColourCodes(
      text, first, [&out](char ch) { out += ch; },
      [&out, last](int colour) {
        std::string sequence = colourSequence(colour, 0);
        out += sequence;
        if (last) *last = std::move(sequence);
      });
  return out;
}

std::vector<ColourRun> colourRuns(const std::string& text) {
  std::vector<ColourRun> runs{{-1, ""}};
  scanColourCodes(
      text, 0, [&runs](char ch) { runs.back().text += ch; },
      [&runs](int colour) {
        if (runs.back().text.empty()) runs.pop_back();
        runs.push_back({colour, ""});
      });
  if (runs.back().text.empty()) runs.pop_back();
  return runs;
}

}  // namespace qubix

#pragma once
// Colour codes: a backquote and one code character stand for one of sixteen
// colours in every text the door shows. Pure text work, no output.

#include <string>
#include <vector>

namespace qubix {

// Colour number of a colour code character ("%" 15 ... "0" 10, digits, else 7).
int colourCodeNumber(char code);

// The ANSI colour sequence of two PC colour numbers (foreground 0..15,
// background 0..7; others count as black).
std::string colourSequence(int foreground, int background);

// The text with each colour code replaced by its colour sequence on black; a
// backquote that ends the text is dropped. When last is given it receives the
// sequence of the last code expanded (unchanged when there was none).
std::string expandColourCodes(const std::string& text, std::string* last = nullptr);

// A piece of a text as it is shown: its characters and the colour number
// they take, -1 before the first colour code (the colour the text is sent in).
struct ColourRun {
  int colour;
  std::string text;
  bool operator==(const ColourRun&) const = default;
};
// The text cut at its colour codes, read as expandColourCodes reads them:
// runs without characters left out, a backquote that ends the text dropped.
std::vector<ColourRun> colourRuns(const std::string& text);

}  // namespace qubix

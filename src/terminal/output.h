#pragma once
// Colour-coded output: every byte for the caller goes through sendText, which
// also hands it to the local display.

#include <string>

#include "core/run.h"

namespace qubix {

void sendText(Run& run, const std::string& text);
void setColour(Run& run, int foreground, int background, int quiet = 0);
std::string colourSequence(int foreground, int background);
void moveCursor(Run& run, int column, int row);
std::string padText(const std::string& text, int width);
std::string stripColourCodes(const std::string& text);
int centreColumn(const std::string& text);
// Colour number of a colour code character ("%" 15 ... "0" 10, digits, else 7).
int colourCodeNumber(char code);

}  // namespace qubix

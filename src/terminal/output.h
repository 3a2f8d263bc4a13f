#pragma once
// Colour-coded output: every byte for the caller goes through sendText, which
// also hands it to the local display.

#include <string>

#include "core/colour_codes.h"
#include "core/run.h"

namespace qubix {

void sendText(Run& run, const std::string& text);
void setColour(Run& run, int foreground, int background, int quiet = 0);
void moveCursor(Run& run, int column, int row);
std::string padText(const std::string& text, int width);
std::string stripColourCodes(const std::string& text);
int centreColumn(const std::string& text);

}  // namespace qubix

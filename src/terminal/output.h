#pragma once
// Colour-coded output: every byte for the caller goes through sendText, which
// also hands it to the local display. The buffer it fills is caller_output's.

#include <optional>
#include <string>

#include "core/colour_codes.h"
#include "core/run.h"
#include "terminal/caller_output.h"

namespace qubix {

void sendText(Run& run, const std::string& text);
// sendText's first step, for an echo that leaves before the door draws it:
// expands the colour codes and queues the bytes for the caller; returns them
// for the local screen, or nothing when the output is cut.
std::optional<std::string> queueText(Run& run, const std::string& text);
// Hands the buffer to the link at once, the echo of a typed key, and sleeps
// a moment (pauseAfterEcho) so that it reaches the caller before the door
// draws the key and paints the sysop's view.
void sendEcho(Run& run);
// Quiet: the sequence is only kept as the last colour sent, so that the next
// colour code is compared with it, and nothing goes out.
enum class ColourSend { Send, Quiet };
void setColour(Run& run, int foreground, int background, ColourSend send = ColourSend::Send);
void moveCursor(Run& run, int column, int row);
std::string padText(const std::string& text, int width);
std::string stripColourCodes(const std::string& text);
int centreColumn(const std::string& text);

}  // namespace qubix

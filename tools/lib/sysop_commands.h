#pragma once
// The sysop tool's commands over a door folder: what each prints, as text
// (coloured for a terminal) or as one JSON document.

#include <cstddef>
#include <optional>
#include <string>

#include "sysop_command_line.h"
#include "sysop_folder.h"

namespace qubix::sysop {

// How text is written: with the door's colours for a terminal, else plain.
enum class Shown { Plain, Terminal };

// Runs every command but bulletin and returns what it prints. SysopError on
// bad input, and then nothing has been written.
std::string runCommand(const Invocation& call, DoorFolder& folder, Shown shown);

// A whole number of digits and nothing else, else nothing.
std::optional<long> wholeNumber(const std::string& text);
// Text padded with blanks to width characters as the terminal shows them
// (the stored text's colour codes take no room).
std::string cell(const std::string& stored, size_t width, Shown shown);

}  // namespace qubix::sysop

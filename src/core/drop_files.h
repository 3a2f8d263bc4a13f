#pragma once
// The BBS's drop files: which of the five types a path names, where each
// type keeps the caller's name, port, minutes left, graphics and speed, and
// what the door reads there. Pure: the file's text in, a typed result out.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qubix {

enum class DropFileType { CallInfo, DoorSys, Chain, DorInfo, Door32 };

// Where a field is: its line and the column of its first character (both
// from 1) and its length. A field runs shorter when its line ends first.
struct FieldPosition {
  int line = 0, column = 0, length = 0;
};

// What the port field holds: a COM port number, or (DOOR32.SYS) the comm
// handle, which goes with the comm type on line 1.
enum class PortField { ComPort, CommHandle };
// How the graphics field reads: one of the words that mean graphics, or an
// emulation number (1 or more: ANSI or better).
enum class GraphicsField { Words, Emulation };

// Where one drop-file type keeps its fields, and how they read.
struct DropFileLayout {
  DropFileType type;
  std::string_view name;     // found anywhere in the upper-cased path
  int lines;                 // lines the file must have at least
  FieldPosition callerName;
  int lastNameLine;          // 0, or the line of a last name joined to the name
  int aliasLine;             // 0, or the line of a name that stands in for a blank one
  FieldPosition port;
  PortField portField;
  std::optional<FieldPosition> minutes;  // none: 15 minutes 30 seconds
  FieldPosition graphics;
  GraphicsField graphicsField;
  std::string_view graphicsWords;        // GraphicsField::Words only
  FieldPosition speed;
};

// The five types, in the order their names are looked for in a path.
extern const std::array<DropFileLayout, 5> kDropFileLayouts;

const DropFileLayout& dropFileLayout(DropFileType type);

// The type of the drop file a path names: each name of kDropFileLayouts that
// occurs in the upper-cased path replaces the one found before (a DOOR.SYS
// in a folder named CHAIN is CHAIN); none when the path holds none of them.
std::optional<DropFileType> dropFileTypeOf(std::string_view path);

// DOOR32.SYS comm types.
inline constexpr long kCommLocal = 0;
inline constexpr long kCommTelnet = 2;

struct DropFileInfo {
  std::string callerName;     // blanks around it removed
  int port = 0;               // the COM port; 0 when no line is handed over
  int commHandle = -1;        // the caller's inherited descriptor, -1 for none
  int minutes = 0, seconds = 0;
  int graphics = 0;
  std::int32_t reportedSpeed = 0;
};

// The lines of a DOS text file: a Ctrl+Z ends it, a line ends at CR LF or LF.
std::vector<std::string> textFileLines(std::string_view text);

// What the door reads of a drop file of that type; none when the file has
// fewer lines than its type needs.
std::optional<DropFileInfo> parseDropFile(DropFileType type, std::string_view text);

}  // namespace qubix

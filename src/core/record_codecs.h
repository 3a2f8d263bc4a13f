#pragma once
// One layout per record file of the door and the codecs of its records: pure
// functions from a record's bytes to its values and back. The files are
// described byte by byte in records/record_file.h; the layouts here are that
// description as data.

#include <array>
#include <cstdint>
#include <string>

#include "core/constants.h"
#include "core/record_layout.h"

namespace qubix {

inline constexpr const char* kDeletedMark = "DELETED";
// The first seven characters read "DELETED" in any case.
bool markedDeleted(const std::string& record);

// PLAYERS.DAT: one player entry per caller.
namespace players {
inline constexpr Field kBbsName{0, 20};
inline constexpr Field kAlias{20, 20};
inline constexpr Field kLastVisit{40, 10};
inline constexpr Field kAbsence{50, 1};
inline constexpr Field kBlanks{51, 27};
inline constexpr RecordLayout kLayout{
    "PLAYERS.DAT", 80, {kBbsName, kAlias, kLastVisit, kAbsence, kBlanks}, Field{78, 2}};
inline constexpr const char* kFile = kLayout.file();
inline constexpr int kLength = kLayout.length();
// Fewer characters than this, blanks trimmed, is no entry at all.
inline constexpr size_t kShortestEntry = 5;

struct Entry {
  std::string bbsName;  // colour codes kept
  std::string alias;
  std::string lastVisit;  // mm-dd-yyyy
  int absence = 0;        // daily events since the last visit, 0..15
};

// The text fields without trailing blanks; an absence digit that is no
// hexadecimal digit counts 0.
Entry decode(const std::string& record);
// A new entry: the fields cut to their widths, the absence (kept within
// 0..15) as an upper-case hexadecimal digit.
std::string encode(const Entry& entry);
// The entry of a retired player, free for a new one: "DELETED" as the BBS
// name, every other field blank.
std::string freedEntry();
// The record's text (its first 78 bytes) holds an entry: at least
// kShortestEntry characters once blanks are trimmed. Shorter ones are passed
// over by every reader.
bool holdsEntry(const std::string& record);
// The entry as a visit leaves it: today's date and absence "0", every other
// byte as it was.
std::string stamped(std::string record, const std::string& today);
}  // namespace players

// <stem>.SAV: one progress record per player of a zone set.
namespace progress {
inline constexpr int kLevels = qubix::kLevels;
inline constexpr int kStringWidth = kProgressLength;
inline constexpr Field kAlias{0, 20};
// Level k's progress string (k from 1).
constexpr Field levelString(int level) {
  return Field{kAlias.end() + (level - 1) * kStringWidth, kStringWidth};
}
inline constexpr Field kBlanks{levelString(kLevels).end(), 120};
inline constexpr RecordLayout kLayout{".SAV",
                                      240,
                                      {kAlias, levelString(1), levelString(2), levelString(3),
                                       levelString(4), levelString(5), levelString(6),
                                       levelString(7), levelString(8), levelString(9),
                                       levelString(kLevels), kBlanks},
                                      Field{240, 0}};
inline constexpr int kLength = kLayout.length();

struct Record {
  std::string alias;
  std::array<std::string, kLevels> levels;  // character r "1" when room r is solved
};

// The alias without trailing blanks; the progress strings exactly as stored.
Record decode(const std::string& record);
// A new record: the alias and the strings cut or blank-filled to their widths.
std::string encode(const Record& record);
// Free for a new player: the first byte is below a blank, or the record reads
// "DELETED".
bool freeSlot(const std::string& record);
// A free slot as the door writes one: the alias "DELETED", every progress
// string blank.
std::string freedRecord();
// The record's alias in upper case, as the door's searches compare it.
std::string aliasKey(const std::string& record);

}  // namespace progress

// Scores.Dat: the high-score table, best first.
namespace scores {
inline constexpr Field kName{0, 20};
inline constexpr Field kScore{20, 7};
inline constexpr Field kBlanks{27, 11};
inline constexpr RecordLayout kLayout{"Scores.Dat", 40, {kName, kScore, kBlanks}, Field{38, 2}};
inline constexpr const char* kFile = kLayout.file();
inline constexpr int kLength = kLayout.length();
inline constexpr int kRows = 20;
// The widest values the 7-character score field holds.
inline constexpr std::int32_t kHighestStored = 9999999;
inline constexpr std::int32_t kLowestStored = -999999;

struct Row {
  std::string name;  // an alias, colour codes kept
  std::int32_t score = 0;
};

// The name without leading and trailing blanks; the score's numeric value.
Row decode(const std::string& record);
// A new row: the name cut to its width, the score kept within what its field
// holds, as decimal text.
std::string encode(const Row& row);
}  // namespace scores

// Wis-Wall.Dat: the wall, oldest line first.
namespace wall {
inline constexpr Field kMessage{0, 44};
inline constexpr Field kSignature{44, 20};
inline constexpr Field kBlanks{64, 14};
inline constexpr RecordLayout kLayout{
    "Wis-Wall.Dat", 80, {kMessage, kSignature, kBlanks}, Field{78, 2}};
inline constexpr const char* kFile = kLayout.file();
inline constexpr int kLength = kLayout.length();
inline constexpr int kLines = 8;

struct Line {
  std::string message;  // colour codes kept
  std::string signature;
};

// Both fields exactly as stored, trailing blanks included.
Line decode(const std::string& record);
// A new line: both fields cut or blank-filled to their widths.
std::string encode(const Line& line);
}  // namespace wall

}  // namespace qubix

#pragma once
// The door's record files, byte for byte, and the helpers the records modules
// share to read and build them.
//
// A record file is a plain run of fixed-length records without header or
// count; record n (from 1) holds bytes (n - 1) x L to n x L - 1. Text fields
// are left-aligned and blank-filled (0x20), cut to their width, without
// terminator; trailing blanks are removed when a field is read. A record at or
// past the end reads as zero bytes, and a short last record is completed with
// zero bytes. The filler bytes are never read: records the door builds anew
// get zero bytes there, records it rewrites keep what they held.
//
// PLAYERS.DAT, one player entry per caller, 80 bytes:
//   bytes  1-20  BBS name as the BBS gives it (colour codes kept)
//   bytes 21-40  alias (may hold colour codes)
//   bytes 41-50  last visit, mm-dd-yyyy
//   byte  51     absence count, one upper-case hexadecimal digit "0".."F"
//   bytes 52-78  blanks
//   bytes 79-80  filler
//   An entry whose first seven characters read "DELETED" in any case is free.
//
// <stem>.SAV, one progress record per player of a zone set, 240 bytes:
//   bytes   1-20   alias, exactly as the player state holds it
//   bytes  21-120  ten progress strings of 10 characters, level k at bytes
//                  10k + 11 to 10k + 20; character r is "1" when room r of
//                  the level is solved, else a blank; character 10 a blank
//   bytes 121-240  blanks
//   A record whose first byte is below a blank, or whose first seven
//   characters read "DELETED" in any case, is free.
//
// Scores.Dat, the high-score table, exactly 20 rows, best first, 40 bytes:
//   bytes  1-20  name (an alias, colour codes kept)
//   bytes 21-27  score as decimal text, "-" first when negative
//   bytes 28-38  blanks
//   bytes 39-40  filler
//
// Wis-Wall.Dat, the wall, exactly 8 lines, oldest first, 80 bytes:
//   bytes  1-44  message (colour codes kept)
//   bytes 45-64  signature
//   bytes 65-78  blanks
//   bytes 79-80  filler

#include <string>

#include "core/run.h"
#include "core/text.h"

namespace qubix {

struct Field {
  int offset;  // from 0
  int width;
};

namespace players {
inline constexpr const char* kFile = "PLAYERS.DAT";
inline constexpr int kLength = 80;
inline constexpr Field kBbsName{0, 20};
inline constexpr Field kAlias{20, 20};
inline constexpr Field kLastVisit{40, 10};
inline constexpr Field kAbsence{50, 1};
inline constexpr Field kBlanks{51, 27};
inline constexpr Field kFiller{78, 2};
inline constexpr int kTextLength = 78;  // what the door reads of an entry
static_assert(kBbsName.offset + kBbsName.width == kAlias.offset);
static_assert(kAlias.offset + kAlias.width == kLastVisit.offset);
static_assert(kLastVisit.offset + kLastVisit.width == kAbsence.offset);
static_assert(kAbsence.offset + kAbsence.width == kBlanks.offset);
static_assert(kBlanks.offset + kBlanks.width == kTextLength);
static_assert(kFiller.offset == kTextLength && kFiller.offset + kFiller.width == kLength);
}  // namespace players

namespace progress {
inline constexpr int kLength = 240;
inline constexpr Field kAlias{0, 20};
inline constexpr int kLevels = qubix::kLevels;
inline constexpr int kStringWidth = kProgressLength;
inline constexpr int kFirstString = 20;  // offset of level 1's string
inline constexpr Field kBlanks{120, 120};
static_assert(kAlias.width == kFirstString);
static_assert(kFirstString + kLevels * kStringWidth == kBlanks.offset);
static_assert(kBlanks.offset + kBlanks.width == kLength);
}  // namespace progress

namespace scores {
inline constexpr const char* kFile = "Scores.Dat";
inline constexpr int kLength = 40;
inline constexpr int kRows = 20;
inline constexpr Field kName{0, 20};
inline constexpr Field kScore{20, 7};
inline constexpr Field kBlanks{27, 11};
inline constexpr Field kFiller{38, 2};
static_assert(kName.offset + kName.width == kScore.offset);
static_assert(kScore.offset + kScore.width == kBlanks.offset);
static_assert(kBlanks.offset + kBlanks.width == kFiller.offset);
static_assert(kFiller.offset + kFiller.width == kLength);
}  // namespace scores

namespace wall {
inline constexpr const char* kFile = "Wis-Wall.Dat";
inline constexpr int kLength = 80;
inline constexpr int kLines = 8;
inline constexpr Field kMessage{0, 44};
inline constexpr Field kSignature{44, 20};
inline constexpr Field kBlanks{64, 14};
inline constexpr Field kFiller{78, 2};
static_assert(kMessage.offset + kMessage.width == kSignature.offset);
static_assert(kSignature.offset + kSignature.width == kBlanks.offset);
static_assert(kBlanks.offset + kBlanks.width == kFiller.offset);
static_assert(kFiller.offset + kFiller.width == kLength);
}  // namespace wall

inline constexpr const char* kDateFile = "TheDate.Dat";
inline constexpr const char* kZoneSetList = "QUBIX.DAT";
inline constexpr const char* kDeletedMark = "DELETED";

// The field's bytes of a record (the record is at least as long as the field
// reaches).
std::string fieldOf(const std::string& record, Field field);
// The field's bytes with trailing blanks removed.
std::string fieldText(const std::string& record, Field field);
// Puts text, cut or blank-filled to the field's width, into the record.
void putField(std::string& record, Field field, const std::string& text);
// The first seven characters read "DELETED" in any case.
bool markedDeleted(const std::string& record);

// The whole of a record file as it is now. A missing file is created empty;
// a read error is a FileError.
std::string readRecordFile(Run& run, const std::string& name, int length);
// Number of records, a short last one included.
long recordsIn(const std::string& data, int length);
// Record n (from 1) of the file's bytes: zero bytes at or past the end, a
// short last record completed with zero bytes.
std::string recordOf(const std::string& data, long n, int length);

// The search of findProgress on a progress file's bytes: sets foundName,
// freeSlot and, when the alias is found, the progress strings. True when the
// alias was found (foundName alone cannot tell for the empty alias).
bool searchProgress(Run& run, const std::string& data, const std::string& alias);

}  // namespace qubix

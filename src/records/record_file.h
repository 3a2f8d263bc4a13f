#pragma once
// The door's record files, byte for byte, and the steps that read and write
// them. Their layouts as data and the codecs of their records are in
// core/record_codecs.h, the byte work they share in core/record_layout.h.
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

// Every read and write of a data file goes through this layer, one step at a
// time: a FileStep holds the file's lock and keeps the tick back while the
// step reads, changes and writes, and no step waits for a key. Record files
// are read in pieces of at most kPieceBytes, so no operation holds more of a
// file than that, whatever its size.
//
// Locks are taken in one order: the progress files (in the order of the
// zone-set list) before PLAYERS.DAT, never the other way round; the other
// files alone.

#include <functional>
#include <memory>
#include <string>

#include "core/record_codecs.h"
#include "core/record_layout.h"
#include "core/run.h"
#include "core/text.h"
#include "platform/files.h"
#include "terminal/tick.h"

namespace qubix {

// The two small text files beside the record files.
inline constexpr const char* kDateFile = "TheDate.Dat";
inline constexpr const char* kZoneSetList = "QUBIX.DAT";

// The most bytes of a record file read at once.
inline constexpr long kPieceBytes = 16 * 1024;
// Records of that length in one piece (at least one).
long recordsPerPiece(int length);

// One guarded, locked step on a data file: while alive the file is locked
// against the other nodes and a due tick waits (FileOperation). A step on a
// file this run already holds (an outer step) takes no second lock. Never
// alive across a key wait.
class FileStep {
 public:
  FileStep(Run& run, const std::string& name);
  ~FileStep();
  FileStep(const FileStep&) = delete;
  FileStep& operator=(const FileStep&) = delete;

 private:
  Run& run_;
  FileOperation operation_;
  std::string key_;
  std::unique_ptr<FileLock> lock_;  // null when an outer step holds the file
};

// Records 1 to count of a small record file (the wall, the score table) as
// they are now, read in one step: fewer at the end of the file. A missing
// file is created empty; a read error is a FileError.
std::string readFirstRecords(Run& run, const std::string& name, long count, int length);

// Reads the records of a file from record 1 to its end, one piece per step,
// and hands each to visit (under that piece's step) until visit returns
// false. A missing file is created empty. Returns the number of records
// passed over (the record visit stopped at included).
long scanRecords(Run& run, const std::string& name, int length,
                 const std::function<bool(long n, const std::string& record)>& visit);

// The same pass, each piece read, changed and written back in one step:
// change may alter a record (of the same length) and returns true when it
// did; the changed records of a piece are written with one write call.
// Records another node writes between two pieces are whole either way.
// With giveWay, after every kLongestHold seconds of work the lock is left
// free a little longer than a waiting node sleeps between its tries, so a
// long pass never keeps the other nodes out for more than about that.
void rewriteRecords(Run& run, const std::string& name, int length,
                    const std::function<bool(long n, std::string& record)>& change,
                    bool giveWay = false);
inline constexpr double kLongestHold = 0.010;

}  // namespace qubix

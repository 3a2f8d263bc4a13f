#pragma once
// Bulletins of the board for the BBS and its web page: the high scores, the
// wall and the number of players, in one layout written four ways.

#include <optional>
#include <string>
#include <vector>

#include "core/record_codecs.h"
#include "sysop_folder.h"

namespace qubix::sysop {

enum class BulletinFormat { Ansi, Text, Html, Json };

// The format of a name: "ans", "txt", "html" or "json"; nothing for another.
std::optional<BulletinFormat> bulletinFormat(const std::string& name);

// What a bulletin shows, read from the folder's files at once.
struct BoardSummary {
  std::string date;  // mm-dd-yyyy, when it was made
  std::vector<scores::Row> table;  // all twenty rows, best first
  std::vector<wall::Line> lines;    // eight lines, the oldest first
  int players = 0;                  // player entries that are not free
};
BoardSummary readSummary(DoorFolder& folder);

// ans: the door's colour sequences, code page 437, CR LF line ends. txt: the
// same without colours. html: one page in UTF-8 with the door's colours,
// nothing loaded from elsewhere, every text escaped. json: one document,
// texts in Unicode without colour codes beside their stored form.
std::string renderBulletin(const BoardSummary& summary, BulletinFormat format);

}  // namespace qubix::sysop

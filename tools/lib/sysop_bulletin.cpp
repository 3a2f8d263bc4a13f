#include "sysop_bulletin.h"

#include "core/colour_codes.h"
#include "core/record_codecs.h"
#include "core/text.h"
#include "records/record_file.h"
#include "sysop_text.h"

namespace qubix::sysop {
namespace {

const std::string kRule = "`6" + std::string(72, '-');

// The code character of a colour number 1..15, as the colour codes write it.
char codeOf(int colour) {
  static const char* const kCodes = "?123456789" "0!@#$%";
  return colour >= 1 && colour <= 15 ? kCodes[colour] : '7';
}

// A stored text rewritten with one code before each piece: shown the same,
// and safe to put other text after (a backquote that ends a stored text
// would take the next character as its code).
std::string canonical(const std::string& stored, char base) {
  std::string out = {'`', base};
  for (const ColourRun& run : colourRuns(stored)) {
    if (run.colour >= 0) out += {'`', codeOf(run.colour)};
    out += run.text;
  }
  return out;
}

size_t visibleLength(const std::string& stored) {
  size_t n = 0;
  for (const ColourRun& run : colourRuns(stored)) n += run.text.size();
  return n;
}

std::string padded(const std::string& stored, char base, size_t width) {
  std::string out = canonical(stored, base);
  size_t length = visibleLength(stored);
  return length < width ? out + std::string(width - length, ' ') : out;
}

// A row without name or score (a missing row's name is zero bytes).
bool emptyRow(const scores::Row& row) {
  return row.name.find_first_not_of(std::string(" \0", 2)) == std::string::npos && row.score == 0;
}

// The bulletin's lines, with colour codes.
std::vector<std::string> layout(const BoardSummary& s) {
  std::vector<std::string> lines;
  std::string count = std::to_string(s.players) + (s.players == 1 ? " player" : " players");
  lines.push_back(kRule);
  lines.push_back("`$ Qubix High Scores `7(" + count + ", " + s.date + ")");
  lines.push_back(kRule);
  for (size_t n = 0; n < s.table.size(); ++n) {
    const scores::Row& row = s.table[n];
    if (emptyRow(row)) continue;
    std::string place = std::to_string(n + 1);
    lines.push_back("`3" + std::string(3 - place.size(), ' ') + place + ". " + padded(row.name, '3', 20) +
                    "`3" + std::string(10 - std::min<size_t>(10, std::to_string(row.score).size()), ' ') +
                    std::to_string(row.score));
  }
  lines.push_back(kRule);
  lines.push_back("`$ The Wis-Wall");
  lines.push_back(kRule);
  for (const wall::Line& line : s.lines)
    lines.push_back(" " + padded(line.message, '%', 44) + "  " + canonical(line.signature, '$'));
  lines.push_back(kRule);
  return lines;
}

std::string withoutCodes(const std::string& line) {
  std::string out;
  for (const ColourRun& run : colourRuns(line)) out += run.text;
  return trimRight(out);
}

std::string ansi(const BoardSummary& s) {
  std::string out;
  for (const std::string& line : layout(s)) out += expandColourCodes(line) + kLineEnd;
  return out + "\x1b[0m";
}

std::string text(const BoardSummary& s) {
  std::string out;
  for (const std::string& line : layout(s)) out += withoutCodes(line) + kLineEnd;
  return out;
}

std::string html(const BoardSummary& s) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width\">\n<title>Qubix High Scores</title>\n"
      "<style>\nbody { background: #000000; color: #AAAAAA; margin: 1em; }\n"
      "pre { font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", monospace; font-size: 16px; "
      "line-height: 1.25; margin: 0; }\n";
  for (int c = 0; c < 16; ++c)
    out += ".c" + std::to_string(c) + " { color: " + cssColour(c) + "; }\n";
  out += "</style>\n</head>\n<body>\n<pre>\n";
  for (const std::string& line : layout(s)) out += htmlText(line) + "\n";
  return out + "</pre>\n</body>\n</html>\n";
}

std::string json(const BoardSummary& s) {
  Json rows = Json::array();
  for (size_t n = 0; n < s.table.size(); ++n) {
    Json row = Json::object();
    row.set("place", static_cast<int>(n + 1));
    setText(row, "name", s.table[n].name);
    row.set("score", static_cast<long long>(s.table[n].score));
    rows.push(std::move(row));
  }
  Json lines = Json::array();
  for (size_t n = 0; n < s.lines.size(); ++n) {
    Json line = Json::object();
    line.set("line", static_cast<int>(n + 1));
    setText(line, "message", s.lines[n].message);
    setText(line, "signature", s.lines[n].signature);
    lines.push(std::move(line));
  }
  Json out = Json::object();
  out.set("date", s.date);
  out.set("players", s.players);
  out.set("scores", std::move(rows));
  out.set("wall", std::move(lines));
  return out.dump();
}

}  // namespace

std::optional<BulletinFormat> bulletinFormat(const std::string& name) {
  if (name == "ans") return BulletinFormat::Ansi;
  if (name == "txt") return BulletinFormat::Text;
  if (name == "html") return BulletinFormat::Html;
  if (name == "json") return BulletinFormat::Json;
  return std::nullopt;
}

BoardSummary readSummary(DoorFolder& folder) {
  BoardSummary s;
  s.date = folder.run().io.clock.date();
  s.table = folder.scoreRows();
  s.lines = folder.wallLines();
  s.players = folder.playerCount();
  return s;
}

std::string renderBulletin(const BoardSummary& summary, BulletinFormat format) {
  switch (format) {
    case BulletinFormat::Ansi: return ansi(summary);
    case BulletinFormat::Text: return text(summary);
    case BulletinFormat::Html: return html(summary);
    case BulletinFormat::Json: return json(summary);
  }
  return "";
}

}  // namespace qubix::sysop

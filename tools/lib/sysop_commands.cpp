#include "sysop_commands.h"

#include <algorithm>
#include <functional>
#include <map>

#include "core/record_codecs.h"
#include "core/text.h"
#include "game/progress.h"
#include "records/high_scores.h"
#include "records/player_file.h"
#include "records/record_edits.h"
#include "records/record_file.h"
#include "sysop_text.h"

namespace qubix::sysop {
namespace {

// What the door puts before each kind of text on its screens: the colour
// a text without colour codes of its own is shown in.
constexpr const char* kNameColour = "`3";       // the high-score view
constexpr const char* kMessageColour = "`%";    // the wall
constexpr const char* kSignatureColour = "`$";  // the wall

size_t shownLength(const std::string& utf8) {
  size_t n = 0;
  for (unsigned char ch : utf8)
    if ((ch & 0xC0) != 0x80) ++n;
  return n;
}

std::string shownText(const std::string& stored, Shown shown) {
  return shown == Shown::Terminal ? terminalText(stored) : plainText(stored);
}

std::string rightAligned(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The argument as the door's bytes; an alias with a character the door
// cannot store matches nobody.
std::string aliasArgument(const std::string& argument) {
  std::optional<std::string> bytes = cp437Argument(argument);
  if (!bytes) throw SysopError("no player has the alias " + argument);
  return *bytes;
}

struct EntryRow {
  int record;
  players::Entry entry;
  bool free;  // "DELETED", or too short to be an entry
};

// Every record of PLAYERS.DAT, free ones too, read a piece at a time as the
// records layer reads it; none when the file is missing.
std::vector<EntryRow> entriesOf(DoorFolder& folder) {
  std::vector<EntryRow> rows;
  if (!folder.has(players::kFile)) return rows;
  scanRecords(folder.run(), players::kFile, players::kLength, [&rows](long n, const std::string& record) {
    rows.push_back({static_cast<int>(n), players::decode(record),
                    markedDeleted(record) || !players::holdsEntry(record)});
    return true;
  });
  return rows;
}

Json entryJson(const EntryRow& row) {
  Json out = Json::object();
  out.set("record", row.record);
  setText(out, "alias", row.entry.alias);
  setText(out, "bbsName", row.entry.bbsName);
  out.set("lastVisit", plainText(row.entry.lastVisit));
  out.set("absence", row.entry.absence);
  out.set("free", row.free);
  return out;
}

std::string listPlayers(const Invocation& call, DoorFolder& folder, Shown shown) {
  std::vector<EntryRow> rows = entriesOf(folder);
  Json list = Json::array();
  std::string text = "Record  Alias                 BBS name              Last visit  Absent\n";
  size_t listed = 0;
  for (const EntryRow& row : rows) {
    if (row.free && !call.all) continue;
    ++listed;
    list.push(entryJson(row));
    text += rightAligned(std::to_string(row.record), 6) + "  " + cell(row.entry.alias, 20, shown) +
            "  " + cell(row.entry.bbsName, 20, shown) + "  " + cell(row.entry.lastVisit, 10, Shown::Plain) +
            "  " + std::to_string(row.entry.absence) + (row.free ? "  (free)" : "") + "\n";
  }
  if (call.json) return Json::object().set("players", std::move(list)).dump();
  return text + std::to_string(listed) + (listed == 1 ? " entry" : " entries") + "\n";
}

// The entry of the player of the alias, matched as the door matches aliases.
EntryRow playerOf(DoorFolder& folder, const std::string& argument) {
  folder.need(players::kFile);
  std::optional<NumberedEntry> found = findPlayerByAlias(folder.run(), aliasArgument(argument));
  if (!found) throw SysopError("no player has the alias " + argument);
  return {static_cast<int>(found->number), found->entry, false};
}

// The rooms solved on each level of a zone set, as the game counts them in
// the progress the door's search finds for alias; nothing when the search
// finds none (or the zone set has no progress file yet).
struct SetProgress {
  int record = 0;
  std::vector<int> solved;  // per level
  int total = 0;
};

std::optional<SetProgress> progressOf(DoorFolder& folder, const ZoneSet& set, const std::string& alias,
                                      int levels) {
  if (!folder.has(set.progressFile)) return std::nullopt;
  Run& run = folder.run();
  run.player.progressFile = set.progressFile;
  findProgress(run, alias);
  if (run.player.foundName.empty()) return std::nullopt;
  SetProgress out;
  out.record = run.player.freeSlot;
  for (int level = 1; level <= levels; ++level) {
    int rooms = 0;
    for (int room = 1; room <= kRoomsPerLevel; ++room) rooms += roomSolved(run, level, room);
    out.solved.push_back(rooms);
    out.total += rooms;
  }
  return out;
}

// One zone set's part of the player command, as text and as JSON.
void describeSet(DoorFolder& folder, size_t index, const std::string& alias, Shown shown, std::string& text,
                 Json& sets) {
  const ZoneSet& set = folder.zoneSets()[index];
  std::string letter(1, static_cast<char>('A' + index));
  std::optional<int> levels = folder.levelCount(set);
  std::optional<SetProgress> found =
      progressOf(folder, set, alias, levels ? std::clamp(*levels, 1, kLevels) : kLevels);
  Json json = Json::object();
  json.set("letter", letter);
  setText(json, "title", set.title);
  json.set("progressFile", set.progressFile);
  json.set("levelCount", levels ? Json(*levels) : Json());
  json.set("record", found ? Json(found->record) : Json());
  Json solved = Json::array();
  std::string perLevel;
  for (int rooms : found ? found->solved : std::vector<int>{}) {
    solved.push(rooms);
    perLevel += " " + std::to_string(rooms);
  }
  json.set("solved", std::move(solved));
  json.set("roomsSolved", found ? found->total : 0);
  sets.push(std::move(json));
  text += "  " + letter + " " + cell(set.progressFile, 12, Shown::Plain) + " " + shownText(set.title, shown) +
          "\n      " +
          (found ? "rooms solved per level:" + perLevel + " (" + std::to_string(found->total) + " in all)"
                 : std::string("no progress yet")) +
          "\n";
}

std::string showPlayer(const Invocation& call, DoorFolder& folder, Shown shown) {
  EntryRow row = playerOf(folder, call.operands[0]);
  std::string text = "Player " + std::to_string(row.record) + ": " + shownText(row.entry.alias, shown) +
                     "\n  BBS name:   " + shownText(row.entry.bbsName, shown) +
                     "\n  Last visit: " + plainText(row.entry.lastVisit) +
                     "\n  Absent:     " + std::to_string(row.entry.absence) + " daily events\n";
  Json sets = Json::array();
  for (size_t i = 0; i < folder.zoneSets().size(); ++i) describeSet(folder, i, row.entry.alias, shown, text, sets);
  Json json = entryJson(row);
  json.set("zoneSets", std::move(sets));
  if (call.json) return Json::object().set("player", std::move(json)).dump();
  return text;
}

// The progress file of the zone set SET names: its letter or its progress
// file's name (with or without ".SAV"); "" for every zone set when it is not
// given.
std::string chosenFile(DoorFolder& folder, const std::vector<std::string>& operands) {
  const std::vector<ZoneSet>& sets = folder.zoneSets();
  if (operands.size() < 2) return "";
  std::string key = upperCase(operands[1]);
  for (size_t i = 0; i < sets.size(); ++i) {
    std::string file = upperCase(sets[i].progressFile);
    std::string stem = file.substr(0, file.size() - 4);
    if (key == std::string(1, static_cast<char>('A' + i)) || key == file || key == stem)
      return sets[i].progressFile;
  }
  throw SysopError("no zone set " + operands[1] + " in " + std::string(kZoneSetList) +
                   " (a letter A-" + std::string(1, static_cast<char>('A' + std::max<size_t>(sets.size(), 1) - 1)) +
                   " or a progress file's name)");
}

Json aliasJson(long record, const std::string& alias) {
  Json out = Json::object();
  out.set("record", record);
  setText(out, "alias", alias);
  return out;
}

std::string deletePlayer(const Invocation& call, DoorFolder& folder, Shown shown) {
  EntryRow row = playerOf(folder, call.operands[0]);
  folder.zoneSets();
  if (!retirePlayer(folder.run(), row.entry.alias))
    throw SysopError("no player has the alias " + call.operands[0]);
  if (call.json) return Json::object().set("deleted", aliasJson(row.record, row.entry.alias)).dump();
  return "Retired player " + std::to_string(row.record) + ": " + shownText(row.entry.alias, shown) + "\n";
}

std::string renamePlayerCommand(const Invocation& call, DoorFolder& folder, Shown shown) {
  folder.need(players::kFile);
  std::string from = aliasArgument(call.operands[0]);
  std::optional<std::string> to = cp437Argument(call.operands[1]);
  if (!to) throw SysopError("refused: " + call.operands[1] + " holds a character the door cannot store");
  folder.zoneSets();
  Rename done = renamePlayer(folder.run(), from, *to);
  switch (done.result) {
    case RenameResult::UnknownAlias:
      throw SysopError("no player has the alias " + call.operands[0]);
    case RenameResult::Refused:
      throw SysopError("refused: " + std::string(aliasFaultText(done.fault)));
    case RenameResult::Taken:
      throw SysopError("refused: another player has the alias " + call.operands[1]);
    case RenameResult::Renamed:
      break;
  }
  std::string stored = trimRight(*to);
  if (call.json) {
    Json out = aliasJson(done.entry, stored);
    setText(out, "oldAlias", done.oldAlias);
    return Json::object().set("renamed", std::move(out)).dump();
  }
  return "Renamed player " + std::to_string(done.entry) + ": " + shownText(done.oldAlias, shown) +
         " is now " + shownText(stored, shown) + "\n";
}

std::string resetPlayer(const Invocation& call, DoorFolder& folder, Shown shown) {
  EntryRow row = playerOf(folder, call.operands[0]);
  std::string file = chosenFile(folder, call.operands);
  int cleared = resetProgress(folder.run(), row.entry.alias, file);
  if (call.json) {
    Json out = aliasJson(row.record, row.entry.alias);
    out.set("recordsCleared", cleared);
    return Json::object().set("reset", std::move(out)).dump();
  }
  return "Cleared " + std::to_string(cleared) + " progress record" + (cleared == 1 ? "" : "s") + " of " +
         shownText(row.entry.alias, shown) + "\n";
}

Json lineJson(int n, const wall::Line& line) {
  Json out = Json::object();
  out.set("line", n);
  setText(out, "message", line.message);
  setText(out, "signature", line.signature);
  return out;
}

std::string lineText(int n, const wall::Line& line, Shown shown) {
  return std::to_string(n) + "  " + cell(kMessageColour + line.message, 44, shown) + "  " +
         shownText(kSignatureColour + line.signature, shown) + "\n";
}

std::string listWall(const Invocation& call, DoorFolder& folder, Shown shown) {
  Json lines = Json::array();
  std::string text;
  int n = 0;
  for (const wall::Line& line : folder.wallLines()) {
    lines.push(lineJson(++n, line));
    text += lineText(n, line, shown);
  }
  if (call.json) return Json::object().set("wall", std::move(lines)).dump();
  return text;
}

// Line or row N: SysopError when it is no number in 1..most.
int numberIn(const std::string& operand, int most, const char* what) {
  std::optional<long> n = wholeNumber(operand);
  if (!n || *n < 1 || *n > most)
    throw SysopError(std::string("no ") + what + " " + operand + " (" + what + "s are 1-" + std::to_string(most) + ")");
  return static_cast<int>(*n);
}

std::string deleteLine(const Invocation& call, DoorFolder& folder, Shown shown) {
  int n = numberIn(call.operands[0], wall::kLines, "line");
  folder.need(wall::kFile);
  std::optional<wall::Line> gone = deleteWallLine(folder.run(), n);
  if (!gone) throw SysopError("no line " + call.operands[0]);
  if (call.json) return Json::object().set("deleted", lineJson(n, *gone)).dump();
  return "Deleted " + lineText(n, *gone, shown);
}

std::string clearLines(const Invocation& call, DoorFolder& folder, Shown) {
  folder.need(wall::kFile);
  clearWall(folder.run());
  if (call.json) return Json::object().set("cleared", true).dump();
  return "The wall is empty.\n";
}

Json rowJson(int n, const scores::Row& row) {
  Json out = Json::object();
  out.set("place", n);
  setText(out, "name", row.name);
  out.set("score", static_cast<long long>(row.score));
  return out;
}

std::string rowText(int n, const scores::Row& row, Shown shown) {
  return rightAligned(std::to_string(n), 2) + "  " + cell(kNameColour + row.name, 20, shown) + " " +
         rightAligned(std::to_string(row.score), 8) + "\n";
}

std::string listScores(const Invocation& call, DoorFolder& folder, Shown shown) {
  Json rows = Json::array();
  std::string text;
  int n = 0;
  for (const scores::Row& row : folder.scoreRows()) {
    rows.push(rowJson(++n, row));
    text += rowText(n, row, shown);
  }
  if (call.json) return Json::object().set("scores", std::move(rows)).dump();
  return text;
}

std::string deleteRow(const Invocation& call, DoorFolder& folder, Shown shown) {
  int n = numberIn(call.operands[0], scores::kRows, "row");
  folder.need(scores::kFile);
  std::optional<scores::Row> gone = deleteScoreRow(folder.run(), n);
  if (!gone) throw SysopError("no row " + call.operands[0]);
  if (call.json) return Json::object().set("deleted", rowJson(n, *gone)).dump();
  return "Deleted " + rowText(n, *gone, shown);
}

std::string resetTable(const Invocation& call, DoorFolder& folder, Shown) {
  writeDefaultScores(folder.run());
  if (call.json) return Json::object().set("reset", true).dump();
  return "The high-score table is as a new installation's.\n";
}

using Command = std::function<std::string(const Invocation&, DoorFolder&, Shown)>;

const std::map<std::string, Command>& commands() {
  static const std::map<std::string, Command> table{
      {"players", listPlayers},   {"player", showPlayer},        {"delete", deletePlayer},
      {"rename", renamePlayerCommand}, {"reset", resetPlayer},   {"wall", listWall},
      {"wall delete", deleteLine}, {"wall clear", clearLines},   {"scores", listScores},
      {"scores delete", deleteRow}, {"scores reset", resetTable},
  };
  return table;
}

}  // namespace

std::optional<long> wholeNumber(const std::string& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  return std::stol(text);
}

std::string cell(const std::string& stored, size_t width, Shown shown) {
  size_t length = shownLength(plainText(stored));
  std::string out = shownText(stored, shown);
  if (length < width) out += std::string(width - length, ' ');
  return out;
}

std::string runCommand(const Invocation& call, DoorFolder& folder, Shown shown) {
  auto command = commands().find(call.command);
  if (command == commands().end()) throw UsageError("unknown command " + call.command);
  try {
    return command->second(call, folder, shown);
  } catch (const FileError& e) {
    throw SysopError(e.what());
  }
}

}  // namespace qubix::sysop

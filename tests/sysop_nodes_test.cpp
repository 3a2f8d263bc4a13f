// Eight nodes adding wall lines, scores and players while the sysop's tool
// takes wall lines, score rows and players out of the same folder: nothing
// that was not taken out is lost, nothing taken out comes back, and no
// record is torn.

#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "core/record_codecs.h"
#include "core/text.h"
#include "platform/dir_files.h"
#include "records/default_files.h"
#include "records/high_scores.h"
#include "records/player_file.h"
#include "records/record_file.h"
#include "support/flow_door.h"
#include "support/program.h"
#include "visit/wall.h"

namespace qubix::test {
namespace {

const std::string kTool = std::string(QUBIX_BINARY_DIR) + "/qubix-sysop";
constexpr int kNodes = 8, kRounds = 8, kVictims = 16;

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string victim(int v) { return "Victim " + std::to_string(v); }
std::string message(int node, int round) { return "m" + std::to_string(node) + "-" + std::to_string(round); }
std::string signature(int node, int round) { return "s" + std::to_string(node) + "-" + std::to_string(round); }
std::string scorer(int node, int round) { return "p" + std::to_string(node) + "-" + std::to_string(round); }
// Higher in each later round, so a node's later scores beat its earlier ones.
std::int32_t points(int node, int round) { return 1000 * (round + 1) + node; }

// One node: each round a wall line through the wall's screen, a score
// offered to the table, and in the first round a new player.
int playNode(const std::string& folder, int node) {
  NodeDoor door(folder);
  for (int round = 0; round < kRounds; ++round) {
    door.run.player.alias = "Node" + std::to_string(node);
    door.keys({"A"});
    door.line(message(node, round));
    door.line(signature(node, round));
    door.keys({"Q"});
    showWall(door.run);
    door.run.player.alias = scorer(node, round);
    door.run.player.score = points(node, round);
    recordScore(door.run);
    if (round == 0 && addPlayer(door.run, "Caller " + std::to_string(node), "Newcomer " + std::to_string(node)) == 0)
      return 1;
  }
  return 0;
}

// What the tool printed it took out, from its JSON: the raw texts.
std::vector<std::string> rawTexts(const std::string& json, const std::string& key) {
  std::vector<std::string> found;
  std::regex field("\"" + key + "Raw\": \"([^\"]*)\"");
  for (std::sregex_iterator it(json.begin(), json.end(), field), end; it != end; ++it)
    found.push_back((*it)[1]);
  return found;
}

// The sysop at work: a wall line, a score row and a player taken out, round
// after round. Appends what each command printed to out, and the time each
// wall deletion had ended by to ends.
int sysopAtWork(const std::string& folder, const std::string& out, const std::string& ends) {
  std::ofstream times(ends);
  for (int round = 0; round < kVictims; ++round) {
    std::string base = test::programShellCommand(kTool) + " -d '" + folder + "' ";
    std::string line = std::to_string(1 + (round * 3) % 8), row = std::to_string(1 + round % 6);
    for (const std::string& command : {"wall delete " + line + " --json", "scores delete " + row + " --json",
                                       "delete 'Victim " + std::to_string(round) + "' --json"}) {
      if (std::system((base + command + " >>'" + out + "' 2>&1").c_str()) != 0) return 1;
      if (command.starts_with("wall")) times << std::fixed << now() << "\n" << std::flush;
    }
  }
  return 0;
}

// The wall's messages, top first, blank ones left out.
std::vector<std::string> wallMessages(const std::string& data) {
  std::vector<std::string> out;
  for (int n = 1; n <= wall::kLines; ++n) {
    std::string text = trimRight(wall::decode(recordOf(data, n, wall::kLength)).message);
    if (!text.empty()) out.push_back(text);
  }
  return out;
}

// Reads the wall under its lock, over and over while the others work, each
// reading with the time it began.
struct WallSnapshot {
  double at;
  std::vector<std::string> lines;
};

int watchWall(const std::string& folder, const std::string& out, const std::string& done) {
  DirFiles files(folder);
  std::ofstream log(out);
  for (int reading = 0; reading < 1000000; ++reading) {
    // Each of the others leaves a byte in done when it is through.
    std::ifstream finished(done, std::ios::binary | std::ios::ate);
    bool last = finished && finished.tellg() >= kNodes + 1;
    double at = now();
    std::string data;
    {
      auto lock = files.lock(wall::kFile);
      data = files.readFile(wall::kFile).value_or("");
    }
    log << std::fixed << at;
    for (const std::string& line : wallMessages(data)) log << "\t" << line;
    log << "\n";
    if (last) break;
    ::usleep(500);
  }
  return 0;
}

std::vector<WallSnapshot> snapshotsOf(const std::string& text) {
  std::vector<WallSnapshot> out;
  std::istringstream in(text);
  std::string row;
  while (std::getline(in, row)) {
    WallSnapshot s;
    std::istringstream fields(row);
    std::string field;
    std::getline(fields, field, '\t');
    s.at = std::stod(field);
    while (std::getline(fields, field, '\t')) s.lines.push_back(field);
    out.push_back(std::move(s));
  }
  return out;
}

// For each writer, its texts in the order written: what is left of them must
// be the newest, for what is pushed off is always the oldest.
void expectOnlyTheOldestGone(const std::vector<std::vector<std::string>>& writers, const std::set<std::string>& kept,
                             const std::set<std::string>& deleted, const char* what) {
  for (const std::vector<std::string>& written : writers) {
    bool seen = false;
    for (const std::string& text : written) {
      if (kept.count(text)) seen = true;
      else if (seen && !deleted.count(text)) ADD_FAILURE() << what << " " << text << " lost behind an older one";
    }
  }
}

TEST(SysopNodes, NodesAndTheToolLoseNothingAndTearNoRecord) {
  TempDir folder;
  folder.write("QX.MOD", readSourceFile("tests/data/flow/QX.MOD"));
  folder.write("DEFAULT.DAT", readSourceFile("tests/data/flow/DEFAULT.DAT"));
  folder.write(wall::kFile, defaultWall());
  folder.write(kZoneSetList, defaultZoneSetList());
  folder.write(scores::kFile, defaultScores());
  std::string players, saved;
  for (int v = 0; v < kVictims; ++v) {
    players += players::encode({"BBS " + victim(v), victim(v), "12-01-2026", 1});
    saved += progress::encode({victim(v), {"1        "}});
  }
  folder.write(players::kFile, players);
  folder.write("DEFAULT.SAV", saved);
  TempDir scratch;
  const std::string printed = scratch.file("printed"), ends = scratch.file("ends"),
                    watched = scratch.file("watched"), done = scratch.file("done");

  // Eight nodes, the sysop, and one more process that watches the wall
  // until the others are done.
  std::vector<int> statuses = runNodes(kNodes + 2, [&](int i) {
    if (i == kNodes + 1) return watchWall(folder.path(), watched, done);
    // The watcher is told however the process ends.
    struct Through {
      const std::string& done;
      ~Through() { std::ofstream(done, std::ios::app) << 'x'; }
    } through{done};
    return i < kNodes ? playNode(folder.path(), i) : sysopAtWork(folder.path(), printed, ends);
  });
  for (int i = 0; i <= kNodes + 1; ++i) EXPECT_EQ(statuses.at(static_cast<size_t>(i)), 0) << "process " << i;
  std::string log = scratch.read("printed");

  // The wall: whole lines only, each once; none that was taken out.
  std::set<std::string> deletedLines;
  for (const std::string& raw : rawTexts(log, "message")) deletedLines.insert(trimRight(raw));
  std::string wallFile = folder.read(wall::kFile);
  ASSERT_EQ(wallFile.size(), 640u);
  std::set<std::string> kept;
  for (int n = 1; n <= wall::kLines; ++n) {
    wall::Line line = wall::decode(recordOf(wallFile, n, wall::kLength));
    std::string text = trimRight(line.message), sign = trimRight(line.signature);
    std::smatch m;
    if (std::regex_match(text, m, std::regex("m([0-9]+)-([0-9]+)"))) {
      EXPECT_EQ(sign, "s" + m[1].str() + "-" + m[2].str()) << "torn line " << n;
    } else if (!text.empty()) {
      EXPECT_EQ(sign, "`$T`6he `$A`6uthor") << "torn line " << n;
    }
    if (text.empty()) continue;
    EXPECT_TRUE(kept.insert(text).second) << "line twice: " << text;
    EXPECT_FALSE(deletedLines.count(text)) << "a line taken out came back: " << text;
  }
  std::vector<std::vector<std::string>> wallWriters(kNodes);
  for (int node = 0; node < kNodes; ++node)
    for (int round = 0; round < kRounds; ++round) wallWriters[static_cast<size_t>(node)].push_back(message(node, round));
  std::vector<std::string> defaults;
  for (int n = 1; n <= wall::kLines; ++n)
    defaults.push_back(trimRight(wall::decode(recordOf(defaultWall(), n, wall::kLength)).message));
  wallWriters.push_back(defaults);
  expectOnlyTheOldestGone(wallWriters, kept, deletedLines, "wall line");
  EXPECT_EQ(rawTexts(log, "message").size(), static_cast<size_t>(kVictims));

  // As the watcher saw the wall: a line taken out never shows again once
  // its deletion has ended; a line that leaves without being taken out was
  // pushed off the top, so every line above it has left too.
  std::vector<WallSnapshot> seen = snapshotsOf(scratch.read("watched"));
  EXPECT_GT(seen.size(), 1u);
  std::vector<std::string> deletions = rawTexts(log, "message");
  std::istringstream endTimes(scratch.read("ends"));
  for (const std::string& raw : deletions) {
    double ended = 0;
    endTimes >> ended;
    std::string text = trimRight(raw);
    if (text.empty()) continue;
    for (const WallSnapshot& s : seen)
      if (s.at > ended && std::find(s.lines.begin(), s.lines.end(), text) != s.lines.end())
        ADD_FAILURE() << "the deleted line " << text << " showed again";
  }
  for (size_t k = 1; k < seen.size(); ++k) {
    const std::vector<std::string>& before = seen[k - 1].lines;
    const std::vector<std::string>& after = seen[k].lines;
    auto shows = [&after](const std::string& t) { return std::find(after.begin(), after.end(), t) != after.end(); };
    for (size_t p = 0; p < before.size(); ++p) {
      if (shows(before[p]) || deletedLines.count(before[p])) continue;
      for (size_t q = 0; q < p; ++q)
        if (shows(before[q])) ADD_FAILURE() << "the line " << before[p] << " was lost below " << before[q];
    }
  }

  // The scores: best first, whole rows only, each once; none taken out.
  std::vector<std::string> takenOut = rawTexts(log, "name");
  std::set<std::string> deletedRows(takenOut.begin(), takenOut.end());
  ScoreTable table;
  {
    NodeDoor reader(folder.path());
    table = loadScores(reader.run);
  }
  std::set<std::string> rows;
  for (size_t n = 0; n < 20; ++n) {
    if (n > 0) {
      EXPECT_GE(table.scores[n - 1], table.scores[n]) << "row " << n + 1;
    }
    std::smatch m;
    const std::string& name = table.names[n];
    if (std::regex_match(name, m, std::regex("p([0-9]+)-([0-9]+)"))) {
      EXPECT_EQ(table.scores[n], points(std::stoi(m[1]), std::stoi(m[2]))) << "torn row " << n + 1;
    }
    if (name.empty()) continue;
    EXPECT_TRUE(rows.insert(name).second) << "row twice: " << name;
    EXPECT_FALSE(deletedRows.count(name)) << "a row taken out came back: " << name;
  }
  std::vector<std::vector<std::string>> scoreWriters(kNodes);
  for (int node = 0; node < kNodes; ++node)
    for (int round = 0; round < kRounds; ++round) scoreWriters[static_cast<size_t>(node)].push_back(scorer(node, round));
  expectOnlyTheOldestGone(scoreWriters, rows, deletedRows, "score");
  EXPECT_EQ(takenOut.size(), static_cast<size_t>(kVictims));

  // The players: every newcomer once, every victim retired, no entry torn.
  std::string entries = folder.read(players::kFile);
  std::map<std::string, int> aliases;
  for (long n = 1; n <= recordsIn(entries, players::kLength); ++n) {
    std::string record = recordOf(entries, n, players::kLength);
    if (markedDeleted(record)) continue;
    players::Entry entry = players::decode(record);
    ++aliases[entry.alias];
    std::smatch m;
    if (std::regex_match(entry.alias, m, std::regex("Newcomer ([0-9]+)"))) {
      EXPECT_EQ(entry.bbsName, "Caller " + m[1].str()) << "torn entry " << n;
    }
  }
  for (int node = 0; node < kNodes; ++node) EXPECT_EQ(aliases["Newcomer " + std::to_string(node)], 1) << node;
  for (int v = 0; v < kVictims; ++v) EXPECT_EQ(aliases.count(victim(v)), 0u) << victim(v);
  EXPECT_EQ(aliases.size(), static_cast<size_t>(kNodes));
}

}  // namespace
}  // namespace qubix::test

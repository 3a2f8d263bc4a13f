// Sign-ups on several BBS nodes at once: real processes on one folder, each
// with its own door. Every caller gets an entry of their own, none is torn,
// and a name is never given out twice.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/session_state.h"
#include "support/flow_door.h"
#include "terminal/output.h"
#include "visit/signup.h"

namespace qubix::test {
namespace {

using test::kToday;

const std::string kPlayers = "PLAYERS.DAT";

std::string entry(const std::string& bbs, const std::string& alias, const std::string& date,
                  const std::string& count) {
  return recordText(padText(bbs, 20) + padText(alias, 20) + padText(date, 10) + count, 78, 80);
}

std::vector<std::string> recordsOf(const std::string& file) {
  std::vector<std::string> records;
  for (size_t at = 0; at < file.size(); at += 80) records.push_back(file.substr(at, 80));
  return records;
}

// A caller who reads the pages, asks for alias and, when it is taken, leaves
// with Enter at the next prompt. 0: signed up; 1: left; 2: anything else.
int signUpOnANode(const std::string& folder, const std::string& bbs, const std::string& alias) {
  NodeDoor door(folder);
  door.run.session.bbsName = bbs;
  door.keys({"Y", "Y", "Y", "Y"});
  door.line(alias);
  door.keys({"Y"});
  door.line("");
  door.keys({" "});
  RunEnd end = runGuarded(door.run, [&] { signUp(door.run); });
  if (end.reason == EndReason::Returned && door.run.player.alias == alias) return 0;
  return end.reason == EndReason::HangUp ? 1 : 2;
}

struct Folder {
  Folder() { dir.write("QX.MOD", readSourceFile("tests/data/flow/QX.MOD")); }
  TempDir dir;
};

TEST(SignUpNodes, ManyCallersAtOnceEachGetTheirOwnEntry) {
  Folder folder;
  const int callers = 12;
  std::vector<int> statuses = runNodes(callers, [&](int i) {
    return signUpOnANode(folder.dir.path(), "Caller " + std::to_string(i),
                         "Player" + std::to_string(i));
  });
  for (int i = 0; i < callers; ++i) EXPECT_EQ(statuses.at(static_cast<size_t>(i)), 0) << i;

  std::string file = folder.dir.read(kPlayers);
  ASSERT_EQ(file.size(), 80u * callers);
  std::set<std::string> expected, found;
  for (int i = 0; i < callers; ++i)
    expected.insert(entry("Caller " + std::to_string(i), "Player" + std::to_string(i), kToday, "0"));
  for (const std::string& r : recordsOf(file)) found.insert(r);
  EXPECT_EQ(found, expected);
}

TEST(SignUpNodes, FreeSlotsAreSharedOutOneEach) {
  Folder folder;
  const std::string keepA = entry("Keeper A", "StaysA", "12-01-2026", "2");
  const std::string keepB = entry("Keeper B", "StaysB", "12-01-2026", "4");
  const std::string freed = entry("DELETED", "", "", "1");
  folder.dir.write(kPlayers, keepA + freed + freed + keepB + freed + freed);
  const int callers = 8;
  std::vector<int> statuses = runNodes(callers, [&](int i) {
    return signUpOnANode(folder.dir.path(), "Caller " + std::to_string(i),
                         "Player" + std::to_string(i));
  });
  for (int i = 0; i < callers; ++i) EXPECT_EQ(statuses.at(static_cast<size_t>(i)), 0) << i;

  std::vector<std::string> records = recordsOf(folder.dir.read(kPlayers));
  ASSERT_EQ(records.size(), 10u);  // four free slots reused, four entries added
  EXPECT_EQ(records[0], keepA);
  EXPECT_EQ(records[3], keepB);
  std::set<std::string> expected, found;
  for (int i = 0; i < callers; ++i)
    expected.insert(entry("Caller " + std::to_string(i), "Player" + std::to_string(i), kToday, "0"));
  for (size_t n = 0; n < records.size(); ++n)
    if (n != 0 && n != 3) found.insert(records[n]);
  EXPECT_EQ(found, expected);
}

TEST(SignUpNodes, OneNameAskedForOnSeveralNodesGoesToOneCaller) {
  Folder folder;
  const int callers = 6;
  std::vector<int> statuses = runNodes(callers, [&](int i) {
    return signUpOnANode(folder.dir.path(), "Caller " + std::to_string(i), "Solo");
  });
  std::map<int, int> outcomes;
  for (int s : statuses) ++outcomes[s];
  EXPECT_EQ(outcomes[0], 1);
  EXPECT_EQ(outcomes[1], callers - 1);

  std::vector<std::string> records = recordsOf(folder.dir.read(kPlayers));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].substr(20, 20), padText("Solo", 20));
}

}  // namespace
}  // namespace qubix::test

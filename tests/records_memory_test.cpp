// What a visit holds in memory does not grow with the players file: a
// returning caller at the end of 200,000 entries reaches the main menu with
// at most half as much again as at the end of 10. Every allocation of this
// program is counted (support/counting_allocator.h replaces operator new), so
// the figure is the bytes the door asked for, not the noise of the process's
// resident size.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/counting_allocator.h"
#include "support/flow_door.h"
#include "visit/main_flow.h"

namespace qubix::test {
namespace {

std::string playerEntry(const std::string& bbs, const std::string& alias) {
  return recordText(padText(bbs, 20) + padText(alias, 20) + padText("11-30-2026", 10) + "2", 78,
                    80);
}

// The peak of the bytes allocated while a returning caller, whose entry is
// the last of `players`, goes from the door's start to "Q" at the main menu.
std::size_t peakAtTheMainMenu(long players) {
  FlowDoor door;
  door.run.session.localIndicator = 0;
  door.run.session.bbsName.clear();
  door.run.player.alias.clear();
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(players) * 80);
  for (long n = 1; n < players; ++n)
    bytes += playerEntry("Caller " + std::to_string(n), "Alias " + std::to_string(n));
  bytes += playerEntry("Last Caller", "Last");
  door.dir.write("PLAYERS.DAT", bytes);
  bytes = std::string();
  door.dir.write("TheDate.Dat", kToday + "\r\n");
  door.line("Last Caller");
  door.keys({" ", " ", "Q"});
  RunEnd end{};
  std::size_t peak = peakBytesDuring([&] { end = door.finish([&] { runDoor(door.run, "LOC"); }); });
  EXPECT_EQ(end.reason, EndReason::HangUp) << end.message;
  EXPECT_EQ(door.run.player.alias, "Last") << "the caller was found";
  EXPECT_TRUE(door.console.everShowed("[QX9]")) << "the main menu was reached";
  return peak;
}

TEST(VisitMemory, TwoHundredThousandPlayersCostAtMostHalfAgainWhatTenDo) {
  std::size_t few = peakAtTheMainMenu(10);
  std::size_t many = peakAtTheMainMenu(200000);
  ASSERT_GT(few, 0u);
  std::printf("peak: %zu bytes with 10 players, %zu with 200,000\n", few, many);
  EXPECT_LE(many * 2, few * 3) << few << " bytes at the peak with 10 players, " << many
                               << " with 200,000";
}

}  // namespace
}  // namespace qubix::test

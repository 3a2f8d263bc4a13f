// What a visit holds in memory does not grow with the players file: a
// returning caller at the end of 200,000 entries reaches the main menu with
// at most half as much again as at the end of 10. Every allocation of this
// program is counted (operator new is replaced here), so the figure is the
// bytes the door asked for, not the noise of the process's resident size.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "support/flow_door.h"
#include "visit/main_flow.h"

namespace {

// Bytes allocated through operator new now, and the most since the last
// reset.
std::size_t liveBytes = 0;
std::size_t peakBytes = 0;

// Each block carries its size in front, so delete knows what it gives back.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* allocate(std::size_t size) {
  void* block = std::malloc(size + kHeader);
  if (!block) throw std::bad_alloc();
  *static_cast<std::size_t*>(block) = size;
  liveBytes += size;
  if (liveBytes > peakBytes) peakBytes = liveBytes;
  return static_cast<char*>(block) + kHeader;
}

void release(void* pointer) noexcept {
  if (!pointer) return;
  void* block = static_cast<char*>(pointer) - kHeader;
  liveBytes -= *static_cast<std::size_t*>(block);
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* pointer) noexcept { release(pointer); }
void operator delete[](void* pointer) noexcept { release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { release(pointer); }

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
  std::size_t before = liveBytes;
  peakBytes = liveBytes;
  RunEnd end = door.finish([&] { runDoor(door.run, "LOC"); });
  std::size_t peak = peakBytes - before;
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

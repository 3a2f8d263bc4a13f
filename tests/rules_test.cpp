// The rules of the puzzle on game states built by hand: neighbours, the touch
// table, shifts with their points, and the judgement.

#include "core/rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/room_file.h"

namespace qubix {
namespace {

// A board from up to twelve rows of up to twenty cells (the rest blank) and
// the phase characters of zones A, B, C, ...
GameState makeRoom(const std::vector<std::string>& rows, const std::string& phases) {
  GameState game;
  game.boardText.assign(kCells, ' ');
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) game.boardText[r * kBoardColumns + c] = rows[r][c];
  game.phaseText.assign(kRoomRecord, ' ');
  game.phaseText.replace(0, phases.size(), phases);
  buildTouchTable(game);
  return game;
}

std::vector<int> touchList(const GameState& game, char zone) {
  std::vector<int> list;
  for (int slot : game.touch[static_cast<size_t>(zoneNumber(zone))])
    if (slot != 0) list.push_back(slot);
  return list;
}

std::string phasesOf(const GameState& game, int zones) { return game.phaseText.substr(0, zones); }

// Zone A: rows 2-3, columns 3-6; B: rows 2-3, columns 9-12; C: row 4,
// columns 3-12.
const std::vector<std::string> kWorkedBoard = {
    "",
    "  AAAA  BBBB",
    "  AAAA  BBBB",
    "  CCCCCCCCCC",
};

TEST(Rules, WorkedExampleTouchLists) {
  GameState game = makeRoom(kWorkedBoard, "212");
  EXPECT_EQ(touchList(game, 'A'), std::vector<int>{3});
  EXPECT_EQ(touchList(game, 'B'), std::vector<int>{3});
  EXPECT_EQ(touchList(game, 'C'), (std::vector<int>{1, 2}));
  EXPECT_EQ(judgeBoard(game), Judgement::Playing);
}

TEST(Rules, WorkedExampleShifts) {
  struct Case {
    char key;
    int points;
    std::string phases;
    Judgement judgement;
  };
  for (const Case& c : std::vector<Case>{
           {'A', 12, "111", Judgement::Solved},
           {'C', 14, "101", Judgement::Lost},
       }) {
    SCOPED_TRACE(c.key);
    GameState game = makeRoom(kWorkedBoard, "212");
    EXPECT_EQ(shiftZone(game, static_cast<unsigned char>(c.key)), c.points);
    EXPECT_EQ(phasesOf(game, 3), c.phases);
    EXPECT_EQ(judgeBoard(game), c.judgement);
  }
}

TEST(Rules, NeighboursFollowReadingOrder) {
  struct Case {
    int cell;
    int above, below, left, right;
  };
  for (const Case& c : std::vector<Case>{
           {1, 0, 21, 0, 2},
           {20, 0, 40, 19, 21},
           {21, 1, 41, 20, 22},
           {220, 200, 240, 219, 221},
           {221, 201, 0, 220, 222},
           {240, 220, 0, 239, 0},
       }) {
    SCOPED_TRACE(c.cell);
    EXPECT_EQ(neighbourCell(c.cell, Side::Above), c.above);
    EXPECT_EQ(neighbourCell(c.cell, Side::Below), c.below);
    EXPECT_EQ(neighbourCell(c.cell, Side::Left), c.left);
    EXPECT_EQ(neighbourCell(c.cell, Side::Right), c.right);
  }
}

// One case of a shift: the board, the starting phases, the key, and what
// follows (points -1: the key is ignored and nothing changes).
struct ShiftCase {
  const char* name;
  std::vector<std::string> rows;
  std::string phases;
  unsigned char key;
  int points;
  std::string after;
  Judgement judgement;
};

class ShiftRules : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(ShiftRules, PhasesPointsAndJudgement) {
  const ShiftCase& c = GetParam();
  GameState game = makeRoom(c.rows, c.phases);
  EXPECT_EQ(shiftZone(game, c.key), c.points);
  EXPECT_EQ(phasesOf(game, static_cast<int>(c.after.size())), c.after);
  EXPECT_EQ(judgeBoard(game), c.judgement);
}

// Zone A in row 2, columns 1-12, under twelve one-cell zones B..M in row 1:
// A finds B..K first and has no room left for L and M.
const std::vector<std::string> kTwelveNeighbours = {"BCDEFGHIJKLM", "AAAAAAAAAAAA"};

INSTANTIATE_TEST_SUITE_P(
    Cases, ShiftRules,
    ::testing::Values(
        // Cell 20 (end of row 1) and cell 21 (start of row 2) touch.
        ShiftCase{"wrap_20_to_21", {"                   A", "B"}, "22", 'A', 12, "11",
                  Judgement::Solved},
        ShiftCase{"wrap_21_to_20", {"                   A", "B"}, "22", 'B', 12, "11",
                  Judgement::Solved},
        // Cell 40 and cell 41 do not touch cell 20 or 21 sideways.
        ShiftCase{"no_touch_across_gap", {"                   A", " B"}, "22", 'A', 10, "12",
                  Judgement::Playing},
        ShiftCase{"ten_slot_cap_leaves_last_two", kTwelveNeighbours, "6222222222222", 'A', 30,
                  "5111111111122", Judgement::Playing},
        ShiftCase{"eleventh_neighbour_still_lowers_the_zone", kTwelveNeighbours,
                  "6222222222222", 'L', 16, "5222222222111", Judgement::Playing},
        ShiftCase{"mixed_touching_phases", {"BAC", " D"}, "3257", 'A', 14, "2147",
                  Judgement::Playing},
        ShiftCase{"shift_at_phase_one_loses", {"A B"}, "12", 'A', 10, "02", Judgement::Lost},
        ShiftCase{"touching_phase_one_loses", {"AB"}, "31", 'A', 12, "20", Judgement::Lost},
        ShiftCase{"phase_zero_is_inert", {"AB"}, "02", 'A', -1, "02", Judgement::Lost},
        ShiftCase{"phase_seven_is_inert", {"AB"}, "72", 'A', -1, "72", Judgement::Playing},
        ShiftCase{"phase_eight_is_inert", {"AB"}, "82", 'A', -1, "82", Judgement::Playing},
        ShiftCase{"phase_nine_is_inert", {"AB"}, "92", 'A', -1, "92", Judgement::Playing},
        ShiftCase{"non_digit_phase_is_inert", {"AB"}, "x2", 'A', -1, "x2", Judgement::Lost},
        ShiftCase{"blank_phase_is_inert", {"AB"}, " 2", 'A', -1, " 2", Judgement::Lost},
        ShiftCase{"touched_non_digit_is_left", {"AB"}, "2?", 'A', 10, "1?", Judgement::Lost},
        ShiftCase{"letter_off_board_still_shifts", {"A"}, "2 4", 'C', 10, "2 3",
                  Judgement::Playing},
        ShiftCase{"lower_case_key", {"AB"}, "22", 'a', 12, "11", Judgement::Solved},
        ShiftCase{"lower_case_cells_are_the_zone", {"ab", "AB"}, "22", 'B', 12, "11",
                  Judgement::Solved},
        ShiftCase{"digit_key_ignored", {"AB"}, "22", '5', -1, "22", Judgement::Playing},
        ShiftCase{"bracket_key_ignored", {"AB"}, "22", '[', -1, "22", Judgement::Playing},
        ShiftCase{"high_byte_key_ignored", {"AB"}, "22", 0xC1, -1, "22", Judgement::Playing},
        ShiftCase{"escape_key_ignored", {"AB"}, "22", 27, -1, "22", Judgement::Playing}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Rules, TouchTableTable) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    char zone;
    std::vector<int> list;
  };
  for (const Case& c : std::vector<Case>{
           // Listed once however many cells touch, and never itself.
           {"once_each", {"AAA", "BBB"}, 'A', {2}},
           {"order_of_discovery", {" C", "BAD", " E"}, 'A', {3, 5, 2, 4}},
           // Separate areas of one letter are one zone.
           {"split_zone", {"CA  C", "    B"}, 'C', {1, 2}},
           {"high_bytes_are_empty", {"A\xC1" "B"}, 'A', {}},
           {"no_zones", {}, 'A', {}},
       }) {
    SCOPED_TRACE(c.name);
    GameState game = makeRoom(c.rows, "");
    EXPECT_EQ(touchList(game, c.zone), c.list);
  }
}

TEST(Rules, TouchTableIsRebuiltNotAddedTo) {
  GameState game = makeRoom({"AB"}, "22");
  buildTouchTable(game);
  buildTouchTable(game);
  EXPECT_EQ(touchList(game, 'A'), std::vector<int>{2});
  // A different board leaves nothing of the old table behind.
  game.boardText.assign(kCells, ' ');
  buildTouchTable(game);
  EXPECT_TRUE(touchList(game, 'A').empty());
}

TEST(Rules, AddTouchFillsTenSlotsInOrder) {
  GameState game;
  for (int b = 2; b <= 13; ++b) addTouch(game, 1, b);
  addTouch(game, 1, 3);
  EXPECT_EQ(touchList(game, 'A'), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST(Rules, Judgement) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::string phases;
    Judgement judgement;
  };
  for (const Case& c : std::vector<Case>{
           {"no_zones_solved", {}, "", Judgement::Solved},
           {"all_at_one", {"AB", "C"}, "111", Judgement::Solved},
           {"sevens_to_nines_do_not_hold_back", {"ABC", "D"}, "1789", Judgement::Solved},
           {"one_at_two_plays_on", {"AB"}, "12", Judgement::Playing},
           {"one_at_six_plays_on", {"AB"}, "16", Judgement::Playing},
           {"one_at_zero_loses", {"AB"}, "20", Judgement::Lost},
           {"non_digit_loses", {"AB"}, "1-", Judgement::Lost},
           {"zones_off_board_not_judged", {"A"}, "1020", Judgement::Solved},
       }) {
    SCOPED_TRACE(c.name);
    GameState game = makeRoom(c.rows, c.phases);
    EXPECT_EQ(judgeBoard(game), c.judgement);
  }
}

TEST(Rules, ZeroBoardIsSolvedAtOnce) {
  GameState game;  // as a room read past the end of its file
  buildTouchTable(game);
  EXPECT_EQ(judgeBoard(game), Judgement::Solved);
  EXPECT_EQ(shiftZone(game, 'A'), -1);
}

}  // namespace
}  // namespace qubix

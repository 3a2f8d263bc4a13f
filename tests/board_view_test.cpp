// The board drawing: the glyphs and colours of each cell on the bytes sent
// and on the local screen, the economy of colour and cursor sequences, one
// whole pass against a stored stream, the fields under the board, the frame,
// and the solved and lost screens.

#include "game/board_view.h"
#include "game/outcome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/rules.h"
#include "game/room_file.h"
#include "support/test_door.h"
#include "terminal/output.h"

namespace qubix {
namespace {

using test::TestDoor;
using test::visible;

constexpr char kUpper = '\xDF', kLower = '\xDC', kFull = '\xDB';

const std::string kLibrary =
    "%QX2.ANS\r\nPLAY SCREEN\r\n%ESC\r\n"
    "%QX7.ANS\r\nROOM SOLVED\r\n%ESC\r\n"
    "%QX15.ANS\r\nA PLACE\r\n%ESC\r\n";

void placeRoom(GameState& game, const std::vector<std::string>& rows, const std::string& phases) {
  game.boardText.assign(kCells, ' ');
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) game.boardText[r * kBoardColumns + c] = rows[r][c];
  game.phaseText.assign(kRoomRecord, ' ');
  game.phaseText.replace(0, phases.size(), phases);
}

class BoardView : public ::testing::Test {
 protected:
  void SetUp() override {
    door.dir.write("QX.MOD", kLibrary);
    door.connectCaller();
    door.run.player.alias = "Tester";
    door.run.game.level = 1;
    door.run.game.room = 1;
  }

  // One evaluation pass; returns the bytes sent to the caller.
  std::string pass() {
    door.takeSent();
    RunEnd end = door.finish([&] { evaluateBoard(door.run); });
    EXPECT_EQ(end.reason, EndReason::Returned) << end.message;
    return door.takeSent();
  }

  // The part of a pass that draws the board: up to the colour of the fields.
  static std::string boardPart(const std::string& sent) {
    size_t end = sent.find(colourSequence(1, 7));
    EXPECT_NE(end, std::string::npos);
    return sent.substr(0, end);
  }

  // The characters sent for board row 1..12, colour sequences left out.
  static std::string rowGlyphs(const std::string& board, int row) {
    std::string start = "\x1b[" + std::to_string(2 + row) + ";5H";
    std::string next = "\x1b[" + std::to_string(3 + row) + ";5H";
    size_t from = board.find(start);
    size_t to = board.find(next);
    EXPECT_NE(from, std::string::npos);
    EXPECT_NE(to, std::string::npos);
    std::string segment = board.substr(from + start.size(), to - from - start.size());
    std::string glyphs;
    for (size_t i = 0; i < segment.size(); ++i) {
      if (segment[i] == '\x1b') {
        i = segment.find('m', i);
        continue;
      }
      glyphs += segment[i];
    }
    return glyphs;
  }

  const Cell& boardCell(int column, int row, int half) {
    return door.screen().at(5 + 2 * (column - 1) + half, 2 + row);
  }

  TestDoor door;
};

struct ExpectedCell {
  int column, row;  // on the board, from 1
  std::string glyph;
  int fg, bg;
};

struct GlyphCase {
  const char* name;
  std::vector<std::string> rows;
  std::string phases;
  std::vector<ExpectedCell> cells;
};

// Phase 2: class 1 light green on green, class 2 dark grey on green.
const std::vector<GlyphCase> kGlyphCases = {
    {"single_cell", {"", " A"}, "2", {{2, 2, {kUpper, kFull}, 8, 2}}},
    {"two_by_two",
     {"", " AA", " AA"},
     "2",
     {{2, 2, {'A', kUpper}, 10, 2},
      {3, 2, {kUpper, kFull}, 8, 2},
      {2, 3, {kFull, kLower}, 10, 2},
      {3, 3, {kLower, kFull}, 8, 2}}},
    {"vertical_strip",
     {"", " A", " A", " A"},
     "2",
     {{2, 2, {kUpper, kFull}, 8, 2}, {2, 3, {' ', kFull}, 8, 2}, {2, 4, {kLower, kFull}, 8, 2}}},
    {"top_row_has_no_edge_above",
     {" AA", " AA"},
     "2",
     {{2, 1, {'A', kUpper}, 10, 2}, {3, 1, {' ', kFull}, 8, 2}}},
    {"column_20_continues_in_column_1",
     {"                   A", "A"},
     "2",
     {{20, 1, {kFull, kLower}, 10, 2}, {1, 2, {kUpper, kFull}, 8, 2}}},
    {"lower_case_cells_show_the_capital",
     {"", " aA", " AA"},
     "2",
     {{2, 2, {'A', kUpper}, 10, 2}, {3, 2, {kUpper, kFull}, 8, 2}}},
    {"strip_along_a_row",
     {"", " AAAA"},
     "2",
     {{2, 2, {kFull, kLower}, 10, 2}, {3, 2, {kLower, kLower}, 8, 2}, {5, 2, {kUpper, kFull}, 8, 2}}},
    {"flat_inside_of_a_big_zone",
     {"", " AAA", " AAA", " AAA"},
     "2",
     {{3, 3, {' ', ' '}, 10, 2}, {3, 2, {kUpper, kUpper}, 10, 2}, {2, 3, {kFull, ' '}, 10, 2}}},
    // A zone at phase 7 has no colour: it takes the one before it.
    {"phase_seven_keeps_the_colour",
     {"", " AB"},
     "27",
     {{2, 2, {kUpper, kFull}, 8, 2}, {3, 2, {kUpper, kFull}, 8, 2}}},
    {"empty_cells_blank_on_black", {"", " A."}, "2", {{1, 2, {' ', ' '}, 7, 0}, {3, 2, {' ', ' '}, 2, 0}}},
};

TEST_F(BoardView, GlyphsOnTheBytesAndTheScreen) {
  for (const GlyphCase& c : kGlyphCases) {
    SCOPED_TRACE(c.name);
    placeRoom(door.run.game, c.rows, c.phases);
    std::string board = boardPart(pass());
    for (const ExpectedCell& cell : c.cells) {
      SCOPED_TRACE(std::to_string(cell.column) + "," + std::to_string(cell.row));
      std::string glyphs = rowGlyphs(board, cell.row);
      ASSERT_EQ(glyphs.size(), 40u);
      EXPECT_EQ(visible(glyphs.substr(2 * (cell.column - 1), 2)), visible(cell.glyph));
      for (int half = 0; half < 2; ++half) {
        const Cell& shown = boardCell(cell.column, cell.row, half);
        EXPECT_EQ(shown.ch, static_cast<unsigned char>(cell.glyph[half]));
        // A blank shows no foreground; its background still counts.
        if (cell.glyph[half] != ' ') {
          EXPECT_EQ(shown.fg, cell.fg);
        }
        EXPECT_EQ(shown.bg, cell.bg);
      }
    }
  }
}

TEST_F(BoardView, PhaseColours) {
  struct Case {
    char phase;
    int lit, shadow, background;
  };
  for (const Case& c : std::vector<Case>{{'1', 15, 8, 7},
                                         {'2', 10, 8, 2},
                                         {'3', 12, 8, 4},
                                         {'4', 11, 8, 3},
                                         {'5', 13, 8, 5},
                                         {'6', 14, 8, 6}}) {
    SCOPED_TRACE(c.phase);
    // A two-cell zone: the left cell is lit, the right one shadowed. Zone B
    // at phase 2 keeps the room from being solved at phase 1.
    placeRoom(door.run.game, {"", " AA", "", " B"}, std::string(1, c.phase) + "2");
    std::string board = boardPart(pass());
    EXPECT_NE(board.find(colourSequence(c.lit, c.background) + kFull + kLower), std::string::npos);
    EXPECT_NE(board.find(colourSequence(c.shadow, c.background) + kUpper + kFull),
              std::string::npos);
    EXPECT_EQ(boardCell(2, 2, 1).fg, c.lit);
    EXPECT_EQ(boardCell(3, 2, 1).fg, c.shadow);
    EXPECT_EQ(boardCell(3, 2, 1).bg, c.background);
  }
}

TEST_F(BoardView, ColourOnlyWhenItChanges) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::string phases;
    int colours;  // colour sequences in the board part of the pass
  };
  for (const Case& c : std::vector<Case>{
           // The opening white on black and nothing else.
           {"no_zones", {}, "", 1},
           // Opening, the zone, the blank after it.
           {"first_cell_a_zone", {"A"}, "2", 3},
           // Opening, lit, shadowed (the two middle cells send none), blank.
           {"strip", {"", " AAAA"}, "2", 4},
           // A second zone at the same phase and class still changes nothing
           // until a blank follows.
           {"two_zones_same_colour", {"", " AB"}, "22", 3},
           {"two_zones_other_phase", {"", " AB"}, "23", 4},
           {"phase_seven_sends_none", {"", " AB"}, "27", 3},
       }) {
    SCOPED_TRACE(c.name);
    placeRoom(door.run.game, c.rows, c.phases);
    // A board without zones is solved, and its screen waits for a key.
    door.console.type("k", door.clock.now + 1);
    std::string board = boardPart(pass());
    door.clock.advance(1);
    while (door.console.readKey()) {
    }
    int colours = 0, moves = 0;
    for (size_t i = board.find('\x1b'); i != std::string::npos; i = board.find('\x1b', i + 1)) {
      size_t end = board.find_first_of("mH", i);
      (board[end] == 'm' ? colours : moves)++;
    }
    EXPECT_EQ(colours, c.colours);
    // The cursor is placed at the start and after each of the twelve rows.
    EXPECT_EQ(moves, 13);
    EXPECT_EQ(board.substr(0, colourSequence(15, 0).size()), colourSequence(15, 0));
  }
}

// One whole pass over a small board, compared with the stream kept in
// tests/data. QUBIX_UPDATE_BOARD_STREAM=1 writes the file anew after a
// deliberate change to the drawing.
TEST_F(BoardView, WholePassMatchesTheStoredStream) {
  placeRoom(door.run.game,
            {"                   D", "D AAAA  BBBB", "  aaAA  BBBB", "  CCCCCCCCCC", "", "   E"},
            "21373");
  door.run.player.score = 46;
  door.run.game.level = 2;
  door.run.game.room = 7;
  std::string stream = pass();
  // One line of the file for each cursor placement.
  std::string lines;
  for (size_t i = 0; i < stream.size(); ++i) {
    size_t end = stream.find_first_of("Hm", i);
    bool cursor = stream[i] == '\x1b' && end != std::string::npos && stream[end] == 'H';
    if (cursor && i > 0) lines += '\n';
    lines += visible(stream.substr(i, 1));
  }
  lines += '\n';
  std::string path = std::string(QUBIX_SOURCE_DIR) + "/tests/data/board_pass.txt";
  if (std::getenv("QUBIX_UPDATE_BOARD_STREAM")) std::ofstream(path, std::ios::binary) << lines;
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  std::stringstream stored;
  stored << in.rdbuf();
  EXPECT_EQ(lines, stored.str());
}

TEST(BoardFields, ScoreAndLevelRoom) {
  struct ScoreCase {
    std::int32_t score;
    std::string field;
  };
  for (const ScoreCase& c : std::vector<ScoreCase>{
           {0, " 0        "},
           {46, " 46       "},
           {std::numeric_limits<std::int32_t>::max(), " 214748364"},
           {-7, "-7        "},
           {std::numeric_limits<std::int32_t>::min(), "-214748364"},
       }) {
    EXPECT_EQ(scoreField(c.score), c.field) << c.score;
  }
  struct LevelCase {
    int level, room;
    std::string field;
  };
  for (const LevelCase& c : std::vector<LevelCase>{{3, 4, " 3-4 "}, {2, 7, " 2-7 "}, {10, 3, " 10-3"}}) {
    EXPECT_EQ(levelRoomField(c.level, c.room), c.field) << c.level << "-" << c.room;
  }
}

TEST_F(BoardView, FieldsUnderTheBoard) {
  placeRoom(door.run.game, {"AB"}, "23");
  door.run.player.score = std::numeric_limits<std::int32_t>::max();
  door.run.game.level = 10;
  door.run.game.room = 3;
  std::string sent = pass();
  EXPECT_NE(sent.find(colourSequence(1, 7) + "\x1b[21;12H 214748364\x1b[21;28H 10-3"),
            std::string::npos)
      << visible(sent);
  EXPECT_EQ(door.screen().rowText(21).substr(11, 10), " 214748364");
  EXPECT_EQ(door.screen().rowText(21).substr(27, 5), " 10-3");
  EXPECT_EQ(door.screen().at(12, 21).fg, 1);
  EXPECT_EQ(door.screen().at(12, 21).bg, 7);
}

TEST_F(BoardView, BevelFrame) {
  for (int row = 1; row <= 24; ++row)
    for (int column = 1; column <= 80; ++column) door.screen().at(column, row).ch = 'X';
  ASSERT_EQ(door.finish([&] { drawBevelFrame(door.run, 19, 6, 60, 15); }).reason, EndReason::Returned);
  ScreenModel& s = door.screen();
  auto expectCell = [&](int column, int row, unsigned char ch, int fg) {
    SCOPED_TRACE(std::to_string(column) + "," + std::to_string(row));
    EXPECT_EQ(s.at(column, row).ch, ch);
    if (ch != ' ') {
      EXPECT_EQ(s.at(column, row).fg, fg);
    }
  };
  expectCell(19, 6, ' ', 15);
  for (int column = 20; column <= 58; ++column) expectCell(column, 6, kLower, 15);
  expectCell(59, 6, ' ', 15);
  for (int row = 7; row <= 14; ++row) {
    expectCell(19, row, ' ', 15);
    expectCell(20, row, kFull, 15);
    for (int column = 21; column <= 57; ++column) expectCell(column, row, ' ', 15);
    expectCell(58, row, kFull, 8);
    expectCell(59, row, ' ', 8);
  }
  expectCell(19, 15, ' ', 8);
  for (int column = 20; column <= 58; ++column) expectCell(column, 15, kUpper, 8);
  expectCell(59, 15, ' ', 8);
  // Nothing outside columns 19..59, rows 6..15.
  for (int row = 5; row <= 16; ++row) {
    expectCell(18, row, 'X', 7);
    expectCell(60, row, 'X', 7);
  }
  for (int column = 19; column <= 59; ++column) {
    expectCell(column, 5, 'X', 7);
    expectCell(column, 16, 'X', 7);
  }
}

TEST_F(BoardView, SolvedShowsItsScreenAfterFreshKey) {
  placeRoom(door.run.game, {"AB", "C"}, "117");
  door.console.type("x");                  // typed ahead: thrown away
  door.console.type("y", door.clock.now + 5);
  std::string sent = pass();
  EXPECT_EQ(door.run.game.gameResult, 2);
  EXPECT_NE(sent.find("ROOM SOLVED"), std::string::npos);
  EXPECT_EQ(door.console.pending(), 0u);
  EXPECT_GE(door.clock.now, 5);
}

// The lost screen, after a shift that loses the room and after a pass that
// only draws a room already lost by its file's phases. Only the shift's loss
// ends the room, so only it offers the score.
TEST_F(BoardView, LostShowsTheFrameWaitsAndTheLosingShiftOffersTheScore) {
  struct Case {
    const char* name;
    std::string phases;
    bool shift;  // press A; else one drawing pass
    std::int32_t score;
  };
  for (const Case& c : std::vector<Case>{{"losing_shift", "21", true, 76},
                                         {"drawing_pass", "20", false, 64}}) {
    SCOPED_TRACE(c.name);
    TestDoor fresh;
    fresh.dir.write("QX.MOD", kLibrary);
    fresh.connectCaller();
    fresh.run.player.alias = "Tester";
    placeRoom(fresh.run.game, {"AB"}, c.phases);
    buildTouchTable(fresh.run.game);
    fresh.run.player.score = 64;
    fresh.console.type("x");
    fresh.console.type("y", fresh.clock.now + 5);
    RunEnd end = fresh.finish([&] {
      if (c.shift)
        applyShift(fresh.run, "A");
      else
        evaluateBoard(fresh.run);
    });
    ASSERT_EQ(end.reason, EndReason::Returned) << end.message;
    std::string sent = fresh.takeSent();
    EXPECT_EQ(fresh.run.game.gameResult, 1);
    EXPECT_EQ(fresh.run.player.score, c.score);
    const std::vector<std::pair<int, std::string>> lines = {
        {8, " Remember, when a zone has reached"},
        {9, " Phase 1, you can't shift it or any"},
        {10, " that it touches!  You just lost!"},
        {12, "            GAME OVER"},
        {13, "    Press any key to continue"},
    };
    for (const auto& [row, text] : lines)
      EXPECT_EQ(fresh.screen().rowText(row).substr(21, text.size()), text) << row;
    EXPECT_EQ(fresh.screen().at(23, 8).fg, 3);
    EXPECT_EQ(fresh.screen().at(40, 12).fg, 12);
    EXPECT_EQ(fresh.screen().at(30, 13).fg, 4);
    EXPECT_EQ(fresh.screen().at(20, 6).ch, static_cast<unsigned char>(kLower));
    EXPECT_GE(fresh.clock.now, 5);
    EXPECT_EQ(fresh.console.pending(), 0u);
    // The score took its place after the key that closed the lost screen.
    std::string row = "Tester              " + std::to_string(c.score);
    if (c.shift) {
      EXPECT_GT(sent.find("A PLACE"), sent.find("GAME OVER"));
      EXPECT_NE(sent.find("A PLACE"), std::string::npos);
      EXPECT_NE(fresh.dir.read("Scores.Dat").find(row), std::string::npos);
    } else {
      EXPECT_EQ(sent.find("A PLACE"), std::string::npos);
      EXPECT_EQ(fresh.dir.read("Scores.Dat").find("Tester"), std::string::npos);
    }
  }
}

TEST_F(BoardView, PlayingShowsNoScreen) {
  placeRoom(door.run.game, {"AB"}, "12");
  door.console.type("x");
  std::string sent = pass();
  EXPECT_EQ(door.run.game.gameResult, 0);
  EXPECT_EQ(door.console.pending(), 1u);
  EXPECT_EQ(sent.find("ROOM SOLVED"), std::string::npos);
  EXPECT_EQ(sent.find("GAME OVER"), std::string::npos);
}

TEST_F(BoardView, PlayScreenClearsShowsTitleAndBoard) {
  for (int column = 1; column <= 80; ++column) door.screen().at(column, 20).ch = 'X';
  door.run.game.zoneSetTitle = "`$Gold `%Rooms";
  placeRoom(door.run.game, {"", " AB"}, "23");
  door.takeSent();
  ASSERT_EQ(door.finish([&] { redrawRoom(door.run); }).reason, EndReason::Returned);
  std::string sent = door.takeSent();
  EXPECT_EQ(sent.rfind(colourSequence(7, 0) + "\x1b[2J", 0), 0u) << visible(sent);
  EXPECT_NE(sent.find("PLAY SCREEN"), std::string::npos);
  EXPECT_EQ(door.screen().rowText(20), std::string(80, ' '));
  EXPECT_EQ(door.screen().rowText(16).substr(5, 10), "Gold Rooms");
  EXPECT_EQ(door.screen().at(6, 16).fg, 14);
  EXPECT_EQ(door.screen().at(11, 16).fg, 15);
  EXPECT_EQ(boardCell(2, 2, 0).ch, static_cast<unsigned char>(kUpper));
  EXPECT_EQ(door.run.game.touch[1][0], 2);
}

// The play screen, a board draw and a shift's redraw go to the caller in one
// send, at the next safe point; drawing them asks the line nothing.
TEST_F(BoardView, EachDrawLeavesInOneSendAndAsksTheLineNothing) {
  struct Case {
    const char* name;
    void (*draw)(qubix::Run&);
  };
  const Case cases[] = {
      {"play screen", [](qubix::Run& run) { redrawRoom(run); }},
      {"board", [](qubix::Run& run) { evaluateBoard(run); }},
      {"shift", [](qubix::Run& run) { applyShift(run, "a"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    placeRoom(door.run.game, {"AAB", " AB", "CCB"}, "333");
    buildTouchTable(door.run.game);
    door.takeSent();
    door.link.sends.clear();
    door.link.carrierQueries = 0;
    ASSERT_EQ(door.finish([&] { c.draw(door.run); }).reason, EndReason::Returned);
    EXPECT_TRUE(door.link.sends.empty()) << "sent before a safe point";
    std::string sent = door.takeSent();
    EXPECT_GT(sent.size(), 200u);
    EXPECT_EQ(door.link.sends, std::vector<size_t>{sent.size()});
    EXPECT_EQ(door.link.carrierQueries, 0);
  }
}

TEST_F(BoardView, ShiftScoresAndRedraws) {
  placeRoom(door.run.game, {"", " AB"}, "33");
  door.run.player.score = 100;
  door.takeSent();
  buildTouchTable(door.run.game);
  ASSERT_EQ(door.finish([&] { applyShift(door.run, "a"); }).reason, EndReason::Returned);
  EXPECT_EQ(door.run.player.score, 112);
  EXPECT_EQ(door.run.game.phaseText.substr(0, 2), "22");
  std::string sent = door.takeSent();
  EXPECT_NE(sent.find(" 112"), std::string::npos);
  EXPECT_EQ(boardCell(2, 2, 1).bg, 2);
}

TEST_F(BoardView, IgnoredKeysSendNothing) {
  placeRoom(door.run.game, {"", " AB"}, "37");
  buildTouchTable(door.run.game);
  for (const std::string& key : {std::string("B"), std::string("5"), std::string(1, '\0') + "H",
                                 std::string("\x1b"), std::string("Q")}) {
    door.takeSent();
    ASSERT_EQ(door.finish([&] { applyShift(door.run, key); }).reason, EndReason::Returned);
    EXPECT_EQ(door.sent(), "") << visible(key);
    EXPECT_EQ(door.run.player.score, 0);
  }
  EXPECT_EQ(door.run.game.phaseText.substr(0, 2), "37");
}

TEST_F(BoardView, ScoreStopsAtTheLargest32BitValue) {
  placeRoom(door.run.game, {"", " AB"}, "33");
  buildTouchTable(door.run.game);
  door.run.player.score = std::numeric_limits<std::int32_t>::max() - 5;
  ASSERT_EQ(door.finish([&] { applyShift(door.run, "A"); }).reason, EndReason::Returned);
  EXPECT_EQ(door.run.player.score, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(door.screen().rowText(21).substr(11, 10), " 214748364");
}

}  // namespace
}  // namespace qubix

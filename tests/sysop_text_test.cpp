// The sysop tool's pure parts: the colour runs of a stored text, the text as
// a caller sees it in Unicode, HTML and JSON, the command line, and the
// alias rules it shares with the sign-up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/alias_rules.h"
#include "core/colour_codes.h"
#include "support/test_door.h"
#include "sysop_command_line.h"
#include "sysop_folder.h"
#include "sysop_text.h"

namespace qubix::sysop {
namespace {

struct RunsCase {
  const char* name;
  std::string text;
  std::vector<ColourRun> runs;
};

class ColourRunsTest : public ::testing::TestWithParam<RunsCase> {};

TEST_P(ColourRunsTest, CutsTheTextAtItsColourCodes) {
  const RunsCase& c = GetParam();
  EXPECT_EQ(colourRuns(c.text), c.runs);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ColourRunsTest,
    ::testing::Values(
        RunsCase{"Plain", "Bob", {{-1, "Bob"}}},
        RunsCase{"WhiteThenGrey", "`%Hi`7 there", {{15, "Hi"}, {7, " there"}}},
        RunsCase{"ZeroIsLightGreen", "`0go", {{10, "go"}}},
        RunsCase{"TwoBackquotesAreGrey", "``x", {{7, "x"}}},
        RunsCase{"UnknownCodeIsGrey", "`zab", {{7, "ab"}}},
        RunsCase{"TrailingBackquoteDropped", "a`", {{-1, "a"}}},
        RunsCase{"CodeAtTheEndShowsNothing", "a`4", {{-1, "a"}}},
        RunsCase{"OnlyABackquote", "`", {}},
        RunsCase{"CodesInARowKeepTheLast", "`1`2x", {{2, "x"}}},
        RunsCase{"AsterisksStay", "`$*Star*", {{14, "*Star*"}}}),
    [](const auto& c) { return std::string(c.param.name); });

struct ShownCase {
  const char* name;
  std::string stored;
  std::string plain;     // UTF-8
  std::string terminal;  // UTF-8 with the door's colour sequences
  std::string html;
};

class ShownTextTest : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownTextTest, IsWhatTheCallerSees) {
  const ShownCase& c = GetParam();
  EXPECT_EQ(plainText(c.stored), c.plain);
  EXPECT_EQ(terminalText(c.stored), c.terminal);
  EXPECT_EQ(htmlText(c.stored), c.html);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ShownTextTest,
    ::testing::Values(
        ShownCase{"NoCodes", "Bob", "Bob", "Bob", "Bob"},
        ShownCase{"Colours", "`%O`7rin", "Orin", "\x1b[1;37;40mO\x1b[0;37;40mrin\x1b[0m",
                  "<span class=\"c15\">O</span><span class=\"c7\">rin</span>"},
        ShownCase{"TrailingBlanksGone", "`4Red   ", "Red", "\x1b[0;31;40mRed\x1b[0m",
                  "<span class=\"c4\">Red   </span>"},
        ShownCase{"Cp437Glyphs", "\x82t\xE9 \xDB", "\xC3\xA9t\xCE\x98 \xE2\x96\x88",
                  "\xC3\xA9t\xCE\x98 \xE2\x96\x88", "\xC3\xA9t\xCE\x98 \xE2\x96\x88"},
        ShownCase{"ZeroBytesAreBlank", std::string(5, '\0'), "", "", "     "},
        ShownCase{"HtmlEscaped", "`@<b>&\"'", "<b>&\"'", "\x1b[1;31;40m<b>&\"'\x1b[0m",
                  "<span class=\"c12\">&lt;b&gt;&amp;&quot;&#39;</span>"}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(RawText, ReadsBackToTheStoredBytes) {
  std::string stored;
  for (int b = 0; b < 256; ++b) stored += static_cast<char>(b);
  std::string raw = rawUnicode(stored);
  // Each byte back through the door's own decoder of typed UTF-8, which
  // passes ASCII as it is and maps every glyph to its byte.
  std::optional<std::string> back = cp437Argument(raw);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, stored);
  EXPECT_EQ(rawUnicode("`%Hi"), "`%Hi");
}

TEST(JsonText, IsOneValidDocument) {
  Json doc = Json::object();
  doc.set("text", std::string("a\"b\\c\n\x01", 7));
  doc.set("n", -5);
  doc.set("none", nullptr);
  doc.set("list", Json::array().push(true).push(Json::object()));
  EXPECT_EQ(doc.dump(),
            "{\n  \"text\": \"a\\\"b\\\\c\\n\\u0001\",\n  \"n\": -5,\n  \"none\": null,\n"
            "  \"list\": [\n    true,\n    {}\n  ]\n}\n");
  Json pair = Json::object();
  setText(pair, "alias", "`4Bob\x82");
  EXPECT_EQ(pair.dump(), "{\n  \"alias\": \"Bob\xC3\xA9\",\n  \"aliasRaw\": \"`4Bob\xC3\xA9\"\n}\n");
}

struct ArgumentCase {
  const char* name;
  std::string argument;
  std::optional<std::string> bytes;
};

class ArgumentTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentTest, BecomesTheDoorsBytes) {
  EXPECT_EQ(cp437Argument(GetParam().argument), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, ArgumentTest,
    ::testing::Values(ArgumentCase{"Ascii", "`4Bob", "`4Bob"},
                      ArgumentCase{"Utf8", "Ren\xC3\xA9", "Ren\x82"},
                      ArgumentCase{"NotInCp437", "\xE2\x82\xAC" "uro", std::nullopt},
                      ArgumentCase{"NotUtf8TakenAsCp437", "Ren\x82", "Ren\x82"}),
    [](const auto& c) { return std::string(c.param.name); });

struct LineCase {
  const char* name;
  std::vector<std::string> args;
  std::string command;
  std::vector<std::string> operands;
  std::string folder = ".";
  bool json = false;
};

class CommandLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTest, NamesTheCommandAndItsOperands) {
  const LineCase& c = GetParam();
  Invocation call = parseCommandLine(c.args);
  EXPECT_EQ(call.command, c.command);
  EXPECT_EQ(call.operands, c.operands);
  EXPECT_EQ(call.folder, c.folder);
  EXPECT_EQ(call.json, c.json);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineTest,
    ::testing::Values(
        LineCase{"Players", {"players", "--all"}, "players", {}},
        LineCase{"FolderFirst", {"-d", "/bbs/q", "wall"}, "wall", {}, "/bbs/q"},
        LineCase{"JsonAnywhere", {"--json", "wall", "delete", "3"}, "wall delete", {"3"}, ".", true},
        LineCase{"ScoresReset", {"scores", "reset"}, "scores reset", {}},
        LineCase{"RenameAfterOptionsEnd", {"rename", "--", "-Bob-", "Bob"}, "rename", {"-Bob-", "Bob"}},
        LineCase{"ResetOneSet", {"reset", "Bob", "A"}, "reset", {"Bob", "A"}},
        LineCase{"Bulletin", {"bulletin", "html", "-o", "/www/q.html"}, "bulletin", {"html"}}),
    [](const auto& c) { return std::string(c.param.name); });

struct BadLineCase {
  const char* name;
  std::vector<std::string> args;
};

class BadCommandLineTest : public ::testing::TestWithParam<BadLineCase> {};

TEST_P(BadCommandLineTest, IsAUsageError) {
  EXPECT_THROW(parseCommandLine(GetParam().args), UsageError);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BadCommandLineTest,
    ::testing::Values(BadLineCase{"Nothing", {}},
                      BadLineCase{"UnknownCommand", {"frobnicate"}},
                      BadLineCase{"UnknownOption", {"players", "--colour"}},
                      BadLineCase{"FolderWithoutValue", {"players", "-d"}},
                      BadLineCase{"MissingAlias", {"player"}},
                      BadLineCase{"ExtraOperand", {"wall", "clear", "now"}},
                      BadLineCase{"WallDeleteWithoutNumber", {"wall", "delete"}},
                      BadLineCase{"AllOnAnotherCommand", {"wall", "--all"}},
                      BadLineCase{"OutputOnAListing", {"scores", "-o", "x"}},
                      BadLineCase{"TooManyForReset", {"reset", "a", "b", "c"}}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(CommandLineHelp, NeedsNoOtherArguments) {
  EXPECT_TRUE(parseCommandLine({"--help"}).help);
  Invocation call = parseCommandLine({"rename", "--help"});
  EXPECT_TRUE(call.help);
  EXPECT_NE(commandHelp(call.command).find("rename ALIAS NEW"), std::string::npos);
  EXPECT_NE(commandHelp("wall delete").find("wall clear"), std::string::npos);
  for (const char* command : {"players", "player", "delete", "rename", "reset", "wall delete", "wall clear",
                              "scores delete", "scores reset", "bulletin"})
    EXPECT_NE(usageText().find(command), std::string::npos) << command;
}

struct AliasCase {
  const char* name;
  std::string alias;
  AliasFault fault;
};

class AliasRulesTest : public ::testing::TestWithParam<AliasCase> {};

TEST_P(AliasRulesTest, RefusesWhereTheSignUpRefuses) { EXPECT_EQ(aliasFault(GetParam().alias), GetParam().fault); }

INSTANTIATE_TEST_SUITE_P(
    Aliases, AliasRulesTest,
    ::testing::Values(AliasCase{"Empty", "", AliasFault::TooShort},
                      AliasCase{"OneCharacter", "B", AliasFault::TooShort},
                      AliasCase{"TwoCharacters", "Bo", AliasFault::None},
                      AliasCase{"TwentyWithCodes", "`4" + std::string(18, 'x'), AliasFault::None},
                      AliasCase{"TwentyOne", std::string(21, 'x'), AliasFault::TooLong},
                      AliasCase{"Tilde", "Bo~b", AliasFault::Tilde},
                      AliasCase{"Deleted", "deleted Bob", AliasFault::Deleted},
                      AliasCase{"DeletedInside", "Not DELETED", AliasFault::None},
                      AliasCase{"Control", "Bo\x07", AliasFault::RefusedByte},
                      AliasCase{"Csi8Bit", "Bo\x9B", AliasFault::RefusedByte},
                      AliasCase{"TelnetIac", "Bo\xFF", AliasFault::RefusedByte},
                      AliasCase{"Cp437Letter", "Ren\x82", AliasFault::None}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace qubix::sysop

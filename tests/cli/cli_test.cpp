/*
 * Runs kestrine-cli in process through Cli and compares exit status, output and error text for
 * `solve` and `batch`, then tests the CSV reader and writer by themselves. The `solve` part is a
 * table of arguments with the lines the output must hold, followed by the inputs that must be
 * refused. The `batch` part feeds CSV text and compares whole output lines, which helpers such as
 * ErrorRow, CsvLine and BatchResultNames assemble; two tests instead take their expected rows from
 * RunCase, the plain pass for one case. The shared tables are constant, so the tests do not depend
 * on their order. A last test holds the README against the table of arrangements.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <ios>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "cli/csv.h"
#include "solve/arrangement_table.h"
#include "solve/case.h"
#include "tests/cli/cli_run.h"

namespace kestrine::cli {
namespace {

// Builds inputs long enough to reach the limit on held rows; zero times gives the empty text.
std::string Repeated(const std::string& line, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += line;
    return text;
}

// The window's start-up temperatures, which batch takes only as options.
const std::vector<std::string> kStartUpOptions = {"--h1", "35", "--h2", "12",
                                                  "--c1", "5",  "--c2", "11"};

// Gives only the command and the options passed, so a test using it must supply all four
// temperatures by column or option, or expect the error.
std::vector<std::string> Batch(std::vector<std::string> options = {}) {
    std::vector<std::string> args = {"batch"};
    args.insert(args.end(), options.begin(), options.end());
    return args;
}
// The start-up temperatures come first and `more` after them.
std::vector<std::string> BatchFromStartUp(const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = Batch(kStartUpOptions);
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The result names of a batch without sizing, in output order, with their suffix.
std::vector<std::string> BatchResultNames(const std::string& suffix = "_out") {
    // Twelve results, then message and status. Tests append these names to an input header and
    // compare the whole line, so order and count must match the output; ErrorRow's default of
    // twelve empty results rests on the same count. Sizing and details add columns before the
    // message and are not listed here.
    std::vector<std::string> names;
    for (const char* name : {"h1", "h2", "c1", "c2", "lmtd", "flow", "caption", "dta", "dtb", "dth",
                             "dtc", "itd", "message", "status"})
        names.push_back(name + suffix);
    return names;
}

// The number in text just after `before`, replaced by '#': for a factor whose last digit the
// reference (mpmath) does not fix, compared within a few ulps instead.
double TakeNumber(std::string& text, std::string_view before) {
    const std::size_t at = text.find(before);
    // Leaves the text as it is and returns a value that none of the positive references is near,
    // so the caller's comparison fails instead of the program stopping.
    if (at == std::string::npos) return -1.0;
    const std::size_t start = at + before.size();
    std::size_t end = start;
    // std::stod overwrites `end` with the number of characters it read from the substring. From
    // here on it is a length and no longer a position, which is what the replacement below takes.
    const double x = std::stod(text.substr(start), &end);
    text.replace(start, end, "#");
    return x;
}

// Without options the pass takes the window's start-up temperatures: the ends are 35 - 11 = 24 and
// 12 - 5 = 7, and 17 / ln(24/7) = 13.80. The caption says Cross-flow for this counter-flow pass
// too; the factor is added to it in the cross-flow cases. No sizing or detail line appears unless
// asked for.
TEST(CliSolve, StartUpValuesPrintEveryField) {
    const CliRun r = Cli({"solve"});
    EXPECT_EQ(r.status, ExitSolved);
    EXPECT_EQ(r.out,
              "h1: 35.0\nh2: 12.0\nc1: 5.0\nc2: 11.0\nlmtd: 13.8\nflow: counter\n"
              "caption: Cross-flow\ndta: 24.0\ndtb: 7.0\ndth: 23.0\ndtc: 6.0\nitd: 30.0\n"
              "status: Solved...\n");
    EXPECT_EQ(r.err, "");
}

TEST(CliSolve, JsonObject) {
    // Not const, because the two numbers whose last digit may vary are cut out of the text before
    // the exact comparison. Each anchor includes the opening quote of the value, as JSON numbers
    // are written as strings.
    CliRun r = Cli({"solve", "--flow", "cross", "--json"});
    EXPECT_EQ(r.status, ExitSolved);
    // mpmath: Ft 0.85082731570741133315; P = 6/30, R = 23/6, 23/30 and 23 over Ft times the
    // LMTD of 24 and 7, 1.9592905528224973 (the box shows 11.7, which would give 1.9658).
    EXPECT_NEAR(TakeNumber(r.out, "\"ft\":\""), 0.85082731570741133315, 4e-16);
    // Doubles near 2 are about 2.2e-16 apart, so the tolerance allows four to five steps.
    EXPECT_NEAR(TakeNumber(r.out, "\"ntu\":\""), 1.9592905528224973, 1e-15);
    EXPECT_EQ(r.out,
              "{\"h1\":\"35.0\",\"h2\":\"12.0\",\"c1\":\"5.0\",\"c2\":\"11.0\","
              "\"lmtd\":\"11.7\",\"flow\":\"cross\","
              "\"caption\":\"Cross-flow  Ft(P 0.20, R 3.83) = 0.851\",\"dta\":\"24.0\","
              "\"dtb\":\"7.0\",\"dth\":\"23.0\",\"dtc\":\"6.0\",\"itd\":\"30.0\","
              "\"p\":\"0.2\",\"r\":\"3.8333333333333335\",\"ft\":\"#\","
              "\"effectiveness\":\"0.7666666666666667\",\"ntu\":\"#\","
              "\"approach\":\"7\",\"cross\":\"0\",\"shells_min\":\"1\",\"reason\":\"\","
              "\"status\":\"Solved...\"}\n");
}

// Three known temperatures without the LMTD leave nothing to compute. The differences and details
// are then null, not 0, and the exit status is one of its own rather than that of an impossible
// case.
TEST(CliSolve, NothingShownIsNullInJson) {
    const CliRun r = Cli({"solve", "--known", "h2,c1,c2", "--json"});
    EXPECT_EQ(r.status, ExitNoTarget);
    EXPECT_NE(r.out.find("\"dta\":null"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"p\":null"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"status\":\"What do you want to calculate?...\""), std::string::npos);
}

// One row of the table below: the options after `solve`, the exit status, and chosen lines of the
// output, so a case can state only what it is about.
struct SolveCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> lines;  // lines the output must hold
};

// googletest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// SolveCase. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const SolveCase& c, std::ostream* os) {
    *os << c.name;
}

class CliSolveCases : public testing::TestWithParam<SolveCase> {};

// Runs one case and looks for each of its lines. The order of the lines is not checked here, and
// neither are lines the case does not name; the start-up test above compares a complete output.
TEST_P(CliSolveCases, ExitStatusAndFields) {
    const SolveCase& c = GetParam();
    std::vector<std::string> args = {"solve"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun r = Cli(args);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    for (const auto& line : c.lines) {
        // The line break belongs to the search: "ft: 1" must not be found in "ft: 1.5", and
        // "shells_min: " is found only where the value is empty.
        EXPECT_NE(r.out.find(line + "\n"), std::string::npos) << line << " in\n" << r.out;
    }
}

// The lambda turns each name into part of the test's name, so names must be unique and made of
// letters, digits and underscores. Parallel flow pairs 35 - 5 = 30 with 12 - 11 = 1, which gives
// 29 / ln 30 = 8.5. OverflowIsBadData takes 1e308 - (-1e308), which is beyond the largest double.
// In NoFactorIsImpossible P is 20/30 and R is 1, where one shell has no factor. The cases that
// solve a temperature from a known LMTD report counter-flow whatever flow they ask for.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliSolveCases,
    testing::Values(
        SolveCase{"Parallel", {"--flow", "parallel"}, ExitSolved, {"lmtd: 8.5", "dtb: 1.0"}},
        SolveCase{"NegativeSeparateValue", {"--h1", "-5"}, ExitImpossible, {"h1: -5.0"}},
        SolveCase{"NegativeInlineValue", {"--h1=-5"}, ExitImpossible, {"h1: -5.0"}},
        SolveCase{"SolveHot1",
                  {"--known", "h2,c1,c2,lmtd", "--lmtd", "13.8"},
                  ExitSolved,
                  {"h1: 35.0", "flow: counter"}},
        SolveCase{"SolveSwitchesToCounterFlow",
                  {"--known=h2,c1,c2,lmtd", "--lmtd=5", "--flow=parallel"},
                  ExitSolved,
                  {"h1: 14.4", "flow: counter"}},
        SolveCase{"WholeNumbersInEveryBox", {"--format", "%d"}, ExitSolved, {"h1: 35", "lmtd: 14"}},
        SolveCase{"SixDecimalsInEveryBox",
                  {"--format", "%0.6f"},
                  ExitSolved,
                  {"h1: 35.000000", "lmtd: 13.797092", "dta: 24.0"}},
        SolveCase{"OverflowIsBadData",
                  {"--h1", "1e308", "--c2", "-1e308"},
                  ExitBadData,
                  {"status: Bad data...", "lmtd: 0.0"}},
        SolveCase{"PlainNumberForms",
                  {"--h1", "+4.5e1", "--h2=12.", "--c1", ".5e1", "--c2", "1.1E+1", "--lmtd", "-0"},
                  ExitSolved,
                  {"h1: 45.0", "h2: 12.0", "c1: 5.0", "c2: 11.0", "lmtd: 17.1", "dta: 34.0"}},
        SolveCase{"TinyNumberReadsAsZero", {"--c1", "1e-400"}, ExitSolved, {"c1: 0.0"}},
        SolveCase{"NothingToCalculate",
                  {"--known", "h1,h2"},
                  ExitNoTarget,
                  {"status: What do you want to calculate?..."}},
        SolveCase{"ChoicesInAnyCase",
                  {"--flow", "Cross", "--known", "H2,C1,c2,LMTD", "--lmtd", "13.8"},
                  ExitSolved,
                  {"h1: 35.0", "flow: counter"}},
        SolveCase{
            "FlowInCapitals", {"--flow=PARALLEL"}, ExitSolved, {"lmtd: 8.5", "flow: parallel"}},
        // 1e300 keeps three exponent digits the box can read; a point format shows every digit.
        SolveCase{"LargestExponentTheBoxReads",
                  {"--h1", "1e300", "--format", "%0.17g"},
                  ExitSolved,
                  {"h1: 1.0000000000000001e+300"}},
        SolveCase{"HugeValueInFullDigits",
                  {"--h1", "1e301", "--h2", "1e301", "--c1", "1", "--c2", "2", "--format", "%0.1f"},
                  ExitSolved,
                  {"dtc: 1.0", "status: Solved..."}},
        SolveCase{"NoFactorIsImpossible",
                  {"--h1=50", "--h2=30", "--c1=20", "--c2=40", "--flow=cross"},
                  ExitImpossible,
                  {"lmtd: 0.0", "status: Impossible..."}},
        // The details from the boxes as they read back: P = 15/70, R = 50/15, 50/70 and 50 over
        // the LMTD in full precision, 35 / ln 2.75 (mpmath), not the box's 34.6.
        SolveCase{"DetailsOfACleanSolve",
                  {"--h1=90", "--h2=40", "--c1=20", "--c2=35", "--details"},
                  ExitSolved,
                  {"p: 0.21428571428571427", "r: 3.3333333333333335", "ft: 1",
                   "effectiveness: 0.7142857142857143", "ntu: 1.4451441595406855", "approach: 20",
                   "cross: 0", "shells_min: ", "reason: ", "status: Solved..."}},
        SolveCase{"DetailsSayWhichDifferenceIsNegative",
                  {"--h1=90", "--h2=10", "--c1=20", "--c2=35", "--details"},
                  ExitImpossible,
                  {"approach: -10", "reason: dtb = h2 - c1 is negative: Hot 2 is below Cold 1."}},
        // mpmath: Ft 0.592012 with one shell, 0.926665 with two; the NTU 50 over Ft times
        // 10 / ln(4 / 3), not over the LMTD box's 20.6.
        SolveCase{"DetailsOfAFactorBelowTheFloor",
                  {"--h1=100", "--h2=60", "--c1=20", "--c2=70", "--flow=cross", "--details"},
                  ExitSolved,
                  {"p: 0.625", "r: 0.8", "ntu: 2.4296999453694834", "cross: 10", "shells_min: 2",
                   "reason: The streams cross: Cold 2 is 10 above Hot 2. Ft 0.592012 is below the "
                   "floor 0.75 for 1 shell; 2 shells reach it."}},
        SolveCase{"ALowerFloor",
                  {"--h1=100", "--h2=60", "--c1=20", "--c2=70", "--flow=cross", "--details",
                   "--ft-min=0.5"},
                  ExitSolved,
                  {"shells_min: 1", "reason: The streams cross: Cold 2 is 10 above Hot 2."}},
        // Within rounding of 1 the factor exists and is never above it: counter-flow's LMTD
        // (mpmath: 0.99999999999879656269) where the factor is 1 - 2.3e-25.
        SolveCase{"SinglePassFactorWithinRoundingOfOne",
                  {"--h1=1", "--h2=0.9999999999985931", "--c1=0", "--c2=1e-12",
                   "--flow=cross-hot-mixed", "--details", "--format=%0.17g"},
                  ExitSolved,
                  {"lmtd: 0.99999999999879652", "ft: 1", "reason: ", "status: Solved..."}},
        SolveCase{"SinglePassFactorAtATinyP",
                  {"--h1=172.3", "--h2=172.2999986", "--c1=24.7", "--c2=24.700008",
                   "--flow=cross-unmixed", "--details", "--format=%0.10f"},
                  ExitSolved,
                  {"lmtd: 147.5999953000", "reason: ", "status: Solved..."}},
        // mpmath: no factor for 1 to 5 shells (complex), Ft 0.742286 for 7, 0.817073 for 8.
        SolveCase{"FewestShellsBeyondSeven",
                  {"--h1=100", "--h2=1", "--c1=0", "--c2=62", "--flow=cross", "--details"},
                  ExitImpossible,
                  {"shells_min: 8"}},
        // Solving Cold 1 leaves the other end, h1 - c2, where it stands.
        SolveCase{
            "NoColdInletWhereTheHotInletEndIsCrossed",
            {"--known=h1,h2,c2,lmtd", "--h1=40", "--h2=30", "--c2=45", "--lmtd=5", "--details"},
            ExitImpossible,
            {"reason: No Cold 1 gives the LMTD 5 asked for: Hot 1 is not above Cold 2 "
             "(h1 - c2 = -5), so no LMTD is above 0."}},
        // A hot stream that keeps its temperature: Ft is 1, which meets a floor of 1.
        SolveCase{"AFactorOfOneMeetsAFloorOfOne",
                  {"--h1=100", "--h2=100", "--c1=20", "--c2=50", "--flow=cross", "--details",
                   "--ft-min=1"},
                  ExitSolved,
                  {"ft: 1", "reason: ", "status: Solved..."}},
        // P 0.75, R 1: mpmath gives no factor for 1 or 2 shells, 0.802278 for 3 and
        // 0.9999985 for 1000; the floor is written as given, to its last digit.
        SolveCase{"NoNumberOfShellsReachesTheFloor",
                  {"--h1=100", "--h2=40", "--c1=20", "--c2=80", "--flow=cross", "--details",
                   "--ft-min=0.999999"},
                  ExitImpossible,
                  {"reason: No correction factor exists for 1 shell at P 0.75, R 1; 3 shells give "
                   "one (Ft 0.802278), but no number up to 1000 reaches 0.999999."}},
        SolveCase{"AFloorOfSevenNinesAsGiven",
                  {"--h1=100", "--h2=40", "--c1=20", "--c2=80", "--flow=cross", "--details",
                   "--ft-min=0.9999999"},
                  ExitImpossible,
                  {"reason: No correction factor exists for 1 shell at P 0.75, R 1; 3 shells give "
                   "one (Ft 0.802278), but no number up to 1000 reaches 0.9999999."}},
        // The box shows the LMTD 0.2; sizing and the NTU take the LMTD of the temperatures as
        // typed, 0.24663034623764358 (mpmath on the doubles 10 - 9.7 and 5 - 4.8): UA 1000 over
        // it, the area that over 20, the NTU 5 over it.
        SolveCase{
            "SizedFromTheLmtdInFullPrecision",
            {"--h1=10", "--h2=5", "--c1=4.8", "--c2=9.7", "--duty=1000", "--u=20", "--details"},
            ExitSolved,
            {"lmtd: 0.2", "ua: 4054.651081081637", "area: 202.73255405408185",
             "ntu: 20.273255405408186", "status: Solved..."}},
        // No rise over a negative inlet difference: P is 0, not "-0".
        SolveCase{"DetailsWithoutANegativeZero",
                  {"--h1=10", "--h2=5", "--c1=20", "--c2=20", "--details"},
                  ExitImpossible,
                  {"p: 0", "cross: 15"}},
        SolveCase{"DetailsOfNothingToCalculate",
                  {"--known", "h1,h2", "--details"},
                  ExitNoTarget,
                  {"p: ",
                   "reason: Nothing to calculate: mark the four temperatures known to "
                   "compute the LMTD, or the LMTD and three temperatures to solve the "
                   "fourth."}}),
    [](const testing::TestParamInfo<SolveCase>& info) { return info.param.name; });

// Each entry breaks one rule: an unknown command, option, choice or format, a missing value, a
// stray argument, or a value given to a flag. The batch entries run with empty input, which alone
// would end with ExitDataErr, so the usage status also shows that the options are checked before
// any input is read.
TEST(CliUsage, ErrorsGoToStandardErrorWithStatus64) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {},
             {"frobnicate"},
             {"solve", "--h5", "1"},
             {"solve", "--h1"},
             {"solve", "--flow", "sideways"},
             {"solve", "--known", "h1,h9"},
             {"solve", "--known", "h1,"},
             {"solve", "--format", "%x"},
             {"solve", "--format", "%s"},
             {"solve", "--format", "%0.1f/%0.1f"},
             {"solve", "--format", "%0.1f%0.1f"},
             {"solve", "35"},
             {"batch", "--flow", "diagonal"},
             {"batch", "--separator", "|"},
             {"batch", "--format", "x%0.1fy"},
             {"batch", "--decimal", "dot"},
             {"batch", "--h1", "abc"},
             {"batch", "--c2=5,5"},
             {"batch", "--h1", "1e301", "--format", "%0.17g"},
             {"batch", "--lmtd", "1e30", "--format", "%d"},
             {"solve", "--json=1"},
             {"--version", "x"},
         }) {
        const CliRun r = Cli(args);
        EXPECT_EQ(r.status, ExitUsage) << testing::PrintToString(args);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.starts_with("kestrine-cli: ")) << r.err;
        // One message on one line, so that a script can read standard error by lines.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// Each text below once made the box empty (read as 0) or another number, and the pass then
// reported a result as if it had been given.
const std::vector<std::pair<std::string, std::string>> kNotNumbers = {
    // text, as the message quotes it
    {"abc", "'abc'"},
    {"-", "'-'"},
    {"5,5", "'5,5'"},
    {"1e400", "'1e400'"},
    {"-1e400", "'-1e400'"},
    {"nan", "'nan'"},
    {"inf", "'inf'"},
    {"-inf", "'-inf'"},
    {"0x5", "'0x5'"},
    {"5 5", "'5 5'"},
    {" 5", "' 5'"},
    {"5abc", "'5abc'"},
    {"1.2.3", "'1.2.3'"},
    {"1e", "'1e'"},
    {"--5", "'--5'"},
    // Bytes that are no UTF-8 and control sequences (ESC, the C1 CSI as UTF-8 and as a byte)
    // must not reach the terminal.
    {"\xff"
     "5",
     "'\\xff5'"},
    {"\x1b[31m5", "'\\x1b[31m5'"},
    {"\xc2\x9b"
     "2J5",
     "'\\xc2\\x9b2J5'"},
    {"\x9b"
     "5",
     "'\\x9b5'"},
    {"5\xc3", "'5\\xc3'"},
    {"\xc2\xb0"
     "5",
     "'\xc2\xb0"
     "5'"},  // a degree sign is text
    // A UTF-8 form of a surrogate is no UTF-8: escaped byte by byte.
    {"\xed\xa0\x80", "'\\xed\\xa0\\x80'"},
    // Bidirectional controls reorder what follows them on the line (U+202E shows it reversed):
    // U+202E and U+202A at the ends of the embeddings and overrides, both marks, Arabic's
    // letter mark and both ends of the isolates.
    {"\xe2\x80\xae"
     "5",
     "'\\xe2\\x80\\xae5'"},
    {"\xe2\x80\xaa"
     "5",
     "'\\xe2\\x80\\xaa5'"},
    {"\xe2\x80\x8e"
     "5",
     "'\\xe2\\x80\\x8e5'"},
    {"\xe2\x80\x8f"
     "5",
     "'\\xe2\\x80\\x8f5'"},
    {"\xd8\x9c"
     "5",
     "'\\xd8\\x9c5'"},
    {"\xe2\x81\xa6"
     "5",
     "'\\xe2\\x81\\xa65'"},
    {"\xe2\x81\xa9"
     "5",
     "'\\xe2\\x81\\xa95'"},
    {"\xe2\x80\xaf"
     "5",
     "'\xe2\x80\xaf"
     "5'"},  // a narrow no-break space, just past the overrides, is text
    {std::string("5\0", 2), "'5\\x00'"},
    {"5\n", "'5\\x0a'"},
    {std::string(131000, '9'), "'" + std::string(40, '9') + "... (131000 bytes)'"},
};

// Crosses five options with every text that is no number and with both ways to pass a value.
// --lmtd is refused as well although these runs do not mark it as known, so a bad value is
// reported even where the pass would not use it. The quoted form shows what the message makes of
// control and invalid bytes; comparing std::string values keeps bytes such as NUL in the
// comparison.
TEST(CliSolveRefuses, EveryValueOptionTakesOnlyPlainFiniteNumbers) {
    for (const std::string option : {"--h1", "--h2", "--c1", "--c2", "--lmtd"}) {
        for (const auto& [text, quoted] : kNotNumbers) {
            // As a separate argument, a text such as "-" or "--5" must still be taken as the value
            // of the option before it and not as an option of its own.
            for (const bool joined : {false, true}) {
                const CliRun r =
                    joined ? Cli({"solve", option + "=" + text}) : Cli({"solve", option, text});
                EXPECT_EQ(r.status, ExitUsage) << option << " " << quoted;
                EXPECT_EQ(r.out, "");
                EXPECT_EQ(r.err,
                          "kestrine-cli: solve: " + option + ": " + quoted + " is not a number\n");
            }
        }
        // The empty text has its own wording, as a pair of empty quotes would say little, so it is
        // not in the table.
        const CliRun empty = Cli({"solve", option, ""});
        EXPECT_EQ(empty.status, ExitUsage);
        EXPECT_EQ(empty.err,
                  "kestrine-cli: solve: " + option + ": an empty value is not a number\n");
    }
}

// The same refusal where the LMTD is really used: with it marked as known, "13,8" must not be cut
// to 13 and solved with.
TEST(CliSolveRefuses, LmtdThatIsNoNumberWhenATemperatureIsSought) {
    for (const std::string text : {"13,8", "abc"}) {
        const CliRun r = Cli({"solve", "--known", "h2,c1,c2,lmtd", "--lmtd", text});
        EXPECT_EQ(r.status, ExitUsage) << text;
        EXPECT_EQ(r.err, "kestrine-cli: solve: --lmtd: '" + text + "' is not a number\n");
    }
}

TEST(CliSolveRefuses, FormatsWhoseTextDoesNotReadBack) {
    // With 35 in a box these formats write x35.0y, 35.0e5, 135.0, -35.0 and 35.0%. The pass reads
    // its numbers back from the boxes, so each would be another number or none. The "%0.1f0"
    // further down only adds a zero behind the decimals, and 13.80 is still 13.8.
    for (const std::string format : {"x%0.1fy", "%0.1fe5", "1%0.1f", "-%0.1f", "%0.1f%%"}) {
        const CliRun r = Cli({"solve", "--format", format});
        EXPECT_EQ(r.status, ExitUsage) << format;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("does not read back as the number"), std::string::npos) << r.err;
    }
    // Text that reads back as the same number is fine.
    const CliRun zero = Cli({"solve", "--format", "%0.1f0"});
    EXPECT_EQ(zero.status, ExitSolved) << zero.err;
    EXPECT_NE(zero.out.find("lmtd: 13.80\n"), std::string::npos) << zero.out;
}

// A box that cannot hold a value would hand the pass another number: text the format cannot
// show reads as 0, and the box's cleaning cuts an exponent beyond 300 (1e+301 read as 1000).
TEST(CliSolveRefuses, ValueTheBoxCannotHold) {
    // The limit lies in the exponent: 1e300 is accepted in the case table above, while 1e301 and
    // the tiny 1e-305 are not, in either sign. It belongs to the pairing of value and format, as
    // "%0.1f" takes 1e301 there because it writes no exponent. The message gives the value in its
    // own notation, so a typed 1e30 comes back as 1e+30.
    const struct {
        std::vector<std::string> args;
        const char* err;
    } rows[] = {
        {{"--format", "%d", "--h1", "1e30"}, "--h1: the format '%d' cannot show 1e+30"},
        {{"--format", "%0.17g", "--h1=1e301"}, "--h1: the format '%0.17g' cannot show 1e+301"},
        {{"--format", "%0.17g", "--h2=-1e301"}, "--h2: the format '%0.17g' cannot show -1e+301"},
        {{"--format", "%0.17g", "--c1=1e-305"}, "--c1: the format '%0.17g' cannot show 1e-305"},
        {{"--format", "%0.17g", "--known", "h2,c1,c2,lmtd", "--lmtd", "1e306"},
         "--lmtd: the format '%0.17g' cannot show 1e+306"},
        {{"--format", "%0.6g", "--c2", "2.5e-310"},
         "--c2: the format '%0.6g' cannot show 2.5e-310"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.err);
        std::vector<std::string> args = {"solve"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const CliRun r = Cli(args);
        EXPECT_EQ(r.status, ExitUsage);
        EXPECT_EQ(r.out, "");
        // The option is named first and the format second, since either one can be changed to make
        // the value fit.
        EXPECT_EQ(r.err, "kestrine-cli: solve: " + std::string(row.err) + "\n");
    }
}

// Help is an answer and not an error: it goes to standard output with status 0, for the tool
// itself and for each of the two commands.
TEST(CliUsage, HelpForEachCommand) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"solve", "--help"}, {"batch", "--help"}}) {
        const CliRun r = Cli(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("Usage: kestrine-cli"), std::string::npos);
    }
}

// The input ends its lines with CR LF and the output with LF alone. Input cells come first as they
// were, and the quotes around "c, quoted" are put back because of its comma. The `known` cell
// joins names with '+', as a comma would separate fields. Row d asks for parallel, but its known
// LMTD makes the solve counter-flow, so flow and flow_out differ.
TEST(CliBatch, OnePassPerRowWithEveryInputColumn) {
    const CliRun r = Cli(BatchFromStartUp(),
                         "id,h1,flow,known,lmtd\r\n"
                         "a,,,,\r\n"
                         "b,,parallel,,\r\n"
                         "\"c, quoted\",40,cross,,\r\n"
                         "d,,parallel,h2+c1+c2+lmtd,5\r\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "id,h1,flow,known,lmtd,h1_out,h2_out,c1_out,c2_out,lmtd_out,flow_out,caption_out,"
              "dta_out,dtb_out,dth_out,dtc_out,itd_out,message_out,status_out\n"
              "a,,,,,35.0,12.0,5.0,11.0,13.8,counter,Cross-flow,24.0,7.0,23.0,6.0,30.0,,Solved...\n"
              "b,,parallel,,,35.0,12.0,5.0,11.0,8.5,parallel,Cross-flow,30.0,1.0,23.0,6.0,30.0,,"
              "Solved...\n"
              "\"c, quoted\",40,cross,,,40.0,12.0,5.0,11.0,13.2,cross,"
              "\"Cross-flow  Ft(P 0.17, R 4.67) = 0.852\",29.0,7.0,28.0,6.0,35.0,,Solved...\n"
              "d,,parallel,h2+c1+c2+lmtd,5,14.4,12.0,5.0,11.0,5.0,counter,Cross-flow,3.4,7.0,2.4,"
              "6.0,9.4,,Solved...\n");
}

// --details puts nine columns between itd and message. The floor of 0.9 reaches the rows: one
// shell gives 0.592 and two give 0.927, so shells_min is 2. The factor in the second row is found
// by the itd, P and R before it and masked, because its last digit may vary. The bad cell in the
// third row leaves all detail columns empty and makes the exit status ExitDataErr, while the other
// two rows are complete.
TEST(CliBatch, DetailsColumnsWithTheOption) {
    CliRun r = Cli(Batch({"--details", "--ft-min", "0.9"}),
                   "h1,h2,c1,c2,flow\n"
                   "90,40,20,35,\n"
                   "100,60,20,70,cross\n"
                   "90,x,20,35,\n");
    EXPECT_EQ(r.status, ExitDataErr) << r.err;
    const std::string header =
        "h1,h2,c1,c2,flow,h1_out,h2_out,c1_out,c2_out,lmtd_out,flow_out,caption_out,dta_out,"
        "dtb_out,dth_out,dtc_out,itd_out,p_out,r_out,ft_out,effectiveness_out,ntu_out,"
        "approach_out,cross_out,shells_min_out,reason_out,message_out,status_out\n";
    // mpmath: Ft 0.59201152183430053585, 0.926665 with two shells; the NTU over the LMTD in
    // full precision, not the box's 34.6 and 20.6: 50 / (35 / ln 2.75) = 1.4451441595406855 and
    // 50 / (Ft * 10 / ln(4 / 3)) = 2.4296999453694834. The error row's reason is empty.
    EXPECT_NEAR(TakeNumber(r.out, "80.0,0.625,0.8,"), 0.59201152183430053585, 4e-16);
    EXPECT_EQ(r.out,
              header +
                  "90,40,20,35,,90.0,40.0,20.0,35.0,34.6,counter,Cross-flow,55.0,20.0,50.0,15.0,"
                  "70.0,0.21428571428571427,3.3333333333333335,1,0.7142857142857143,"
                  "1.4451441595406855,20,0,,,,Solved...\n"
                  "100,60,20,70,cross,100.0,60.0,20.0,70.0,20.6,cross,"
                  "\"Cross-flow  Ft(P 0.62, R 0.80) = 0.592\",30.0,40.0,40.0,50.0,80.0,0.625,0.8,"
                  "#,0.625,2.4296999453694834,30,10,2,"
                  "The streams cross: Cold 2 is 10 above Hot 2. Ft 0.592012 is below the floor "
                  "0.9 for 1 shell; 2 shells reach it.,,Solved...\n"
                  "90,x,20,35,,,,,,,,,,,,,,,,,,,,,,,column 'h2': 'x' is not a number,error\n");
    // Without the option, today's columns.
    EXPECT_EQ(Cli(Batch(), "h1,h2,c1,c2\n90,40,20,35\n").out.find("p_out"), std::string::npos);
}

// Both commands refuse a floor outside the range and one that is no number. The ends themselves
// are not tried here; the case table above runs with a floor of 1.
TEST(CliUsage, FtMinIsAFloorFrom0To1) {
    for (const char* command : {"solve", "batch"}) {
        for (const char* value : {"1.5", "-0.1", "x"}) {
            const CliRun r = Cli({command, "--ft-min", value});
            EXPECT_EQ(r.status, ExitUsage) << command << " " << value;
            EXPECT_NE(r.err.find("--ft-min"), std::string::npos) << r.err;
        }
    }
}

// An error row as wide as the header: its fields, empty results, the message and "error".
std::vector<std::string> ErrorRow(std::vector<std::string> fields, std::size_t width,
                                  const std::string& message, std::size_t results = 12) {
    // One resize does two things: it fills a short row up to the header's width and adds the empty
    // results. `fields` must therefore hold at most `width` entries, or the surplus would stand in
    // the result columns. With a width of 2 and one field, the message ends up at index 14.
    fields.resize(width + results);
    fields.push_back(message);
    fields.emplace_back("error");
    return fields;
}

// Writes through the tool's own CSV writer, so quoting in the expected text follows the same rule
// as in the output. The result ends with a line break, which is why callers add "\n" to the line
// they compare it with.
std::string CsvLine(const std::vector<std::string>& fields, char separator = ',') {
    std::ostringstream out;
    WriteCsvRecord(out, fields, separator);
    return out.str();
}

// Splits at every LF, also at one inside a quoted field. It fits outputs whose cells hold no raw
// line break; messages write such a break as \x0a. Where a cell may hold one, the tests read the
// output with CsvReader.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The five lines after the header are a row too short, an unknown flow, a quote in the middle of a
// field, an empty line and a good row. The empty line gives neither a row nor a message, yet it
// would count in the line numbers. The last row leaves `flow` empty and so takes parallel from the
// option.
TEST(CliBatch, MalformedRowsAreReportedAndKept) {
    const CliRun r = Cli(Batch({"--flow", "parallel", "--h2", "12", "--c1", "5", "--c2", "11"}),
                         "h1,flow\n"
                         "30\n"
                         "30,sideways\n"
                         "3\"0,counter\n"
                         "\n"
                         "50,\n");
    EXPECT_EQ(r.status, ExitDataErr);
    const std::string messages[] = {
        "expected 2 fields, found 1",
        "column 'flow': 'sideways' is not counter, parallel, cross, cross-unmixed, "
        "cross-hot-mixed, cross-cold-mixed or cross-mixed",
        "quote inside an unquoted field; the record from there on: '\"0,counter'",
    };
    EXPECT_EQ(r.err, "kestrine-cli: batch: line 2: " + messages[0] +
                         "\nkestrine-cli: batch: line 3: " + messages[1] +
                         "\nkestrine-cli: batch: line 4: " + messages[2] + "\n");
    const auto rows = Lines(r.out);
    // The header and four rows; the later lines index into this, so a different count must end the
    // test here.
    ASSERT_EQ(rows.size(), 5u) << r.out;
    // An error row has the header's width: its fields in place, then the message.
    EXPECT_EQ(rows[1] + "\n", CsvLine(ErrorRow({"30"}, 2, messages[0])));
    EXPECT_EQ(rows[2] + "\n", CsvLine(ErrorRow({"30", "sideways"}, 2, messages[1])));
    EXPECT_EQ(rows[3] + "\n", CsvLine(ErrorRow({"3"}, 2, messages[2])));  // read before the fault
    // The first 20 characters run through the start of c2_out, enough to show that the row was
    // computed from its own h1 and the options. The line after checks the flow.
    EXPECT_EQ(rows[4].substr(0, 20), "50,,50.0,12.0,5.0,11");
    EXPECT_NE(rows[4].find(",parallel,"), std::string::npos);
}

// The batch runs its rows on one reused state and writes them in chunks; every row must read
// as the plain pass of `solve` (a new state for each row) gives it, across chunk boundaries.
TEST(CliBatch, RowsReadAsThePlainPassGivesThem) {
    // Holds one row twice: as the cells the batch reads, and as the request they must amount to.
    // An empty cell therefore needs the option's value in the request, for example 35 for h1.
    struct Row {
        std::vector<std::string> fields;     // note, h1, h2, c1, c2, lmtd, known, flow
        std::optional<CaseRequest> request;  // none: an error row
        std::string message = "";            // of an error row
    };
    // The values are h1, h2, c1, c2 and the LMTD. In the mask they count 1, 2, 4, 8 and 16, as the
    // rows show: 15 is the four temperatures, 30 is h2+c1+c2+lmtd, and 23 is h1+h2+c1+lmtd.
    // Returning an optional lets std::nullopt stand in the same place for an error row.
    const auto request = [](std::array<double, 5> values, KnownMask known, FlowArrangement flow) {
        CaseRequest r;
        r.values = values;
        r.known = known;
        r.flow = flow;
        return std::optional<CaseRequest>(r);
    };
    using enum FlowArrangement;
    // Neighbouring rows differ in flow, in the value sought and in outcome, so anything left over
    // in the reused state from one row would show in the next. Rows that end as impossible,
    // overflow or have nothing to calculate are results with a status and no message; only the
    // last four rows are errors.
    const std::vector<Row> rows = {
        {{"counter", "60", "30.5", "10", "20", "", "", ""},
         request({60, 30.5, 10, 20, 0}, 15, faCounterFlow)},
        {{"parallel", "60.25", "30", "10", "20", "", "", "parallel"},
         request({60.25, 30, 10, 20, 0}, 15, faParallelFlow)},
        {{"cross, \"quoted\"", "100", "60", "20", "50", "", "", "cross"},
         request({100, 60, 20, 50, 0}, 15, faCrossFlow)},
        {{"no factor", "50", "30", "20", "40", "", "", "cross"},
         request({50, 30, 20, 40, 0}, 15, faCrossFlow)},
        {{"hot stream warms", "30", "40", "5", "11", "", "", ""},
         request({30, 40, 5, 11, 0}, 15, faCounterFlow)},
        {{"solve hot 1", "", "", "", "", "13.8", "h2+c1+c2+lmtd", ""},
         request({35, 12, 5, 11, 13.8}, 30, faCounterFlow)},
        {{"solve from parallel", "", "", "", "", "5", "h2+c1+c2+lmtd", "parallel"},
         request({35, 12, 5, 11, 5}, 30, faParallelFlow)},
        {{"solve cold 2 from 36", "", "", "", "36", "13.8", "h1+h2+c1+lmtd", ""},
         request({35, 12, 5, 36, 13.8}, 23, faCounterFlow)},
        {{"negative lmtd", "", "", "", "", "-5", "h2+c1+c2+lmtd", "cross"},
         request({35, 12, 5, 11, -5}, 30, faCrossFlow)},
        {{"nothing to calculate", "", "", "", "", "", "h2+c1+c2", ""},
         request({35, 12, 5, 11, 0}, 14, faCounterFlow)},
        {{"overflow", "1e308", "", "", "-1e308", "", "", ""},
         request({1e308, 12, 5, -1e308, 0}, 15, faCounterFlow)},
        {{"defaults", "", "", "", "", "", "", ""}, request({35, 12, 5, 11, 0}, 15, faCounterFlow)},
        {{"letters", "abc", "", "", "", "", "", ""},
         std::nullopt,
         "column 'h1': 'abc' is not a number"},
        {{"short"}, std::nullopt, "expected 8 fields, found 1"},
        {{"unknown name", "", "", "", "", "", "h9", ""},
         std::nullopt,
         "column 'known': 'h9' is not a '+' list of h1, h2, c1, c2, lmtd"},
        {{"unknown flow", "", "", "", "", "", "", "sideways"},
         std::nullopt,
         "column 'flow': 'sideways' is not counter, parallel, cross, cross-unmixed, "
         "cross-hot-mixed, cross-cold-mixed or cross-mixed"},
    };
    // Two separators and two formats. No separator option is passed, so the semicolon must be
    // found from the header. The numbers with decimals are written with points, so the results
    // keep points under semicolons too.
    for (const auto& [separator, format] :
         std::vector<std::pair<char, std::string>>{{',', "%0.1f"}, {';', "%0.3f"}}) {
        SCOPED_TRACE(format);
        BoxFormat box;
        box.FormatStr = format;
        const std::vector<std::string> header = {"note", "h1",   "h2",    "c1",
                                                 "c2",   "lmtd", "known", "flow"};
        std::ostringstream input;
        WriteCsvRecord(input, header, separator);
        std::vector<std::string> outHeader = header;
        for (const std::string& name : BatchResultNames())
            outHeader.push_back(name);
        // Input and expected output grow side by side in the loop below, one record each per row,
        // so line n of one belongs to line n of the other.
        std::ostringstream expected;
        WriteCsvRecord(expected, outHeader, separator);
        // Enough rows for many output chunks.
        for (int repeat = 0; repeat < 600; ++repeat) {
            for (const Row& row : rows) {
                WriteCsvRecord(input, row.fields, separator);
                std::vector<std::string> line = row.fields;
                if (row.request) {
                    // Each field is a pair whose second part is the optional text; where nothing
                    // is shown the cell is empty.
                    for (auto& field : FieldTexts(RunCase(*row.request, box)))
                        line.push_back(field.second.value_or(""));
                    // The status is the last of the fields RunCase yields, and the message column
                    // stands just before it. The insertion point depends on that order.
                    line.insert(line.end() - 1, "");  // no message
                } else {
                    // Replaces the cells copied above, because an error row is also filled to the
                    // header's width: "short" has one field and gets seven empty ones.
                    line = ErrorRow(row.fields, header.size(), row.message);
                }
                WriteCsvRecord(expected, line, separator);
            }
        }
        // The LMTD option is 0 to match the fifth value in the requests whose `lmtd` cell is
        // empty.
        const CliRun r = Cli(BatchFromStartUp({"--lmtd", "0", "--format", format}), input.str());
        EXPECT_EQ(r.status, ExitDataErr);
        // Four of the sixteen rows are errors, repeated 600 times, with one line each: 2400.
        // Impossible rows add nothing to standard error.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 4 * 600);
        // The first line that differs, rather than megabytes of both.
        std::istringstream got(r.out);
        std::istringstream want(expected.str());
        std::string gotLine;
        std::string wantLine;
        int lineNumber = 1;
        // The assertions leave the test at the first difference. Comparing by lines is enough, as
        // no cell here holds a line break.
        while (std::getline(want, wantLine)) {
            ASSERT_TRUE(std::getline(got, gotLine)) << "output ends before line " << lineNumber;
            ASSERT_EQ(gotLine, wantLine) << "line " << lineNumber;
            ++lineNumber;
        }
        EXPECT_FALSE(std::getline(got, gotLine)) << "more output than rows";
    }
}

// Shell passes and sizing through the same comparison: each row as RunCase gives it.
TEST(CliBatch, SizedRowsReadAsThePlainPassGivesThem) {
    using enum FlowArrangement;
    // As in the test above, the cells and the request they must amount to. An empty `shells` cell
    // stands for 1, and an empty duty or U for no value rather than 0.
    struct Row {
        std::vector<std::string> fields;  // h1, h2, c1, c2, flow, shells, duty, u
        std::array<double, 4> values;
        FlowArrangement flow;
        int shells;
        std::optional<double> duty, u;
    };
    // The first row sizes a cross-flow pass with two shells from a duty and a U. The second has no
    // factor for one shell, since P is 20/30 and R is 1, and in the last the hot stream warms up;
    // both carry a duty that cannot give a UA. The third fills no sizing cell at all.
    const Row rows[] = {
        {{"150", "90", "30", "80", "cross", "2", "1000", "50"},
         {150, 90, 30, 80},
         faCrossFlow,
         2,
         1000,
         50},
        {{"50", "30", "20", "40", "cross", "", "1000", ""},
         {50, 30, 20, 40},
         faCrossFlow,
         1,
         1000,
         std::nullopt},
        {{"35", "12", "5", "11", "", "", "", ""},
         {35, 12, 5, 11},
         faCounterFlow,
         1,
         std::nullopt,
         std::nullopt},
        {{"100", "60", "20", "50", "parallel", "1", "2500.5", "12"},
         {100, 60, 20, 50},
         faParallelFlow,
         1,
         2500.5,
         12},
        {{"30", "40", "5", "11", "", "", "10", ""},
         {30, 40, 5, 11},
         faCounterFlow,
         1,
         10,
         std::nullopt},
    };
    const std::vector<std::string> header = {"h1", "h2", "c1", "c2", "flow", "shells", "duty", "u"};
    std::ostringstream input;
    WriteCsvRecord(input, header);
    std::vector<std::string> outHeader = header;
    // Spelled out because BatchResultNames covers only a batch without sizing; duty, ua, u and
    // area stand between itd and message.
    for (const char* name : {"h1", "h2", "c1", "c2", "lmtd", "flow", "caption", "dta", "dtb", "dth",
                             "dtc", "itd", "duty", "ua", "u", "area", "message", "status"})
        outHeader.push_back(std::string(name) + "_out");
    std::ostringstream expected;
    WriteCsvRecord(expected, outHeader);
    for (const Row& row : rows) {
        WriteCsvRecord(input, row.fields);
        CaseRequest request;
        // Copies four values into an array of five; the LMTD and the mask of known values keep the
        // defaults of CaseRequest.
        std::copy(row.values.begin(), row.values.end(), request.values.begin());
        request.flow = row.flow;
        request.shells = row.shells;
        request.sizing.duty = row.duty;
        request.sizing.u = row.u;
        std::vector<std::string> line = row.fields;
        CaseResult result = RunCase(request, BoxFormat{});
        result.sized = true;  // a sizing column gives every row the sizing fields
        for (auto& field : FieldTexts(result))
            line.push_back(field.second.value_or(""));
        // As above, the message cell goes in front of the status, which is the last field.
        line.insert(line.end() - 1, "");  // no message
        WriteCsvRecord(expected, line);
    }
    const CliRun r = Cli({"batch"}, input.str());
    // Impossible rows are results, not data errors, so the run ends as solved although two of its
    // rows have no solution.
    EXPECT_EQ(r.status, ExitSolved) << r.err;
    EXPECT_EQ(r.out, expected.str());
}

// A value the pass uses comes from a column or an option, never from the window's start-up
// values: a header typo used to make c1 silently 5. Nor is a column that looks like a value's
// carried through unread while an option gives the value: c_1's 3 used to be ignored for
// --c1 5. Reference: 90, 40, 20, 35 counter-flow gives LMTD 35 / ln(55 / 20) = 34.60.
TEST(CliBatch, ATemperatureNeitherColumnNorOptionGivesStopsTheRun) {
    // The common end of the messages where c1 alone is missing; the cases that lack several
    // columns spell out theirs.
    const std::string every = ", and no --c1 is given: every row needs h1, h2, c1 and c2";
    // Builds the refusal for a column whose name resembles an input's although that input already
    // has a column or an option. The column is passed with its quotes because it may hold escapes.
    const auto unread = [](const std::string& column, const std::string& input) {
        return "column " + column + " may be meant as " + input + ", but only a column named " +
               input + " is read as it";
    };
    // In the cases without options, c1 must come from the header. "C1 " is accepted, as case and
    // outer blanks do not count. Names close to c1, such as 'cl', 'cI', '1c' or 'c11', are offered
    // as a guess, while 'cold' is too far away for one. When an option supplies the value, 'cl'
    // still stops the run, because its cells would go unread. If c1 has its own column, 'c' is
    // simply another column, but 'H_2' beside h2 is still refused. Names with a NUL need the
    // explicit string length.
    const struct {
        std::string input;
        std::vector<std::string> options;
        std::string err;  // after "kestrine-cli: batch: line 1: "; "" for a run that computes
    } cases[] = {
        {"h1,h2,cl,c2\n90,40,20,35\n",
         {},
         "the header has no column c1 ('cl' may be meant)" + every},
        {"h1,h2,C1 ,c2\n90,40,20,35\n", {}, ""},
        {"h1,h2,C 1,c2\n90,40,20,35\n",
         {},
         "the header has no column c1 ('C 1' may be meant)" + every},
        {"h1,h2,c_1,c2\n90,40,20,35\n",
         {},
         "the header has no column c1 ('c_1' may be meant)" + every},
        {"h1,h2,cI,c2\n90,40,20,35\n",
         {},
         "the header has no column c1 ('cI' may be meant)" + every},
        {"h1,h2,1c,c2\n90,40,20,35\n",
         {},
         "the header has no column c1 ('1c' may be meant)" + every},
        {"h1,h2,c,c2\n90,40,20,35\n", {}, "the header has no column c1 ('c' may be meant)" + every},
        {"h1,h2,c11,c2\n90,40,20,35\n",
         {},
         "the header has no column c1 ('c11' may be meant)" + every},
        {"h1,h2,cold,c2\n90,40,20,35\n", {}, "the header has no column c1" + every},
        {std::string("h1,h2,c\0"
                     "1,c2\n90,40,20,35\n",
                     21),
         {},
         "the header has no column c1 ('c\\x001' may be meant)" + every},
        {std::string("h1,h2,c1\0,c2\n90,40,20,35\n", 21),
         {},
         "the header has no column c1 ('c1\\x00' may be meant)" + every},
        {"h1,h2,cl,c2\n90,40,20,35\n", {"--c1", "20"}, unread("'cl'", "c1")},
        {"h1,h2,c_1,c2\n90,40,20,35\n", {"--c1", "5"}, unread("'c_1'", "c1")},
        {std::string("h1,h2,c\0"
                     "1,c2\n90,40,20,35\n",
                     21),
         {"--c1", "5"},
         unread("'c\\x001'", "c1")},
        // The first byte-order mark is skipped; a second one is part of the name.
        {"\xEF\xBB\xBF\xEF\xBB\xBFh1,h2,c1,c2\n90,40,20,35\n",
         {"--h1", "90"},
         unread("'\\xef\\xbb\\xbfh1'", "h1")},
        {"h1,h2,c1,c2,H_2\n90,40,20,35,7\n", {}, unread("'H_2'", "h2")},
        {"h1,h2,c1,c2,lmtd-\n90,40,20,35,7\n", {"--lmtd", "9"}, unread("'lmtd-'", "lmtd")},
        {"h1,h2,c1,c2,DUTY \u200b\n90,40,20,35,7\n", {}, unread("'DUTY \u200b'", "duty")},
        // Another name, if one edit away, is another column.
        {"h1,h2,c1,c2,h3,c\n90,40,20,35,7,8\n", {}, ""},
        {"h1,h2\n90,40\n",
         {},
         "the header has no column c1 or c2, and no --c1 or --c2 is given: every row needs h1, "
         "h2, c1 and c2"},
        {"hl,h2\n90,40\n",
         {"--c1", "20"},
         "the header has no column h1 ('hl' may be meant) or c2, and no --h1 or --c2 is given: "
         "every row needs h1, h2, c1 and c2"},
        {"h1,h2,lmtd,c2\n90,40,20,35\n", {}, "the header has no column c1" + every},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const CliRun r = Cli(Batch(c.options), c.input);
        if (c.err.empty()) {
            EXPECT_EQ(r.status, ExitSolved) << r.err;
            // The accepted headers carry the same temperatures, so one expected text serves them:
            // the ends are 90 - 35 = 55 and 40 - 20 = 20.
            EXPECT_NE(r.out.find(",90.0,40.0,20.0,35.0,34.6,counter,"), std::string::npos) << r.out;
            continue;
        }
        EXPECT_EQ(r.status, ExitDataErr);
        // A header that is refused stops the run before anything is written, the output header
        // included.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "kestrine-cli: batch: line 1: " + c.err + "\n");
    }
}

// Rows that cannot be computed among rows that can: each an error row of the header's width
// with its message, the others computed. References: 41 against 12, 5 and 11 gives LMTD
// 23 / ln(30 / 7) = 15.80; 40 gives 22 / ln(29 / 7) = 15.48.
// Input whose read fails after the text given, as a file buffer's does: with an exception.
class FailingInput : public std::streambuf {
  public:
    // The get area points into the member, not into the parameter, which is empty after the move.
    // It must therefore be set up in the body, once text_ holds the characters.
    FailingInput(std::string text, std::error_code why) : text_(std::move(text)), why_(why) {
        setg(text_.data(), text_.data(), text_.data() + text_.size());
    }

  protected:
    // Called when the given text is used up. A plain end of input would return eof here; throwing
    // makes it a failed read, with the reason in the exception's code().
    int_type underflow() override { throw std::ios_base::failure("read failed", why_); }

  private:
    // Owns the characters the get area points to, so it must not change while the buffer is being
    // read.
    std::string text_;
    std::error_code why_;
};

// The rows read before the failure are written; the run then fails, saying it was the input
// and why, as the system tells it.
TEST(CliCsv, InputThatCannotBeReadToItsEndEndsTheRun) {
    // The cases use both error categories: the system's for EIO and the generic one for EISDIR.
    // The expected reason is taken from the library, so the test does not depend on the platform's
    // wording.
    const std::error_code eio(EIO, std::system_category());
    // In the first case the input breaks off after "41,": that unfinished record is not written,
    // though the row of 40 before it is. The second case shows the same for `rate`. In the third
    // the header itself is incomplete, so there is no output at all.
    const struct {
        std::vector<std::string> args;
        std::string text;
        std::error_code why;
        std::string out;  // its first field on each line
        std::string err;
    } cases[] = {
        {{"batch"},
         "h1,h2,c1,c2\n40,12,5,11\n41,",
         eio,
         "h1\n40\n",
         "kestrine-cli: batch: cannot read standard input: " + eio.message() + "\n"},
        {{"rate", "--csv", "--ua", "1000", "--ch", "800", "--cc", "1200"},
         "h1,c1\n90,20\n",
         eio,
         "h1\n90\n",
         "kestrine-cli: rate: cannot read standard input: " + eio.message() + "\n"},
        {{"batch"},
         "h1,h2",
         std::error_code(EISDIR, std::generic_category()),
         "",
         "kestrine-cli: batch: cannot read standard input: " + std::string(std::strerror(EISDIR)) +
             "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The buffer is declared before the stream that uses it and so outlives it. RunCli is
        // called directly because Cli builds its own stream from a string, which cannot fail this
        // way.
        FailingInput buffer(c.text, c.why);
        std::istream in(&buffer);
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunCli(c.args, in, out, err), ExitNoInput);
        // Only the first cell of each line is kept, which tells which rows were written without
        // repeating the columns of two commands.
        std::string firsts;
        for (const std::string& line : Lines(out.str()))
            firsts += line.substr(0, line.find(',')) + "\n";
        EXPECT_EQ(firsts, c.out);
        EXPECT_EQ(err.str(), c.err);
    }
}

TEST(CliBatch, ErrorRowsAmongComputedRows) {
    // Ends with the comma behind itd, so adding ",Solved..." supplies an empty message and the
    // status.
    const std::string solved40 =
        "40.0,12.0,5.0,11.0,15.5,counter,Cross-flow,29.0,7.0,28.0,6.0,35.0,";
    // Each case mixes a faulty row with good ones and expects the good ones unharmed. With
    // h1+h2+c1+c2+lmtd known, the four temperatures are enough to compute the LMTD, so that row
    // needs no `lmtd` value, and neither does the one that has nothing to calculate. An 'x' under
    // the misspelled 'lmdt' does no harm to a row that needs no LMTD.
    const struct {
        const char* name;
        std::vector<std::string> options;
        std::string input;
        std::vector<std::string> rows;  // after the header
        std::string err;
    } cases[] = {
        // A decimal comma under commas makes a field too many.
        {"DecimalCommaUnderCommas",
         {"--c1", "5", "--c2", "11"},
         "h1,h2\n40,5,12\n40,12\n",
         {"40,5,,,,,,,,,,,,,\"expected 2 fields, found 3; beyond the header's 2 fields: '12'\","
          "error",
          "40,12," + solved40 + ",Solved..."},
         "kestrine-cli: batch: line 2: expected 2 fields, found 3; beyond the header's 2 fields: "
         "'12'\n"},
        {"FormatCannotShow",
         {"--format", "%d", "--h1", "35", "--h2", "12", "--c2", "11"},
         "c1\n-1e30\n5\n",
         {"-1e30,,,,,,,,,,,,,column 'c1': the format '%d' cannot show -1e+30,error",
          "5,35,12,5,11,14,counter,Cross-flow,24.0,7.0,23.0,6.0,30.0,,Solved..."},
         "kestrine-cli: batch: line 2: column 'c1': the format '%d' cannot show -1e+30\n"},
        {"BoxWouldCutTheExponent",
         {"--format", "%0.17g", "--h2", "12", "--c1", "5", "--c2", "11"},
         "h1\n1e301\n1e300\n",
         {"1e301,,,,,,,,,,,,,column 'h1': the format '%0.17g' cannot show 1e+301,error",
          "1e300,1.0000000000000001e+300,12,5,11,"},
         "kestrine-cli: batch: line 2: column 'h1': the format '%0.17g' cannot show 1e+301\n"},
        // The quoted line break of a rejected record makes no row of its own.
        {"StrayQuoteUnderSemicolons",
         {"--h2", "12", "--c1", "5", "--c2", "11"},
         "id;h1\n\"a\"b;\"x\ny\";40\nz;41\n",
         {"a;;;;;;;;;;;;;;\"text after a closing quote; the record from there on: "
          "'b;\"\"x\\x0ay\"\";40'\";error",
          "z;41;41.0;12.0;5.0;11.0;15.8;counter;Cross-flow;30.0;7.0;29.0;6.0;36.0;;Solved..."},
         "kestrine-cli: batch: line 2: text after a closing quote; the record from there on: "
         "'b;\"x\\x0ay\";40'\n"},
        {"EmptyCellWithoutOption",
         {"--h2", "12", "--c1", "5"},
         "h1,c2\n40,\n40,11\n",
         {"40,,,,,,,,,,,,,,column 'c2' is empty and no --c2 is given,error",
          "40,11," + solved40 + ",Solved..."},
         "kestrine-cli: batch: line 2: column 'c2' is empty and no --c2 is given\n"},
        // The LMTD only where a row solves with it.
        {"LmtdWithoutColumn",
         {},
         "h1,h2,c1,c2,known,lmdt\n40,12,5,11,h2+c1+c2+lmtd,13.8\n40,12,5,11,,x\n"
         "40,12,5,11,h1+h2+c1+c2+lmtd,\n40,12,5,11,h1+h2+c1,\n",
         {"40,12,5,11,h2+c1+c2+lmtd,13.8,,,,,,,,,,,,,\"the row solves with a known LMTD, but the "
          "header has no column lmtd ('lmdt' may be meant) and no --lmtd is given\",error",
          "40,12,5,11,,x," + solved40 + ",Solved...",
          "40,12,5,11,h1+h2+c1+c2+lmtd,," + solved40 + ",Solved...",
          "40,12,5,11,h1+h2+c1,,40.0,12.0,5.0,11.0,0.0,counter,Cross-flow,,,,,,,"
          "What do you want to calculate?..."},
         "kestrine-cli: batch: line 2: the row solves with a known LMTD, but the header has no "
         "column lmtd ('lmdt' may be meant) and no --lmtd is given\n"},
        {"LmtdEmptyCell",
         {"--h1", "35"},
         "h1,h2,c1,c2,known,lmtd\n,12,5,11,h2+c1+c2+lmtd,\n,12,5,11,h2+c1+c2+lmtd,13.8\n",
         {",12,5,11,h2+c1+c2+lmtd,,,,,,,,,,,,,,column 'lmtd' is empty and no --lmtd is given,"
          "error",
          ",12,5,11,h2+c1+c2+lmtd,13.8,35.0,12.0,5.0,11.0,13.8,counter,Cross-flow,24.0,7.0,23.0,"
          "6.0,30.0,,Solved..."},
         "kestrine-cli: batch: line 2: column 'lmtd' is empty and no --lmtd is given\n"},
        {"ChoicesInAnyCase",
         {"--h2", "12", "--c1", "5", "--c2", "11"},
         "h1,flow,known,lmtd\n40,Counter,,\n35,,H2+C1+c2+LMTD,13.8\n",
         {"40,Counter,,," + solved40 + ",Solved...",
          "35,,H2+C1+c2+LMTD,13.8,35.0,12.0,5.0,11.0,13.8,counter,Cross-flow,24.0,7.0,23.0,6.0,"
          "30.0,,Solved..."},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = Cli(Batch(c.options), c.input);
        EXPECT_EQ(r.status, c.err.empty() ? ExitSolved : ExitDataErr);
        EXPECT_EQ(r.err, c.err);
        auto lines = Lines(r.out);
        // Counting the lines proves that a rejected record with a quoted line break left no extra
        // row, and it guards the index below.
        ASSERT_EQ(lines.size(), c.rows.size() + 1) << r.out;
        // Rows are compared by their beginning, which lets a case stop before long numbers such as
        // those of 1e300.
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_TRUE(lines[i + 1].starts_with(c.rows[i])) << lines[i + 1];
    }
}

// Input without a header is a data error, and so is a name given twice. Names are compared without
// regard to case, so h1 and H1 are the same column.
TEST(CliBatch, HeaderProblemsStopTheRun) {
    EXPECT_EQ(Cli({"batch"}, "").status, ExitDataErr);
    EXPECT_EQ(Cli({"batch"}, "h1,H1\n1,2\n").status, ExitDataErr);
}

// Puts each text that is no number into each value column in turn, between two good rows. The rows
// solve for Hot 1, and a bad `h1` cell is still an error: a cell is checked even when its value is
// the one sought.
TEST(CliBatch, ACellThatIsNoNumberMakesItsRowAnErrorRow) {
    const std::vector<std::string> header = {"id", "known", "h1", "h2", "c1", "c2", "lmtd"};
    // Hot 1 solved for an LMTD of 13.8 gives 35.0, before and after the bad row.
    const std::string good = "good,h2+c1+c2+lmtd,,,,,13.8\n";
    const std::string goodOut =
        "good,h2+c1+c2+lmtd,,,,,13.8,35.0,12.0,5.0,11.0,13.8,counter,Cross-flow,24.0,7.0,23.0,"
        "6.0,30.0,,Solved...";
    // Starts at 2 to pass over `id`, which may hold any text, and `known`, which has messages of
    // its own.
    for (std::size_t column = 2; column < header.size(); ++column) {
        for (const auto& [text, quoted] : kNotNumbers) {
            // Skips texts that behave differently in a cell: outer blanks are allowed there, and
            // the longest text is left to the option test.
            if (text.starts_with(" ") || text.ends_with("\n") || text.size() > 100) continue;
            std::vector<std::string> bad = {"bad", "h2+c1+c2+lmtd", "", "", "", "", "13.8"};
            bad[column] = text;
            // The good row stands before and after the bad one, so a value left behind by the
            // error would change the second of them.
            const CliRun r = Cli(BatchFromStartUp(), CsvLine(header) + good + CsvLine(bad) + good);
            const std::string what = header[column] + " " + quoted;
            EXPECT_EQ(r.status, ExitDataErr) << what;
            const std::string message =
                "column '" + header[column] + "': " + quoted + " is not a number";
            EXPECT_EQ(r.err, "kestrine-cli: batch: line 3: " + message + "\n") << what;
            const auto expected = ErrorRow(bad, bad.size(), message);
            const auto lines = Lines(r.out);
            ASSERT_EQ(lines.size(), 4u) << what << "\n" << r.out;
            EXPECT_EQ(lines[1], goodOut);
            // The faulty cell is written back unchanged, quoted where CSV needs it, while the
            // message beside it shows the escaped form.
            EXPECT_EQ(lines[2] + "\n", CsvLine(expected)) << what;
            EXPECT_EQ(lines[3], goodOut);
        }
    }
}

// A space or a tab alone counts as empty and takes the option's value, yet the cell keeps its
// blank in the output.
TEST(CliBatch, EmptyAndBlankCellsTakeTheOptions) {
    const CliRun r = Cli(BatchFromStartUp(), "h1,h2,c1,c2\n, ,\t,\n");
    EXPECT_EQ(r.status, ExitSolved) << r.err;
    EXPECT_EQ(Lines(r.out).at(1),
              ", ,\t,,35.0,12.0,5.0,11.0,13.8,counter,Cross-flow,24.0,7.0,"
              "23.0,6.0,30.0,,Solved...");
}

// With the mark left on, the first name would not be h1. The output header begins with plain h1,
// so the mark is not passed on either.
TEST(CliBatch, ByteOrderMarkBeforeTheHeaderIsSkipped) {
    const CliRun r =
        Cli(Batch({"--h2", "12", "--c1", "5", "--c2", "11"}), "\xEF\xBB\xBFh1,id\n40,a\n");
    EXPECT_EQ(r.status, ExitSolved) << r.err;
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("h1,id,h1_out,")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("40,a,40.0,12.0,5.0,11.0,")) << lines[1];
}

// The options supply h2, c1 and c2, so the refusal comes from the header naming no value column.
// `known` and `flow` are recognised columns but carry no value, so they do not count. Empty lines
// before the header are skipped. In the last case '|' is no separator, so the whole line is one
// name, and showing it with the separator in use tells the user why.
TEST(CliBatch, HeaderNamingNoValueColumnIsRefused) {
    struct Case {
        std::string input;
        std::string read;  // the header as the message shows it
    };
    for (const Case& c : std::vector<Case>{
             {"Hot1,Hot2,Cold1,Cold2\n80,50,20,40\n",
              "separator ',': 'Hot1', 'Hot2', 'Cold1', 'Cold2'"},
             {"h1,Hot2\n", ""},  // one known name is enough
             {"known,flow\nh1+h2+c1+c2,cross\n", "separator ',': 'known', 'flow'"},
             {"\n\nh1|h2|c1\n1|2|3\n", "separator ',': 'h1|h2|c1'"},
         }) {
        const CliRun r = Cli(Batch({"--h2", "12", "--c1", "5", "--c2", "11"}), c.input);
        if (c.read.empty()) {
            EXPECT_EQ(r.status, ExitSolved) << c.input << r.err;
            continue;
        }
        EXPECT_EQ(r.status, ExitDataErr) << c.input;
        EXPECT_EQ(r.out, "");
        // Searches for part of the message, from the reason through to the header as it was read.
        EXPECT_NE(r.err.find("the header names none of h1, h2, c1, c2, lmtd (columns recognised: "
                             "h1, h2, c1, c2, lmtd, known, flow, shells, duty, ua, u); "
                             "header as read, " +
                             c.read + "\n"),
                  std::string::npos)
            << r.err;
    }
}

// Without an option the header decides: a comma wins if there is one, otherwise a semicolon or a
// tab is taken. With --separator the choice is fixed, and other separators become part of a name
// or cell, as in the column "c2,x". That name is not c2, which is why those cases pass --c2.
TEST(CliBatch, SemicolonsAndTabsSeparateAHeaderWithoutCommas) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        char separator;
    };
    const std::string row = "40;12;5;11";
    for (const Case& c : std::vector<Case>{
             {"Semicolons", {}, "H1;H2;C1;C2\r\n40;12;5;11\r\n", ';'},
             {"Tabs", {}, "h1\th2\tc1\tc2\n40\t12\t5\t11\n", '\t'},
             // The last column is no c2; --c2 gives it.
             {"Given", {"--separator", ";", "--c2", "11"}, "h1;h2;c1;c2,x\n40;12;5;11,y\n", ';'},
             {"GivenTab",
              {"--separator=tab", "--c2=11"},
              "h1\th2\tc1\tc2;x\n40\t12\t5\t11;y\n",
              '\t'},
             {"CommaWinsWhenPresent", {"--c2", "11"}, "h1,h2,c1,c2;x\n40,12,5,11;y\n", ','},
         }) {
        std::vector<std::string> args = {"batch"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun r = Cli(args, c.input);
        EXPECT_EQ(r.status, ExitSolved) << c.name << r.err;
        const auto lines = Lines(r.out);
        ASSERT_EQ(lines.size(), 2u) << c.name << r.out;
        // 29 and 7 at the ends: LMTD 22 / ln(29/7) = 15.48.
        std::vector<std::string> results = {"40.0",    "12.0",       "5.0",  "11.0",     "15.5",
                                            "counter", "Cross-flow", "29.0", "7.0",      "28.0",
                                            "6.0",     "35.0",       "",     "Solved..."};
        // The results are the same in all cases, but the input cells before them differ, so only
        // the end of the line is compared. The separator put in front makes sure that 40.0 starts
        // a field of its own.
        const std::string tail = CsvLine(results, c.separator);
        EXPECT_TRUE((lines[1] + "\n").ends_with(std::string(1, c.separator) + tail))
            << c.name << ": " << lines[1];
        // The header must use the same separator as the rows.
        EXPECT_NE(lines[0].find(std::string(1, c.separator) + "h1_out" + c.separator),
                  std::string::npos)
            << c.name << ": " << lines[0];
    }
}

// A spreadsheet that writes semicolons writes decimal commas; the results go back the same way.
// References: 40.5 against 5 and 11 gives LMTD 22.5 / ln(29.5 / 7) = 15.64; 40 gives 15.48;
// a duty of 1000.5 over the LMTD in full precision, not the box's 15.6, is 63.96441574878249
// (mpmath).
TEST(CliBatch, DecimalCommasUnderAnotherSeparator) {
    // The first cell that is a number with a decimal mark sets the mark for every result,
    // including rows already held. Later cells may use the other mark and are still read: in
    // PointsFirst "40,5" counts as 40.5 and its results have points. Input cells are written back
    // as typed. --decimal settles the mark beforehand, so a row without any mark can get commas.
    const struct {
        const char* name;
        std::vector<std::string> options;
        std::string input;
        std::vector<std::string> rows;  // the output after the header
        std::string err;
    } cases[] = {
        {"Semicolons",
         {},
         "h1;h2\n40,5;12\n",
         {"40,5;12;40,5;12,0;5,0;11,0;15,6;counter;Cross-flow;29,5;7,0;28,5;6,0;35,5;;Solved..."},
         ""},
        {"Tabs",
         {},
         "h1\th2\n 40,5\t12\n",
         {" 40,5\t12\t40,5\t12,0\t5,0\t11,0\t15,6\tcounter\tCross-flow\t29,5\t7,0\t28,5\t6,0\t"
          "35,5\t\tSolved..."},
         ""},
        // Rows are held until a cell shows the mark: the first is written with commas too.
        {"FirstMarkDecidesForEveryRow",
         {},
         "h1;h2\n40;12\n40,5;12\n",
         {"40;12;40,0;12,0;5,0;11,0;15,5;counter;Cross-flow;29,0;7,0;28,0;6,0;35,0;;Solved...",
          "40,5;12;40,5;12,0;5,0;11,0;15,6;counter;Cross-flow;29,5;7,0;28,5;6,0;35,5;;Solved..."},
         ""},
        // A cell that is no number tells no mark, however it looks.
        {"MarkNotTakenFromACellThatIsNoNumber",
         {},
         "h1;h2\nx,y;12\n35.5;12\n",
         {"x,y;12;;;;;;;;;;;;;column 'h1': 'x,y' is not a number;error",
          "35.5;12;35.5;12.0;5.0;11.0;14.0;counter;Cross-flow;24.5;7.0;23.5;6.0;30.5;;Solved..."},
         "kestrine-cli: batch: line 2: column 'h1': 'x,y' is not a number\n"},
        // The last of the rows held may still set the mark for all of them.
        {"MarkOnTheThousandthRow",
         {},
         "h1;h2\n" + Repeated("35;12\n", 999) + "35,5;12\n",
         [] {
             // A lambda, called in place, since the table needs the finished list: 999 equal rows
             // and one that differs. The rows before the last show no mark, so only the last one
             // puts commas into all thousand.
             std::vector<std::string> rows(999,
                                           "35;12;35,0;12,0;5,0;11,0;13,8;counter;Cross-flow;24,0;"
                                           "7,0;23,0;6,0;30,0;;Solved...");
             // With 35.5 the ends are 24.5 and 7, and 17.5 / ln 3.5 = 13.97, shown as 14,0.
             rows.push_back(
                 "35,5;12;35,5;12,0;5,0;11,0;14,0;counter;Cross-flow;24,5;7,0;23,5;6,0;30,5;;"
                 "Solved...");
             return rows;
         }(),
         ""},
        {"PointsFirst",
         {},
         "h1;h2\n40.0;12\n40,5;12\n",
         {"40.0;12;40.0;12.0;5.0;11.0;15.5;counter;Cross-flow;29.0;7.0;28.0;6.0;35.0;;Solved...",
          "40,5;12;40.5;12.0;5.0;11.0;15.6;counter;Cross-flow;29.5;7.0;28.5;6.0;35.5;;Solved..."},
         ""},
        {"NoMarkMeansPoints",
         {},
         "h1;h2\n40;12\n",
         {"40;12;40.0;12.0;5.0;11.0;15.5;counter;Cross-flow;29.0;7.0;28.0;6.0;35.0;;Solved..."},
         ""},
        {"ChosenComma",
         {"--decimal", "comma"},
         "h1;h2\n40;12\n",
         {"40;12;40,0;12,0;5,0;11,0;15,5;counter;Cross-flow;29,0;7,0;28,0;6,0;35,0;;Solved..."},
         ""},
        {"ChosenPoint",
         {"--decimal=point"},
         "h1;h2\n40,5;12\n",
         {"40,5;12;40.5;12.0;5.0;11.0;15.6;counter;Cross-flow;29.5;7.0;28.5;6.0;35.5;;Solved..."},
         ""},
        {"SizingCell",
         {},
         "h1;h2;duty\n40,5;12;1000,5\n",
         {"40,5;12;1000,5;40,5;12,0;5,0;11,0;15,6;counter;Cross-flow;29,5;7,0;28,5;6,0;35,5;"
          "1000,5;63,96441574878249;;;;Solved..."},
         ""},
        // Under commas a comma is never a decimal mark; grouping and two commas are no number.
        {"QuotedUnderCommas",
         {},
         "h1,h2\n\"40,5\",12\n",
         {"\"40,5\",12,,,,,,,,,,,,,\"column 'h1': '40,5' is not a number\",error"},
         "kestrine-cli: batch: line 2: column 'h1': '40,5' is not a number\n"},
        {"Grouping",
         {},
         "h1;h2\n1.040,5;12\n4,0,5;12\n",
         {"1.040,5;12;;;;;;;;;;;;;column 'h1': '1.040,5' is not a number;error",
          "4,0,5;12;;;;;;;;;;;;;column 'h1': '4,0,5' is not a number;error"},
         "kestrine-cli: batch: line 2: column 'h1': '1.040,5' is not a number\n"
         "kestrine-cli: batch: line 3: column 'h1': '4,0,5' is not a number\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> options = {"--c1", "5", "--c2", "11"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        const CliRun r = Cli(Batch(options), c.input);
        EXPECT_EQ(r.status, c.err.empty() ? ExitSolved : ExitDataErr);
        EXPECT_EQ(r.err, c.err);
        auto lines = Lines(r.out);
        ASSERT_FALSE(lines.empty());
        // The header is dropped so that the rest can be compared with the expected rows as a
        // whole, including their number.
        lines.erase(lines.begin());
        EXPECT_EQ(lines, c.rows);
    }
    // The separator here comes from the header's comma, not from an option, and the combination is
    // refused all the same: a comma cannot part fields and decimals at once.
    EXPECT_EQ(Cli(Batch({"--decimal", "comma", "--c1", "5", "--c2", "11"}), "h1,h2\n40,12\n").err,
              "kestrine-cli: batch: --decimal comma needs a separator other than ','\n");
}

// One suffix serves all results: if any name would clash, the whole set moves on. With status_out
// and Flow_Out2 in the header both _out and _out2 are taken, hence _out3. Case is ignored, and a
// bare `dta` clashes with nothing. An input with a header and no rows is a solved run that prints
// only the header.
TEST(CliBatch, OutputColumnNamesNeverClash) {
    struct Case {
        std::string header;
        std::string suffix;
    };
    for (const Case& c : std::vector<Case>{
             {"h1,id", "_out"},
             {"h1,H1_OUT", "_out2"},
             {"h1,status_out,Flow_Out2", "_out3"},
             {"h1,dta", "_out"},
             {"h1,Message_Out", "_out2"},
             {"h1,status_out,message_out2,itd_out3", "_out4"},
         }) {
        const CliRun r = Cli(Batch({"--h2", "12", "--c1", "5", "--c2", "11"}), c.header + "\n");
        EXPECT_EQ(r.status, ExitSolved) << r.err;
        std::string expected = c.header;
        for (const std::string& name : BatchResultNames(c.suffix))
            expected += "," + name;
        EXPECT_EQ(r.out, expected + "\n");
        // A second check that does not rely on the expected suffix: the names are read back, put
        // in lower case and sorted, so that equal ones become neighbours.
        std::istringstream in(r.out);
        CsvReader reader(in);
        CsvRecord names;
        ASSERT_TRUE(reader.Next(names));
        for (auto& name : names.fields) {
            // std::tolower is defined only for values of unsigned char and EOF, so a byte above
            // 127 must not arrive as a negative char.
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        }
        std::sort(names.fields.begin(), names.fields.end());
        EXPECT_EQ(std::adjacent_find(names.fields.begin(), names.fields.end()), names.fields.end())
            << r.out;
    }
}

// Every row as wide as the header, so that any CSV reader takes the whole output; what a row
// has beyond the header stays in its message.
TEST(CliBatch, ErrorRowsHaveTheHeadersWidth) {
    // Two named columns and a thousand fillers make 1002, so a narrow row shows clearly whether it
    // is filled up.
    std::vector<std::string> header = {"h1", "note"};
    for (int i = 0; i < 1000; ++i)
        header.push_back("x" + std::to_string(i));
    const std::size_t width = header.size();
    // "41,a" followed by a thousand commas has exactly 1002 fields. It serves as the good last row
    // and, with two fields added, as the row that is too wide.
    std::string wide = "41,a";
    for (std::size_t i = 2; i < width; ++i)
        wide += ",";
    const CliRun r = Cli(BatchFromStartUp(), CsvLine(header) +
                                                 "40\n"
                                                 "\n"
                                                 "1,2,3\n" +
                                                 wide + ",\"more\nlines\",\x1b[2J\n" +
                                                 "42,\"b\"c,\"d\ne\",f\n" + wide + "\n");
    EXPECT_EQ(r.status, ExitDataErr);
    const std::string messages[] = {
        "expected 1002 fields, found 1",
        "expected 1002 fields, found 3",
        "expected 1002 fields, found 1004; beyond the header's 1002 fields: "
        "'\"more\\x0alines\",\\x1b[2J'",
        "text after a closing quote; the record from there on: 'c,\"d\\x0ae\",f'",
    };
    EXPECT_EQ(r.err, "kestrine-cli: batch: line 2: " + messages[0] +
                         "\nkestrine-cli: batch: line 4: " + messages[1] +
                         "\nkestrine-cli: batch: line 5: " + messages[2] +
                         "\nkestrine-cli: batch: line 7: " + messages[3] + "\n");
    // The output is read back with CsvReader and not split by lines, because the claim is that a
    // CSV reader takes it whole.
    std::istringstream in(r.out);
    CsvReader reader(in);
    std::vector<std::vector<std::string>> rows;
    for (CsvRecord record; reader.Next(record);) {
        EXPECT_EQ(record.error, "");
        // Holds for the header as well as for error and computed rows.
        EXPECT_EQ(record.fields.size(), width + BatchResultNames().size()) << record.line;
        rows.push_back(record.fields);
    }
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[1], ErrorRow({"40"}, width, messages[0]));
    EXPECT_EQ(rows[2], ErrorRow({"1", "2", "3"}, width, messages[1]));
    // The two fields beyond the header do not appear in the row; they are only in the message,
    // with the line break and the escape byte made visible.
    std::vector<std::string> kept(width);
    kept[0] = "41";
    kept[1] = "a";
    EXPECT_EQ(rows[3], ErrorRow(kept, width, messages[2]));
    EXPECT_EQ(rows[4], ErrorRow({"42", "b"}, width, messages[3]));
    // The index `width` is the first result, h1_out, right behind the input cells.
    EXPECT_EQ(rows[5][width], "41.0");
    EXPECT_EQ(rows[5].back(), "Solved...");
}

// The limit is passed in the middle of a quoted field. The rest of that field must still be read
// as quoted text: otherwise its line "1000,-1000,phantom" would come out as a row of data. Reading
// resumes after the record's real end, with the row "last".
TEST(CliBatch, TextInsideAnOverlongQuotedFieldIsNoRow) {
    const std::string longField(CsvReader::DefaultMaxRecordBytes + 10, 'x');
    const CliRun r =
        Cli(BatchFromStartUp(), "id,h1\n\"" + longField + "\n1000,-1000,phantom\n\",5\nlast,40\n");
    EXPECT_EQ(r.status, ExitDataErr);
    EXPECT_EQ(r.err, "kestrine-cli: batch: line 2: record too long\n");
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[1].ends_with(",error"));
    EXPECT_TRUE(lines[2].starts_with("last,40,40.0,")) << lines[2];
    EXPECT_EQ(r.out.find("\n1000,-1000,phantom,"), std::string::npos);
}

// Expected values for one input, as parallel lists with one entry per record. A record with a
// fault still has an entry, holding the fields read before it.
struct CsvCase {
    const char* name;
    std::string input;
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> errors;
    std::vector<std::size_t> lines;       // where each record starts, counting every line break
    std::vector<std::string> rests = {};  // when given: the text after each record's fault
};

void PrintTo(const CsvCase& c, std::ostream* os) {
    *os << c.name;
}

class CsvRead : public testing::TestWithParam<CsvCase> {};

// The limit of 64 bytes keeps the overlong cases short. Other cases stay below it.
TEST_P(CsvRead, SplitsRecordsAndFields) {
    const CsvCase& c = GetParam();
    std::istringstream in(c.input);
    CsvReader reader(in, 64);
    CsvRecord rec;
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> errors;
    std::vector<std::size_t> lines;
    std::vector<std::string> rests;
    // One record object is reused for all calls, so each call must clear the fields, error and
    // rest of the one before; the good records after faulty ones check that.
    while (reader.Next(rec)) {
        records.push_back(rec.fields);
        errors.push_back(rec.error);
        lines.push_back(rec.line);
        rests.push_back(rec.rest);
    }
    EXPECT_EQ(records, c.records);
    EXPECT_EQ(errors, c.errors);
    EXPECT_EQ(lines, c.lines);
    // An empty list means that the case does not state the rests, not that they must be empty.
    if (!c.rests.empty()) {
        EXPECT_EQ(rests, c.rests);
    }
}

// LF, CR LF and a lone CR each end a record, and the last record needs no break. An overlong
// record keeps what fits in 64 bytes: "x," leaves 62 characters of the next field, and an opening
// quote leaves 63. After text behind a closing quote, the rest of the record goes to `rest` up to
// its own line break, where a field that begins with a quote may still span lines. If that rest is
// too long, the error becomes "record too long" and `rest` is empty.
INSTANTIATE_TEST_SUITE_P(
    Rfc4180, CsvRead,
    testing::Values(
        CsvCase{"LineEndings",
                "a,b\r\nc,d\ne,f\rg,h",
                {{"a", "b"}, {"c", "d"}, {"e", "f"}, {"g", "h"}},
                {"", "", "", ""},
                {1, 2, 3, 4}},
        CsvCase{"QuotedSeparatorsQuotesAndBreaks",
                "\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\"\n",
                {{"a,b", "say \"hi\"", "two\nlines"}},
                {""},
                {1}},
        CsvCase{"EmptyFields", ",,\n", {{"", "", ""}}, {""}, {1}},
        CsvCase{"UnterminatedQuote", "\"abc", {{"abc"}}, {"unterminated quoted field"}, {1}},
        CsvCase{"TextAfterClosingQuote",
                "\"a\"b,c\nd\n",
                {{"a"}, {"d"}},
                {"text after a closing quote", ""},
                {1, 2}},
        // The error of the second record is on the third line of the input.
        CsvCase{"LineBreakInAQuotedFieldCounts",
                "\"two\r\nlines\",x\n\"a\"b\nc\n",
                {{"two\r\nlines", "x"}, {"a"}, {"c"}},
                {"", "text after a closing quote", ""},
                {1, 3, 4}},
        CsvCase{"OverlongRecordSkipped",
                "x,0123456789012345678901234567890123456789012345678901234567890123456789\ny\n",
                {{"x", "01234567890123456789012345678901234567890123456789012345678901"}, {"y"}},
                {"record too long", ""},
                {1, 2}},
        CsvCase{"OverlongQuotedRecordSkippedToItsEnd",
                "\"" + std::string(70, 'x') + "\n1000,-1000,phantom\n\",5\ny\n",
                {{std::string(63, 'x')}, {"y"}},
                {"record too long", ""},
                {1, 4}},
        CsvCase{"SkippedRecordEndsAtItsOwnLineBreak",
                "a,\"b\"c,\"d\ne\",f\ng\n",
                {{"a", "b"}, {"g"}},
                {"text after a closing quote", ""},
                {1, 3},
                {"c,\"d\ne\",f", ""}},
        // A quote inside a field of a rejected record opens nothing.
        CsvCase{"StrayQuoteInARejectedRecord",
                "\"a\"b\"c,40\nx,41\ny,42\n",
                {{"a"}, {"x", "41"}, {"y", "42"}},
                {"text after a closing quote", "", ""},
                {1, 2, 3},
                {"b\"c,40", "", ""}},
        // The text after the fault counts towards the limit as well.
        CsvCase{"OverlongTextAfterAFault",
                "\"a\"b" + std::string(70, 'x') + "\ny\n",
                {{"a"}, {"y"}},
                {"record too long", ""},
                {1, 2},
                {"", ""}},
        CsvCase{"StrayQuotesInAnUnquotedField",
                "a\"b\"c,40\nx\n",
                {{"a"}, {"x"}},
                {"quote inside an unquoted field", ""},
                {1, 2},
                {"\"b\"c,40", ""}},
        CsvCase{
            "NulBytes", std::string("a\0b,c\n", 6), {{std::string("a\0b", 3), "c"}}, {""}, {1}}),
    [](const testing::TestParamInfo<CsvCase>& info) { return info.param.name; });

// Quotes are needed for the separator, a quote and both kinds of line break. The lone CR counts
// because the reader ends a record there; an empty field stays bare.
TEST(CsvWrite, QuotesOnlyWhatNeedsIt) {
    std::ostringstream out;
    WriteCsvRecord(out, {"plain", "a,b", "say \"hi\"", "two\nlines", "", "lone\rCR"});
    EXPECT_EQ(out.str(), "plain,\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",,\"lone\rCR\"\n");
}

// Fields made only of a quote or a separator, and one with CR LF inside, must come back byte for
// byte.
TEST(CsvWrite, RoundTripsThroughTheReader) {
    const std::vector<std::string> fields = {"x\r\ny", "\"", ",", "", "plain"};
    std::ostringstream out;
    WriteCsvRecord(out, fields);
    std::istringstream in(out.str());
    CsvReader reader(in);
    CsvRecord rec;
    ASSERT_TRUE(reader.Next(rec));
    EXPECT_EQ(rec.fields, fields);
    EXPECT_EQ(rec.error, "");
}

// The README is prose, not made from the table of arrangements: it names each as the tool takes
// it, so that one added to the table without its documentation is found here.
TEST(Readme, NamesEveryArrangementTheToolTakes) {
    std::ifstream in(KESTRINE_README);
    ASSERT_TRUE(in) << KESTRINE_README;
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string readme((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    for (const ArrangementRow& row : kArrangementTable) {
        // The backquotes belong to the search, so `cross` is not taken as found inside
        // `cross-unmixed`.
        EXPECT_NE(readme.find("`" + std::string(row.name) + "`"), std::string::npos) << row.name;
    }
}

}  // namespace
}  // namespace kestrine::cli

/*
 * Runs kestrine-cli in process and compares exit status, standard output and standard error with
 * exact text, then tests the CSV reader and writer directly. The solve tests cover printed fields,
 * JSON, number parsing and display formats. The batch tests cover error rows, separators and
 * column names, and two of them compare whole runs with what RunPass gives for the same rows.
 * kNotNumbers is shared, so that options and CSV cells are held to the same idea of a number.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "cli/csv.h"
#include "tests/cli/cli_run.h"

namespace kestrine::cli {
namespace {

// The start-up temperatures are 35, 12, 5 and 11. In counter flow the ends differ by 35 - 11 = 24
// and 12 - 5 = 7, so the LMTD is 17 / ln(24/7) = 13.797, shown as 13.8. Without a sizing option
// there are no lines from duty to area.
TEST(CliSolve, StartUpValuesPrintEveryField) {
    const CliRun r = Cli({"solve"});
    EXPECT_EQ(r.status, ExitSolved);
    EXPECT_EQ(r.out,
              "h1: 35.0\nh2: 12.0\nc1: 5.0\nc2: 11.0\nlmtd: 13.8\nflow: counter\n"
              "caption: Cross-flow\ndta: 24.0\ndtb: 7.0\ndth: 23.0\ndtc: 6.0\nitd: 30.0\n"
              "status: Solved...\n");
    EXPECT_EQ(r.err, "");
}

// Cross flow multiplies the counter-flow LMTD by the factor in the caption: 13.797 * 0.851 =
// 11.74. P is 6 / 30 and R is 23 / 6. Numbers are written as strings, which keeps the final 0 of
// 35.0.
TEST(CliSolve, JsonObject) {
    const CliRun r = Cli({"solve", "--flow", "cross", "--json"});
    EXPECT_EQ(r.status, ExitSolved);
    EXPECT_EQ(r.out,
              "{\"h1\":\"35.0\",\"h2\":\"12.0\",\"c1\":\"5.0\",\"c2\":\"11.0\","
              "\"lmtd\":\"11.7\",\"flow\":\"cross\","
              "\"caption\":\"Cross-flow  Ft(P 0.20, R 3.83) = 0.851\",\"dta\":\"24.0\","
              "\"dtb\":\"7.0\",\"dth\":\"23.0\",\"dtc\":\"6.0\",\"itd\":\"30.0\","
              "\"status\":\"Solved...\"}\n");
}

// h1 and the LMTD are both missing from the known values, so there is nothing to solve from and
// dta has no text. JSON shows that as null, not as an empty string.
TEST(CliSolve, NothingShownIsNullInJson) {
    const CliRun r = Cli({"solve", "--known", "h2,c1,c2", "--json"});
    EXPECT_EQ(r.status, ExitNoTarget);
    EXPECT_NE(r.out.find("\"dta\":null"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"status\":\"What do you want to calculate?...\""), std::string::npos);
}

struct SolveCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> lines;  // lines the output must hold
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// SolveCase. Without it a failing case would not be shown by its name.
void PrintTo(const SolveCase& c, std::ostream* os) {
    *os << c.name;
}

class CliSolveCases : public testing::TestWithParam<SolveCase> {};

TEST_P(CliSolveCases, ExitStatusAndFields) {
    const SolveCase& c = GetParam();
    std::vector<std::string> args = {"solve"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun r = Cli(args);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    // The added newline fixes the end of the value, so an expected h1: 35 is not satisfied by h1:
    // 35.0. Lines not listed in the case are not checked.
    for (const auto& line : c.lines) {
        EXPECT_NE(r.out.find(line + "\n"), std::string::npos) << line << " in\n" << r.out;
    }
}

// Parallel flow pairs the ends as 35 - 5 = 30 and 12 - 11 = 1, so the LMTD is 29 / ln 30 = 8.5.
// SolveSwitchesToCounterFlow asks for parallel but is answered in counter flow: h1 14.4 gives ends
// of 3.4 and 7 and an LMTD of 5.0. 1e308 minus -1e308 is beyond a double, hence bad data. 1e-400
// underflows to 0 and is accepted. NoFactorIsImpossible has P = 20 / 30 and R = 1, where cross
// flow has no factor. The names become test names, so they hold only letters and digits.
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
        SolveCase{"NoFactorIsImpossible",
                  {"--h1=50", "--h2=30", "--c1=20", "--c2=40", "--flow=cross"},
                  ExitImpossible,
                  {"lmtd: 0.0", "status: Impossible..."}}),
    [](const testing::TestParamInfo<SolveCase>& info) { return info.param.name; });

// The empty list stands for a call without a command. The trailing comma in the second --known
// list leaves an empty name, and --json takes no value.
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
             {"solve", "--json=1"},
             {"--version", "x"},
         }) {
        const CliRun r = Cli(args);
        EXPECT_EQ(r.status, ExitUsage) << testing::PrintToString(args);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.starts_with("kestrine-cli: ")) << r.err;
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
    {"\xff"
     "5",
     "'\xff"
     "5'"},
    {std::string("5\0", 2), "'5\\x00'"},
    {"5\n", "'5\\x0a'"},
    {std::string(131000, '9'), "'" + std::string(40, '9') + "... (131000 bytes)'"},
};

// In the table above, control bytes are quoted as escapes such as \x00, and a long text is cut to
// its first 40 bytes followed by its full length. The byte 0xff has a literal of its own because a
// 5 directly after it would be read as part of the escape.
TEST(CliSolveRefuses, EveryValueOptionTakesOnlyPlainFiniteNumbers) {
    for (const std::string option : {"--h1", "--h2", "--c1", "--c2", "--lmtd"}) {
        for (const auto& [text, quoted] : kNotNumbers) {
            // Both spellings must agree. In the separate one, texts such as -inf and --5 begin
            // like options but are still taken as the value.
            for (const bool joined : {false, true}) {
                const CliRun r =
                    joined ? Cli({"solve", option + "=" + text}) : Cli({"solve", option, text});
                EXPECT_EQ(r.status, ExitUsage) << option << " " << quoted;
                EXPECT_EQ(r.out, "");
                EXPECT_EQ(r.err,
                          "kestrine-cli: solve: " + option + ": " + quoted + " is not a number\n");
            }
        }
        const CliRun empty = Cli({"solve", option, ""});
        EXPECT_EQ(empty.status, ExitUsage);
        EXPECT_EQ(empty.err,
                  "kestrine-cli: solve: " + option + ": an empty value is not a number\n");
    }
}

TEST(CliSolveRefuses, LmtdThatIsNoNumberWhenATemperatureIsSought) {
    for (const std::string text : {"13,8", "abc"}) {
        const CliRun r = Cli({"solve", "--known", "h2,c1,c2,lmtd", "--lmtd", text});
        EXPECT_EQ(r.status, ExitUsage) << text;
        EXPECT_EQ(r.err, "kestrine-cli: solve: --lmtd: '" + text + "' is not a number\n");
    }
}

TEST(CliSolveRefuses, FormatsWhoseTextDoesNotReadBack) {
    // An LMTD of 13.8 would come out as 113.8 with 1%0.1f and as -13.8 with -%0.1f, and %0.1fe5
    // would make it 1380000. %0.1f0 gives 13.80, which is still the same number, so it is
    // accepted.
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

TEST(CliSolveRefuses, ValueTheFormatCannotShow) {
    // 1e30 is a finite number but far beyond an int, which is what %d prints, so the option is
    // refused instead of showing a wrong temperature.
    const CliRun r = Cli({"solve", "--format", "%d", "--h1", "1e30"});
    EXPECT_EQ(r.status, ExitUsage);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kestrine-cli: solve: --h1: the format '%d' cannot show 1e+30\n");
}

TEST(CliUsage, HelpForEachCommand) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"solve", "--help"}, {"batch", "--help"}}) {
        const CliRun r = Cli(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("Usage: kestrine-cli"), std::string::npos);
    }
}

TEST(CliBatch, OnePassPerRowWithEveryInputColumn) {
    // known joins its names with + because the comma already separates columns. Empty cells take
    // the start-up values, as row a shows. Row c has ends of 40 - 11 = 29 and 7 and a factor of
    // 0.852, which gives 13.2; its id is quoted again because it holds a comma. CRLF input comes
    // out with plain LF.
    const CliRun r = Cli({"batch"},
                         "id,h1,flow,known,lmtd\r\n"
                         "a,,,,\r\n"
                         "b,,parallel,,\r\n"
                         "\"c, quoted\",40,cross,,\r\n"
                         "d,,parallel,h2+c1+c2+lmtd,5\r\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "id,h1,flow,known,lmtd,h1_out,h2_out,c1_out,c2_out,lmtd_out,flow_out,caption_out,"
              "dta_out,dtb_out,dth_out,dtc_out,itd_out,status_out\n"
              "a,,,,,35.0,12.0,5.0,11.0,13.8,counter,Cross-flow,24.0,7.0,23.0,6.0,30.0,Solved...\n"
              "b,,parallel,,,35.0,12.0,5.0,11.0,8.5,parallel,Cross-flow,30.0,1.0,23.0,6.0,30.0,"
              "Solved...\n"
              "\"c, quoted\",40,cross,,,40.0,12.0,5.0,11.0,13.2,cross,"
              "\"Cross-flow  Ft(P 0.17, R 4.67) = 0.852\",29.0,7.0,28.0,6.0,35.0,Solved...\n"
              "d,,parallel,h2+c1+c2+lmtd,5,14.4,12.0,5.0,11.0,5.0,counter,Cross-flow,3.4,7.0,2.4,"
              "6.0,9.4,Solved...\n");
}

TEST(CliBatch, MalformedRowsAreReportedAndKept) {
    // --flow parallel is the default for rows whose flow cell is empty, as in the last row. In 3"0
    // the quote comes after the field has begun, so only 3 is kept.
    const CliRun r = Cli({"batch", "--flow", "parallel"},
                         "h1,flow\n"
                         "30\n"
                         "30,sideways\n"
                         "3\"0,counter\n"
                         "\n"
                         "50,\n");
    EXPECT_EQ(r.status, ExitDataErr);
    EXPECT_NE(r.err.find("line 2: expected 2 fields, found 1"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("line 3: column 'flow': 'sideways'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("line 4: quote inside an unquoted field"), std::string::npos) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    std::vector<std::string> rows;
    while (std::getline(lines, line))
        rows.push_back(line);
    ASSERT_EQ(rows.size(), 5u) << r.out;
    // An error row keeps its own fields, however many; its status is the last field.
    EXPECT_EQ(rows[1], "30,,,,,,,,,,,,,error");
    EXPECT_EQ(rows[2], "30,sideways,,,,,,,,,,,,,error");
    EXPECT_EQ(rows[3], "3,,,,,,,,,,,,,error");  // the fields read before the fault
    EXPECT_EQ(rows[4].substr(0, 20), "50,,50.0,12.0,5.0,11");
    EXPECT_NE(rows[4].find(",parallel,"), std::string::npos);
}

// The batch runs its rows on one reused state and writes them in chunks; every row must read
// as the plain pass of `solve` (a new state for each row) gives it, across chunk boundaries.
TEST(CliBatch, RowsReadAsThePlainPassGivesThem) {
    struct Row {
        std::vector<std::string> fields;      // note, h1, h2, c1, c2, lmtd, known, flow
        std::optional<SolveRequest> request;  // none: an error row
    };
    // values holds h1, h2, c1, c2 and lmtd, and known has one bit for each in that order, from 1
    // to 16. So 15 is the four temperatures, 30 is h2, c1, c2 and lmtd (2 + 4 + 8 + 16), 23 is h1,
    // h2, c1 and lmtd, and 14 lacks both h1 and lmtd.
    const auto request = [](std::array<double, 5> values, KnownMask known, FlowArrangement flow) {
        SolveRequest r;
        r.values = values;
        r.known = known;
        r.flow = flow;
        return std::optional<SolveRequest>(r);
    };
    using enum FlowArrangement;
    // Rows that switch the flow, prove impossible or overflow stand beside ordinary ones, so
    // anything left in the reused state would show in a later row. The defaults row comes straight
    // after the overflow and must still give 35, 12, 5 and 11.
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
        {{"letters", "abc", "", "", "", "", "", ""}, std::nullopt},
        {{"short"}, std::nullopt},
        {{"unknown name", "", "", "", "", "", "h9", ""}, std::nullopt},
        {{"unknown flow", "", "", "", "", "", "", "sideways"}, std::nullopt},
    };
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
        for (const char* name : ResultNames)
            outHeader.push_back(std::string(name) + "_out");
        std::ostringstream expected;
        WriteCsvRecord(expected, outHeader, separator);
        // Enough rows for many output chunks.
        for (int repeat = 0; repeat < 600; ++repeat) {
            for (const Row& row : rows) {
                WriteCsvRecord(input, row.fields, separator);
                std::vector<std::string> line = row.fields;
                if (row.request) {
                    const auto texts = ResultTexts(RunPass(*row.request, box));
                    line.insert(line.end(), texts.begin(), texts.end());
                } else {
                    // An error row has the cells it came with, empty results up to the status, and
                    // error in its place. The row short keeps its single cell and is not filled up
                    // to the eight columns of the header.
                    line.resize(line.size() + ResultNames.size() - 1);
                    line.emplace_back("error");
                }
                WriteCsvRecord(expected, line, separator);
            }
        }
        // No separator option is passed: the second input has a header without commas, from which
        // the batch must find the semicolon itself.
        const CliRun r = Cli({"batch", "--format", format}, input.str());
        EXPECT_EQ(r.status, ExitDataErr);
        // Four of the 16 rows carry no request, and each must give exactly one message line.
        // Impossible, overflowing and targetless rows are results and give none.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 4 * 600);
        // The first line that differs, rather than megabytes of both.
        std::istringstream got(r.out);
        std::istringstream want(expected.str());
        std::string gotLine;
        std::string wantLine;
        int lineNumber = 1;
        while (std::getline(want, wantLine)) {
            ASSERT_TRUE(std::getline(got, gotLine)) << "output ends before line " << lineNumber;
            ASSERT_EQ(gotLine, wantLine) << "line " << lineNumber;
            ++lineNumber;
        }
        // Catches surplus output, which the loop over the expected lines cannot see.
        EXPECT_FALSE(std::getline(got, gotLine)) << "more output than rows";
    }
}

// Shell passes and sizing through the same comparison: each row as RunPass gives it.
TEST(CliBatch, SizedRowsReadAsThePlainPassGivesThem) {
    using enum FlowArrangement;
    struct Row {
        std::vector<std::string> fields;  // h1, h2, c1, c2, flow, shells, duty, u
        std::array<double, 4> values;
        FlowArrangement flow;
        int shells;
        std::optional<double> duty, u;
    };
    // The second row has no factor and in the fifth the hot stream warms, so sizing is also
    // compared where the temperatures are impossible. An empty shells cell stands for 1, an empty
    // duty or u for no value.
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
        {{"100", "60", "20", "50", "parallel", "3", "2500.5", "12"},
         {100, 60, 20, 50},
         faParallelFlow,
         3,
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
    for (const char* name : {"h1", "h2", "c1", "c2", "lmtd", "flow", "caption", "dta", "dtb", "dth",
                             "dtc", "itd", "duty", "ua", "u", "area", "status"})
        outHeader.push_back(std::string(name) + "_out");
    std::ostringstream expected;
    WriteCsvRecord(expected, outHeader);
    for (const Row& row : rows) {
        WriteCsvRecord(input, row.fields);
        SolveRequest request;
        // Only the four temperatures are copied into the five values; the LMTD and the known mask
        // keep the defaults of SolveRequest, matching an input without those columns.
        std::copy(row.values.begin(), row.values.end(), request.values.begin());
        request.flow = row.flow;
        request.shells = row.shells;
        request.sizing.duty = row.duty;
        request.sizing.u = row.u;
        std::vector<std::string> line = row.fields;
        // true asks for the sizing fields as well, so that the list has the same 17 entries as the
        // header. A field without a value becomes an empty cell here, where JSON has null.
        for (auto& field : ResultFields(RunPass(request, BoxFormat{}), true))
            line.push_back(field.second.value_or(""));
        WriteCsvRecord(expected, line);
    }
    const CliRun r = Cli({"batch"}, input.str());
    // Impossible rows do not count as bad data, so the whole run still ends as solved.
    EXPECT_EQ(r.status, ExitSolved) << r.err;
    EXPECT_EQ(r.out, expected.str());
}

TEST(CliBatch, HeaderProblemsStopTheRun) {
    EXPECT_EQ(Cli({"batch"}, "").status, ExitDataErr);
    // h1 and H1 are the same column, since header names are matched without regard to case.
    EXPECT_EQ(Cli({"batch"}, "h1,H1\n1,2\n").status, ExitDataErr);
}

// getline drops the newline and yields no empty entry after the last one, so the size is the
// number of lines. A carriage return would remain at the end of an entry.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string CsvLine(const std::vector<std::string>& fields, char separator = ',') {
    std::ostringstream out;
    WriteCsvRecord(out, fields, separator);
    return out.str();
}

TEST(CliBatch, ACellThatIsNoNumberMakesItsRowAnErrorRow) {
    const std::vector<std::string> header = {"id", "known", "h1", "h2", "c1", "c2", "lmtd"};
    // Hot 1 solved for an LMTD of 13.8 gives 35.0, before and after the bad row.
    const std::string good = "good,h2+c1+c2+lmtd,,,,,13.8\n";
    const std::string goodOut =
        "good,h2+c1+c2+lmtd,,,,,13.8,35.0,12.0,5.0,11.0,13.8,counter,Cross-flow,24.0,7.0,23.0,"
        "6.0,30.0,Solved...";
    // Columns 0 and 1 are id and known; from 2 on each value column gets the bad text in turn. h1
    // is refused too, although it is the value sought.
    for (std::size_t column = 2; column < header.size(); ++column) {
        for (const auto& [text, quoted] : kNotNumbers) {
            // A text that ends in a newline would be quoted and spread over two lines, which Lines
            // would count as two rows.
            if (text.starts_with(" ") || text.ends_with("\n") || text.size() > 100) continue;
            std::vector<std::string> bad = {"bad", "h2+c1+c2+lmtd", "", "", "", "", "13.8"};
            bad[column] = text;
            const CliRun r = Cli({"batch"}, CsvLine(header) + good + CsvLine(bad) + good);
            const std::string what = header[column] + " " + quoted;
            EXPECT_EQ(r.status, ExitDataErr) << what;
            EXPECT_EQ(r.err, "kestrine-cli: batch: line 3: column '" + header[column] +
                                 "': " + quoted + " is not a number\n")
                << what;
            std::vector<std::string> expected = bad;
            expected.resize(bad.size() + ResultNames.size() - 1);
            expected.emplace_back("error");
            const auto lines = Lines(r.out);
            ASSERT_EQ(lines.size(), 4u) << what << "\n" << r.out;
            EXPECT_EQ(lines[1], goodOut);
            EXPECT_EQ(lines[2] + "\n", CsvLine(expected)) << what;
            EXPECT_EQ(lines[3], goodOut);
        }
    }
}

TEST(CliBatch, EmptyAndBlankCellsKeepTheDefaults) {
    // Cells with only a blank or a tab count as empty for the calculation but are copied to the
    // output as they came.
    const CliRun r = Cli({"batch"}, "h1,h2,c1,c2\n, ,\t,\n");
    EXPECT_EQ(r.status, ExitSolved) << r.err;
    EXPECT_EQ(Lines(r.out).at(1),
              ", ,\t,,35.0,12.0,5.0,11.0,13.8,counter,Cross-flow,24.0,7.0,"
              "23.0,6.0,30.0,Solved...");
}

TEST(CliBatch, ByteOrderMarkBeforeTheHeaderIsSkipped) {
    // If the mark were kept, the first name would not be h1, and with no other value column the
    // header would be refused. The output header begins with h1 itself, without the mark.
    const CliRun r = Cli({"batch"}, "\xEF\xBB\xBFh1,id\n40,a\n");
    EXPECT_EQ(r.status, ExitSolved) << r.err;
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("h1,id,h1_out,")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("40,a,40.0,12.0,5.0,11.0,")) << lines[1];
}

TEST(CliBatch, HeaderNamingNoValueColumnIsRefused) {
    struct Case {
        std::string input;
        std::string read;  // the header as the message shows it
    };
    // known and flow are recognised names but carry no value, so they are not enough. The bar is
    // not among the separators looked for, so h1|h2|c1 is read as one column; the blank lines
    // before it are passed over.
    for (const Case& c : std::vector<Case>{
             {"Hot1,Hot2,Cold1,Cold2\n80,50,20,40\n",
              "separator ',': 'Hot1', 'Hot2', 'Cold1', 'Cold2'"},
             {"h1,Hot2\n", ""},  // one known name is enough
             {"known,flow\nh1+h2+c1+c2,cross\n", "separator ',': 'known', 'flow'"},
             {"\n\nh1|h2|c1\n1|2|3\n", "separator ',': 'h1|h2|c1'"},
         }) {
        const CliRun r = Cli({"batch"}, c.input);
        if (c.read.empty()) {
            EXPECT_EQ(r.status, ExitSolved) << c.input << r.err;
            continue;
        }
        EXPECT_EQ(r.status, ExitDataErr) << c.input;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("the header names none of h1, h2, c1, c2, lmtd (columns recognised: "
                             "h1, h2, c1, c2, lmtd, known, flow, shells, duty, ua, u); "
                             "header as read, " +
                             c.read + "\n"),
                  std::string::npos)
            << r.err;
    }
}

TEST(CliBatch, SemicolonsAndTabsSeparateAHeaderWithoutCommas) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        char separator;
    };
    const std::string row = "40;12;5;11";
    // A comma in the header wins; only without one is a semicolon or a tab looked for. In the
    // Given case that comma would split h1;h2;c1;c2,x in the wrong place. With the separator
    // given, the last column is named c2,x and is not recognised, and c2 keeps its start-up value,
    // 11.
    for (const Case& c : std::vector<Case>{
             {"Semicolons", {}, "H1;H2;C1;C2\r\n40;12;5;11\r\n", ';'},
             {"Tabs", {}, "h1\th2\tc1\tc2\n40\t12\t5\t11\n", '\t'},
             {"Given", {"--separator", ";"}, "h1;h2;c1;c2,x\n40;12;5;11,y\n", ';'},
             {"GivenTab", {"--separator=tab"}, "h1\th2\tc1\tc2;x\n40\t12\t5\t11;y\n", '\t'},
             {"CommaWinsWhenPresent", {}, "h1,h2,c1,c2;x\n40,12,5,11;y\n", ','},
         }) {
        std::vector<std::string> args = {"batch"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun r = Cli(args, c.input);
        EXPECT_EQ(r.status, ExitSolved) << c.name << r.err;
        const auto lines = Lines(r.out);
        ASSERT_EQ(lines.size(), 2u) << c.name << r.out;
        // 29 and 7 at the ends: LMTD 22 / ln(29/7) = 15.48.
        std::vector<std::string> results = {"40.0",    "12.0",       "5.0",      "11.0", "15.5",
                                            "counter", "Cross-flow", "29.0",     "7.0",  "28.0",
                                            "6.0",     "35.0",       "Solved..."};
        const std::string tail = CsvLine(results, c.separator);
        EXPECT_TRUE((lines[1] + "\n").ends_with(std::string(1, c.separator) + tail))
            << c.name << ": " << lines[1];
        EXPECT_NE(lines[0].find(std::string(1, c.separator) + "h1_out" + c.separator),
                  std::string::npos)
            << c.name << ": " << lines[0];
    }
}

TEST(CliBatch, DecimalCommaUnderSemicolonsIsAnErrorRow) {
    // The header has no comma, so the semicolon separates and 40,5 arrives as one cell. It is not
    // read as 40.5 or as 40, and it needs no quotes on output because the comma is not the
    // separator.
    const CliRun r = Cli({"batch"}, "h1;h2\n40,5;12\n");
    EXPECT_EQ(r.status, ExitDataErr);
    EXPECT_EQ(r.err, "kestrine-cli: batch: line 2: column 'h1': '40,5' is not a number\n");
    EXPECT_EQ(Lines(r.out).at(1), "40,5;12;;;;;;;;;;;;;error");
}

TEST(CliBatch, OutputColumnNamesNeverClash) {
    struct Case {
        std::string header;
        std::string suffix;
    };
    // One clash moves all results to the next suffix, and case does not count. status_out rules
    // out _out and Flow_Out2 rules out _out2, which leaves _out3. A plain dta is no clash, since
    // the result is called dta_out.
    for (const Case& c : std::vector<Case>{
             {"h1,id", "_out"},
             {"h1,H1_OUT", "_out2"},
             {"h1,status_out,Flow_Out2", "_out3"},
             {"h1,dta", "_out"},
         }) {
        const CliRun r = Cli({"batch"}, c.header + "\n");
        EXPECT_EQ(r.status, ExitSolved) << r.err;
        std::string expected = c.header;
        for (const char* name : ResultNames)
            expected += "," + std::string(name) + c.suffix;
        EXPECT_EQ(r.out, expected + "\n");
        std::istringstream in(r.out);
        CsvReader reader(in);
        CsvRecord names;
        ASSERT_TRUE(reader.Next(names));
        // Lowering the names exposes clashes that differ only in case, and sorting makes equal
        // names neighbours. std::tolower needs a value in the range of unsigned char, so the
        // lambda converts first.
        for (auto& name : names.fields) {
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        }
        std::sort(names.fields.begin(), names.fields.end());
        EXPECT_EQ(std::adjacent_find(names.fields.begin(), names.fields.end()), names.fields.end())
            << r.out;
    }
}

TEST(CliBatch, ErrorRowsAreNeverPaddedToTheHeader) {
    // The header has 1001 columns. Padding short rows to that width would make the output grow
    // with rows times columns; instead 40 becomes one cell, twelve empty results and error.
    std::string header = "h1";
    for (int i = 0; i < 1000; ++i)
        header += ",x" + std::to_string(i);
    const CliRun r = Cli({"batch"}, header + "\n40\n\n1,2,3\n");
    EXPECT_EQ(r.status, ExitDataErr);
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "40,,,,,,,,,,,,,error");
    EXPECT_EQ(lines[2], "1,2,3,,,,,,,,,,,,,error");
}

TEST(CliBatch, TextInsideAnOverlongQuotedFieldIsNoRow) {
    // Ten bytes over the limit, so the record is given up while its quoted field is still open.
    // The line breaks inside the quotes must still not end it, or 1000,-1000,phantom would be read
    // as a row; reading goes on at last,40.
    const std::string longField(CsvReader::DefaultMaxRecordBytes + 10, 'x');
    const CliRun r =
        Cli({"batch"}, "id,h1\n\"" + longField + "\n1000,-1000,phantom\n\",5\nlast,40\n");
    EXPECT_EQ(r.status, ExitDataErr);
    EXPECT_EQ(r.err, "kestrine-cli: batch: line 2: record too long\n");
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[1].ends_with(",error"));
    EXPECT_TRUE(lines[2].starts_with("last,40,40.0,")) << lines[2];
    EXPECT_EQ(r.out.find("\n1000,-1000,phantom,"), std::string::npos);
}

struct CsvCase {
    const char* name;
    std::string input;
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> errors;
    std::vector<std::size_t> lines;  // where each record starts, counting every line break
};

void PrintTo(const CsvCase& c, std::ostream* os) {
    *os << c.name;
}

class CsvRead : public testing::TestWithParam<CsvCase> {};

TEST_P(CsvRead, SplitsRecordsAndFields) {
    const CsvCase& c = GetParam();
    std::istringstream in(c.input);
    CsvReader reader(in, 64);
    CsvRecord rec;
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> errors;
    std::vector<std::size_t> lines;
    // Next also returns true for a faulty record, with the fields read so far and an error text.
    // rec is reused, so an error must not carry over to the record after it.
    while (reader.Next(rec)) {
        records.push_back(rec.fields);
        errors.push_back(rec.error);
        lines.push_back(rec.line);
    }
    EXPECT_EQ(records, c.records);
    EXPECT_EQ(errors, c.errors);
    EXPECT_EQ(lines, c.lines);
}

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
                {1, 3}},
        CsvCase{
            "NulBytes", std::string("a\0b,c\n", 6), {{std::string("a\0b", 3), "c"}}, {""}, {1}}),
    [](const testing::TestParamInfo<CsvCase>& info) { return info.param.name; });

TEST(CsvWrite, QuotesOnlyWhatNeedsIt) {
    std::ostringstream out;
    // A field is quoted when it holds a separator, a quote or a line break, and quotes inside are
    // doubled. A lone CR needs quotes because the reader takes it for the end of a record.
    WriteCsvRecord(out, {"plain", "a,b", "say \"hi\"", "two\nlines", "", "lone\rCR"});
    EXPECT_EQ(out.str(), "plain,\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",,\"lone\rCR\"\n");
}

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

}  // namespace
}  // namespace kestrine::cli

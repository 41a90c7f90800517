#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/csv.h"

namespace kestrine::cli {
namespace {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

CliRun Cli(std::vector<std::string> args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunCli(args, in, out, err);
    return {status, out.str(), err.str()};
}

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
    const CliRun r = Cli({"solve", "--flow", "cross", "--json"});
    EXPECT_EQ(r.status, ExitSolved);
    EXPECT_EQ(r.out,
              "{\"h1\": \"35.0\", \"h2\": \"12.0\", \"c1\": \"5.0\", \"c2\": \"11.0\", "
              "\"lmtd\": \"11.7\", \"flow\": \"cross\", "
              "\"caption\": \"Cross-flow  Ft(P 0.20, R 3.83) = 0.851\", \"dta\": \"24.0\", "
              "\"dtb\": \"7.0\", \"dth\": \"23.0\", \"dtc\": \"6.0\", \"itd\": \"30.0\", "
              "\"status\": \"Solved...\"}\n");
}

TEST(CliSolve, NothingShownIsNullInJson) {
    const CliRun r = Cli({"solve", "--known", "h2,c1,c2", "--json"});
    EXPECT_EQ(r.status, ExitNoTarget);
    EXPECT_NE(r.out.find("\"dta\": null"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"status\": \"What do you want to calculate?...\""), std::string::npos);
}

struct SolveCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> lines;  // lines the output must hold
};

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
    for (const auto& line : c.lines) {
        EXPECT_NE(r.out.find(line + "\n"), std::string::npos) << line << " in\n" << r.out;
    }
}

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
        SolveCase{"TextThatIsNoNumberEmptiesTheBox", {"--c1", "abc"}, ExitSolved, {"c1: "}},
        SolveCase{"NothingToCalculate",
                  {"--known", "h1,h2"},
                  ExitNoTarget,
                  {"status: What do you want to calculate?..."}},
        SolveCase{"NoFactorIsImpossible",
                  {"--h1=50", "--h2=30", "--c1=20", "--c2=40", "--flow=cross"},
                  ExitImpossible,
                  {"lmtd: 0.0", "status: Impossible..."}}),
    [](const testing::TestParamInfo<SolveCase>& info) { return info.param.name; });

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
         }) {
        const CliRun r = Cli(args);
        EXPECT_EQ(r.status, ExitUsage) << testing::PrintToString(args);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("kestrine-cli: "), std::string::npos);
    }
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
    const CliRun r = Cli({"batch"},
                         "id,h1,flow,known,lmtd\r\n"
                         "a,,,,\r\n"
                         "b,,parallel,,\r\n"
                         "\"c, quoted\",40,cross,,\r\n"
                         "d,,parallel,h2+c1+c2+lmtd,5\r\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "id,h1,flow,known,lmtd,h1,h2,c1,c2,lmtd,flow,caption,dta,dtb,dth,dtc,itd,status\n"
              "a,,,,,35.0,12.0,5.0,11.0,13.8,counter,Cross-flow,24.0,7.0,23.0,6.0,30.0,Solved...\n"
              "b,,parallel,,,35.0,12.0,5.0,11.0,8.5,parallel,Cross-flow,30.0,1.0,23.0,6.0,30.0,"
              "Solved...\n"
              "\"c, quoted\",40,cross,,,40.0,12.0,5.0,11.0,13.2,cross,"
              "\"Cross-flow  Ft(P 0.17, R 4.67) = 0.852\",29.0,7.0,28.0,6.0,35.0,Solved...\n"
              "d,,parallel,h2+c1+c2+lmtd,5,14.4,12.0,5.0,11.0,5.0,counter,Cross-flow,3.4,7.0,2.4,"
              "6.0,9.4,Solved...\n");
}

TEST(CliBatch, MalformedRowsAreReportedAndKept) {
    const CliRun r = Cli({"batch", "--flow", "parallel"},
                         "h1,flow\n"
                         "30\n"
                         "30,sideways\n"
                         "3\"0,counter\n"
                         "\n"
                         "50,\n");
    EXPECT_EQ(r.status, ExitDataErr);
    EXPECT_NE(r.err.find("line 2: expected 2 fields, found 1"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("line 3: flow: 'sideways'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("line 4: quote inside an unquoted field"), std::string::npos) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    std::vector<std::string> rows;
    while (std::getline(lines, line))
        rows.push_back(line);
    ASSERT_EQ(rows.size(), 5u) << r.out;
    EXPECT_EQ(rows[1], "30,,,,,,,,,,,,,,error");
    EXPECT_EQ(rows[2], "30,sideways,,,,,,,,,,,,,error");
    EXPECT_EQ(rows[3], "3,,,,,,,,,,,,,,error");  // the fields read before the fault
    EXPECT_EQ(rows[4].substr(0, 20), "50,,50.0,12.0,5.0,11");
    EXPECT_NE(rows[4].find(",parallel,"), std::string::npos);
}

TEST(CliBatch, HeaderProblemsStopTheRun) {
    EXPECT_EQ(Cli({"batch"}, "").status, ExitDataErr);
    EXPECT_EQ(Cli({"batch"}, "h1,H1\n1,2\n").status, ExitDataErr);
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
        CsvCase{
            "NulBytes", std::string("a\0b,c\n", 6), {{std::string("a\0b", 3), "c"}}, {""}, {1}}),
    [](const testing::TestParamInfo<CsvCase>& info) { return info.param.name; });

TEST(CsvWrite, QuotesOnlyWhatNeedsIt) {
    std::ostringstream out;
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

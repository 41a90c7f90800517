/*
 * Runs `solve` and `batch` in process through Cli and compares exit status, output and error text
 * with fixed strings and high-precision references for the shell count and for duty, UA, U and
 * area. The `solve` tests come first and pin what one pass accepts and prints; the `batch` tests
 * then send the same inputs as CSV cells and as options. With joins argument lists, and
 * BatchFromStartUp builds on it for the batch runs. A computed duty whose last digit may round
 * either way is checked within a tolerance and replaced by '#', so that the text around it can
 * still be compared exactly.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/csv.h"
#include "tests/cli/cli_run.h"

// kestrine-cli's shell passes and sizing: --shells, --duty, --ua, --u and their columns.
namespace kestrine::cli {
namespace {

// Both lists come in by value, so a shared base such as `cross` is unchanged for the next row.
// `more` goes last: a test puts the command name in `args` and the row's options in `more`.
std::vector<std::string> With(std::vector<std::string> args, std::vector<std::string> more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// References: the textbook factor with the per-shell reduction of P times the counter-flow
// LMTD 10 / ln(7/6), evaluated with mpmath at 50 digits.
TEST(CliShells, SeveralShellsInCaptionAndLmtd) {
    // The ends are 150 - 80 = 70 and 90 - 30 = 60, which gives 10 / ln(7/6) = 64.8716 before the
    // factor; P is 50/120 and R is 60/50. Two shells give about 0.96955 of it, the 62.896037 of
    // the first row. Six decimals in the box make the factor visible beyond the three digits of
    // the caption.
    const std::vector<std::string> cross = {"solve", "--h1",     "150",  "--h2", "90",
                                            "--c1",  "30",       "--c2", "80",   "--flow",
                                            "cross", "--format", "%0.6f"};
    const struct {
        const char* shells;
        const char* lmtd;
        const char* caption;
    } rows[] = {
        {"2", "lmtd: 62.896037\n", "caption: Cross-flow  2 shells  Ft(P 0.42, R 1.20) = 0.970\n"},
        {"3", "lmtd: 64.005846\n", "caption: Cross-flow  3 shells  Ft(P 0.42, R 1.20) = 0.987\n"},
        {"1", "lmtd: 56.239015\n", "caption: Cross-flow  Ft(P 0.42, R 1.20) = 0.867\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shells);
        const CliRun r = Cli(With(cross, {"--shells", row.shells}));
        EXPECT_EQ(r.status, ExitSolved) << r.err;
        EXPECT_NE(r.out.find(row.lmtd), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(row.caption), std::string::npos) << r.out;
    }
    // One shell is what the tool gave before it knew of shells, byte for byte.
    EXPECT_EQ(Cli(With(cross, {"--shells", "1"})).out, Cli(cross).out);
    // The same equality in JSON, with the value joined by '=' and the start-up temperatures.
    EXPECT_EQ(Cli({"solve", "--flow", "cross", "--shells=1", "--json"}).out,
              Cli({"solve", "--flow", "cross", "--json"}).out);
}

// The text itself must be a plain whole number: "2.0" and "1e1" have whole values and are refused
// all the same, as are a sign and a leading blank. The last text is more than a 32-bit int holds,
// so it must be refused rather than wrapped. The empty text gets the same message, quoted as ''.
TEST(CliShells, OnlyWholeNumbersFromOne) {
    for (const char* text :
         {"0", "-1", "2.5", "2.0", "1e1", "+2", " 2", "two", "", "99999999999"}) {
        SCOPED_TRACE(text);
        const CliRun r = Cli({"solve", "--shells", text});
        EXPECT_EQ(r.status, ExitUsage);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "kestrine-cli: solve: --shells: '" + std::string(text) +
                             "' is not a whole number from 1\n");
    }
}

// The shell passes belong to the cross-flow factor: asked for with another arrangement they
// are refused, not dropped, also where a known LMTD makes the pass solve in counter-flow.
TEST(CliShells, OtherThanOneOnlyWithCrossFlow) {
    // Solves Hot 1 from the other three temperatures. The rows that add it show that the flow
    // asked for decides: counter with two shells is refused, while cross with two shells runs
    // although the solve itself is in counter-flow.
    const std::vector<std::string> solveH1 = {"--known", "h2,c1,c2,lmtd", "--lmtd", "10"};
    const struct {
        std::vector<std::string> args;
        int status;
        const char* err;
    } rows[] = {
        {{"--shells", "2"},
         ExitUsage,
         "kestrine-cli: solve: shells 2 needs flow cross, not counter\n"},
        {{"--flow", "Parallel", "--shells", "3"},
         ExitUsage,
         "kestrine-cli: solve: shells 3 needs flow cross, not parallel\n"},
        {With({"--flow", "counter", "--shells", "2"}, solveH1), ExitUsage,
         "kestrine-cli: solve: shells 2 needs flow cross, not counter\n"},
        {With({"--flow", "cross", "--shells", "2"}, solveH1), ExitSolved, ""},
        {{"--flow", "parallel", "--shells", "1"}, ExitSolved, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.err);
        const CliRun r = Cli(With({"solve"}, row.args));
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(r.err, row.err);
        // A refused run prints nothing to standard output, and a solved one prints something.
        EXPECT_EQ(r.out.empty(), row.status == ExitUsage);
    }
}

// References: mpmath at 50 digits, on the LMTD of the temperatures in full precision (for the
// start-up case 17 / ln(24 / 7) = 13.797092220742821770), not the 13.8 the box shows.
TEST(CliSizing, DutyUaAndAreaBeforeTheStatus) {
    // The start-up ends are 24 and 7, so the LMTD is 13.797: a duty of 1000 needs the UA 1000 /
    // 13.797 = 72.479, and U 50 makes that an area of 1.4496. With a known LMTD the given 10
    // divides, 500 / 10 = 50. In the row for LMTD 0 Hot 1 equals Cold 2; the run still counts as
    // solved and says in its status why UA and area stay empty. The impossible row keeps the UA it
    // was given and leaves the duty empty.
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* tail;   // the output from itd on; "#" for the duty when duty is given
        double duty = 0.0;  // the reference, where the last digit may differ by rounding
    } rows[] = {
        {"duty gives UA",
         {"--duty", "1000"},
         ExitSolved,
         "itd: 30.0\nduty: 1000\nua: 72.4790400760372\nu: \narea: \nstatus: Solved...\n"},
        {"duty and U give the area",
         {"--duty", "1000", "--u", "50"},
         ExitSolved,
         "itd: 30.0\nduty: 1000\nua: 72.4790400760372\nu: 50\narea: 1.4495808015207439\n"
         "status: Solved...\n"},
        {"UA gives the duty",
         {"--ua=72.5", "--u=50"},
         ExitSolved,
         "itd: 30.0\nduty: #\nua: 72.5\nu: 50\narea: 1.45\nstatus: Solved...\n",
         1000.2891860038545},
        {"a solved temperature sizes with the given LMTD",
         {"--known", "h2,c1,c2,lmtd", "--lmtd", "10", "--duty", "500"},
         ExitSolved,
         "itd: 19.8\nduty: 500\nua: 50\nu: \narea: \nstatus: Solved...\n"},
        {"LMTD 0",
         {"--h1", "30", "--h2", "20", "--c1", "10", "--c2", "30", "--duty", "1000", "--u", "5"},
         ExitSolved,
         "itd: 20.0\nduty: 1000\nua: \nu: 5\narea: \n"
         "status: Solved... (UA and area not computed: the LMTD is 0)\n"},
        {"duty 0",
         {"--duty", "0"},
         ExitSolved,
         "itd: 30.0\nduty: 0\nua: 0\nu: \narea: \nstatus: Solved...\n"},
        {"duty 0 with U",
         {"--duty", "0", "--u", "5"},
         ExitSolved,
         "itd: 30.0\nduty: 0\nua: 0\nu: 5\narea: 0\nstatus: Solved...\n"},
        {"duty -0 is 0",
         {"--duty", "-0", "--u", "5"},
         ExitSolved,
         "itd: 30.0\nduty: 0\nua: 0\nu: 5\narea: 0\nstatus: Solved...\n"},
        {"impossible",
         {"--h1", "30", "--h2", "40", "--ua", "7"},
         ExitImpossible,
         "itd: 25.0\nduty: \nua: 7\nu: \narea: \nstatus: Impossible...\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CliRun r = Cli(With({"solve"}, row.args));
        EXPECT_EQ(r.status, row.status) << r.err;
        // A reference of 0.0 marks a row whose whole tail is compared as text; otherwise the
        // computed duty is checked first and masked.
        if (row.duty != 0.0) {
            const std::size_t at = r.out.find("duty: ");
            ASSERT_NE(at, std::string::npos) << r.out;
            // std::stod sets this to the number of characters it read, so the replacement below
            // removes the number and leaves its line break. The offset 6 is the length of "duty:
            // ".
            std::size_t length = 0;
            // The tolerance is relative: about 4e-13 at 1000, where neighbouring doubles are
            // 1.1e-13 apart, so a few units in the last place pass.
            EXPECT_NEAR(std::stod(r.out.substr(at + 6), &length), row.duty, 4e-16 * row.duty);
            r.out.replace(at + 6, length, "#");
        }
        const std::string tail = row.tail;
        // Stops the test on shorter output, because the unsigned subtraction below would wrap and
        // substr would throw.
        ASSERT_GE(r.out.size(), tail.size());
        EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << r.out;
        EXPECT_EQ(r.err, "");
    }
}

// The sizing keys appear because a duty is given. Without a U neither `u` nor `area` has a value,
// so both are null; `reason` is the empty text instead. Numbers are written as JSON strings, the
// sizing ones with full digits and the boxes as they show them.
TEST(CliSizing, JsonKeysWithNullForNoValue) {
    const CliRun r = Cli({"solve", "--duty", "1000", "--json"});
    EXPECT_EQ(r.status, ExitSolved);
    EXPECT_EQ(r.out,
              "{\"h1\":\"35.0\",\"h2\":\"12.0\",\"c1\":\"5.0\",\"c2\":\"11.0\","
              "\"lmtd\":\"13.8\",\"flow\":\"counter\",\"caption\":\"Cross-flow\","
              "\"dta\":\"24.0\",\"dtb\":\"7.0\",\"dth\":\"23.0\",\"dtc\":\"6.0\",\"itd\":\"30.0\","
              "\"duty\":\"1000\",\"ua\":\"72.4790400760372\",\"u\":null,\"area\":null,"
              // P = 6/30, R = 23/6, 23/30, 23 over the LMTD 17 / ln(24 / 7) (mpmath), not over
              // the box's 13.8.
              "\"p\":\"0.2\",\"r\":\"3.8333333333333335\",\"ft\":\"1\","
              "\"effectiveness\":\"0.7666666666666667\",\"ntu\":\"1.6670179217488554\","
              "\"approach\":\"7\",\"cross\":\"0\",\"shells_min\":null,\"reason\":\"\","
              "\"status\":\"Solved...\"}\n");
}

// Covers text that is no number, options that contradict or do not suffice, and values out of
// range. A duty of -1 is refused here, whereas the table above takes -0 as 0, and a U of 0 is
// refused because the area is UA over U.
TEST(CliSizing, UsageErrors) {
    const struct {
        std::vector<std::string> args;
        const char* err;
    } rows[] = {
        {{"--duty", "abc"}, "--duty: 'abc' is not a number"},
        {{"--ua", "1e400"}, "--ua: '1e400' is not a number"},
        {{"--u", ""}, "--u: an empty value is not a number"},
        {{"--duty", "1", "--ua", "2"}, "give the duty or the UA, not both"},
        {{"--u", "5"}, "U gives an area only with a duty or a UA"},
        {{"--duty", "-1"}, "the duty must not be negative"},
        {{"--ua", "-1", "--u", "3"}, "the UA must not be negative"},
        {{"--duty", "1", "--u", "0"}, "U must be greater than 0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.err);
        const CliRun r = Cli(With({"solve"}, row.args));
        EXPECT_EQ(r.status, ExitUsage);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "kestrine-cli: solve: " + std::string(row.err) + "\n");
    }
}

// Sixteen results, then message and status. The four sizing columns stand between itd and message;
// errorResults below counts on the sixteen.
constexpr const char* kSizedResults =
    "h1_out,h2_out,c1_out,c2_out,lmtd_out,flow_out,caption_out,dta_out,dtb_out,dth_out,"
    "dtc_out,itd_out,duty_out,ua_out,u_out,area_out,message_out,status_out\n";

// The window's start-up temperatures, which batch takes only as options.
std::vector<std::string> BatchFromStartUp(std::vector<std::string> more = {}) {
    return With({"batch", "--h1", "35", "--h2", "12", "--c1", "5", "--c2", "11"}, more);
}

// Rows c, d, e, f, h and i fail, each for its own reason, while a, b and g are still computed; one
// failing row is enough for the exit status. Row g has no sizing cell filled and gets four empty
// sizing results, since the columns belong to the whole output.
TEST(CliBatch, ShellsAndSizingColumns) {
    CliRun r = Cli(BatchFromStartUp(),
                   "id,h1,flow,shells,duty,ua,u\n"
                   "a,,,,1000,,\n"
                   "b,,cross,2,,72.5,50\n"
                   "c,,,0,,,\n"
                   "d,,,,1,2,\n"
                   "e,,,,,,50\n"
                   "f,,,,x,,\n"
                   "g,,,,,,\n"
                   "h,,parallel,2,,,\n"
                   "i,,,3,,,\n");
    EXPECT_EQ(r.status, ExitDataErr);
    // mpmath: the duty of row b, 72.5 times Ft of two shells times 17 / ln(24 / 7), is
    // 968.6848475186197 (the box's 13.4 would give 971.5); its last digit may round either way.
    const std::string dutyB = "= 0.968\",24.0,7.0,23.0,6.0,30.0,";
    // The anchor starts at the end of row b's caption and runs to its itd, so the number right
    // after it is that row's duty. Once masked, the whole output can be compared in one piece
    // below.
    const std::size_t at = r.out.find(dutyB);
    ASSERT_NE(at, std::string::npos) << r.out;
    std::size_t length = 0;
    EXPECT_NEAR(std::stod(r.out.substr(at + dutyB.size()), &length), 968.6848475186197, 3e-13);
    r.out.replace(at + dutyB.size(), length, "#");
    const std::string startUp =
        "35.0,12.0,5.0,11.0,13.8,counter,Cross-flow,24.0,7.0,23.0,6.0,30.0,";
    const std::string messages[] = {
        "column 'shells': '0' is not a whole number from 1",
        "give the duty or the UA, not both",
        "U gives an area only with a duty or a UA",
        "column 'duty': 'x' is not a number",
        "shells 2 needs flow cross, not parallel",
        "shells 3 needs flow cross, not counter",
    };
    // 16 empty results, the message and the status.
    const auto errorResults = [](const std::string& message) {
        // Seventeen separators: the first ends the row's last input cell, and the others each end
        // one of the sixteen empty results, so the message comes next.
        std::string line(17, ',');
        // Messages with a comma, such as "give the duty or the UA, not both", need quotes in the
        // output but stand bare on standard error.
        AppendCsvField(line, message);
        return line + ",error\n";
    };
    EXPECT_EQ(r.out, std::string("id,h1,flow,shells,duty,ua,u,") + kSizedResults + "a,,,,1000,,," +
                         startUp + "1000,72.4790400760372,,,,Solved...\n" +
                         "b,,cross,2,,72.5,50,35.0,12.0,5.0,11.0,13.4,cross,"
                         "\"Cross-flow  2 shells  Ft(P 0.20, R 3.83) = 0.968\","
                         "24.0,7.0,23.0,6.0,30.0,#,72.5,50,1.45,,Solved...\n" +
                         "c,,,0,,," + errorResults(messages[0]) + "d,,,,1,2," +
                         errorResults(messages[1]) + "e,,,,,,50" + errorResults(messages[2]) +
                         "f,,,,x,," + errorResults(messages[3]) + "g,,,,,,," + startUp +
                         ",,,,,Solved...\n" + "h,,parallel,2,,," + errorResults(messages[4]) +
                         "i,,,3,,," + errorResults(messages[5]));
    EXPECT_EQ(r.err, "kestrine-cli: batch: line 4: " + messages[0] +
                         "\nkestrine-cli: batch: line 5: " + messages[1] +
                         "\nkestrine-cli: batch: line 6: " + messages[2] +
                         "\nkestrine-cli: batch: line 7: " + messages[3] +
                         "\nkestrine-cli: batch: line 9: " + messages[4] +
                         "\nkestrine-cli: batch: line 10: " + messages[5] + "\n");
}

// An empty cell takes the option and a filled one overrides it: the first row is sized with the
// duty 1000, the second with its own 2000. Shells and flow have no column here, so the options
// hold for both rows.
TEST(CliBatch, SizingOptionsAreDefaultsForEveryRow) {
    const CliRun r = Cli(BatchFromStartUp({"--duty", "1000", "--shells", "3", "--flow", "cross"}),
                         "h1,duty,ua_out\n"
                         ",,x\n"
                         "150,2000,y\n");
    EXPECT_EQ(r.status, ExitSolved) << r.err;
    // An input column named like a result moves every result to the next suffix.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              "h1,duty,ua_out,h1_out2,h2_out2,c1_out2,c2_out2,lmtd_out2,flow_out2,caption_out2,"
              "dta_out2,dtb_out2,dth_out2,dtc_out2,itd_out2,duty_out2,ua_out2,u_out2,area_out2,"
              "message_out2,status_out2");
    // Start-up temperatures with three shells: the box shows the LMTD 13.6; the UA is 1000 over
    // Ft times 17 / ln(24 / 7), 73.48501343223789 (mpmath), not 1000 / 13.6.
    EXPECT_NE(r.out.find(",13.6,cross,\"Cross-flow  3 shells  Ft(P 0.20, R 3.83) = 0.986\","),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(",1000,73.48501343223789,,,,Solved...\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("150,2000,y,"), std::string::npos) << r.out;

    // Options that contradict each other stop the run as a usage error before any row, so the
    // message names no line.
    EXPECT_EQ(Cli({"batch", "--duty", "1", "--ua", "2"}, "h1\n1\n").err,
              "kestrine-cli: batch: give the duty or the UA, not both\n");
    EXPECT_EQ(Cli({"batch", "--shells", "0"}, "h1\n1\n").status, ExitUsage);
    // A U alone is a default that rows complete.
    const CliRun u = Cli(BatchFromStartUp({"--u", "50"}), "h1,duty\n,1000\n,\n");
    // `solve` refuses a U without duty or UA at once; here the first row brings its own duty and
    // is sized, and only the second, with an empty duty cell, becomes an error row.
    EXPECT_EQ(u.status, ExitDataErr);
    EXPECT_NE(u.out.find(",1000,72.4790400760372,50,1.4495808015207439,,Solved...\n"),
              std::string::npos)
        << u.out;
    EXPECT_EQ(u.err, "kestrine-cli: batch: line 3: U gives an area only with a duty or a UA\n");
    // Both from the options, in the order duty, UA, U, area; a duty cell of -0 is the duty 0.
    const CliRun both = Cli({"batch", "--duty", "1000", "--u", "50"},
                            "h1,h2,c1,c2,duty\n35,12,5,11,\n35,12,5,11,-0\n");
    EXPECT_EQ(both.status, ExitSolved) << both.err;
    EXPECT_NE(both.out.find(",,35.0,12.0,5.0,11.0,13.8,counter,Cross-flow,24.0,7.0,23.0,6.0,30.0,"
                            "1000,72.4790400760372,50,1.4495808015207439,,Solved...\n"),
              std::string::npos)
        << both.out;
    // The input cell is written back as -0, while the results show the duty, UA and area as 0.
    EXPECT_NE(both.out.find(",-0,35.0,12.0,5.0,11.0,13.8,counter,Cross-flow,24.0,7.0,23.0,6.0,"
                            "30.0,0,0,50,0,,Solved...\n"),
              std::string::npos)
        << both.out;
}

}  // namespace
}  // namespace kestrine::cli

/*
 * Runs the chart command through Cli and checks its exit status, standard output and standard
 * error together. A table of argument lists covers both charts, units, help and refused options,
 * looking for fragments of the SVG text rather than comparing whole drawings. A separate test
 * sends the SVG to a file and then to a path that cannot be written.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "cli_run.h"

namespace kestrine::cli {
namespace {

// kestrine-cli chart: the chart of the case the options give, its exit status that of the pass.
TEST(CliChart, DrawsTheCaseTheOptionsGive) {
    struct Row {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::vector<std::string> inOut;  // texts the SVG on standard output holds
        // Empty means standard error must be empty too, even when the status is ExitImpossible;
        // otherwise a fragment the message must hold.
        std::string inErr;
    };
    // The expected labels follow from the inputs. A cross is c2 - h2: 80 - 40 = 40, and in °F 176
    // - 104 = 72, a difference and so without the offset of 32. The approach is the smaller end
    // difference: min(120 - 80, 90 - 30) = 40. P is (92 - 30) / (150 - 30) = 0.517. An Ft below
    // the floor is marked in the chart but still exits as solved.
    const Row rows[] = {
        {"the cross of 100 -> 40 against 30 -> 80",
         {"chart", "tq", "--h1", "100", "--h2", "40", "--c1", "30", "--c2", "80", "--flow",
          "cross"},
         ExitImpossible,
         {"<svg ", ">cross 40</text>", ">h1 100.0</text>", "not a single line", "</svg>"},
         ""},
        {"the duty on the axis",
         {"chart", "tq", "--h1", "120", "--h2", "90", "--c1", "30", "--c2", "80", "--duty", "5000"},
         ExitSolved,
         {">heat transferred Q</text>", ">5000</text>", ">approach 40</text>", "LMTD "},
         ""},
        {"one shell beyond reach, four meet the floor",
         {"chart", "fchart", "--h1", "100", "--h2", "40", "--c1", "30", "--c2", "80", "--flow",
          "cross"},
         ExitImpossible,
         {"no factor, beyond the reach of 1 shell", ">4 shells: Ft 0.825</text>"},
         ""},
        {"the 0.785 design below a floor of 0.8",
         {"chart", "fchart", "--h1", "150", "--h2", "90", "--c1", "30", "--c2", "92", "--flow",
          "cross", "--ft-min", "0.8"},
         ExitSolved,
         {">P 0.517, Ft 0.785, below the floor, steep</text>", ">floor Ft 0.8</text>",
          "<title>steep region</title>"},
         ""},
        {"the cross in us: 212 -> 104 against 86 -> 176 degF",
         {"chart", "tq", "--h1", "212", "--h2", "104", "--c1", "86", "--c2", "176", "--flow",
          "cross", "--duty", "3412", "--units", "us"},
         ExitImpossible,
         {">cross 72 °F</text>", ">h1 212.0 °F</text>", ">approach 18 °F</text>", "[°F]",
          "[Btu/hr]", "</svg>"},
         ""},
        {"the duty in kW",
         {"chart", "tq", "--duty", "5", "--units", "duty=kW"},
         ExitSolved,
         {"[kW]", ">5</text>", "[°C]"},
         ""},
        {"units that do not exist",
         {"chart", "tq", "--units", "imperial"},
         ExitUsage,
         {},
         "--units"},
        {"help", {"chart", "--help"}, ExitSolved, {"Usage: kestrine-cli chart tq|fchart"}, ""},
        {"no chart named", {"chart"}, ExitUsage, {}, "name the chart, tq or fchart"},
        {"another chart", {"chart", "pie"}, ExitUsage, {}, "not 'pie'"},
        {"a value that is no number", {"chart", "tq", "--h1", "abc"}, ExitUsage, {}, "--h1"},
        {"shells without cross", {"chart", "fchart", "--shells", "2"}, ExitUsage, {}, "chart: "},
        {"an empty file name", {"chart", "tq", "--svg="}, ExitUsage, {}, "--svg"},
    };
    for (const Row& row : rows) {
        // Names the row in any failure below, as all rows share the same checks.
        SCOPED_TRACE(row.name);
        const CliRun run = Cli(row.args);
        EXPECT_EQ(run.status, row.status) << run.err;
        for (const std::string& text : row.inOut)
            EXPECT_NE(run.out.find(text), std::string::npos) << text;
        if (row.inErr.empty()) {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_NE(run.err.find(row.inErr), std::string::npos) << run.err;
            // A refused command must not leave part of a chart on standard output, where it could
            // be piped on as a drawing.
            EXPECT_EQ(run.out, "");
        }
    }
}

TEST(CliChart, SvgToAFileAndTheDescriptionToStandardOutput) {
    const std::string path = testing::TempDir() + "chart_test.svg";
    // No temperatures are given, and the pass is still expected to solve. With --svg the drawing
    // goes to the file, leaving standard output for the description.
    const CliRun run = Cli({"chart", "tq", "--svg", path});
    EXPECT_EQ(run.status, ExitSolved);
    EXPECT_NE(run.out.find("The smallest approach is "), std::string::npos) << run.out;
    std::ifstream file(path);
    std::stringstream svg;
    svg << file.rdbuf();
    // Searching backwards from position 0 can match only at the very start, so this requires the
    // file to begin with the XML declaration.
    EXPECT_EQ(svg.str().rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.str().find("</svg>"), std::string::npos);
    std::remove(path.c_str());

    // The folder does not exist, so opening the file fails; that has its own status, apart from
    // the usage errors above.
    const CliRun unwritable = Cli({"chart", "tq", "--svg", "/nonexistent-folder/chart.svg"});
    EXPECT_EQ(unwritable.status, ExitIoErr);
    EXPECT_NE(unwritable.err.find("cannot write"), std::string::npos);
}

}  // namespace
}  // namespace kestrine::cli

/*
 * Draws one solve pass as an SVG picture, either temperature against duty or the correction factor
 * chart. The first argument picks the chart, and the option rows shared with solve fill a request,
 * a format and a unit choice from the rest. Those are checked, run through RunCase, turned into a
 * picture, laid out and written to standard output or to a file. The exit status tells the outcome
 * of the calculation unless usage or writing fails.
 */
#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>

#include "cli/commands.h"
#include "draw/case_charts.h"
#include "solve/case.h"
#include "text/format_text.h"

namespace kestrine::cli {
namespace {

// The usage text below states 640 x 400 as plain text, so a change to either constant needs the
// same change there.
constexpr int kChartWidth = 640;
constexpr int kChartHeight = 400;

constexpr const char* kChartUsage =
    "Usage: kestrine-cli chart tq|fchart [--h1 T] [--h2 T] [--c1 T] [--c2 T]\n"
    "                          [--lmtd T] [--known LIST] [--flow F] [--shells N]\n"
    "                          [--duty Q | --ua UA] [--u U] [--ft-min F]\n"
    "                          [--format FMT] [--units LIST] [--svg FILE]\n"
    "\n"
    "Runs one solve pass as solve does and draws a chart of it as SVG, 640 x 400.\n"
    "\n"
    "  tq                      temperature against duty: the hot and cold streams\n"
    "                          between their end temperatures, 0 to the duty (to 1\n"
    "                          of it without --duty or --ua), the smallest approach\n"
    "                          and a temperature cross marked; exact for counter-\n"
    "                          and parallel-flow, the end temperatures joined for\n"
    "                          the others\n"
    "  fchart                  the correction factor Ft against P for R from 0.2 to\n"
    "                          4 and the case's own, the case's point, the floor\n"
    "                          --ft-min, the steep region (where Ft falls faster\n"
    "                          than 2 per unit of P) and, for --flow cross, the\n"
    "                          curve of the fewest shells that meet the floor\n"
    "  --h1 ... --ft-min       the case, as solve takes them\n"
    "  --units LIST            the units of the numbers, as solve takes it (see\n"
    "                          solve --help); the chart draws its temperatures,\n"
    "                          differences and duty in them, the axes titled with\n"
    "                          their labels (default none: plain numbers)\n"
    "  --svg FILE              write the SVG to FILE and the chart's description to\n"
    "                          standard output (default: the SVG to standard\n"
    "                          output; - is standard output too)\n"
    "\n"
    "The tool writes no PNG: save the picture from the window's Charts window, or\n"
    "convert the SVG.\n"
    "\n"
    "Exit status: as solve's, 0 Solved, 1 Impossible, 2 Bad data, 3 nothing to\n"
    "calculate (the chart is drawn in each case); 64 usage error, 74 the chart\n"
    "could not be written.\n";

}  // namespace

int RunChart(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        out << kChartUsage;
        return ExitSolved;
    }
    // The empty test comes first because args[0] does not exist in an empty list; the message
    // makes the same distinction. With no argument it ends at "tq or fchart", with pie it goes on
    // ", not" and the quoted word.
    if (args.empty() || (args[0] != "tq" && args[0] != "fchart")) {
        return Usage(err, "chart: name the chart, tq or fchart" +
                              (args.empty() ? std::string() : ", not " + Quoted(args[0])));
    }
    const bool tq = args[0] == "tq";
    CaseRequest request;
    BoxFormat format;
    std::string svgFile = "-";
    UnitsChoice units;
    // The rows hold references to request, format, units and svgFile and write into them while the
    // options are read, so these locals must be declared before the rows and outlive them.
    std::vector<OptionRow> rows = CaseOptions(request, format);
    rows.push_back(UnitsOption(units));
    rows.push_back({"--svg", true, [&svgFile](const std::string& value) {
                        if (value.empty()) return std::string("takes a file name");
                        svgFile = value;
                        return std::string();
                    }});
    // Reading starts after the chart name, which is no option.
    const OptionsRead read = ReadOptions({args.begin() + 1, args.end()}, rows);
    if (read.help) {
        out << kChartUsage;
        return ExitSolved;
    }
    if (!read.error.empty()) return Usage(err, "chart: " + read.error);
    // Besides checking, this converts the sizing inputs in request to base units in place, so it
    // has to run before RunCase, and once.
    if (const std::string problem = CaseOptionsProblem(request, units); !problem.empty())
        return Usage(err, "chart: " + problem);
    const CaseResult result = RunCase(request, format, units);
    // The unshown member holds the index of the value the format cannot show. The command stops
    // here, before a picture is made or a file is opened.
    if (result.unshown) {
        return Usage(
            err,
            "chart: the format " + Quoted(format.FormatStr) + " cannot show " +
                FormatText("%0.6g", {static_cast<long double>(request.values[*result.unshown])}));
    }
    // The floor from --ft-min is accepted for both charts but handed to fchart alone.
    const ChartPicture chart =
        tq ? TemperatureDutyChart(result) : CorrectionFactorChart(result, request.ftMin);
    const std::string svg = ChartSvg(chart, LayOutChart(chart, kChartWidth, kChartHeight));
    if (svgFile == "-") {
        out << svg;
    } else {
        std::ofstream file(svgFile, std::ios::binary | std::ios::trunc);
        // Closing flushes the buffer, so a full disk may show up only there. That is why the
        // stream is tested again after close, and why one test below covers failures of open,
        // write and close.
        if (file) file << svg;
        if (file) file.close();
        if (!file) {
            // errno is copied before anything is written to err, since that output may change it.
            const int reason = errno;
            err << "kestrine-cli: chart: cannot write " << Quoted(svgFile) << ": "
                << std::strerror(reason) << '\n';
            return ExitIoErr;
        }
        // Standard output carries either the SVG or its description, not both, so a redirected SVG
        // stays a valid document.
        out << chart.description << '\n';
    }
    // An Impossible or Bad data case still gets its chart; the status alone tells the caller.
    return ExitStatus(result.outcome);
}

}  // namespace kestrine::cli

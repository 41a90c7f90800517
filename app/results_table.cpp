/*
 * Writes the shown results as two tab-separated lines, headings first and cells second. Nothing is
 * calculated: the texts are taken as displayed, with the difference labels cut down to their
 * values. Both lines must append their columns in the same order, or cells land under the wrong
 * heading.
 */
#include "app/results_table.h"

#include <string_view>

namespace kestrine {
namespace {

// The order matches the cells below: five values, the arrangement, five differences, then the
// status.
constexpr const char* kHeadings[] = {"Hot 1", "Hot 2", "Cold 1", "Cold 2", "LMTD", "Arrangement",
                                     "dta",   "dtb",   "dth",    "dtc",    "itd",  "Status"};
constexpr std::string_view kArrangement = "Arrangement";
constexpr std::string_view kStatus = "Status";

void AppendCell(std::string& out, std::string_view text, bool first) {
    if (!first) out += '\t';
    for (char c : text)
        out += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
}

// "dta = 24.0" gives "24.0", and "dta = 43.2 °F" with the unit "°F" "43.2"; a label without a
// value gives "".
std::string_view LabelValue(std::string_view label, std::string_view unit) {
    const auto eq = label.find(" = ");
    if (eq == std::string_view::npos) return {};
    std::string_view value = label.substr(eq + 3);
    // The blank before the unit must match too: with the unit "F", "43.2 °F" stays whole because
    // "°" precedes the F. The size test keeps the index in range.
    if (!unit.empty() && value.size() > unit.size() && value.ends_with(unit) &&
        value[value.size() - unit.size() - 1] == ' ')
        value.remove_suffix(unit.size() + 1);
    return value;
}

}  // namespace

std::string ResultsTable(const ShownResults& shown) {
    std::string out;
    bool first = true;
    for (const char* heading : kHeadings) {
        std::string text = heading;
        // The arrangement and the status are words, so they carry no unit.
        if (!shown.temperatureUnit.empty() && text != kArrangement && text != kStatus)
            text += " [" + shown.temperatureUnit + "]";
        AppendCell(out, text, first);
        first = false;
    }
    for (const auto& column : shown.more)
        AppendCell(out, column.first, false);
    out += '\n';
    first = true;
    for (const std::string& value : shown.values) {
        AppendCell(out, value, first);
        first = false;
    }
    AppendCell(out, shown.arrangement, false);
    for (const std::string& label : shown.differences)
        AppendCell(out, LabelValue(label, shown.temperatureUnit), false);
    AppendCell(out, shown.status, false);
    for (const auto& column : shown.more)
        AppendCell(out, column.second, false);
    out += '\n';
    return out;
}

}  // namespace kestrine

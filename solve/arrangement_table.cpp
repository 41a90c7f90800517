/*
 * Walks the constexpr arrangement table to join its names for messages, find an arrangement by
 * name and lay out the help text. Nothing is cached: each call goes through the rows in table
 * order.
 */
#include "solve/arrangement_table.h"

#include <algorithm>

#include "text/ascii_case.h"
#include "text/joined_names.h"
#include "text/wrapped.h"

namespace kestrine {

std::string FlowNameList(std::string_view quote) {
    std::array<std::string_view, kArrangementTable.size()> names;
    std::transform(kArrangementTable.begin(), kArrangementTable.end(), names.begin(),
                   [](const ArrangementRow& row) { return row.name; });
    return JoinedNames(names, "or", quote);
}

std::optional<FlowArrangement> ParseFlow(std::string_view name) {
    for (const ArrangementRow& row : kArrangementTable) {
        if (SameLetters(name, row.name)) return row.flow;
    }
    return std::nullopt;
}

std::string FlowHelpList(std::size_t indent, std::size_t width) {
    std::size_t longest = 0;
    for (const ArrangementRow& row : kArrangementTable)
        longest = std::max(longest, row.name.size());
    // The 2 is the gap after the longest name: with an indent of 2, cross-cold-mixed at 16 letters
    // puts the descriptions at column 20.
    const std::size_t column = indent + longest + 2;
    std::string out;
    for (const ArrangementRow& row : kArrangementTable) {
        std::string head(indent, ' ');
        head += row.name;
        // Only ever pads, since column exceeds every indented name.
        head.resize(column, ' ');
        AppendWrapped(out, head, row.description, column, width);
    }
    return out;
}

}  // namespace kestrine

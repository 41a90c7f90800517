/*
 * Parses case settings given as text. The three Into parsers write their result only after the
 * whole text is accepted, so a refused text leaves the caller's value as it was; the case document
 * reader shares ParseFlowInto.
 */
#include "solve/case_text.h"

#include <charconv>
#include <cstddef>

#include "solve/arrangement_table.h"
#include "text/ascii_case.h"
#include "text/message_text.h"

namespace kestrine {

std::string ParseFlowInto(std::string_view text, FlowArrangement& flow) {
    const auto parsed = ParseFlow(text);
    if (!parsed) return "takes " + FlowNameList() + ", not " + Quoted(text);
    flow = *parsed;
    return {};
}

std::string ParseShellsInto(std::string_view text, int& shells) {
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The whole text has to be used up, so "3x" is refused, as are "0" and a number too large for
    // int.
    if (ec != std::errc() || end != text.data() + text.size() || n < 1) {
        return Quoted(text) + " is not a whole number from 1";
    }
    shells = n;
    return {};
}

std::string ParseSizingInto(std::string_view text, std::optional<double>& value) {
    const auto x = StrictNumber(text);
    if (!x) return NotANumber(text);
    // "-0" is the duty 0: no result may come out as "-0".
    value = *x == 0.0 ? 0.0 : *x;
    return {};
}

// Each name sets the bit of its slot: "h1,c2" gives 1 | 8 = 9. An empty list is valid and gives 0.
std::optional<KnownMask> ParseKnownList(std::string_view list, char separator) {
    KnownMask mask = 0;
    while (!list.empty()) {
        const auto end = list.find(separator);
        const std::string_view name = list.substr(0, end);
        bool found = false;
        for (std::size_t i = 0; i < SlotNames.size(); ++i) {
            if (SameLetters(name, SlotNames[i])) {
                mask |= KnownMask{1} << i;
                found = true;
            }
        }
        if (!found) return std::nullopt;
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
        if (list.empty()) return std::nullopt;  // a trailing separator names nothing
    }
    return mask;
}

}  // namespace kestrine

#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "solve/details.h"
#include "solve/lmtd_state.h"
#include "solve/sizing.h"
#include "solve/units_choice.h"

// The one vocabulary of results: every field a pass gives the user, described once. kestrine-cli
// solve (text and JSON), the _out columns of batch and the module's Solution all walk this
// table, so a new field is one row here plus its computation.
namespace kestrine {

// What a finished pass leaves, as a host holds it: the tool keeps the box texts, the module
// the values in full precision. Each field reads what its kind of output needs.
struct PassView {
    std::array<std::string_view, 5> boxes;  // the box texts, for text output
    std::array<double, 5> values{};         // the values as numbers, for number output
    FlowArrangement flow = FlowArrangement::faCounterFlow;
    std::string_view caption;
    const Differences* shown = nullptr;  // nullptr when the pass showed no differences
    PassOutcome outcome = PassOutcome::poBadData;
    const Sizing* sizing = nullptr;    // nullptr when nothing was to be sized
    const Details* details = nullptr;  // nullptr when no details field is written
    // The units the text is written in: the boxes show theirs already, every other number is
    // converted from base units. nullptr, or a choice without units, for plain numbers. The
    // module's values stay in base units.
    const UnitsChoice* units = nullptr;
};

enum class FieldPresence {
    Always,
    WithSizing,  // only when a duty, a UA or a U is given
    RowsOnly,    // only in batch's rows: why a row was not computed
    Details,     // the numbers around the LMTD and the reason: JSON and the module always,
                 // the text outputs when asked for
};

// A field's value for the module: nothing, a number or a text.
using FieldValue = std::variant<std::monostate, double, std::string>;

struct ResultField {
    std::string_view name;  // JSON key, _out column stem, Python attribute
    std::string_view doc;   // one sentence for the help texts, whatever the host
    FieldPresence presence;
    bool numeric;  // a number (written with the output's decimal mark) rather than a text
    // Appends the text the tool writes, "." as decimal point; false (and nothing appended)
    // where the field has no value.
    bool (*appendText)(std::string& out, const PassView& pass);
    // The value the module gives.
    FieldValue (*value)(const PassView& pass);
    Quantity quantity;  // what the number is, for its unit; Quantity::None for the rest
};

// Every field in output order; the status is always last.
std::span<const ResultField> ResultFields();

// The fields an output carries: those of every pass, the sizing ones when sized, the rows'
// own ones in batch, and the details when asked for.
bool FieldIsPresent(const ResultField& field, bool sized, bool rows, bool details);

// Whether any field present under these choices needs the view's details.
bool NeedsDetails(bool sized, bool rows, bool details);

// Names of fields the table gives a host special care: batch fills them in an error row.
inline constexpr std::string_view StatusField = "status";
inline constexpr std::string_view MessageField = "message";

// The unit identifier of a field in the view's units; "" for a field without a unit and
// without units.
std::string FieldUnit(const ResultField& field, const UnitsChoice* units);

// What the field of this name is, for its unit; Quantity::None for no such field.
Quantity ResultFieldQuantity(std::string_view name);

// The shortest text that reads back as x; "." and no grouping whatever the locale.
void AppendShortest(std::string& out, double x);

}  // namespace kestrine

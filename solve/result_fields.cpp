#include "solve/result_fields.h"

#include <charconv>
#include <optional>

#include "text/format_text.h"

namespace kestrine {
namespace {

using Pass = const PassView&;

template <std::size_t I>
constexpr ResultField SlotField() {
    return {SlotNames[I], FieldPresence::Always, true,
            [](std::string& out, Pass p) {
                out += p.boxes[I];
                return true;
            },
            [](Pass p) -> FieldValue { return p.values[I]; }};
}

// The differences as the labels show them, with one decimal.
template <std::size_t I>
constexpr ResultField DifferenceField() {
    return {DifferenceNames[I], FieldPresence::Always, true,
            [](std::string& out, Pass p) {
                if (!p.shown) return false;
                AppendFixed(out, p.shown->InOrder()[I], 1);
                return true;
            },
            [](Pass p) -> FieldValue {
                if (!p.shown) return {};
                return p.shown->InOrder()[I];
            }};
}

template <std::optional<double> Sizing::*Member>
constexpr ResultField SizingField(std::string_view name) {
    return {name, FieldPresence::WithSizing, true,
            [](std::string& out, Pass p) {
                if (!p.sizing || !(p.sizing->*Member)) return false;
                AppendShortest(out, *(p.sizing->*Member));
                return true;
            },
            [](Pass p) -> FieldValue {
                if (!p.sizing || !(p.sizing->*Member)) return {};
                return *(p.sizing->*Member);
            }};
}

std::string StatusOf(Pass p) {
    return p.sizing ? SizingStatusText(p.outcome, *p.sizing) : std::string(StatusText(p.outcome));
}

constexpr std::array kFields = {
    SlotField<0>(),
    SlotField<1>(),
    SlotField<2>(),
    SlotField<3>(),
    SlotField<4>(),
    ResultField{"flow", FieldPresence::Always, false,
                [](std::string& out, Pass p) {
                    out += FlowName(p.flow);
                    return true;
                },
                [](Pass p) -> FieldValue { return std::string(FlowName(p.flow)); }},
    ResultField{"caption", FieldPresence::Always, false,
                [](std::string& out, Pass p) {
                    out += p.caption;
                    return true;
                },
                [](Pass p) -> FieldValue { return std::string(p.caption); }},
    DifferenceField<0>(),
    DifferenceField<1>(),
    DifferenceField<2>(),
    DifferenceField<3>(),
    DifferenceField<4>(),
    SizingField<&Sizing::duty>("duty"),
    SizingField<&Sizing::ua>("ua"),
    SizingField<&Sizing::u>("u"),
    SizingField<&Sizing::area>("area"),
    // A computed row has no message; batch writes it for a row it could not compute.
    ResultField{MessageField, FieldPresence::RowsOnly, false,
                [](std::string&, Pass) { return false; }, [](Pass) -> FieldValue { return {}; }},
    ResultField{StatusField, FieldPresence::Always, false,
                [](std::string& out, Pass p) {
                    out += StatusOf(p);
                    return true;
                },
                [](Pass p) -> FieldValue { return StatusOf(p); }},
};
static_assert(kFields.back().name == StatusField);

}  // namespace

std::span<const ResultField> ResultFields() {
    return kFields;
}

bool FieldIsPresent(const ResultField& field, bool sized, bool rows) {
    switch (field.presence) {
        case FieldPresence::Always:
            return true;
        case FieldPresence::WithSizing:
            return sized;
        case FieldPresence::RowsOnly:
            return rows;
    }
    return false;
}

void AppendShortest(std::string& out, double x) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, x).ptr;
    out.append(buffer, end);
}

}  // namespace kestrine

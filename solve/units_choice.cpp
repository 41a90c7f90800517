/*
 * Converts values between the base units the calculation computes in and the units a user picks,
 * and reads and writes that pick as text. One table drives it: a quantity's row number is also its
 * place in a choice's index array, and the catalogue turns the index found there into a factor and
 * offset, a label or an identifier. Values going out are rounded to hide conversion noise, while
 * values coming in keep full precision; both end in the same range check, which gives none instead
 * of an infinity.
 */
#include "solve/units_choice.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "text/ascii_case.h"
#include "text/format_text.h"

namespace kestrine {
namespace {

// The row order is shared with index_ and with the list in Us(), so a row added or moved must
// change there too. The last column repeats index_'s default values.
constexpr ChoosableQuantity kChoosable[] = {
    {"temperature", Quantity::Temperature, TUnitsType::utTemperature, 0},       // °C
    {"duty", Quantity::Duty, TUnitsType::utDutyPrim, 1},                        // W
    {"ua", Quantity::Conductance, TUnitsType::utConductance, 1},                // W/°C
    {"area", Quantity::Area, TUnitsType::utArea, 0},                            // m²
    {"u", Quantity::HeatTransferCoefficient, TUnitsType::utHeatTransCoeff, 0},  // W/m²°C
    {"fouling", Quantity::ThermalResistance, TUnitsType::utThermalResist, 0},   // m²°C/W
};

// The choice's slot of a quantity; none for Quantity::None.
std::optional<std::size_t> Slot(Quantity q) {
    // A difference has no row of its own; it shares the temperature's, so choosing °F for either
    // chooses it for both.
    if (q == Quantity::TemperatureDifference) q = Quantity::Temperature;
    for (std::size_t i = 0; i < std::size(kChoosable); ++i) {
        if (kChoosable[i].quantity == q) return i;
    }
    return std::nullopt;
}

std::optional<double> Finite(long double x) {
    constexpr long double max = std::numeric_limits<double>::max();
    // Written as a negated range test so that NaN, which fails every comparison, is refused along
    // with the infinities. The test comes before the cast because casting an out-of-range value is
    // undefined.
    if (!(x >= -max && x <= max)) return std::nullopt;
    return static_cast<double>(x);
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

std::span<const ChoosableQuantity> ChoosableQuantities() {
    return kChoosable;
}

std::string_view QuantityKey(Quantity q) {
    const auto slot = Slot(q);
    return slot ? kChoosable[*slot].key : std::string_view();
}

TUnitsType UnitsKind(Quantity q) {
    // Must come before Slot, which would answer with the temperature's row and so with a kind
    // whose conversions carry an offset.
    if (q == Quantity::TemperatureDifference) return TUnitsType::utTemperatureChange;
    const auto slot = Slot(q);
    return slot ? kChoosable[*slot].kind : TUnitsType::utNone;
}

UnitsChoice UnitsChoice::Si() {
    UnitsChoice units;
    units.active_ = true;
    return units;
}

UnitsChoice UnitsChoice::Us() {
    UnitsChoice units = Si();
    // °F, Btu/hr, Btu/h°F, ft², Btu/hr·ft²°F, ft²·hr·°F/Btu
    units.index_ = {1, 2, 3, 4, 1, 1};
    return units;
}

int UnitsChoice::Index(Quantity q) const {
    const auto slot = Slot(q);
    return slot ? index_[*slot] : -1;
}

void UnitsChoice::Set(Quantity q, int index) {
    const auto slot = Slot(q);
    if (!slot) return;
    // Clamping here is what lets Identifier index the unit list without a check of its own.
    index_[*slot] = ClampUnitIndex(kChoosable[*slot].kind, index);
    active_ = true;
}

UnitConversion UnitsChoice::Conversion(Quantity q) const {
    UnitConversion c;
    const auto slot = Slot(q);
    if (!active_ || !slot) return c;
    std::string label;
    std::string format;
    // The kind comes from UnitsKind, not from the row, so that a difference gets its own kind. The
    // label and format are filled in but not used.
    GetUnitConversion(UnitsKind(q), index_[*slot], kChoosable[*slot].baseIndex, label, c.factor,
                      c.offset, format);
    return c;
}

std::string UnitsChoice::Label(Quantity q) const {
    const auto slot = Slot(q);
    if (!active_ || !slot) return {};
    return UnitLabelText(UnitsKind(q), index_[*slot]);
}

std::string UnitsChoice::Identifier(Quantity q) const {
    const auto slot = Slot(q);
    if (!active_ || !slot) return {};
    return std::string(UnitList(UnitsKind(q))[static_cast<std::size_t>(index_[*slot])].Identifier);
}

namespace {

// To 15 significant digits: a conversion there and back leaves the last of 17 uncertain
// (52.8 Btu/hr·ft²°F would come back as 52.800000000000004), and 15 read back as written.
long double Rounded15(long double x) {
    // Zero has no finite logarithm, and the cast to int below needs one.
    if (x == 0 || !std::isfinite(x)) return x;
    // For 52.800000000000004 the exponent is 1 and the scale 10^13; the product rounds to
    // 528000000000000, and dividing gives 52.8.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(x))));
    const long double scale = std::pow(10.0L, 14 - exponent);
    const long double r = std::nearbyint(x * scale) / scale;
    // For a tiny x the scale can overflow and leave no finite quotient; x then goes back
    // unrounded.
    return std::isfinite(r) ? r : x;
}

}  // namespace

std::optional<double> ToChosenUnit(const UnitsChoice& units, Quantity q, long double base) {
    const UnitConversion c = units.Conversion(q);
    // An identity conversion adds no noise, so the value keeps all its digits.
    if (c.factor == 1.0 && c.offset == 0.0) return Finite(base);
    return Finite(Rounded15(ToDisplay(base, c.factor, c.offset)));
}

std::optional<double> FromChosenUnit(const UnitsChoice& units, Quantity q, long double shown) {
    const UnitConversion c = units.Conversion(q);
    // 1e308 kW, for example, would be 1e311 W, beyond a double, and gives none.
    return Finite(ToBase(shown, c.factor, c.offset));
}

std::optional<double> ConvertUnit(Quantity q, int fromIndex, int toIndex, long double x) {
    const TUnitsType kind = UnitsKind(q);
    if (kind == TUnitsType::utNone) return Finite(x);
    std::string label;
    std::string format;
    double factor = 1.0;
    double offset = 0.0;
    // The target unit takes the display place and the source unit the base place, so ToDisplay
    // converts straight from one to the other.
    GetUnitConversion(kind, ClampUnitIndex(kind, toIndex), ClampUnitIndex(kind, fromIndex), label,
                      factor, offset, format);
    return Finite(ToDisplay(x, factor, offset));
}

std::optional<int> FindUnit(Quantity q, std::string_view name) {
    const auto units = UnitList(UnitsKind(q));
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (SameLetters(name, units[i].Identifier) || SameLetters(name, units[i].Label))
            return static_cast<int>(i);
    }
    return std::nullopt;
}

std::string UnitNameList(Quantity q) {
    std::string list;
    for (const UnitDef& unit : UnitList(UnitsKind(q))) {
        if (!list.empty()) list += ", ";
        list += std::string(unit.Identifier) + " (" + std::string(unit.Label) + ")";
    }
    return list;
}

std::string QuantityKeyList() {
    std::string list;
    for (const ChoosableQuantity& q : kChoosable)
        list += (list.empty() ? "" : ", ") + std::string(q.key);
    return list;
}

std::string ParseUnitsChoice(std::string_view text, UnitsChoice& choice,
                             std::string (*quote)(std::string_view)) {
    const auto quoted = [quote](std::string_view s) {
        return quote ? quote(s) : "'" + std::string(s) + "'";
    };
    // Items are applied to a local copy, so an error in a later item leaves the caller's choice
    // untouched. A set replaces everything before it: "duty=kW,us" ends as plain us.
    UnitsChoice units = UnitsChoice::Si();
    if (TrimBlanks(text).empty()) return "names no units: give si, us or quantity=unit items";
    while (true) {
        const auto end = text.find(',');
        const std::string_view item = TrimBlanks(text.substr(0, end));
        const auto eq = item.find('=');
        // An empty item, as after a trailing comma, also lands here and is refused.
        if (eq == std::string_view::npos) {
            if (SameLetters(item, "si")) {
                units = UnitsChoice::Si();
            } else if (SameLetters(item, "us")) {
                units = UnitsChoice::Us();
            } else {
                return quoted(item) + " is neither a set of units (si, us) nor quantity=unit";
            }
        } else {
            const std::string_view key = TrimBlanks(item.substr(0, eq));
            const std::string_view name = TrimBlanks(item.substr(eq + 1));
            const auto* q =
                std::find_if(std::begin(kChoosable), std::end(kChoosable),
                             [&](const ChoosableQuantity& c) { return SameLetters(key, c.key); });
            if (q == std::end(kChoosable)) {
                return quoted(key) + " is no quantity; the quantities are " + QuantityKeyList();
            }
            const auto index = FindUnit(q->quantity, name);
            if (!index) {
                return quoted(name) + " is no unit of " + std::string(q->key) + "; its units are " +
                       UnitNameList(q->quantity);
            }
            units.Set(q->quantity, *index);
        }
        // Must be tested before the prefix is removed: npos + 1 wraps to 0, and the loop would
        // read the last item forever.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    choice = units;
    return {};
}

std::string UnitsChoiceText(const UnitsChoice& units) {
    // ParseUnitsChoice refuses an empty text, so a caller must treat "" as no units itself.
    if (!units.Active()) return {};
    std::string text;
    for (const ChoosableQuantity& q : kChoosable) {
        if (!text.empty()) text += ',';
        text += std::string(q.key) + "=" + units.Identifier(q.quantity);
    }
    return text;
}

BoxFormat WithUnit(BoxFormat format, const UnitsChoice& units, Quantity q) {
    const UnitConversion c = units.Conversion(q);
    // Without units this sets factor 1 and offset 0, replacing what the format held.
    format.Factor = c.factor;
    format.Offset = c.offset;
    return format;
}

std::string TooLargeInBaseUnit(Quantity q, double given) {
    // The number is printed as given, since its base value does not fit a double; only the label
    // is the base unit's.
    return FormatText("%0.6g", {static_cast<long double>(given)}) + " is too large in " +
           UnitsChoice::Si().Label(q);
}

}  // namespace kestrine

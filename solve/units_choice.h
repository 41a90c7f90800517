#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "entry/box_value.h"
#include "entry/units.h"

// The units a host shows the calculation in: one unit of the catalogue per quantity, chosen by
// the user, and the conversion between it and the base unit the calculation computes in. The
// window, the command-line tool and their tests share this one conversion.
namespace kestrine {

// What a value is, for its unit.
enum class Quantity : std::uint8_t {
    None,  // a ratio, a count or a text: never converted
    Temperature,
    TemperatureDifference,  // the LMTD and every difference: the temperature's unit, no offset
    Duty,
    Conductance,  // UA and the capacity rates
    Area,
    HeatTransferCoefficient,  // U
    ThermalResistance,        // fouling
};

// A quantity the user chooses a unit for. A temperature difference takes the temperature's.
struct ChoosableQuantity {
    std::string_view key;  // as --units and the settings text name it
    Quantity quantity;
    TUnitsType kind;  // the catalogue's kind, whose unit list the choice indexes
    int baseIndex;    // the unit the calculation computes in
};

// temperature, duty, ua, area, u, fouling; the base units °C, W, W/K, m², W/m²°C, m²°C/W.
std::span<const ChoosableQuantity> ChoosableQuantities();

// The key of the quantity's choice ("temperature" for a difference too); "" for Quantity::None.
std::string_view QuantityKey(Quantity q);

// The catalogue's kind of a quantity; utNone for Quantity::None.
TUnitsType UnitsKind(Quantity q);

// The quantity of value box i: four temperatures, then the LMTD.
constexpr Quantity SlotQuantity(std::size_t i) {
    return i < 4 ? Quantity::Temperature : Quantity::TemperatureDifference;
}

// display = base * factor + offset.
struct UnitConversion {
    double factor = 1.0;
    double offset = 0.0;
};

class UnitsChoice {
  public:
    // No units: every value is a plain number, shown as it is computed, without a label.
    UnitsChoice() = default;
    // °C, W, W/K, m², W/m²°C, m²°C/W: the base units.
    static UnitsChoice Si();
    // °F, Btu/hr, Btu/h°F, ft², Btu/hr·ft²°F, ft²·hr·°F/Btu.
    static UnitsChoice Us();

    bool Active() const { return active_; }
    // The chosen unit's index in the list of the quantity's kind; the base unit's when no
    // units are chosen. -1 for Quantity::None.
    int Index(Quantity q) const;
    // Chooses a unit (the index is clamped to the kind's list); makes the choice active.
    // Quantity::None is ignored; a temperature difference sets the temperature's unit.
    void Set(Quantity q, int index);

    // From the base unit to the chosen one; factor 1 and offset 0 without units.
    UnitConversion Conversion(Quantity q) const;
    // The chosen unit's label ("°F") and identifier ("degF"); "" without units.
    std::string Label(Quantity q) const;
    std::string Identifier(Quantity q) const;

    friend bool operator==(const UnitsChoice&, const UnitsChoice&) = default;

  private:
    bool active_ = false;
    std::array<int, 6> index_ = {0, 1, 1, 0, 0, 0};  // in the order of ChoosableQuantities
};

// A value in base units in the chosen unit and back, in extended precision; none where the
// result is not a finite double.
std::optional<double> ToChosenUnit(const UnitsChoice& units, Quantity q, long double base);
std::optional<double> FromChosenUnit(const UnitsChoice& units, Quantity q, long double shown);
// A value from unit fromIndex to unit toIndex of the quantity's kind; none as above.
std::optional<double> ConvertUnit(Quantity q, int fromIndex, int toIndex, long double x);
// Why a value given in some unit of q has no base value: "1e+308 is too large in W".
std::string TooLargeInBaseUnit(Quantity q, double given);

// The unit of the quantity's kind whose identifier or label is name, in any case.
std::optional<int> FindUnit(Quantity q, std::string_view name);
// "degC (°C), degF (°F), degK (K)": the units of the quantity's kind.
std::string UnitNameList(Quantity q);
// "temperature, duty, ua, area, u, fouling".
std::string QuantityKeyList();

// Reads a choice: a comma list of the sets si and us and key=unit items, applied from left to
// right on the si set ("us,duty=kW"). Returns what is wrong, naming the valid quantities or
// units, or "" with the choice set; choice is left as it was on failure. quote puts a piece of
// the text into the message (between apostrophes as it is, if none is given).
std::string ParseUnitsChoice(std::string_view text, UnitsChoice& choice,
                             std::string (*quote)(std::string_view) = nullptr);

// The choice as settings keep it and ParseUnitsChoice reads it: "" without units, else every
// quantity ("temperature=degF,duty=Btuperhr,...").
std::string UnitsChoiceText(const UnitsChoice& units);

// A box format that shows values of the quantity in the chosen unit and gives them back in base
// units, as an entry box with that unit does.
BoxFormat WithUnit(BoxFormat format, const UnitsChoice& units, Quantity q);

}  // namespace kestrine

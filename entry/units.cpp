/*
 * Holds the unit tables and answers, for a kind of quantity and a position in its unit list, which
 * label, format and conversion apply. kKinds is indexed by the numeric value of TUnitsType and
 * gives a kind its caption and a view of its unit list; several kinds share a list. Unit lookups
 * go through UnitsOf, which bounds the kind, and then UnitAt, which clamps the position.
 * GetUnitConversion combines two such rows into one linear conversion. The tables are constexpr,
 * so nothing changes at run time and no call depends on an earlier one.
 */
#include "entry/units.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace kestrine {
namespace {

// One row of kKinds. Both members are views that own nothing: captions point at string literals
// and spans at the constexpr arrays below. Those last as long as the program, so a view copied out
// of a row stays valid after the call that returned it.
struct KindDef {
    std::string_view Caption;
    // Empty for a kind without units, which is what UnitAt and ClampUnitIndex test for. A unit
    // index is a position in this span, so inserting or reordering units changes what an index
    // already held by a caller selects; a unit added at the end leaves the earlier ones alone.
    std::span<const UnitDef> Units;
};

// Each list's factors are against its unit 0. Kinds that share a list point at the same array.

// clang-format off
// utAirFlowPrim, utAirFlowSec
constexpr UnitDef kL1[] = {
    {"m³/s", "cms", 1, "%0.3f", 0},
    {"m³/min", "cmm", 60, "%0.2f", 0},
    {"m³/hr", "cmh", 3600, "%0.0f", 0},
    {"l/s", "lpers", 1000, "%0.0f", 0},
    {"cfm", "ft3permin", 2118.8800032893155, "%0.2f", 0},
};
// utAirFlowSmall
constexpr UnitDef kL2[] = {
    {"l/s", "l/s", 1, "%0.1f", 0},
    {"m³/min", "m3/min", 0.06, "%0.2f", 0},
    {"cfm", "cfm", 2.1188800032893154, "%0.3f", 0},
};
// utAirFlowRate
constexpr UnitDef kL3[] = {
    {"m³/s/m²", "m3/s/sqm", 1, "%0.3f", 0},
    {"m³/min/m²", "m3/min/sqm", 60, "%0.2f", 0},
    {"m³/hr/m²", "m3/hr/sqm", 3600, "%0.0f", 0},
    {"l/s/m²", "l/s/sqm", 1000, "%0.0f", 0},
    {"cfm/ft²", "cfm/sqft", 196.8503937007874, "%0.2f", 0},
};
// utAirPressDrop, utPressure, utPressureSteam, utWaterPressDrop
constexpr UnitDef kL4[] = {
    {"kPa", "kPa", 1, "%0.3f", 0},
    {"Pa", "Pa", 1000, "%0.0f", 0},
    {"Psi", "Psi", 0.1450376807894691, "%0.4f", 0},
    {"Bar", "Bar", 0.01, "%0.5f", 0},
    {"Atm", "Atm", 0.00986923, "%0.5f", 0},
    {"InchWg", "InchWg", 4.014630759755623, "%0.4f", 0},
    {"InchHg", "InchHg", 0.295, "%0.4f", 0},
    {"mHead", "mHead", 0.10197162129779283, "%0.4f", 0},
};
// utAltitude
constexpr UnitDef kL5[] = {
    {"m", "metres", 1, "%0.1f", 0},
    {"ft", "feet", 3.2808398950131235, "%0.1f", 0},
};
// utAngularSpeed
constexpr UnitDef kL6[] = {
    {"rpm", "revpermin", 1, "%0.0f", 0},
    {"Rad/s", "Radpers", 0.10471975511965978, "%0.3f", 0},
    {"Rev/s", "revps", 0.016666666666666666, "%0.0f", 0},
};
// utArea
constexpr UnitDef kL7[] = {
    {"m²", "sqm", 1, "%0.1f", 0},
    {"cm²", "sqcm", 10000, "%0.1f", 0},
    {"mm²", "sqmm", 1000000, "%0.0f", 0},
    {"inch²", "sqinch", 1550.0031000062, "%0.2f", 0},
    {"ft²", "sqft", 10.763910416709722, "%0.1f", 0},
};
// utCondensateRate
constexpr UnitDef kL8[] = {
    {"g/s", "GramPerSec", 1, "%0.1f", 0},
    {"kg/s", "KGperSec", 0.001, "%0.4f", 0},
    {"kg/min", "kgpermin", 0.06, "%0.3f", 0},
    {"lb/hr", "lbperhr", 7.936641438655593, "%0.3f", 0},
};
// utConductance
constexpr UnitDef kL9[] = {
    {"kW/°C", "kWperdegC", 1, "%0.3f", 0},
    {"W/°C", "WperdegC", 1000, "%0.0f", 0},
    {"MBH/°F", "MBHperdegF", 1.8956339758268757, "%0.3f", 0},
    {"Btu/h°F", "BtuperhrdegF", 1895.6339758268755, "%0.0f", 0},
};
// utConductivity
constexpr UnitDef kL10[] = {
    {"kW/m·K", "kWpermK", 1, "%0.6g", 0},
    {"W/m·K", "WpermK", 1000, "%0.6g", 0},
    {"mW/m·K", "mWpermK", 1000000, "%0.6g", 0},
    {"Btu/hr·ft°F", "BtuperhrftdegF", 577.7, "%0.6g", 0},
};
// utDensity
constexpr UnitDef kL11[] = {
    {"kg/m³", "kgperm3", 1, "%0.5g", 0},
    {"mg/L", "mgperl", 1000, "%0.1g", 0},
    {"lb/ft³", "lbperft3", 0.06242796057614461, "%0.4g", 0},
};
// utDiameter
constexpr UnitDef kL12[] = {
    {"m", "metres", 1, "%0.3f", 0},
    {"mm", "millimetres", 1000, "%0.0f", 0},
    {"inch", "inches", 39.37007874015748, "%0.2f", 0},
    {"1/8\"", "eighthsOfAnInch", 8 * 39.37007874015748, "%0.0f", 0},
    {"ft", "feet", 3.2808398950131235, "%0.3f", 0},
};
// utDutyPrim, utDutySec
constexpr UnitDef kL13[] = {
    {"kW", "kiloWatts", 1, "%0.3f", 0},
    {"W", "Watts", 1000, "%0.0f", 0},
    {"Btu/hr", "Btuperhr", 3412.141156488376, "%0.0f", 0},
    {"MBh", "Mega Btuperhr", 3.412141156488376, "%0.3f", 0},
    {"kcal/hr", "kcalperhr", 859.184, "%0.1f", 0},
};
// utDutyRate
constexpr UnitDef kL14[] = {
    {"W/m²", "W/sqm", 1, "%0.1f", 0},
    {"kW/m²", "kW/sqm", 0.001, "%0.3f", 0},
    {"Btu/hr·ft²", "Btu/hrsqft", 0.31699828634688587, "%0.1f", 0},
    {"MBh/ft²", "MBh/sqft", 0.00031699828634688585, "%0.3f", 0},
    {"kcal/hr·ft²", "kcal/hrsqft", 0.07982080551936, "%0.1f", 0},
};
// utEnergy
constexpr UnitDef kL15[] = {
    {"kJ", "kJ", 1, "%0.3f", 0},
    {"J", "J", 1000, "%0.0f", 0},
    {"kW-hr", "kWhr", 0.0002777777777777778, "%0.5g", 0},
    {"W-hr", "Whr", 0.2777777777777778, "%0.5g", 0},
    {"Btu", "Btu", 0.9478169879134378, "%0.5g", 0},
};
// utEnthalpy
constexpr UnitDef kL16[] = {
    {"kJ/kg", "kJperkg", 1, "%0.1f", 0},
    {"Btu/lb", "Btuperlb", 0.4299226139294927, "%0.1f", 0},
};
// utFinDensity
constexpr UnitDef kL17[] = {
    {"fpi", "fpi", 1, "%0.4f", 0},
    {"fin/mm", "fin/mm", 0.03937007874015748, "%0.5f", 0},
    {"fins/m", "fins/m", 39.37007874015748, "%0.3f", 0},
    {"fins/ft", "fins/ft", 12, "%0.3f", 0},
};
// utHeatOfRespir
constexpr UnitDef kL18[] = {
    {"kJ/kg/day", "kJperkgperday", 1, "%0.2f", 0},
    {"mW/kg", "mWperkg", 11.574074074074074, "%0.4f", 0},
    {"Btu/lb/day", "Btuperlbperday", 0.4299226139294927, "%0.2f", 0},
};
// utHeatTransCoeff
constexpr UnitDef kL19[] = {
    {"W/m²°C", "W/sqmdegC", 1, "%0.5g", 0},
    {"Btu/hr·ft²°F", "Btu/hrsqftdegF", 0.17611835153222966, "%0.5g", 0},
};
// utHumidity
constexpr UnitDef kL20[] = {
    {"kg/kg", "kgperkg", 1, "%0.4f", 0},
    {"g/kg", "gperkg", 1000, "%0.2f", 0},
    {"gr/lb", "grperlb", 7000, "%0.1f", 0},
};
// utLengthBig
constexpr UnitDef kL21[] = {
    {"m", "metres", 1, "%0.2f", 0},
    {"ft", "feet", 3.2808398950131235, "%0.1f", 0},
};
// utLengthMeasure, utLengthPrim, utLengthSec
constexpr UnitDef kL22[] = {
    {"m", "metres", 1, "%0.3f", 0},
    {"cm", "centimetres", 100, "%0.2f", 0},
    {"mm", "millimetres", 1000, "%0.1f", 0},
    {"inch", "inches", 39.37007874015748, "%0.2f", 0},
    {"ft", "feet", 3.2808398950131235, "%0.3f", 0},
};
// utLengthSmall
constexpr UnitDef kL23[] = {
    {"mm", "millimetres", 1, "%0.4f", 0},
    {"um", "micrometres", 1000, "%0.1f", 0},
    {"Thou\"", "Thousandths", 39.37007874015748, "%0.3f", 0},
};
// utMass
constexpr UnitDef kL24[] = {
    {"kg", "kg", 1, "%0.0f", 0},
    {"ton SI", "tonSI", 0.001, "%0.3f", 0},
    {"lb", "lb", 2.2046226218487757, "%0.1f", 0},
};
// utMassSmall
constexpr UnitDef kL25[] = {
    {"g", "gram", 1, "%0.1f", 0},
    {"oz", "ounce", 0.035273961949580414, "%0.3f", 0},
};
// utMassFlow, utMassFlowGas
constexpr UnitDef kL26[] = {
    {"kg/s", "kgpers", 1, "%0.4f", 0},
    {"g/s", "gpers", 1000, "%0.1f", 0},
    {"kg/hr", "kgperhr", 3600, "%0.2f", 0},
    {"lb/s", "lbpers", 2.2046226218487757, "%0.5f", 0},
    {"lb/min", "lbpermin", 132.27735731092656, "%0.3f", 0},
    {"lb/hr", "lbperhr", 7936.6414386555925, "%0.1f", 0},
};
// utMassFlux
constexpr UnitDef kL27[] = {
    {"kg/m²s", "kg/sqms", 1, "%0.3f", 0},
    {"g/m²s", "g/sqms", 1000, "%0.0f", 0},
    {"kg/m²hr", "kg/sqmhr", 3600, "%0.1f", 0},
    {"lb/ft²s", "lb/sqfts", 0.20481614362252168, "%0.4f", 0},
    {"lb/ft²min", "lb/sqftmin", 12.288968617351301, "%0.2f", 0},
    {"lb/ft²hr", "lb/sqfthr", 737.3381170410781, "%0.0f", 0},
};
// utMetRate
constexpr UnitDef kL28[] = {
    {"W/P", "W/P", 1, "%0.1f", 0},
    {"Btu/hr/P", "Btu/hr/P", 3.412141156488376, "%0.0f", 0},
};
// utPeopleDensity
constexpr UnitDef kL29[] = {
    {"m²/P", "sqm/P", 1, "%0.1f", 0},
    {"ft²/P", "sqft/P", 10.763910416709722, "%0.2f", 0},
};
// utPower
constexpr UnitDef kL30[] = {
    {"kW", "kW", 1, "%0.3f", 0},
    {"W", "W", 1000, "%0.0f", 0},
    {"HP", "HP", 1.341021858656296, "%0.2f", 0},
};
// utPressureBar
constexpr UnitDef kL31[] = {
    {"kPa", "kPa", 1, "%0.3f", 0},
    {"Psi", "Psi", 0.1450376807894691, "%0.4f", 0},
    {"Bar", "Bar", 0.01, "%0.5f", 0},
    {"Atm", "Atm", 0.00986923, "%0.5f", 0},
    {"InchHg", "InchHg", 0.295, "%0.4f", 0},
    {"mHead", "mHead", 0.10197162129779283, "%0.4f", 0},
};
// utPressureRateGas, utPressureRateLiquid
constexpr UnitDef kL32[] = {
    {"Pa/m", "Pa/m", 1, "%0.2f", 0},
    {"kPa/m", "kPa/m", 0.001, "%0.5f", 0},
    {"iwg/100'", "iwg/100'", 0.12236594555735139, "%0.4f", 0},
    {"Psi/ft", "Psi/ft", 4.4207485104630184e-05, "%0.6f", 0},
};
// utProportion
constexpr UnitDef kL33[] = {
    {"fraction", "fraction", 1, "%0.3f", 0},
    {"%", "percent", 100, "%0.1f", 0},
    {"ratio", "ratio", 1, "%0.3f", 0},
};
// utRate
constexpr UnitDef kL34[] = {
    {"/sec", "per sec", 1, "%0.4f", 0},
    {"/min", "per min", 60, "%0.2f", 0},
    {"/hr", "per hr", 3600, "%0.0f", 0},
};
// utSpecificHeat
constexpr UnitDef kL35[] = {
    {"kJ/kg·K", "kJperkgK", 1, "%0.4g", 0},
    {"Btu/lb°F", "BtuperlbdegF", 0.23883448770002388, "%0.4g", 0},
};
// utSpecificVol
constexpr UnitDef kL36[] = {
    {"m³/kg", "m3perkg", 1, "%0.3f", 0},
    {"ft³/lb", "ft3perlb", 16.018463373960138, "%0.3f", 0},
};
// utTemperature, utTemperatureChange
constexpr UnitDef kL37[] = {
    {"°C", "degC", 1, "%0.1f", 0},
    {"°F", "degF", 1.8, "%0.1f", 32},
    {"K", "degK", 1, "%0.2f", 273.15},
};
// utThermalCapacity
constexpr UnitDef kL38[] = {
    {"W-hr/m²°C", "W-hr/sqmdegC", 1, "%0.1f", 0},
    {"Btu/ft²°F", "Btu/sqftdegF", 0.17611015908160327, "%0.1f", 0},
};
// utThermalResist
constexpr UnitDef kL39[] = {
    {"m²°C/W", "sqmdegCperW", 1, "%0.4f", 0},
    {"ft²·hr·°F/Btu", "sqfthrdegFperBtu", 5.678264134306047, "%0.3f", 0},
};
// utTime
constexpr UnitDef kL40[] = {
    {"sec", "sec", 1, "%0.0f", 0},
    {"min", "min", 0.016666666666666666, "%0.2f", 0},
    {"hr", "hr", 0.0002777777777777778, "%0.4f", 0},
};
// utVelocity
constexpr UnitDef kL41[] = {
    {"m/s", "mpers", 1, "%0.2f", 0},
    {"fpm", "ftpm", 196.8503937007874, "%0.1f", 0},
};
// utViscosity
constexpr UnitDef kL42[] = {
    {"kg/m·s", "kg/ms", 1, "%0.6g", 0},
    {"N·s/m²", "Ns/sqm", 1, "%0.6g", 0},
    {"µPa·s", "uPas", 1000000, "%0.6g", 0},
    {"cP", "cP", 1000, "%0.6g", 0},
    {"lbm/ft·s", "lbm/fts", 0.6719689751395068, "%0.6g", 0},
    {"lbf·s/ft²", "lbfs/sqft", 0.020885, "%0.6g", 0},
    {"lbf·hr/ft²", "lbfhr/sqft", 5.8014e-06, "%0.6g", 0},
};
// utVolume
constexpr UnitDef kL43[] = {
    {"m³", "m3", 1, "%0.4f", 0},
    {"litre", "l", 1000, "%0.2f", 0},
    {"cc", "cc", 1000000, "%0.0f", 0},
    {"ft³", "ft3", 35.32, "%0.4f", 0},
    {"inch³", "inch3", 61023, "%0.1f", 0},
};
// utVolumeFluid
constexpr UnitDef kL44[] = {
    {"kl", "kilolitre", 1, "%0.3f", 0},
    {"litre", "litre", 1000, "%0.5g", 0},
    {"IP Gal", "imperialgallon", 220, "%0.5g", 0},
    {"US Gal", "usgallon", 264.1720523581484, "%0.5g", 0},
};
// utWaterFlow
constexpr UnitDef kL45[] = {
    {"l/s", "lps", 1, "%0.3f", 0},
    {"l/min", "lpm", 60, "%0.2f", 0},
    {"dm³/hr", "dm3phr", 3600, "%0.2f", 0},
    {"m³/hr", "cmh", 3.6, "%0.2f", 0},
    {"m³/s", "cms", 0.001, "%0.4f", 0},
    {"usgpm", "usgpm", 15.850323141488905, "%0.1f", 0},
};

// The enum value is the subscript, so row order must follow TUnitsType. The static_assert below
// checks only the number of rows: two swapped rows would still compile and give both kinds the
// wrong caption and units. An edit to a shared list reaches all its kinds; kL4 serves four
// pressure kinds. Similar kinds need not share positions: index 1 is Pa for utPressure but Psi for
// utPressureBar. Each list starts with a unit of factor 1 and offset 0, and no factor is 0, which
// GetUnitConversion needs because it divides by one.
constexpr KindDef kKinds[] = {
    {"None", {}},                           // utNone
    {"Air Flow - Primary", kL1},            // utAirFlowPrim
    {"Air Flow - Secondary", kL1},          // utAirFlowSec
    {"Air Flow - Small", kL2},              // utAirFlowSmall
    {"Air Flow Rate", kL3},                 // utAirFlowRate
    {"Air Pressure Drop", kL4},             // utAirPressDrop
    {"Altitude", kL5},                      // utAltitude
    {"Angular Speed", kL6},                 // utAngularSpeed
    {"Area", kL7},                          // utArea
    {"Condensate Rate", kL8},               // utCondensateRate
    {"Conductance", kL9},                   // utConductance
    {"Conductivity", kL10},                 // utConductivity
    {"Density", kL11},                      // utDensity
    {"Diameter", kL12},                     // utDiameter
    {"Duty - Primary", kL13},               // utDutyPrim
    {"Duty - Secondary", kL13},             // utDutySec
    {"Duty Rate", kL14},                    // utDutyRate
    {"Energy", kL15},                       // utEnergy
    {"Enthalpy", kL16},                     // utEnthalpy
    {"Fin Density", kL17},                  // utFinDensity
    {"Heat of Respiration", kL18},          // utHeatOfRespir
    {"Heat Transfer Coefficient", kL19},    // utHeatTransCoeff
    {"Humidity", kL20},                     // utHumidity
    {"Length - Big", kL21},                 // utLengthBig
    {"Length - Measurement", kL22},         // utLengthMeasure
    {"Length - Primary", kL22},             // utLengthPrim
    {"Length - Secondary", kL22},           // utLengthSec
    {"Length - Small", kL23},               // utLengthSmall
    {"Mass", kL24},                         // utMass
    {"Mass - Small", kL25},                 // utMassSmall
    {"MassFlow", kL26},                     // utMassFlow
    {"MassFlow - Refrig./Steam", kL26},     // utMassFlowGas
    {"MassFlux", kL27},                     // utMassFlux
    {"Metabolic Rate", kL28},               // utMetRate
    {"People Density", kL29},               // utPeopleDensity
    {"Power", kL30},                        // utPower
    {"Pressure - Absolute or Gauge", kL4},  // utPressure
    {"Pressure - Barometric", kL31},        // utPressureBar
    {"Pressure - Steam", kL4},              // utPressureSteam
    {"Pressure Rate - Gas", kL32},          // utPressureRateGas
    {"Pressure Rate - Liquid", kL32},       // utPressureRateLiquid
    {"Proportion", kL33},                   // utProportion
    {"Rate", kL34},                         // utRate
    {"Specific Heat", kL35},                // utSpecificHeat
    {"Specific Volume", kL36},              // utSpecificVol
    {"Temperature", kL37},                  // utTemperature
    {"Temperature Change", kL37},           // utTemperatureChange
    {"Thermal Capacity", kL38},             // utThermalCapacity
    {"Thermal Resistance", kL39},           // utThermalResist
    {"Time", kL40},                         // utTime
    {"Velocity", kL41},                     // utVelocity
    {"Viscosity", kL42},                    // utViscosity
    {"Volume", kL43},                       // utVolume
    {"Fluid Volume", kL44},                 // utVolumeFluid
    {"Water Flow", kL45},                   // utWaterFlow
    {"Water Pressure Drop", kL4},           // utWaterPressDrop
};
// clang-format on

static_assert(std::size(kKinds) == UnitsTypeCount);

// The one place where a kind is turned into a unit list. A value outside the table is treated like
// utNone and yields an empty span, so callers have a single case to handle for both.
std::span<const UnitDef> UnitsOf(TUnitsType kind) {
    // The cast to an unsigned type turns a negative value into a huge one, so the one upper-bound
    // test below covers both ends.
    const auto i = static_cast<std::size_t>(kind);
    return i < std::size(kKinds) ? kKinds[i].Units : std::span<const UnitDef>{};
}

// Null when the kind has no units; the index is clamped so a stray one cannot read past the list.
const UnitDef* UnitAt(TUnitsType kind, int index) {
    const auto units = UnitsOf(kind);
    // Has to come before the clamp, because ClampUnitIndex hands an index back unchanged when the
    // list is empty and the subscript would then be out of bounds.
    if (units.empty()) return nullptr;
    // The pointer refers to an element of the constexpr array, not to the local span, so it
    // outlives this call. An index of -1 gives the first unit, and one past the end gives the
    // last.
    return &units[static_cast<std::size_t>(ClampUnitIndex(kind, index))];
}

}  // namespace

// A kind outside the table gets the caption of row 0, "None", in line with the empty unit list it
// gets from UnitsOf. The view refers to a string literal, so the caller may keep it.
std::string_view UnitsTypeCaption(TUnitsType kind) {
    const auto i = static_cast<std::size_t>(kind);
    return i < std::size(kKinds) ? kKinds[i].Caption : kKinds[0].Caption;
}

// The span shows the table itself, in index order, so position i here is the index that the other
// functions take. It is empty for utNone and for a kind outside the table.
std::span<const UnitDef> UnitList(TUnitsType kind) {
    return UnitsOf(kind);
}

// Brings an index into the range of the kind's list. The result depends on the kind: 7 stays 7 for
// utPressure, which has eight units, and becomes 1 for utAltitude, which has two. An index kept
// while the kind changes can therefore end up on another unit.
int ClampUnitIndex(TUnitsType kind, int index) {
    const auto units = UnitsOf(kind);
    // std::clamp needs its lower bound to be no greater than the upper one, and an empty list
    // would give the bounds 0 and -1. With nothing to clamp to, the index is returned as it came,
    // so the result is a valid subscript only for a kind that has units.
    if (units.empty()) return index;
    // The size is cast to int before 1 is taken off, so the arithmetic and both bounds have the
    // type of index and a negative index compares as negative.
    return std::clamp(index, 0, static_cast<int>(units.size()) - 1);
}

// Returns a copy, empty for a kind without units. A stray index gives the label of the nearest end
// of the list rather than an error, since UnitAt clamps it.
std::string UnitLabelText(TUnitsType kind, int index) {
    const UnitDef* unit = UnitAt(kind, index);
    return unit ? std::string(unit->Label) : std::string();
}

// Gives the display format of the unit itself, because a suitable number of decimals depends on
// the unit: a pressure is shown with "%0.3f" in kPa and with "%0.0f" in Pa.
std::string UnitFormatText(TUnitsType kind, int index) {
    const UnitDef* unit = UnitAt(kind, index);
    // A kind without units still gets a usable float format, one decimal, so callers can format
    // the number without a special case.
    return unit ? std::string(unit->Format) : std::string("%0.1f");
}

// Describes how a number held in the unit at baseIndex is shown in the unit at valueIndex: shown =
// held * factor + offset. For utDiameter with mm as base and inch as the shown unit, factor is
// 39.37007874015748 / 1000, about 0.03937, so 25.4 mm shows as 1 inch. Swapping the two indices
// gives the reverse conversion. Both indices are clamped on their own, and equal ones give factor
// 1 and offset 0.
void GetUnitConversion(TUnitsType kind, int valueIndex, int baseIndex, std::string& label,
                       double& factor, double& offset, std::string& format) {
    // Label and format come from the shown unit alone and are set even when the kind has no units;
    // they are then empty and "%0.1f".
    label = UnitLabelText(kind, valueIndex);
    format = UnitFormatText(kind, valueIndex);
    const UnitDef* shown = UnitAt(kind, valueIndex);
    const UnitDef* base = UnitAt(kind, baseIndex);
    // Without units, factor and offset keep whatever the caller had in them, so a caller that may
    // pass such a kind must initialise both, for instance to 1 and 0. Both pointers depend on the
    // same kind, so they are null together.
    if (!shown || !base) return;

    // Both factors are stated against unit 0, so dividing them cancels that unit and any pair can
    // be converted directly. The division is done in long double and rounded to double only at the
    // end, so the offset below is worked out from the unrounded ratio where long double is wider.
    const long double ratio = static_cast<long double>(shown->Factor) / base->Factor;
    // Stays 0 for all kinds but utTemperature. With °F as base and K shown, ratio is 1 / 1.8 and
    // shift is 273.15 - 32 / 1.8, about 255.372, so 212 °F gives 117.778 + 255.372 = 373.15 K.
    // utTemperatureChange uses the same list, offsets included, but must not apply them: a
    // difference of 10 °C is 18 °F, not 50.
    long double shift = 0;
    // The base unit's zero point is taken out before scaling, so any pair of temperature units
    // converts correctly, not only those based on unit 0. A temperature change has no zero point.
    if (kind == TUnitsType::utTemperature) shift = shown->Offset - base->Offset * ratio;
    // Written only now, after both rows are known to exist, so factor and offset are either both
    // set or both left alone.
    factor = static_cast<double>(ratio);
    offset = static_cast<double>(shift);
}

}  // namespace kestrine

/*
 * Checks the catalogue of measuring units and the conversions between them. kKindRows states by
 * hand what each kind of quantity should offer, and the catalogue tests walk it, reading units
 * through UnitList and UnitOf. Further tests pin single factors: against the same unit in another
 * list, against physical definitions, and digit for digit. The conversion tests go through
 * Convert, which gathers the outputs of GetUnitConversion, and several then feed its factor and
 * offset to ToDisplay, ToBase or FormatText. The tests keep no state of their own between them, so
 * they can run in any order.
 */
#include "entry/units.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <numbers>
#include <regex>
#include <string>
#include <string_view>

#include "text/format_text.h"

namespace kestrine {
namespace {

using enum TUnitsType;

// Exact definitions of the customary units.
constexpr double kFoot = 0.3048;              // m
constexpr double kInch = 0.0254;              // m
constexpr double kPound = 0.45359237;         // kg
constexpr double kBtu = 1055.05585262;        // J, International Table
constexpr double kPsi = 6894.757;             // Pa
constexpr double kUsGallon = 3.785411784e-3;  // m³
constexpr double kStandardGravity = 9.80665;  // m/s², for metres of water head
// Size of one kelvin in Fahrenheit degrees. It has no 32 in it because it serves only "per degree"
// units, where a temperature difference counts and the zero point drops out.
constexpr double kFahrenheitPerKelvin = 1.8;

// What the catalogue should hold for one kind. The numbers in `list` have no meaning beyond being
// equal or different; the sharing test compares them pair by pair.
struct KindRow {
    TUnitsType kind;
    const char* name;
    const char* caption;
    int units;
    int list;  // kinds with the same number share their units; 0 for none
};

// Rows must stand in the order of the enumeration, because the first catalogue test compares each
// kind's value with its row index. A kind that reuses another's units repeats that list number:
// utPressure, utPressureSteam and both pressure drops carry 4 and so have eight units each, while
// utPressureBar has a list of its own with six.
constexpr KindRow kKindRows[] = {
    {utNone, "utNone", "None", 0, 0},
    {utAirFlowPrim, "utAirFlowPrim", "Air Flow - Primary", 5, 1},
    {utAirFlowSec, "utAirFlowSec", "Air Flow - Secondary", 5, 1},
    {utAirFlowSmall, "utAirFlowSmall", "Air Flow - Small", 3, 2},
    {utAirFlowRate, "utAirFlowRate", "Air Flow Rate", 5, 3},
    {utAirPressDrop, "utAirPressDrop", "Air Pressure Drop", 8, 4},
    {utAltitude, "utAltitude", "Altitude", 2, 5},
    {utAngularSpeed, "utAngularSpeed", "Angular Speed", 3, 6},
    {utArea, "utArea", "Area", 5, 7},
    {utCondensateRate, "utCondensateRate", "Condensate Rate", 4, 8},
    {utConductance, "utConductance", "Conductance", 4, 9},
    {utConductivity, "utConductivity", "Conductivity", 4, 10},
    {utDensity, "utDensity", "Density", 3, 11},
    {utDiameter, "utDiameter", "Diameter", 5, 12},
    {utDutyPrim, "utDutyPrim", "Duty - Primary", 5, 13},
    {utDutySec, "utDutySec", "Duty - Secondary", 5, 13},
    {utDutyRate, "utDutyRate", "Duty Rate", 5, 14},
    {utEnergy, "utEnergy", "Energy", 5, 15},
    {utEnthalpy, "utEnthalpy", "Enthalpy", 2, 16},
    {utFinDensity, "utFinDensity", "Fin Density", 4, 17},
    {utHeatOfRespir, "utHeatOfRespir", "Heat of Respiration", 3, 18},
    {utHeatTransCoeff, "utHeatTransCoeff", "Heat Transfer Coefficient", 2, 19},
    {utHumidity, "utHumidity", "Humidity", 3, 20},
    {utLengthBig, "utLengthBig", "Length - Big", 2, 21},
    {utLengthMeasure, "utLengthMeasure", "Length - Measurement", 5, 22},
    {utLengthPrim, "utLengthPrim", "Length - Primary", 5, 22},
    {utLengthSec, "utLengthSec", "Length - Secondary", 5, 22},
    {utLengthSmall, "utLengthSmall", "Length - Small", 3, 23},
    {utMass, "utMass", "Mass", 3, 24},
    {utMassSmall, "utMassSmall", "Mass - Small", 2, 25},
    {utMassFlow, "utMassFlow", "MassFlow", 6, 26},
    {utMassFlowGas, "utMassFlowGas", "MassFlow - Refrig./Steam", 6, 26},
    {utMassFlux, "utMassFlux", "MassFlux", 6, 27},
    {utMetRate, "utMetRate", "Metabolic Rate", 2, 28},
    {utPeopleDensity, "utPeopleDensity", "People Density", 2, 29},
    {utPower, "utPower", "Power", 3, 30},
    {utPressure, "utPressure", "Pressure - Absolute or Gauge", 8, 4},
    {utPressureBar, "utPressureBar", "Pressure - Barometric", 6, 31},
    {utPressureSteam, "utPressureSteam", "Pressure - Steam", 8, 4},
    {utPressureRateGas, "utPressureRateGas", "Pressure Rate - Gas", 4, 32},
    {utPressureRateLiquid, "utPressureRateLiquid", "Pressure Rate - Liquid", 4, 32},
    {utProportion, "utProportion", "Proportion", 3, 33},
    {utRate, "utRate", "Rate", 3, 34},
    {utSpecificHeat, "utSpecificHeat", "Specific Heat", 2, 35},
    {utSpecificVol, "utSpecificVol", "Specific Volume", 2, 36},
    {utTemperature, "utTemperature", "Temperature", 3, 37},
    {utTemperatureChange, "utTemperatureChange", "Temperature Change", 3, 37},
    {utThermalCapacity, "utThermalCapacity", "Thermal Capacity", 2, 38},
    {utThermalResist, "utThermalResist", "Thermal Resistance", 2, 39},
    {utTime, "utTime", "Time", 3, 40},
    {utVelocity, "utVelocity", "Velocity", 2, 41},
    {utViscosity, "utViscosity", "Viscosity", 7, 42},
    {utVolume, "utVolume", "Volume", 5, 43},
    {utVolumeFluid, "utVolumeFluid", "Fluid Volume", 4, 44},
    {utWaterFlow, "utWaterFlow", "Water Flow", 6, 45},
    {utWaterPressDrop, "utWaterPressDrop", "Water Pressure Drop", 8, 4},
};
// Stops the build when the number of rows and UnitsTypeCount part ways, so a new kind cannot be
// counted there without getting its expected row here.
static_assert(std::size(kKindRows) == UnitsTypeCount);

// Reads one unit with a bounds check, so that a wrong index in a test table is reported instead of
// reading past the list. ADD_FAILURE does not end the test: the caller goes on with kMissing,
// whose factor of 0 usually brings a second failure in the comparison that follows.
const UnitDef& UnitOf(TUnitsType kind, int index) {
    static constexpr UnitDef kMissing{"", "", 0, "", 0};
    const auto units = UnitList(kind);
    if (index < 0 || static_cast<std::size_t>(index) >= units.size()) {
        ADD_FAILURE() << "no unit " << index;
        return kMissing;
    }
    // The reference outlives the local `units`, so this relies on UnitList returning a view of
    // lasting storage. Were it to return a container by value, the reference would dangle.
    return units[static_cast<std::size_t>(index)];
}

// Gathers the four output arguments of GetUnitConversion so that a test can take them as one
// value.
struct Conversion {
    std::string label;
    double factor;
    double offset;
    std::string format;
};

// The caller's factor and offset start as 2.5 and 7 so that leaving them alone shows.
Conversion Convert(TUnitsType kind, int valueIndex, int baseIndex) {
    // The texts start as "unset" for a similar reason: a label or format that is never written
    // fails its comparison. For utNone the expected result is mixed, with both texts written and
    // both numbers still 2.5 and 7.
    Conversion c{"unset", 2.5, 7.0, "unset"};
    GetUnitConversion(kind, valueIndex, baseIndex, c.label, c.factor, c.offset, c.format);
    return c;
}

// Converts baseValue, given in unit baseIndex, to unit valueIndex. For 100 °C shown in Fahrenheit
// the factor is 1.8 and the offset 32, so the result is 100 * 1.8 + 32 = 212. The cast gives
// EXPECT_NEAR the double it compares.
double Shown(TUnitsType kind, int valueIndex, int baseIndex, double baseValue) {
    const Conversion c = Convert(kind, valueIndex, baseIndex);
    return static_cast<double>(ToDisplay(baseValue, c.factor, c.offset));
}

// Non-empty UTF-8 made of printable ASCII and the few unit symbols ° ² ³ · µ.
bool IsLabelText(std::string_view text) {
    if (text.empty()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        char32_t cp = lead;
        if (lead >= 0x80) {
            // Only two-byte sequences are decoded, since the accepted symbols all lie below
            // U+0100. Lead bytes 0xC0 and 0xC1 could only start overlong forms, a byte from 0x80
            // to 0xBF cannot lead, and a lead above 0xDF starts a longer sequence. A lead byte at
            // the very end has no partner to read.
            if (lead < 0xC2 || lead > 0xDF || i + 1 == text.size()) return false;
            // Moving `i` here consumes the second byte; otherwise the loop would take it for a
            // lead byte and reject the label.
            const auto next = static_cast<unsigned char>(text[++i]);
            if ((next & 0xC0) != 0x80) return false;
            // Five bits come from the lead and six from the second byte. The degree sign is C2 B0:
            // 0x02 << 6 is 0x80, and with 0x30 that makes 0xB0.
            cp = static_cast<char32_t>(((lead & 0x1F) << 6) | (next & 0x3F));
        }
        // Only the micro sign U+00B5 passes. The Greek letter mu, U+03BC, looks the same but is
        // rejected, so labels cannot mix the two.
        const bool known = (cp >= 0x20 && cp <= 0x7E) || cp == U'\u00b0' || cp == U'\u00b2' ||
                           cp == U'\u00b3' || cp == U'\u00b7' || cp == U'\u00b5';
        if (!known) return false;
    }
    return true;
}

TEST(UnitsCatalogue, KindsHaveTheirCaptionsAndUnitCounts) {
    for (std::size_t i = 0; i < std::size(kKindRows); ++i) {
        const KindRow& row = kKindRows[i];
        SCOPED_TRACE(row.name);
        // Ties the table's order to the enumeration's values. Without it, two swapped rows would
        // go unnoticed, because the other checks look kinds up by value.
        EXPECT_EQ(static_cast<std::size_t>(row.kind), i);
        EXPECT_EQ(UnitsTypeCaption(row.kind), row.caption);
        EXPECT_EQ(UnitList(row.kind).size(), static_cast<std::size_t>(row.units));
    }
}

TEST(UnitsCatalogue, KindsShareAListExactlyWhenTheyShareUnits) {
    for (const KindRow& a : kKindRows) {
        for (const KindRow& b : kKindRows) {
            if (&a == &b) continue;
            SCOPED_TRACE(std::string(a.name) + " and " + b.name);
            // Compares addresses, not contents, and works both ways: equal numbers need the same
            // array, different numbers need different arrays even if their units happened to
            // match. utNone is the only row with 0, so its data pointer must differ from that of
            // each other kind.
            EXPECT_EQ(UnitList(a.kind).data() == UnitList(b.kind).data(), a.list == b.list);
        }
    }
}

TEST(UnitsCatalogue, EveryListIsRelativeToItsUnitZero) {
    for (const KindRow& row : kKindRows) {
        // utNone has no units, so UnitOf would report a failure for index 0.
        if (row.kind == utNone) continue;
        SCOPED_TRACE(row.name);
        // Unit 0 is the reference that the other factors of a list are measured against, hence
        // exactly 1 with no shift.
        EXPECT_EQ(UnitOf(row.kind, 0).Factor, 1.0);
        EXPECT_EQ(UnitOf(row.kind, 0).Offset, 0.0);
    }
}

TEST(UnitsCatalogue, EveryUnitIsWellFormed) {
    // Exactly one conversion with a single digit of precision: "%0.3f" and "%0.6g" match, while
    // "%0.10f" or any text around the conversion does not. regex_match needs the whole string to
    // fit.
    const std::regex floatFormat("%0\\.[0-9][fg]");
    for (const KindRow& row : kKindRows) {
        // Both kinds read the same list, so utTemperatureChange sees units with offsets too.
        // Leaving those offsets out is up to the conversion, which the UnitConversion tests check.
        const bool temperatures = row.kind == utTemperature || row.kind == utTemperatureChange;
        for (const UnitDef& unit : UnitList(row.kind)) {
            SCOPED_TRACE(std::string(row.name) + " " + std::string(unit.Identifier));
            EXPECT_TRUE(IsLabelText(unit.Label)) << unit.Label;
            EXPECT_FALSE(unit.Identifier.empty());
            EXPECT_TRUE(std::regex_match(std::string(unit.Format), floatFormat)) << unit.Format;
            // A zero factor would turn each value into the same number and leave no way back to
            // the base unit. The isfinite test is needed because infinity is also greater than 0.
            EXPECT_TRUE(std::isfinite(unit.Factor) && unit.Factor > 0) << unit.Factor;
            if (!temperatures) {
                EXPECT_EQ(unit.Offset, 0.0);
            }
        }
    }
}

// Two places in the catalogue whose factors are compared, each given by kind and index.
struct UnitPair {
    const char* name;
    TUnitsType kindA;
    int indexA;
    TUnitsType kindB;
    int indexB;
};

TEST(UnitsCatalogue, SameUnitHasTheSameFactorInEveryList) {
    // Some pairs are different units whose factors coincide. A millimetre has 1 / 0.0254 = 39.37
    // thousandths of an inch, and a metre has 1 / 0.0254 = 39.37 inches. For air flow per area, 60
    // / 0.3048³ cfm times 0.3048² leaves 60 / 0.3048 = 196.85, the same as feet per minute for one
    // metre per second.
    const UnitPair rows[] = {
        {"feet per metre, altitude and diameter", utAltitude, 1, utDiameter, 4},
        {"feet per metre, big and primary lengths", utLengthBig, 1, utLengthPrim, 4},
        {"feet per metre, altitude and big length", utAltitude, 1, utLengthBig, 1},
        {"inches per metre, diameter and length", utDiameter, 2, utLengthPrim, 3},
        {"thousandths per mm equal inches per metre", utLengthSmall, 2, utLengthPrim, 3},
        {"fins per metre from fins per inch", utFinDensity, 2, utDiameter, 2},
        {"fpm per m/s equals cfm/ft² per m³/s/m²", utVelocity, 1, utAirFlowRate, 4},
        {"psi per kPa, pressure and barometric", utPressure, 2, utPressureBar, 1},
        {"metres of head per kPa, pressure and barometric", utPressure, 7, utPressureBar, 5},
        {"square feet per square metre", utArea, 4, utPeopleDensity, 1},
        {"pounds per kilogram, mass and mass flow", utMass, 2, utMassFlow, 3},
        {"Btu/lb per kJ/kg, enthalpy and respiration", utEnthalpy, 1, utHeatOfRespir, 2},
    };
    for (const UnitPair& row : rows) {
        SCOPED_TRACE(row.name);
        // There is no tolerance: both lists must hold the very same double, so a factor changed in
        // one of them has to be changed in the other.
        EXPECT_EQ(UnitOf(row.kindA, row.indexA).Factor, UnitOf(row.kindB, row.indexB).Factor);
    }
}

TEST(UnitsCatalogue, RelatedUnitsKeepTheirRatio) {
    struct Row {
        UnitPair pair;
        double ratio;  // factor A / factor B
    };
    // The ratio follows from the sizes of the units. One kW is about 3412 Btu/hr or 3.412 MBh,
    // which gives 1000. In the last row unit 0 changes instead: a watt is a thousandth of a
    // kilowatt, so its factor is a thousandth as large.
    const Row rows[] = {
        {{"eighths of an inch", utDiameter, 3, utDiameter, 2}, 8},
        {{"cfm per m³/s is a thousand cfm per l/s", utAirFlowPrim, 4, utAirFlowSmall, 2}, 1000},
        {{"Btu/hr is a thousand MBh", utDutyPrim, 2, utDutyPrim, 3}, 1000},
        {{"Btu/h°F is a thousand MBH/°F", utConductance, 3, utConductance, 2}, 1000},
        {{"Btu/hr·ft² is a thousand MBh/ft²", utDutyRate, 2, utDutyRate, 3}, 1000},
        {{"Btu/hr per W is a thousandth of Btu/hr per kW", utMetRate, 1, utDutyPrim, 2}, 1e-3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pair.name);
        // The multiplication may round, so EXPECT_DOUBLE_EQ allows four units in the last place
        // where EXPECT_EQ could fail on the final bit.
        EXPECT_DOUBLE_EQ(UnitOf(row.pair.kindA, row.pair.indexA).Factor,
                         UnitOf(row.pair.kindB, row.pair.indexB).Factor * row.ratio);
    }
}

TEST(UnitsCatalogue, FactorsAgreeWithUnitDefinitions) {
    struct Row {
        const char* name;
        TUnitsType kind;
        int index;
        double factor;
    };
    // Each factor is the number of display units in one unit 0 of the kind, worked out from the
    // constants at the top. One kW is 3600 * 1000 J per hour, and divided by 1055.05585262 J that
    // is about 3412.14 Btu/hr. A kilopascal is 1000 Pa, and a metre of water at 1000 kg/m³ weighs
    // 9806.65 Pa, which gives about 0.10197 m.
    const Row rows[] = {
        {"feet per metre", utLengthPrim, 4, 1 / kFoot},
        {"inches per metre", utLengthPrim, 3, 1 / kInch},
        {"pounds per kilogram", utMass, 2, 1 / kPound},
        {"Btu/hr per kW", utDutyPrim, 2, 3600 * 1000 / kBtu},
        {"Btu per kJ", utEnergy, 4, 1000 / kBtu},
        {"psi per kPa", utPressure, 2, 1000 / kPsi},
        {"metres of water per kPa", utPressure, 7, 1000 / (1000 * kStandardGravity)},
        {"cfm per m³/s", utAirFlowPrim, 4, 60 / (kFoot * kFoot * kFoot)},
        {"square feet per square metre", utArea, 4, 1 / (kFoot * kFoot)},
        {"lb/hr per kg/s", utMassFlow, 5, 3600 / kPound},
        {"US gallons per kilolitre", utVolumeFluid, 3, 1 / kUsGallon},
        {"US gpm per l/s", utWaterFlow, 5, 60 * 1e-3 / kUsGallon},
        {"ft³/lb per m³/kg", utSpecificVol, 1, kPound / (kFoot * kFoot * kFoot)},
        {"rad/s per rpm", utAngularSpeed, 1, 2 * std::numbers::pi / 60},
        {"Btu/lb per kJ/kg", utEnthalpy, 1, 1000 * kPound / kBtu},
        {"ft²·hr·°F/Btu per m²·K/W", utThermalResist, 1,
         kFahrenheitPerKelvin * kBtu / (3600 * kFoot * kFoot)},
        {"lb/hr per g/s", utCondensateRate, 3, 3.6 / kPound},
        {"Btu/ft²°F per W-hr/m²°C", utThermalCapacity, 1,
         3600 * kFoot * kFoot / (kBtu * kFahrenheitPerKelvin)},
        {"lbm/ft·s per kg/m·s", utViscosity, 4, kFoot / kPound},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The margin is relative, so it suits factors as far apart as 0.1 and 35000. It also has
        // to cover constants given to fewer digits, such as kPsi with its seven.
        EXPECT_NEAR(UnitOf(row.kind, row.index).Factor, row.factor, 1e-6 * row.factor);
    }
}

TEST(UnitsCatalogue, KeepsExactLabelsFactorsAndFormats) {
    struct Row {
        const char* name;
        TUnitsType kind;
        int index;
        std::string_view label;
        double factor;
        std::string_view format;
    };
    // These values are compared without any margin, so editing a catalogue entry named here means
    // editing its row too. The product 8 * 39.37007874015748 can still be compared exactly,
    // because multiplying a double by a power of two changes only its exponent. Symbols are
    // written as escapes to make plain which code point is meant.
    const Row rows[] = {
        {"thousandths of an inch", utLengthSmall, 2, "Thou\"", 39.37007874015748, "%0.3f"},
        {"eighths of an inch", utDiameter, 3, "1/8\"", 8 * 39.37007874015748, "%0.0f"},
        {"micro sign and middle dot", utViscosity, 2, "\u00b5Pa\u00b7s", 1e6, "%0.6g"},
        {"superscript, dots and degree", utThermalResist, 1, "ft\u00b2\u00b7hr\u00b7\u00b0F/Btu",
         5.678264134306047, "%0.3f"},
        {"cubic metres per hour against litres per second", utWaterFlow, 3, "m\u00b3/hr", 3.6,
         "%0.2f"},
        {"factor in exponent form", utPressureRateGas, 3, "Psi/ft", 4.4207485104630184e-05,
         "%0.6f"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const UnitDef& unit = UnitOf(row.kind, row.index);
        EXPECT_EQ(unit.Label, row.label);
        EXPECT_EQ(unit.Factor, row.factor);
        EXPECT_EQ(unit.Format, row.format);
    }
}

TEST(UnitIndex, IsClampedToTheKindsList) {
    struct Row {
        const char* name;
        TUnitsType kind;
        int index;
        int clamped;
    };
    // Temperatures have units 0 to 2, so 5 becomes 2 and -1 becomes 0. The same index 7 is valid
    // for utPressure with its eight units but becomes 5 for utPressureBar with six. utNone has no
    // list to clamp to and gives the index back as it came.
    const Row rows[] = {
        {"above the last temperature unit", utTemperature, 5, 2},
        {"negative", utTemperature, -1, 0},
        {"no kind keeps any index", utNone, 7, 7},
        {"last of eight pressure units", utPressure, 7, 7},
        {"barometric pressure has only six units", utPressureBar, 7, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ClampUnitIndex(row.kind, row.index), row.clamped);
    }
}

TEST(UnitText, GivesLabelAndFormatOfTheUnit) {
    struct Row {
        const char* name;
        TUnitsType kind;
        int index;
        std::string_view label;
        std::string_view format;
    };
    // Indexes out of range follow the clamping rule: 9 reads temperature unit 2 and -3 reads unit
    // 0. utNone has no unit to read, yet still yields a usable format beside its empty label.
    const Row rows[] = {
        {"no kind", utNone, 0, "", "%0.1f"},
        {"no kind with any index", utNone, 7, "", "%0.1f"},
        {"kelvin", utTemperature, 2, "K", "%0.2f"},
        {"past the end reads the last unit", utTemperature, 9, "K", "%0.2f"},
        {"negative reads unit 0", utPressureBar, -3, "kPa", "%0.3f"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(UnitLabelText(row.kind, row.index), row.label);
        EXPECT_EQ(UnitFormatText(row.kind, row.index), row.format);
    }
}

TEST(UnitConversion, GivesLabelFormatFactorAndOffset) {
    struct Row {
        const char* name;
        TUnitsType kind;
        int valueIndex;
        int baseIndex;
        std::string_view label;
        std::string_view format;
        double factor;
        double offset;
        double tolerance;  // relative; 0 for exact
    };
    // The offset is added after scaling, in display units. Fahrenheit to Celsius is (F - 32) /
    // 1.8, which gives factor 1 / 1.8 and offset -32 / 1.8, about -17.78. Kelvin to Fahrenheit
    // first goes down by 273.15: 32 - 273.15 * 1.8 = -459.67. A temperature change keeps the
    // factor and has offset 0.
    const Row rows[] = {
        {"no kind leaves factor and offset alone", utNone, 1, 0, "", "%0.1f", 2.5, 7, 0},
        {"celsius shown in fahrenheit", utTemperature, 1, 0, "\u00b0F", "%0.1f", 1.8, 32, 0},
        {"a change in fahrenheit has no offset", utTemperatureChange, 1, 0, "\u00b0F", "%0.1f", 1.8,
         0, 0},
        {"celsius shown in kelvin", utTemperature, 2, 0, "K", "%0.2f", 1, 273.15, 0},
        {"kelvin shown in kelvin", utTemperature, 2, 2, "K", "%0.2f", 1, 0, 0},
        {"fahrenheit shown in celsius", utTemperature, 0, 1, "\u00b0C", "%0.1f", 1 / 1.8, -32 / 1.8,
         1e-15},
        {"kelvin shown in fahrenheit", utTemperature, 1, 2, "\u00b0F", "%0.1f", 1.8, -459.67,
         1e-13},
        {"millimetres shown in thousandths", utLengthSmall, 2, 0, "Thou\"", "%0.3f",
         39.37007874015748, 0, 0},
        {"pascals shown in psi", utPressure, 2, 1, "Psi", "%0.4f", 1 / kPsi, 0, 1e-6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Conversion c = Convert(row.kind, row.valueIndex, row.baseIndex);
        EXPECT_EQ(c.label, row.label);
        EXPECT_EQ(c.format, row.format);
        // With tolerance 0 the margin is 0 and EXPECT_NEAR demands equality. The same holds for an
        // expected offset of 0 whatever the tolerance, so a stray tiny offset fails.
        EXPECT_NEAR(c.factor, row.factor, row.tolerance * std::abs(row.factor));
        EXPECT_NEAR(c.offset, row.offset, row.tolerance * std::abs(row.offset));
    }
}

TEST(UnitConversion, ShowsBaseValuesInTheDisplayUnit) {
    struct Row {
        const char* name;
        TUnitsType kind;
        int valueIndex;
        int baseIndex;
        double base;
        double shown;
        double tolerance;  // absolute
    };
    // Values whose results are easy to check by hand: -40 / 1.8 - 32 / 1.8 = -40, and 300 * 1.8 -
    // 459.67 = 80.33. Kelvin to kelvin allows no deviation at all, so equal units must give a
    // factor of exactly 1 and an offset of exactly 0.
    const Row rows[] = {
        {"boiling water from celsius to fahrenheit", utTemperature, 1, 0, 100, 212, 1e-12},
        {"boiling water from fahrenheit to celsius", utTemperature, 0, 1, 212, 100, 1e-12},
        {"minus forty is the same in both", utTemperature, 0, 1, -40, -40, 1e-12},
        {"freezing water from fahrenheit to kelvin", utTemperature, 2, 1, 32, 273.15, 1e-12},
        {"kelvin to kelvin is untouched", utTemperature, 2, 2, 300, 300, 0},
        {"kelvin to fahrenheit", utTemperature, 1, 2, 300, 80.33, 1e-9},
        {"a change of 10 K is 18 °F", utTemperatureChange, 1, 2, 10, 18, 1e-12},
        {"a change of 18 °F is 10 °C", utTemperatureChange, 0, 1, 18, 10, 1e-12},
        {"one psi of pascals", utPressure, 2, 1, kPsi, 1, 1e-6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(Shown(row.kind, row.valueIndex, row.baseIndex, row.base), row.shown,
                    row.tolerance);
    }
}

TEST(UnitConversion, FormatsInTheDisplayUnitsFormat) {
    struct Row {
        const char* name;
        TUnitsType kind;
        int valueIndex;
        int baseIndex;
        double base;
        std::string_view text;
    };
    // The digits come from the display unit's format, not the base unit's. One millimetre is
    // 39.37007... thousandths and "%0.3f" keeps the trailing zero in "39.370"; one inch is 0.0254
    // * 8 * 39.37007874015748, which "%0.0f" prints as "8".
    const Row rows[] = {
        {"one millimetre in thousandths", utLengthSmall, 2, 0, 1, "39.370"},
        {"one inch in eighths", utDiameter, 3, 0, kInch, "8"},
        {"boiling water in fahrenheit", utTemperature, 1, 0, 100, "212.0"},
        {"freezing water in kelvin", utTemperature, 2, 0, 0, "273.15"},
        {"standard atmosphere in psi", utPressure, 2, 0, 101.325, "14.6959"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Conversion c = Convert(row.kind, row.valueIndex, row.baseIndex);
        // Kept as long double up to FormatText, unlike in Shown, which narrows to double first.
        const long double shown = ToDisplay(row.base, c.factor, c.offset);
        EXPECT_EQ(FormatText(c.format, {shown}), row.text);
    }
}

TEST(UnitConversion, TemperaturesRoundTripBetweenEveryPairOfUnits) {
    // Covers a negative fraction, zero and a large number. The values are plain arithmetic input:
    // -273.15 is also tried as kelvin, where no such temperature exists.
    const double values[] = {-273.15, -40, 0, 36.6, 1000};
    for (const TUnitsType kind : {utTemperature, utTemperatureChange}) {
        // The 3 is the number of temperature units in kKindRows. A fourth unit would not be tried
        // here until both loops are extended.
        for (int shownUnit = 0; shownUnit < 3; ++shownUnit) {
            for (int baseUnit = 0; baseUnit < 3; ++baseUnit) {
                const Conversion c = Convert(kind, shownUnit, baseUnit);
                for (const double value : values) {
                    SCOPED_TRACE(std::string(UnitsTypeCaption(kind)) + ": " + c.label +
                                 " from unit " + std::to_string(baseUnit) + ", " +
                                 std::to_string(value));
                    // The displayed value is narrowed to double before the way back, so the round
                    // trip has to survive that loss of precision too.
                    const auto shown = static_cast<double>(ToDisplay(value, c.factor, c.offset));
                    const auto back = static_cast<double>(ToBase(shown, c.factor, c.offset));
                    // Relative for large values and absolute below 1: 1000 may be off by 1e-9 and
                    // 0 by 1e-12. A purely relative margin would demand exactly 0 back after
                    // adding and subtracting an offset such as 273.15.
                    EXPECT_NEAR(back, value, 1e-12 * std::max(1.0, std::abs(value)));
                }
            }
        }
    }
}

}  // namespace
}  // namespace kestrine

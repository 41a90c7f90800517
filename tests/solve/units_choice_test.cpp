#include "solve/units_choice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "solve/case.h"

namespace kestrine {
namespace {

// Definitions the references are built from: 1 ft = 0.3048 m, 1 degF = 1/1.8 K, and the
// catalogue's Btu of 1055.056 J (the IT Btu rounded to seven digits, 1055.05585262 J, is 1.4e-7
// smaller; the catalogue keeps its own).
constexpr long double kFt = 0.3048L;
constexpr long double kBtu = 1055.056L;
constexpr long double kDegF = 1 / 1.8L;

UnitsChoice Chosen(const char* text) {
    UnitsChoice units;
    EXPECT_EQ(ParseUnitsChoice(text, units), "") << text;
    return units;
}

// Each row converts one value from a chosen unit into base units (°C, W, W/K, m², W/m²°C,
// m²°C/W) and back.
TEST(UnitsChoice, ConvertsIntoBaseUnitsAndBack) {
    const struct {
        const char* name;
        const char* units;
        Quantity quantity;
        double shown;
        long double base;
        double tolerance;  // relative
    } rows[] = {
        {"10 degC is 50 degF", "temperature=degF", Quantity::Temperature, 50, 10, 1e-15},
        {"a difference of 9 degF is 5 K, no offset", "temperature=degF",
         Quantity::TemperatureDifference, 9, 5, 1e-15},
        {"a difference in K is one in degC", "temperature=degK", Quantity::TemperatureDifference, 5,
         5, 0},
        {"298.15 K is 25 degC", "temperature=degK", Quantity::Temperature, 298.15, 25, 1e-15},
        {"-40 degF is -40 degC", "us", Quantity::Temperature, -40, -40, 1e-15},
        {"1 W/degC is 1 W/K, no offset", "ua=WperdegC", Quantity::Conductance, 1, 1, 0},
        {"1 kW/degC is 1000 W/K", "ua=kWperdegC", Quantity::Conductance, 1, 1000, 0},
        {"1 Btu/h degF", "us", Quantity::Conductance, 1, kBtu / 3600 / kDegF, 1e-15},
        {"1 Btu/hr", "us", Quantity::Duty, 1, kBtu / 3600, 1e-15},
        {"1 MBh is 1000 Btu/hr", "duty=MBh", Quantity::Duty, 1, kBtu / 3.6L, 1e-15},
        {"1 ft2", "us", Quantity::Area, 1, kFt * kFt, 1e-15},
        {"0.0005 ft2 hr degF/Btu is 8.8055e-5 m2 degC/W", "us", Quantity::ThermalResistance, 0.0005,
         0.0005L * kFt * kFt * 3600 * kDegF / kBtu, 1e-15},
        // The catalogue's factor for U is 1 / 5.678, not the 5.67826 W/m2K that the same Btu, foot
        // and hour give: 4.6e-5 apart, kept as the catalogue has it.
        {"1 Btu/hr ft2 degF as the catalogue has it", "us", Quantity::HeatTransferCoefficient, 1,
         5.678L, 1e-15},
        {"a ratio is never converted", "us", Quantity::None, 0.25, 0.25, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const UnitsChoice units = Chosen(row.units);
        const auto base = FromChosenUnit(units, row.quantity, row.shown);
        ASSERT_TRUE(base);
        EXPECT_NEAR(*base, static_cast<double>(row.base),
                    row.tolerance * std::fabs(static_cast<double>(row.base)));
        const auto back = ToChosenUnit(units, row.quantity, *base);
        ASSERT_TRUE(back);
        EXPECT_NEAR(*back, row.shown, 1e-15 * std::fabs(row.shown));
    }
}

TEST(UnitsChoice, TheCatalogueFactorForUIsNotTheConsistentOne) {
    // What the Btu, the foot and the hour give for 1 Btu/hr ft2 degF, against the catalogue's.
    const long double consistent = kBtu / 3600 / (kFt * kFt) / kDegF;
    const auto catalogue = FromChosenUnit(UnitsChoice::Us(), Quantity::HeatTransferCoefficient, 1);
    ASSERT_TRUE(catalogue);
    EXPECT_NEAR(static_cast<double>(consistent), 5.678264, 1e-6);
    EXPECT_NEAR(*catalogue / static_cast<double>(consistent) - 1, -4.65e-5, 0.01e-5);
}

TEST(UnitsChoice, DifferencesOfTemperaturesAreDifferences) {
    // 10 degC - 5 degC in degF: the temperatures convert with the offset, their difference
    // without it, and both ways give 9, never 41 - 32 or 5 degC taken as a temperature.
    const UnitsChoice us = UnitsChoice::Us();
    const auto t10 = ToChosenUnit(us, Quantity::Temperature, 10);
    const auto t5 = ToChosenUnit(us, Quantity::Temperature, 5);
    const auto d5 = ToChosenUnit(us, Quantity::TemperatureDifference, 5);
    ASSERT_TRUE(t10 && t5 && d5);
    EXPECT_DOUBLE_EQ(*t10 - *t5, 9);
    EXPECT_DOUBLE_EQ(*d5, 9);
    EXPECT_DOUBLE_EQ(*ToChosenUnit(Chosen("temperature=degK"), Quantity::TemperatureDifference, 5),
                     5);
    // A header's unit into the chosen one: 77 degF is 298.15 K, a difference of 9 degF is 5 K.
    const int degF = *FindUnit(Quantity::Temperature, "degF");
    const int degK = *FindUnit(Quantity::Temperature, "K");
    EXPECT_NEAR(*ConvertUnit(Quantity::Temperature, degF, degK, 77), 298.15, 1e-12);
    EXPECT_NEAR(*ConvertUnit(Quantity::TemperatureDifference, degF, degK, 9), 5, 1e-15);
    EXPECT_NEAR(*ConvertUnit(Quantity::Temperature, degK, degF, 373.15), 212, 1e-12);
}

TEST(UnitsChoice, WithoutUnitsEveryValueIsAsGiven) {
    const UnitsChoice none;
    EXPECT_FALSE(none.Active());
    for (const Quantity q : {Quantity::Temperature, Quantity::TemperatureDifference, Quantity::Duty,
                             Quantity::HeatTransferCoefficient}) {
        EXPECT_EQ(*ToChosenUnit(none, q, 12.5), 12.5);
        EXPECT_EQ(none.Label(q), "");
        EXPECT_EQ(none.Identifier(q), "");
    }
    EXPECT_EQ(UnitsChoiceText(none), "");
    const BoxFormat plain = WithUnit(BoxFormat{}, none, Quantity::Temperature);
    EXPECT_EQ(plain.Factor, 1.0);
    EXPECT_EQ(plain.Offset, 0.0);
}

TEST(UnitsChoice, AValueBeyondADoubleInTheOtherUnitHasNone) {
    EXPECT_FALSE(ToChosenUnit(UnitsChoice::Us(), Quantity::Duty, 1e308));
    EXPECT_FALSE(FromChosenUnit(Chosen("duty=kW"), Quantity::Duty, 1e308));
}

// The text --units and the settings take, each row what it reads as.
TEST(UnitsChoice, ReadsSetsAndQuantities) {
    UnitsChoice custom = UnitsChoice::Si();
    custom.Set(Quantity::Temperature, 1);
    custom.Set(Quantity::Duty, 2);
    custom.Set(Quantity::Conductance, 3);
    custom.Set(Quantity::Area, 4);
    UnitsChoice usInKw = UnitsChoice::Us();
    usInKw.Set(Quantity::Duty, 0);
    const struct {
        const char* text;
        UnitsChoice units;
    } rows[] = {
        {"si", UnitsChoice::Si()},
        {"US", UnitsChoice::Us()},
        {"temperature=degF,duty=Btuperhr,ua=BtuperhrdegF,area=sqft", custom},
        {"temperature=°F, duty=btu/hr, ua=Btu/h°F, area=ft²", custom},
        {"us,duty=kW", usInKw},
        {"duty=kW,us", UnitsChoice::Us()},
        {"temperature=degF,duty=Btuperhr,ua=BtuperhrdegF,area=sqft,u=Btu/hrsqftdegF,fouling="
         "sqfthrdegFperBtu",
         UnitsChoice::Us()},
        {"duty=Mega Btuperhr",
         [] {
             UnitsChoice u = UnitsChoice::Si();
             u.Set(Quantity::Duty, 3);
             return u;
         }()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        UnitsChoice read;
        EXPECT_EQ(ParseUnitsChoice(row.text, read), "");
        EXPECT_TRUE(read == row.units);
        // The settings text names every quantity and reads back as the same choice.
        UnitsChoice again;
        EXPECT_EQ(ParseUnitsChoice(UnitsChoiceText(read), again), "");
        EXPECT_TRUE(again == read);
    }
    EXPECT_EQ(UnitsChoiceText(UnitsChoice::Us()),
              "temperature=degF,duty=Btuperhr,ua=BtuperhrdegF,area=sqft,u=Btu/hrsqftdegF,"
              "fouling=sqfthrdegFperBtu");
    EXPECT_EQ(UnitsChoice::Us().Label(Quantity::TemperatureDifference), "°F");
    EXPECT_EQ(UnitsChoice::Us().Label(Quantity::HeatTransferCoefficient), "Btu/hr·ft²°F");
}

TEST(UnitsChoice, RefusesWhatItDoesNotKnowAndNamesTheValidOnes) {
    const struct {
        const char* text;
        const char* problem;
    } rows[] = {
        {"", "names no units: give si, us or quantity=unit items"},
        {"metric", "'metric' is neither a set of units (si, us) nor quantity=unit"},
        {"si,", "'' is neither a set of units (si, us) nor quantity=unit"},
        {"speed=kW",
         "'speed' is no quantity; the quantities are temperature, duty, ua, area, u, "
         "fouling"},
        {"temperature=degR",
         "'degR' is no unit of temperature; its units are degC (°C), degF (°F), degK (K)"},
        {"ua=W/K",
         "'W/K' is no unit of ua; its units are kWperdegC (kW/°C), WperdegC (W/°C), "
         "MBHperdegF (MBH/°F), BtuperhrdegF (Btu/h°F)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        UnitsChoice units = UnitsChoice::Us();
        EXPECT_EQ(ParseUnitsChoice(row.text, units), row.problem);
        EXPECT_TRUE(units == UnitsChoice::Us());  // left as it was
    }
}

// The oil cooler: 120 -> 70 against 25 -> 45 degC, counter-flow. Its LMTD is
// 30 / ln(75/45) = 58.7285 K (mpmath: 58.728455669136530605), times 1.8 105.7112 degF.
TEST(UnitsChoice, TheOilCoolerInBoxesOfEitherUnits) {
    const CaseRequest si{
        {120, 70, 25, 45, 0}, AllTemperaturesKnown, FlowArrangement::faCounterFlow, 1, {},
        kDefaultFtMin};
    const CaseRequest us{
        {248, 158, 77, 113, 0}, AllTemperaturesKnown, FlowArrangement::faCounterFlow, 1, {},
        kDefaultFtMin};
    const CaseRequest kelvin{{393.15, 343.15, 298.15, 318.15, 0},
                             AllTemperaturesKnown,
                             FlowArrangement::faCounterFlow,
                             1,
                             {},
                             kDefaultFtMin};
    const CaseResult inSi = RunCase(si, BoxFormat{}, UnitsChoice::Si());
    const CaseResult inUs = RunCase(us, BoxFormat{}, UnitsChoice::Us());
    BoxFormat two;
    two.FormatStr = "%0.2f";
    const CaseResult inK = RunCase(kelvin, two, Chosen("temperature=K"));
    EXPECT_EQ(inSi.boxes[4], "58.7");
    EXPECT_EQ(inUs.boxes[4], "105.7");
    EXPECT_EQ(inK.boxes[4], "58.73");
    EXPECT_EQ(inUs.boxes[0], "248.0");
    // The pass computes in base units: the same values whichever units the boxes show.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(*inUs.values[i], *inSi.values[i], 1e-12) << i;
        EXPECT_NEAR(*inK.values[i], *inSi.values[i], 1e-12) << i;
    }
    EXPECT_NEAR(*inUs.values[4], 105.7 / 1.8, 1e-12);
    const auto fields = FieldTexts(inUs, true);
    const auto text = [&](std::string_view name) {
        for (const auto& [n, t] : fields) {
            if (n == name) return t.value_or("none");
        }
        return std::string("missing");
    };
    // Differences in degF without an offset: 135 and 81, the hot drop 90, the cold rise 36.
    EXPECT_EQ(text("dta"), "135.0");
    EXPECT_EQ(text("dtb"), "81.0");
    EXPECT_EQ(text("dth"), "90.0");
    EXPECT_EQ(text("dtc"), "36.0");
    EXPECT_EQ(text("itd"), "171.0");
    EXPECT_EQ(text("approach"), "81");
    EXPECT_EQ(text("cross"), "0");
    EXPECT_EQ(text("ft"), "1");
}

// Sizing the oil cooler with U: in US units the numbers are the SI ones converted.
TEST(UnitsChoice, SizingInUsUnitsIsTheSiSizingConverted) {
    const UnitsChoice us = UnitsChoice::Us();
    const double dutyW = 50000;
    const double uSi = 300;
    const SizingInput siSizing{dutyW, std::nullopt, uSi};
    const CaseRequest si{
        {120, 70, 25, 45, 0}, AllTemperaturesKnown, FlowArrangement::faCounterFlow, 1, siSizing,
        kDefaultFtMin};
    // The US engineer's inputs are in base units by the time they reach the request.
    CaseRequest inUs = si;
    inUs.values = {248, 158, 77, 113, 0};
    const CaseResult a = RunCase(si, BoxFormat{}, UnitsChoice::Si());
    const CaseResult b = RunCase(inUs, BoxFormat{}, us);
    ASSERT_TRUE(a.sizing.area && b.sizing.area);
    EXPECT_NEAR(*b.sizing.area, *a.sizing.area, 1e-12 * *a.sizing.area);
    // UA = 50000 / 58.728455669 W/K (mpmath 851.37603960998447); area 2.8379201320 m2.
    EXPECT_NEAR(*a.sizing.ua, 851.37603960998447, 1e-9);
    EXPECT_NEAR(*a.sizing.area, 2.8379201320332816, 1e-12);
    const auto fields = FieldTexts(b);
    std::string ua;
    std::string area;
    for (const auto& [n, t] : fields) {
        if (n == "ua") ua = t.value_or("");
        if (n == "area") area = t.value_or("");
    }
    EXPECT_NEAR(std::stod(ua), 851.37603960998447 * 3600 * kDegF / kBtu, 1e-9);
    EXPECT_NEAR(std::stod(area), 2.8379201320332816 / (kFt * kFt), 1e-11);
}

}  // namespace
}  // namespace kestrine

/*
 * Checks the calculation panel's logic without any window. Typed text in PanelEntries goes through
 * ReadEntries to become PanelInputs, RunCaseInNumbers solves the case, and ViewOf turns the result
 * and the inputs into figures and a reason in words. The opposite path is covered too:
 * WithCaseEntries writes a stored case back as text, and InUnits retypes the text when the units
 * change. Each figure exists as a short shown text and as a copied text with more digits, and the
 * numeric checks read the copied one.
 */
#include "app/exchanger_model.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace kestrine {
namespace {

using enum FlowArrangement;

// Only the shells, the sizing and the floor enter the request. Fouling and units do not, so a
// caller must hand the same inputs to ViewOf as well. The fifth value stays 0, as these cases are
// given by their four temperatures.
CaseResult RunPanelCase(std::array<double, 4> t, FlowArrangement flow, const PanelInputs& in) {
    CaseRequest request;
    request.values = {t[0], t[1], t[2], t[3], 0.0};
    request.flow = flow;
    request.shells = in.shells;
    request.sizing = in.sizing;
    request.ftMin = in.ftMin;
    return RunCaseInNumbers(request);
}

// The reference points into the given view, so it must not be kept longer than the view.
const PanelFigure& Figure(const PanelView& v, const std::string& name) {
    for (const PanelFigure& f : v.figures) {
        if (f.name == name) return f;
    }
    // ASSERT cannot be used in a function that returns a value. The failure is recorded and an
    // empty figure returned, so the test goes on without a dangling reference.
    ADD_FAILURE() << "no figure " << name;
    static const PanelFigure none;
    return none;
}

// Empty text is reported as a failure first, because strtod would turn it into 0, which could pass
// for a real result.
double Copied(const PanelView& v, const std::string& name) {
    const std::string& text = Figure(v, name).copied;
    EXPECT_FALSE(text.empty()) << name;
    return std::strtod(text.c_str(), nullptr);
}

TEST(ExchangerModel, EntriesReadAsTheCaseAsksForThem) {
    const struct {
        const char* name;
        // The entries are filled by position: kind, shells, Ft min, what is given, its amount, U,
        // the hot and cold fouling, the actual area. A field added in between would shift every
        // row.
        PanelEntries entries;
        double ftMin;
        // An empty optional means that the value must be absent, not zero. In the row with a
        // negative duty U is absent too, although 50 was typed, because a bad duty drops the whole
        // sizing.
        std::optional<double> duty, ua, u;
        double rfHot;
        std::optional<double> actualArea;
        // A problem in one entry does not discard the others: an area without U is dropped, but
        // the duty of 1000 beside it is kept.
        const char* problem;
    } rows[] = {
        {"nothing typed: the tool's floor, no sizing", {}, 0.75, {}, {}, {}, 0.0, {}, ""},
        {"a duty and U, blanks around",
         {0, 1, " 0.8 ", SizingGiven::Duty, "1000 ", "50", "0.002", "", ""},
         0.8,
         1000.0,
         {},
         50.0,
         0.002,
         {},
         ""},
        {"a UA and an area",
         {0, 1, "0.75", SizingGiven::Ua, "72.5", "50", "", "", "3"},
         0.75,
         {},
         72.5,
         50.0,
         0.0,
         3.0,
         ""},
        {"a floor above 1 keeps the default",
         {0, 1, "1.5", SizingGiven::Duty, "", "", "", "", ""},
         0.75,
         {},
         {},
         {},
         0.0,
         {},
         "Ft min takes a number from 0 to 1."},
        {"text that is no number",
         {0, 1, "0.75", SizingGiven::Duty, "abc", "", "", "", ""},
         0.75,
         {},
         {},
         {},
         0.0,
         {},
         "The duty 'abc' is no number."},
        {"a negative duty drops the sizing",
         {0, 1, "0.75", SizingGiven::Duty, "-5", "50", "", "", ""},
         0.75,
         {},
         {},
         {},
         0.0,
         {},
         "The duty must not be negative."},
        {"an area without U is dropped",
         {0, 1, "0.75", SizingGiven::Duty, "1000", "", "", "", "3"},
         0.75,
         1000.0,
         {},
         {},
         0.0,
         {},
         "The actual area needs U, which gives the area required."},
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(c.name);
        const PanelInputs in = ReadEntries(c.entries);
        EXPECT_EQ(in.ftMin, c.ftMin);
        EXPECT_EQ(in.sizing.duty, c.duty);
        EXPECT_EQ(in.sizing.ua, c.ua);
        EXPECT_EQ(in.sizing.u, c.u);
        EXPECT_EQ(in.fouling.rfHot, c.rfHot);
        EXPECT_EQ(in.fouling.actualArea, c.actualArea);
        EXPECT_EQ(in.problem, c.problem);
    }
}

TEST(ExchangerModel, KindsAndShells) {
    PanelEntries e;
    e.kind = 1;
    e.shells = 3;  // shells belong to shell and tube only
    PanelInputs in = ReadEntries(e);
    EXPECT_EQ(in.crossFlow, faCrossUnmixed);
    // The 3 shells typed above are ignored for this kind, and one shell is used.
    EXPECT_EQ(in.shells, 1);
    // The entries still hold 3 shells, so going back to shell and tube brings them into effect
    // again.
    e.kind = 0;
    in = ReadEntries(e);
    EXPECT_EQ(in.crossFlow, faCrossFlow);
    EXPECT_EQ(in.shells, 3);
    for (const CrossFlowKind& kind : kCrossFlowKinds) {
        // Each kind must map to an index and back to itself, and the index must exist before it is
        // dereferenced.
        ASSERT_TRUE(KindIndex(kind.flow));
        EXPECT_EQ(kCrossFlowKinds[*KindIndex(kind.flow)].flow, kind.flow);
        EXPECT_TRUE(HasFactor(kind.flow));
    }
    // Counter-flow is not one of the cross-flow kinds, so it has no index.
    EXPECT_FALSE(KindIndex(faCounterFlow));
    Details d;
    d.p = 0.5;
    d.r = 1.0;
    d.ft = 0.8687;
    // The unmixed kind adds its factor to the caption, rounded to three decimals: 0.8687 becomes
    // 0.869. The shell and tube kind leaves it out here even though the details hold one.
    EXPECT_EQ(SinglePassCaption(faCrossUnmixed, d), "Cross-flow unmixed  F = 0.869");
    EXPECT_EQ(SinglePassCaption(faCrossFlow, d), "Cross-flow");
}

// References: mpmath at 40 digits from the 1-2 shell-and-tube closed form (Bowman's N-shell
// reduction for 4 shells) and the counter-flow LMTD 17 / ln(24/7).
TEST(ExchangerModel, FiguresAndReasonOfTheEngineersCases) {
    {
        SCOPED_TRACE("Ft 0.785 under the floor 0.8: two shells reach it");
        PanelEntries e;
        e.ftMin = "0.8";
        const PanelInputs in = ReadEntries(e);
        const PanelView v = ViewOf(RunPanelCase({150, 90, 30, 92}, faCrossFlow, in), in);
        EXPECT_NEAR(Copied(v, "Ft"), 0.7852318497159992236, 1e-12);
        // The shown text is rounded to six digits, while the copied text above agrees to 1e-12.
        EXPECT_EQ(Figure(v, "Ft").shown, "0.785232");
        EXPECT_EQ(Figure(v, "Fewest shells").shown, "2");
        EXPECT_NE(v.reason.find("below the floor 0.8 for 1 shell; 2 shells reach it."),
                  std::string::npos)
            << v.reason;
    }
    {
        SCOPED_TRACE("a temperature cross: no factor for 1 shell, 4 give 0.825");
        const PanelInputs in = ReadEntries({});
        const PanelView v = ViewOf(RunPanelCase({100, 40, 30, 80}, faCrossFlow, in), in);
        // Without a factor the figure stays blank, yet the ratios below need only the four
        // temperatures and are still given.
        EXPECT_EQ(Figure(v, "Ft").shown, "");
        // P is the cold rise over the inlet difference, (80 - 30) / (100 - 30). R is the hot drop
        // over the cold rise, 60/50, and the effectiveness uses the larger change, 60/70.
        EXPECT_NEAR(Copied(v, "P"), 50.0 / 70.0, 1e-15);
        EXPECT_NEAR(Copied(v, "R"), 1.2, 1e-15);
        EXPECT_NEAR(Copied(v, "Effectiveness"), 60.0 / 70.0, 1e-15);
        // The smaller of the two end differences: 100 - 80 = 20 and 40 - 30 = 10.
        EXPECT_EQ(Copied(v, "Approach"), 10.0);
        EXPECT_EQ(Copied(v, "Temperature cross"), 40.0);
        EXPECT_NE(v.reason.find("No correction factor exists for 1 shell"), std::string::npos)
            << v.reason;
        EXPECT_NE(v.reason.find("4 shells give Ft 0.825"), std::string::npos) << v.reason;
        EXPECT_NE(v.reason.find("The streams cross: Cold 2 is 40 above Hot 2."), std::string::npos)
            << v.reason;
    }
    {
        SCOPED_TRACE("sizing and fouling: 1/U_f = 1/50 + 0.002 + 0.002");
        PanelEntries e;
        e.amount = "1000";
        e.u = "50";
        e.rfHot = "0.002";
        e.rfCold = "0.002";
        e.actualArea = "2.174371202281115849";  // 1.5 times the clean area
        const PanelInputs in = ReadEntries(e);
        const PanelView v = ViewOf(RunPanelCase({35, 12, 5, 11}, faCounterFlow, in), in);
        EXPECT_EQ(v.reason, "");
        // The divisor is the counter-flow LMTD, 17 / ln(24/7), so UA is about 72.479. Dividing by
        // U = 50 gives the clean area on the next line.
        EXPECT_NEAR(Copied(v, "UA"), 1000.0 / 13.79709222074282177, 1e-12);
        EXPECT_NEAR(Copied(v, "Area"), 1.4495808015207438995, 1e-14);
        // 1/50 + 0.002 + 0.002 = 0.024, so U falls from 50 to 41.67. Cleanliness is that ratio,
        // 1/1.2, and the area needed grows by the same factor of 1.2.
        EXPECT_NEAR(Copied(v, "Fouled U"), 1.0 / 0.024, 1e-12);
        EXPECT_NEAR(Copied(v, "Cleanliness"), 1.0 / 1.2, 1e-15);
        EXPECT_NEAR(Copied(v, "Fouled area"), 1.7394969618248926794, 1e-14);
        // The actual area is 1.5 times the clean one and the fouled area 1.2 times, so the margin
        // is 1.5 / 1.2 - 1 = 0.25.
        EXPECT_NEAR(Copied(v, "Overdesign"), 0.25, 1e-14);
        EXPECT_EQ(Figure(v, "Overdesign").shown, "0.25");
    }
    {
        SCOPED_TRACE("nothing computed: every figure empty, the reason says why");
        const PanelInputs in = ReadEntries({});
        CaseRequest request;
        // With no value marked as known there is nothing to solve. The figures must then be blank
        // and not 0, which would read as a result.
        request.known = 0;
        const PanelView v = ViewOf(RunCaseInNumbers(request), in);
        for (const PanelFigure& f : v.figures) {
            EXPECT_EQ(f.shown, "") << f.name;
            EXPECT_EQ(f.copied, "") << f.name;
        }
        EXPECT_NE(v.reason.find("Nothing to calculate"), std::string::npos) << v.reason;
    }
}

// The entries read in the chosen units and the figures shown in them. References: the IT Btu
// (1055.05585262 J), the foot (0.3048 m) and the degree (5/9 K), mpmath at 40 digits; for U
// the catalogue's factor stands (it differs from the IT value by 5e-5); its fouling and
// conductance factors differ by 1.4e-7.
TEST(ExchangerModel, EntriesAreReadInTheChosenUnits) {
    UnitsChoice kw = UnitsChoice::Si();
    // The second argument is a position in the list of units for that quantity, so the test
    // depends on the order of that list.
    kw.Set(Quantity::Duty, 0);         // kW
    kw.Set(Quantity::Conductance, 0);  // kW/°C
    const struct {
        const char* name;
        UnitsChoice units;
        PanelEntries entries;
        std::optional<double> duty, ua, u;
        double rfHot;
        std::optional<double> actualArea;
    } rows[] = {
        {"US: Btu/hr, Btu/hr·ft²°F, ft²·hr·°F/Btu, ft²",
         UnitsChoice::Us(),
         {0, 1, "0.75", SizingGiven::Duty, "341214.1156488376", "1", "0.0005", "",
          "10.763910416709722"},
         100000.0,
         {},
         1 / 0.17611835153222966,
         8.80551018411529e-5,
         1.0},
        {"US: a UA of 1 Btu/h°F",
         UnitsChoice::Us(),
         {0, 1, "0.75", SizingGiven::Ua, "1", "", "", "", ""},
         {},
         0.5275279263100000,
         {},
         0.0,
         {}},
        {"kW and kW/°C",
         kw,
         {0, 1, "0.75", SizingGiven::Duty, "100", "", "", "", ""},
         100000.0,
         {},
         {},
         0.0,
         {}},
        {"SI is the base units",
         UnitsChoice::Si(),
         {0, 1, "0.75", SizingGiven::Ua, "1702.75", "300", "0.0002", "", ""},
         {},
         1702.75,
         300.0,
         0.0002,
         {}},
    };
    const auto near = [](std::optional<double> got, std::optional<double> want, const char* what) {
        // A value must be present exactly when one is expected. A failure leaves only the lambda,
        // so the row's other values are still compared.
        ASSERT_EQ(got.has_value(), want.has_value()) << what;
        if (want) {
            // The tolerance is relative, 0.1 for a duty of 100000, and wide enough for the small
            // differences in the catalogue's factors. An expected 0 allows no deviation at all.
            EXPECT_NEAR(*got, *want, std::abs(*want) * 1e-6) << what;
        }
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(c.name);
        const PanelInputs in = ReadEntries(c.entries, c.units);
        EXPECT_EQ(in.problem, "");
        near(in.sizing.duty, c.duty, "duty");
        near(in.sizing.ua, c.ua, "ua");
        near(in.sizing.u, c.u, "u");
        near(in.fouling.rfHot, c.rfHot, "rf hot");
        near(in.fouling.actualArea, c.actualArea, "actual area");
    }
    // The IT figures themselves, where the catalogue has them to rounding.
    const PanelInputs us = ReadEntries(rows[0].entries, UnitsChoice::Us());
    // Read again with far tighter limits, since for duty and area the factors agree to rounding.
    EXPECT_NEAR(*us.sizing.duty, 100000.0, 1e-9);
    EXPECT_NEAR(*us.fouling.actualArea, 1.0, 1e-15);
}

TEST(ExchangerModel, EntriesAreRetypedToKeepTheirValues) {
    // The hot fouling holds text that is no number and the cold one a single blank, so both ways
    // of having nothing to convert are covered.
    const PanelEntries si{0, 1, "0.8", SizingGiven::Duty, "100000", "300", "abc", " ", "5"};
    const PanelEntries us = InUnits(si, UnitsChoice::Si(), UnitsChoice::Us());
    EXPECT_EQ(us.ftMin, "0.8");
    EXPECT_NEAR(std::strtod(us.amount.c_str(), nullptr), 341214.1156488376, 1e-6);
    // A U of 300 becomes about 52.84, and an area of 5 becomes 5 * 10.7639 = 53.82.
    EXPECT_NEAR(std::strtod(us.u.c_str(), nullptr), 300 * 0.17611835153222966, 1e-12);
    EXPECT_EQ(us.rfHot, "abc") << "text that is no number stays as typed";
    EXPECT_EQ(us.rfCold, " ");
    EXPECT_NEAR(std::strtod(us.actualArea.c_str(), nullptr), 53.81955208354861, 1e-12);
    // Back again, and from no units (plain numbers are the base units').
    for (const PanelEntries& back : {InUnits(us, UnitsChoice::Us(), UnitsChoice::Si()),
                                     InUnits(si, UnitsChoice(), UnitsChoice::Si())}) {
        // The texts are compared exactly, so a conversion there and back must not leave something
        // like 99999.99999999999 in the box.
        EXPECT_EQ(back.amount, "100000");
        EXPECT_EQ(back.u, "300");
        EXPECT_EQ(back.rfHot, "abc");
        EXPECT_EQ(back.actualArea, "5");
    }
}

// A case's floor, sizing and fouling, written into the entries in the window's units, read
// back as the case holds them; nothing to write gives the entries the panel starts with.
TEST(ExchangerModel, ACasesEntriesReadBackAsTheCase) {
    const PanelEntries start;
    // The fields are duty, UA and U, in that order. Duty and UA are alternatives, so each of the
    // two samples sets only one of them.
    const SizingInput duty{100000.0, std::nullopt, 300.0};
    const SizingInput ua{std::nullopt, 1702.75207921997, std::nullopt};
    const FoulingInput fouling{0.0002, 0.0, 6.5};
    const struct {
        const char* name;
        double ftMin;
        SizingInput sizing;
        std::optional<FoulingInput> fouling;
        UnitsChoice units;
    } cases[] = {
        {"duty and U, fouled, plain numbers", 0.8, duty, fouling, {}},
        {"duty and U, fouled, in US units", 0.8, duty, fouling, UnitsChoice::Us()},
        {"UA alone, SI", 0.75, ua, std::nullopt, UnitsChoice::Si()},
        {"a floor of every digit", 0.123456789012345, {}, std::nullopt, {}},
    };
    // Kind and shells are not part of what gets written. They are set away from their defaults to
    // show that WithCaseEntries carries them over unchanged.
    PanelEntries kind;
    kind.kind = 2;
    kind.shells = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PanelEntries written = WithCaseEntries(kind, c.ftMin, c.sizing, c.fouling, c.units);
        EXPECT_EQ(written.kind, 2U);
        EXPECT_EQ(written.shells, 3);
        // Duty is also the choice when the case has no sizing at all.
        EXPECT_EQ(written.given, c.sizing.ua ? SizingGiven::Ua : SizingGiven::Duty);
        const PanelInputs read = ReadEntries(written, c.units);
        EXPECT_EQ(read.problem, "");
        // The floor has no unit, so it must come back as the very same number, even with its 15
        // digits in the last row.
        EXPECT_EQ(read.ftMin, c.ftMin);
        const auto near = [](std::optional<double> got, std::optional<double> want) {
            ASSERT_EQ(got.has_value(), want.has_value());
            if (want) {
                // Converting to US units and back may cost the last digits, hence a relative
                // limit. A value of 0 must return exactly.
                EXPECT_NEAR(*got, *want, 1e-14 * *want);
            }
        };
        near(read.sizing.duty, c.sizing.duty);
        near(read.sizing.ua, c.sizing.ua);
        near(read.sizing.u, c.sizing.u);
        // A case without fouling must read back like a default FoulingInput.
        const FoulingInput f = c.fouling.value_or(FoulingInput{});
        near(read.fouling.rfHot, f.rfHot);
        near(read.fouling.rfCold, f.rfCold);
        near(read.fouling.actualArea, f.actualArea);
        EXPECT_EQ(written.rfCold, "") << "a clean side stays an empty entry";
        // Only plain numbers keep their digits; in US units the same duty is written as another
        // number.
        if (!c.units.Active() && c.sizing.duty) {
            EXPECT_EQ(written.amount, "100000") << "as typed, not 1e+05";
            EXPECT_EQ(written.rfHot, "0.0002");
        }
        // True as soon as one thing differs from the panel's start: another floor, a duty, a UA or
        // any fouling. For the optionals it is their presence that counts, not their value.
        EXPECT_EQ(HoldsPanelEntries(c.ftMin, c.sizing, c.fouling),
                  c.ftMin != 0.75 || c.sizing.duty || c.sizing.ua || c.fouling);
    }
    const PanelEntries none = WithCaseEntries(start, kDefaultFtMin, {}, std::nullopt);
    // The whole set of entries is compared, so writing an empty case must not change any field.
    EXPECT_EQ(none, start);
    EXPECT_FALSE(HoldsPanelEntries(kDefaultFtMin, {}, std::nullopt));
}

// The oil cooler, 120 -> 70 against 25 -> 45 °C, counter-flow, 100 kW with U 300 W/m²K: LMTD
// 58.7284556691365, UA 1702.75207921997 W/K = 3227.79514466757 Btu/h°F, area 5.67584026406656
// m² = 61.0942361419665 ft²; the approach 45 K = 81 °F. Every difference has no offset.
TEST(ExchangerModel, FiguresAreShownInTheChosenUnits) {
    PanelInputs in;
    in.sizing.duty = 100000.0;
    in.sizing.u = 300.0;
    // Solved once in base units. The rows below change only the units of the view, so no
    // difference between them can come from the solver.
    CaseResult r = RunPanelCase({120, 70, 25, 45}, faCounterFlow, in);
    UnitsChoice kelvin = UnitsChoice::Si();
    // Position 2 in the list of temperature units is kelvin, as the unit K expected below
    // confirms.
    kelvin.Set(Quantity::Temperature, 2);
    const struct {
        const char* name;
        UnitsChoice units;
        const char* approach;
        const char* approachUnit;
        double area;
        const char* areaUnit;
        double ua;
        const char* uaUnit;
    } rows[] = {
        {"no units", {}, "45", "", 5.67584026406656, "", 1702.75207921997, ""},
        {"SI", UnitsChoice::Si(), "45", "°C", 5.67584026406656, "m²", 1702.75207921997, "W/°C"},
        {"kelvin: a difference of 45 K, never 318.15", kelvin, "45", "K", 5.67584026406656, "m²",
         1702.75207921997, "W/°C"},
        {"US: a difference of 81 °F, never 113", UnitsChoice::Us(), "81", "°F", 61.0942361419665,
         "ft²", 3227.79514466757, "Btu/h°F"},
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(c.name);
        // Inputs and result carry the units separately, so both are set alike to keep one view
        // from mixing them.
        in.units = c.units;
        r.units = c.units;
        const PanelView v = ViewOf(r, in);
        EXPECT_EQ(Figure(v, "Approach").shown, c.approach);
        EXPECT_EQ(Figure(v, "Approach").unit, c.approachUnit);
        EXPECT_NEAR(Copied(v, "Area"), c.area, c.area * 1e-12);
        EXPECT_EQ(Figure(v, "Area").unit, c.areaUnit);
        // 1702.752 W/K is 3227.795 Btu/h°F; the limit is wider than for the area.
        EXPECT_NEAR(Copied(v, "UA"), c.ua, c.ua * 1e-6);  // the catalogue's Btu/h°F
        EXPECT_EQ(Figure(v, "UA").unit, c.uaUnit);
        EXPECT_EQ(Figure(v, "P").unit, "") << "a ratio has no unit";
        // The copied headings name the units.
        const auto columns = CopiedColumns(v, in, AllTemperaturesKnown);
        // Each column pairs a heading with its text, and only the heading is searched here.
        const auto has = [&columns](const std::string& heading) {
            for (const auto& column : columns) {
                if (column.first == heading) return true;
            }
            return false;
        };
        const std::string unit = c.areaUnit;
        // Without units the heading is the bare name; with them it becomes, for example, "Area
        // [m²]".
        EXPECT_TRUE(has(unit.empty() ? "Area" : "Area [" + unit + "]"));
        EXPECT_TRUE(has(unit.empty() ? "Rf hot" : "Rf hot [" + in.units.Label(kRfQuantity) + "]"));
        EXPECT_TRUE(has("P"));
    }
    // 10 °C against 5 °C: a difference of 5 K, 9 °F, never -450.67 °F.
    r = RunPanelCase({35, 10, 5, 20}, faCounterFlow, {});
    r.units = UnitsChoice::Us();
    // The inputs are left at their defaults, so the approach must take its unit from the result: 5
    // * 1.8 = 9.
    EXPECT_EQ(Figure(ViewOf(r, {}), "Approach").shown, "9");
}

}  // namespace
}  // namespace kestrine

#include "app/exchanger_model.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace kestrine {
namespace {

using enum FlowArrangement;

CaseResult RunPanelCase(std::array<double, 4> t, FlowArrangement flow, const PanelInputs& in) {
    CaseRequest request;
    request.values = {t[0], t[1], t[2], t[3], 0.0};
    request.flow = flow;
    request.shells = in.shells;
    request.sizing = in.sizing;
    request.ftMin = in.ftMin;
    return RunCaseInNumbers(request);
}

const PanelFigure& Figure(const PanelView& v, const std::string& name) {
    for (const PanelFigure& f : v.figures) {
        if (f.name == name) return f;
    }
    ADD_FAILURE() << "no figure " << name;
    static const PanelFigure none;
    return none;
}

double Copied(const PanelView& v, const std::string& name) {
    const std::string& text = Figure(v, name).copied;
    EXPECT_FALSE(text.empty()) << name;
    return std::strtod(text.c_str(), nullptr);
}

TEST(ExchangerModel, EntriesReadAsTheCaseAsksForThem) {
    const struct {
        const char* name;
        PanelEntries entries;
        double ftMin;
        std::optional<double> duty, ua, u;
        double rfHot;
        std::optional<double> actualArea;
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
    EXPECT_EQ(in.shells, 1);
    e.kind = 0;
    in = ReadEntries(e);
    EXPECT_EQ(in.crossFlow, faCrossFlow);
    EXPECT_EQ(in.shells, 3);
    for (const CrossFlowKind& kind : kCrossFlowKinds) {
        ASSERT_TRUE(KindIndex(kind.flow));
        EXPECT_EQ(kCrossFlowKinds[*KindIndex(kind.flow)].flow, kind.flow);
        EXPECT_TRUE(HasFactor(kind.flow));
    }
    EXPECT_FALSE(KindIndex(faCounterFlow));
    Details d;
    d.p = 0.5;
    d.r = 1.0;
    d.ft = 0.8687;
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
        EXPECT_EQ(Figure(v, "Ft").shown, "");
        EXPECT_NEAR(Copied(v, "P"), 50.0 / 70.0, 1e-15);
        EXPECT_NEAR(Copied(v, "R"), 1.2, 1e-15);
        EXPECT_NEAR(Copied(v, "Effectiveness"), 60.0 / 70.0, 1e-15);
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
        EXPECT_NEAR(Copied(v, "UA"), 1000.0 / 13.79709222074282177, 1e-12);
        EXPECT_NEAR(Copied(v, "Area"), 1.4495808015207438995, 1e-14);
        EXPECT_NEAR(Copied(v, "Fouled U"), 1.0 / 0.024, 1e-12);
        EXPECT_NEAR(Copied(v, "Cleanliness"), 1.0 / 1.2, 1e-15);
        EXPECT_NEAR(Copied(v, "Fouled area"), 1.7394969618248926794, 1e-14);
        EXPECT_NEAR(Copied(v, "Overdesign"), 0.25, 1e-14);
        EXPECT_EQ(Figure(v, "Overdesign").shown, "0.25");
    }
    {
        SCOPED_TRACE("nothing computed: every figure empty, the reason says why");
        const PanelInputs in = ReadEntries({});
        CaseRequest request;
        request.known = 0;
        const PanelView v = ViewOf(RunCaseInNumbers(request), in);
        for (const PanelFigure& f : v.figures) {
            EXPECT_EQ(f.shown, "") << f.name;
            EXPECT_EQ(f.copied, "") << f.name;
        }
        EXPECT_NE(v.reason.find("Nothing to calculate"), std::string::npos) << v.reason;
    }
}

}  // namespace
}  // namespace kestrine

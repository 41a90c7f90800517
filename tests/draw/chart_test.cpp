#include "draw/chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "draw/case_charts.h"
#include "recording_canvas.h"
#include "text/markup_text.h"

namespace kestrine {
namespace {

CaseResult Case(double h1, double h2, double c1, double c2, FlowArrangement flow,
                std::optional<double> duty = std::nullopt, double ftMin = kDefaultFtMin) {
    CaseRequest request;
    request.values = {h1, h2, c1, c2, 0};
    request.flow = flow;
    request.sizing.duty = duty;
    request.ftMin = ftMin;
    return RunCaseInNumbers(request);
}

const ChartLine* LineNamed(const ChartPicture& c, std::string_view name) {
    for (const ChartLine& line : c.lines) {
        if (line.name == name) return &line;
    }
    return nullptr;
}

const ChartMark* MarkNamed(const ChartPicture& c, std::string_view name) {
    for (const ChartMark& mark : c.marks) {
        if (mark.name == name) return &mark;
    }
    return nullptr;
}

const ChartLabel* LabelStarting(const ChartPicture& c, std::string_view start) {
    for (const ChartLabel& label : c.labels) {
        if (label.text.rfind(start, 0) == 0) return &label;
    }
    return nullptr;
}

bool Inside(const std::vector<ChartPoint>& polygon, ChartPoint p) {
    bool in = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const ChartPoint a = polygon[i], b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
            in = !in;
        }
    }
    return in;
}

// Each stream runs between its end temperatures: the hot one from h1 at no duty to h2 at the
// whole duty; the cold one from c2 at no duty in counter-flow (it runs the other way), from c1
// in parallel-flow. Without a duty the axis is the fraction of it.
TEST(TemperatureDutyChart, LinesRunBetweenTheEndTemperatures) {
    struct Row {
        const char* name;
        FlowArrangement flow;
        std::optional<double> duty;
        ChartPoint coldStart, coldEnd;
    };
    const Row rows[] = {
        {"counter with duty", FlowArrangement::faCounterFlow, 5000.0, {0, 80}, {5000, 30}},
        {"counter as a fraction", FlowArrangement::faCounterFlow, std::nullopt, {0, 80}, {1, 30}},
        {"parallel", FlowArrangement::faParallelFlow, 200.0, {0, 30}, {200, 80}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ChartPicture c = TemperatureDutyChart(Case(120, 90, 30, 80, row.flow, row.duty));
        const double Q = row.duty.value_or(1.0);
        ASSERT_NE(LineNamed(c, "hot stream"), nullptr);
        EXPECT_EQ(LineNamed(c, "hot stream")->points, (std::vector<ChartPoint>{{0, 120}, {Q, 90}}));
        ASSERT_NE(LineNamed(c, "cold stream"), nullptr);
        EXPECT_EQ(LineNamed(c, "cold stream")->points,
                  (std::vector<ChartPoint>{row.coldStart, row.coldEnd}));
        EXPECT_EQ(c.x.min, 0);
        EXPECT_EQ(c.x.max, Q);
        EXPECT_LE(c.y.min, 30);
        EXPECT_GE(c.y.max, 120);
        EXPECT_TRUE(c.notes.empty());
    }
}

// 100 -> 40 against 30 -> 80: the cold stream leaves 40 above the hot outlet; it is above 40
// over the first (80 - 40) / (80 - 30) = 80% of the duty.
TEST(TemperatureDutyChart, ShadesTheCrossOverTheDutyItSpans) {
    const ChartPicture c =
        TemperatureDutyChart(Case(100, 40, 30, 80, FlowArrangement::faCrossFlow, 1000.0));
    ASSERT_EQ(c.areas.size(), 1u);
    double from = 1e9, to = -1e9, low = 1e9, high = -1e9;
    for (const ChartPoint& p : c.areas[0].points) {
        from = std::min(from, p.x);
        to = std::max(to, p.x);
        low = std::min(low, p.y);
        high = std::max(high, p.y);
    }
    EXPECT_DOUBLE_EQ(from, 0);
    EXPECT_DOUBLE_EQ(to, 800);
    EXPECT_DOUBLE_EQ(low, 40);
    EXPECT_DOUBLE_EQ(high, 80);
    ASSERT_NE(LabelStarting(c, "cross "), nullptr);
    EXPECT_EQ(LabelStarting(c, "cross ")->text, "cross 40");
    EXPECT_NE(c.description.find("cross over 80% of the duty"), std::string::npos);
    EXPECT_NE(c.title.find(StatusText(PassOutcome::poImpossible)), std::string::npos);
    // Not counter- or parallel-flow: the picture says its lines join the ends only.
    ASSERT_EQ(c.notes.size(), 1u);
    EXPECT_NE(c.notes[0].find("not a single line"), std::string::npos);
    // The smallest approach, 40 - 30, at the hot outlet end.
    ASSERT_NE(LabelStarting(c, "approach "), nullptr);
    EXPECT_EQ(LabelStarting(c, "approach ")->text, "approach 10");
    EXPECT_EQ(LabelStarting(c, "approach ")->anchor.x, 1000);
}

TEST(TemperatureDutyChart, NoCrossNoShading) {
    const ChartPicture c =
        TemperatureDutyChart(Case(120, 90, 30, 80, FlowArrangement::faCounterFlow));
    EXPECT_TRUE(c.areas.empty());
    EXPECT_EQ(LabelStarting(c, "cross "), nullptr);
    ASSERT_NE(LabelStarting(c, "approach "), nullptr);
    EXPECT_EQ(LabelStarting(c, "approach ")->text, "approach 40");  // 120 - 80
    EXPECT_NE(c.title.find("LMTD "), std::string::npos);
}

// With units the chart is drawn in them: 100 -> 40 against 30 -> 80 degC is 212 -> 104 against
// 86 -> 176 degF, its cross of 40 K is 72 degF (a difference: no offset), its approach of 10 K
// is 18 degF and 1000 W about 3412.14 Btu/hr; the axes carry the labels.
TEST(TemperatureDutyChart, DrawsInTheChosenUnits) {
    struct Row {
        const char* name;
        UnitsChoice units;
        double h1, h2, c1, c2, Q;
        const char *cross, *approach, *hotInlet, *temperatureUnit, *dutyUnit;
    };
    const Row rows[] = {
        {"us", UnitsChoice::Us(), 212, 104, 86, 176, 3412.14, "cross 72 °F", "approach 18 °F",
         "h1 212 °F", "°F", "Btu/hr"},
        {"si, the base units labelled", UnitsChoice::Si(), 100, 40, 30, 80, 1000, "cross 40 °C",
         "approach 10 °C", "h1 100 °C", "°C", "W"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CaseResult r = Case(100, 40, 30, 80, FlowArrangement::faCrossFlow, 1000.0);
        r.units = row.units;
        const ChartPicture c = TemperatureDutyChart(r);
        EXPECT_EQ(c.y.unit, row.temperatureUnit);
        EXPECT_EQ(c.x.unit, row.dutyUnit);
        EXPECT_NEAR(c.x.max, row.Q, 0.01);
        const double Q = c.x.max;
        ASSERT_NE(LineNamed(c, "hot stream"), nullptr);
        const std::vector<ChartPoint>& hot = LineNamed(c, "hot stream")->points;
        ASSERT_EQ(hot.size(), 2u);
        EXPECT_NEAR(hot[0].y, row.h1, 1e-9);
        EXPECT_NEAR(hot[1].y, row.h2, 1e-9);
        ASSERT_NE(LineNamed(c, "cold stream"), nullptr);
        const std::vector<ChartPoint>& cold = LineNamed(c, "cold stream")->points;
        ASSERT_EQ(cold.size(), 2u);
        EXPECT_NEAR(cold[0].y, row.c2, 1e-9);
        EXPECT_NEAR(cold[1].y, row.c1, 1e-9);
        EXPECT_EQ(hot[1].x, Q);
        EXPECT_LE(c.y.min, row.c1);
        EXPECT_GE(c.y.max, row.h1);
        // The cross spans the first 80% of the duty, from the hot outlet up to the cold outlet.
        ASSERT_EQ(c.areas.size(), 1u);
        double to = -1e300, low = 1e300, high = -1e300;
        for (const ChartPoint& p : c.areas[0].points) {
            to = std::max(to, p.x);
            low = std::min(low, p.y);
            high = std::max(high, p.y);
        }
        EXPECT_NEAR(to, 0.8 * Q, 1e-9 * Q);
        EXPECT_NEAR(low, row.h2, 1e-9);
        EXPECT_NEAR(high, row.c2, 1e-9);
        ASSERT_NE(LabelStarting(c, "cross "), nullptr);
        EXPECT_EQ(LabelStarting(c, "cross ")->text, row.cross);
        ASSERT_NE(LabelStarting(c, "approach "), nullptr);
        EXPECT_EQ(LabelStarting(c, "approach ")->text, row.approach);
        EXPECT_EQ(LabelStarting(c, "approach ")->anchor.x, Q);
        ASSERT_NE(LabelStarting(c, "h1 "), nullptr);
        EXPECT_EQ(LabelStarting(c, "h1 ")->text, row.hotInlet);
        EXPECT_NE(c.description.find(std::string("The cold outlet is ") + (row.cross + 6)),
                  std::string::npos)
            << c.description;
    }
}

// Without units nothing is labelled: the axes carry no unit.
TEST(TemperatureDutyChart, NoUnitsNoLabels) {
    const ChartPicture c =
        TemperatureDutyChart(Case(100, 40, 30, 80, FlowArrangement::faCrossFlow, 1000.0));
    EXPECT_EQ(c.y.unit, "");
    EXPECT_EQ(c.x.unit, "");
    EXPECT_EQ(c.x.max, 1000);
    EXPECT_EQ(c.description.find("°"), std::string::npos);
}

// Temperatures close together put their labels at the same place: the layout moves them
// apart, at any size and scale.
TEST(ChartLayout, LabelsNeverOverlap) {
    struct Row {
        const char* name;
        double h1, h2, c1, c2;
        FlowArrangement flow;
    };
    const Row rows[] = {
        {"hot outlet 20.0 over cold inlet 19.6", 60, 20.0, 19.6, 50,
         FlowArrangement::faCounterFlow},
        {"all four within a degree", 20.4, 20.0, 19.6, 19.9, FlowArrangement::faCounterFlow},
        {"parallel ends close", 60, 20.0, 19.6, 19.9, FlowArrangement::faParallelFlow},
        {"cross with its label", 100, 40, 30, 80, FlowArrangement::faCrossFlow},
    };
    for (const Row& row : rows) {
        for (const auto& [w, h, scale] :
             {std::tuple{640, 400, 1.0}, std::tuple{320, 200, 1.0}, std::tuple{1280, 800, 2.0}}) {
            SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(w));
            const ChartPicture c =
                TemperatureDutyChart(Case(row.h1, row.h2, row.c1, row.c2, row.flow));
            const ChartLayout layout = LayOutChart(c, w, h, scale);
            ASSERT_EQ(layout.labelBoxes.size(), c.labels.size());
            for (std::size_t i = 0; i < layout.labelBoxes.size(); ++i) {
                for (std::size_t j = i + 1; j < layout.labelBoxes.size(); ++j)
                    EXPECT_FALSE(layout.labelBoxes[i].Overlaps(layout.labelBoxes[j]))
                        << i << " " << j;
                for (const ChartBox& title : layout.titleBoxes)
                    EXPECT_FALSE(layout.labelBoxes[i].Overlaps(title)) << i;
            }
        }
    }
}

// 100 -> 40 against 30 -> 80 in one shell: P = 5/7 lies beyond the 1-2 exchanger's reach at
// R = 1.2, 2 / (1 + R + sqrt(1 + R^2)) = 0.531625...; the fewest shells for Ft 0.75 are 4,
// with Ft 0.825347 (the N-shell factor from the 1-2 one at the per-shell P, mpmath).
TEST(CorrectionFactorChart, ShowsThePointBeyondReachAndTheFewestShells) {
    const ChartPicture c =
        CorrectionFactorChart(Case(100, 40, 30, 80, FlowArrangement::faCrossFlow), kDefaultFtMin);
    const ChartMark* point = MarkNamed(c, "case, no factor");
    ASSERT_NE(point, nullptr);
    EXPECT_DOUBLE_EQ(point->at.x, 50.0 / 70.0);
    EXPECT_EQ(point->at.y, c.y.min);
    EXPECT_NEAR(FactorReach(FlowArrangement::faCrossFlow, 1.2, 1), 0.5316250540155576, 1e-12);
    const ChartLine* beyond = LineNamed(c, "beyond reach");
    ASSERT_NE(beyond, nullptr);
    EXPECT_NEAR(beyond->points.front().x, 0.5316250540155576, 1e-9);
    EXPECT_NE(c.description.find("beyond the reach of 1 shell"), std::string::npos);

    const ChartMark* four = MarkNamed(c, "4 shells");
    ASSERT_NE(four, nullptr);
    EXPECT_NEAR(four->at.y, 0.8253473292783952, 1e-12);
    ASSERT_NE(LineNamed(c, "4 shells, R 1.2"), nullptr);
    // The curve of 4 shells passes through the point it marks.
    const auto& curve = LineNamed(c, "4 shells, R 1.2")->points;
    EXPECT_GT(curve.back().x, 50.0 / 70.0);
}

// 150 -> 90 against 30 -> 92: P = 31/60, R = 30/31, Ft 0.785232 and dFt/dP = -2.1234
// (mpmath, from the 1-2 closed form): below a floor of 0.8 and in the steep region.
TEST(CorrectionFactorChart, ThePointLiesAtThePAndFtOfTheCase) {
    const CaseResult r = Case(150, 90, 30, 92, FlowArrangement::faCrossFlow, std::nullopt, 0.8);
    const ChartPicture c = CorrectionFactorChart(r, 0.8);
    const ChartMark* point = MarkNamed(c, "case");
    ASSERT_NE(point, nullptr);
    EXPECT_DOUBLE_EQ(point->at.x, 31.0 / 60.0);
    EXPECT_NEAR(point->at.y, 0.7852318497159992, 1e-12);
    const std::optional<double> slope =
        FactorSlope(FlowArrangement::faCrossFlow, 31.0 / 60.0, 30.0 / 31.0, 1);
    ASSERT_TRUE(slope);
    EXPECT_NEAR(*slope, -2.123374485026578, 1e-5);
    ASSERT_NE(LabelStarting(c, "P 0.517, Ft 0.785"), nullptr);
    EXPECT_EQ(LabelStarting(c, "P 0.517")->text, "P 0.517, Ft 0.785, below the floor, steep");
    // For the floor of 0.8 two shells do: Ft 0.953755 (mpmath).
    ASSERT_NE(MarkNamed(c, "2 shells"), nullptr);
    EXPECT_NEAR(MarkNamed(c, "2 shells")->at.y, 0.9537548543674677, 1e-12);
    ASSERT_NE(LineNamed(c, "floor"), nullptr);
    EXPECT_EQ(LineNamed(c, "floor")->points.front().y, 0.8);
    ASSERT_FALSE(c.areas.empty());
    EXPECT_EQ(c.areas[0].name, "steep region");
    EXPECT_TRUE(Inside(c.areas[0].points, point->at));
    EXPECT_FALSE(Inside(c.areas[0].points, {0.1, 0.99}));
    EXPECT_NE(c.description.find("in the steep region"), std::string::npos);
}

TEST(CorrectionFactorChart, CounterFlowHasNoFactor) {
    const ChartPicture c =
        CorrectionFactorChart(Case(120, 90, 30, 80, FlowArrangement::faCounterFlow));
    EXPECT_TRUE(c.marks.empty());
    ASSERT_EQ(c.notes.size(), 1u);
    EXPECT_NE(c.notes[0].find("no correction factor"), std::string::npos);
}

TEST(CorrectionFactorChart, SinglePassKindsDrawTheirFamily) {
    const ChartPicture c =
        CorrectionFactorChart(Case(120, 90, 30, 80, FlowArrangement::faCrossUnmixed));
    EXPECT_NE(LineNamed(c, "R 1"), nullptr);
    EXPECT_NE(MarkNamed(c, "case"), nullptr);
    for (const ChartLine& line : c.lines) {
        for (const ChartPoint& p : line.points) {
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << line.name;
        }
    }
}

// Temperatures at the ends of the doubles and cases without a factor give charts of finite
// numbers, drawn without fault.
TEST(CaseCharts, ExtremeCasesGiveFiniteCharts) {
    const CaseResult cases[] = {
        Case(1e308, -1e308, -1e308, 1e308, FlowArrangement::faCounterFlow),
        Case(1e308, -1e308, -1e308, 1e308, FlowArrangement::faCrossFlow),
        Case(35, 35, 35, 35, FlowArrangement::faCrossFlow),
        Case(50, 40, 30, 20, FlowArrangement::faCrossMixed),  // the cold stream cools: P < 0
    };
    for (const CaseResult& r : cases) {
        for (const ChartPicture& c : {TemperatureDutyChart(r), CorrectionFactorChart(r)}) {
            SCOPED_TRACE(c.title);
            const ChartLayout layout = LayOutChart(c, 320, 200);
            for (const ChartBox& b : layout.labelBoxes)
                EXPECT_TRUE(std::isfinite(b.left) && std::isfinite(b.top));
            RecordingCanvas canvas(clWhite, 320, 200);
            PaintChart(canvas, c, layout);
            EXPECT_EQ(ChartSvg(c, layout).find("nan"), std::string::npos);
            EXPECT_EQ(ChartSvg(c, layout).find("inf"), std::string::npos);
        }
    }
}

TEST(ChartSvg, EscapesTextAndClosesEveryElement) {
    EXPECT_EQ(MarkupEscaped("a<b & \"c\" 'd'>"), "a&lt;b &amp; &quot;c&quot; &#39;d&#39;&gt;");
    EXPECT_EQ(MarkupEscaped(std::string("x\x01y")), "x y");
    ChartPicture c;
    c.title = "<T & Q>";
    c.x = TickedAxis("x", "m", 0, 1);
    c.y = TickedAxis("y", "", 0, 1);
    c.labels.push_back({"a & b", {0.5, 0.5}, LabelSide::Right, clRed});
    const std::string svg = ChartSvg(c, LayOutChart(c, 300, 200));
    EXPECT_NE(svg.find("<title>&lt;T &amp; Q&gt;</title>"), std::string::npos);
    EXPECT_NE(svg.find(">a &amp; b</text>"), std::string::npos);
    EXPECT_NE(svg.find(">x [m]</text>"), std::string::npos);
    EXPECT_EQ(svg.find("& "), std::string::npos);
    EXPECT_EQ(svg.rfind("</svg>\n"), svg.size() - 7);
}

TEST(TickedAxis, StepsOfOneTwoOrFive) {
    struct Row {
        double min, max;
        std::vector<double> ticks;
        int decimals;
    };
    const Row rows[] = {
        {0, 1, {0, 0.2, 0.4, 0.6, 0.8, 1.0}, 1},
        {26, 104, {20, 40, 60, 80, 100, 120}, 0},
        {19.5, 20.5, {19.4, 19.6, 19.8, 20.0, 20.2, 20.4, 20.6}, 1},
        // A range wider than a double holds: its ends alone, no step of infinity.
        {-1e308, 1e308, {-1e308, 1e308}, 0},
    };
    for (const Row& row : rows) {
        const ChartAxis axis = TickedAxis("t", "", row.min, row.max);
        ASSERT_EQ(axis.ticks.size(), row.ticks.size()) << row.min;
        for (std::size_t i = 0; i < row.ticks.size(); ++i)
            EXPECT_NEAR(axis.ticks[i], row.ticks[i], 1e-9);
        EXPECT_EQ(axis.decimals, row.decimals);
        EXPECT_LE(axis.min, row.min);
        EXPECT_GE(axis.max, row.max);
    }
}

// Whether the colour is painted within a pixel of (x, y): an anti-aliased line's full colour
// may lie on the next pixel.
bool PaintedNear(const Canvas& canvas, double x, double y, TColor color) {
    const int cx = static_cast<int>(std::lround(x)), cy = static_cast<int>(std::lround(y));
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (canvas.ReadPixel(cx + dx, cy + dy) == color) return true;
        }
    }
    return false;
}

// The painted picture puts each mark's colour at its place.
TEST(PaintChart, MarksAtTheirPlaces) {
    const ChartPicture tq =
        TemperatureDutyChart(Case(100, 40, 30, 80, FlowArrangement::faCrossFlow, 1000.0));
    const ChartLayout tqLayout = LayOutChart(tq, 640, 400);
    RecordingCanvas canvas(clWhite, 640, 400);
    PaintChart(canvas, tq, tqLayout);
    // The hot line's middle, the cold line's middle.
    EXPECT_TRUE(PaintedNear(canvas, tqLayout.PixelX(500), tqLayout.PixelY(70), kHotColor));
    EXPECT_TRUE(PaintedNear(canvas, tqLayout.PixelX(500), tqLayout.PixelY(55), kColdColor));
    EXPECT_FALSE(PaintedNear(canvas, tqLayout.PixelX(500), tqLayout.PixelY(70), kColdColor));
    // Inside the cross, near (100, 45): the cross colour blended into white.
    const TColorBytes shade =
        ColorToBytes(canvas.ReadPixel(static_cast<int>(std::lround(tqLayout.PixelX(100))),
                                      static_cast<int>(std::lround(tqLayout.PixelY(45)))));
    EXPECT_EQ(shade.Red, 255);
    EXPECT_GT(shade.Green, 140);
    EXPECT_LT(shade.Blue, 200);

    const ChartPicture f = CorrectionFactorChart(
        Case(150, 90, 30, 92, FlowArrangement::faCrossFlow, std::nullopt, 0.8), 0.8);
    const ChartLayout fLayout = LayOutChart(f, 640, 400);
    RecordingCanvas fCanvas(clWhite, 640, 400);
    PaintChart(fCanvas, f, fLayout);
    const ChartMark* point = MarkNamed(f, "case");
    ASSERT_NE(point, nullptr);
    EXPECT_TRUE(PaintedNear(fCanvas, fLayout.PixelX(point->at.x), fLayout.PixelY(point->at.y),
                            kPointColor));
}

}  // namespace
}  // namespace kestrine

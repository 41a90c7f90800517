#pragma once

#include <optional>

#include "draw/chart.h"
#include "solve/case.h"

// The two charts that explain a case: the temperature-duty diagram and the correction-factor
// chart with the case's point, built as plain descriptions from what the pass left.
namespace kestrine {

// The steep region of the correction-factor chart: where Ft falls faster than this with P
// (|dFt/dP| above it). After Ahmad, Linnhoff and Smith, a design is judged by the slope as well
// as by Ft itself: beyond this slope a small error in P (a fouled surface, a flow off its
// design) moves Ft by more than twice as much, and the chart can no longer be read there.
inline constexpr double kSteepSlope = 2.0;

inline constexpr TColor kHotColor = RgbColor(208, 0, 0);
inline constexpr TColor kColdColor = RgbColor(0, 64, 208);
inline constexpr TColor kCrossColor = RgbColor(255, 140, 0);
inline constexpr TColor kApproachColor = RgbColor(0, 128, 0);
inline constexpr TColor kSteepColor = RgbColor(150, 150, 150);
inline constexpr TColor kFamilyColor = RgbColor(120, 120, 120);
inline constexpr TColor kCaseCurveColor = RgbColor(0, 0, 0);
inline constexpr TColor kShellsCurveColor = RgbColor(128, 0, 160);
inline constexpr TColor kFloorColor = RgbColor(0, 128, 0);
inline constexpr TColor kPointColor = RgbColor(230, 0, 120);

// The R values of the chart's family of curves; the case's own R is drawn besides.
inline constexpr double kFamilyR[] = {0.2, 0.4, 0.6, 0.8, 1.0, 1.5, 2.0, 3.0, 4.0};

// Hot and cold temperatures against the heat transferred: 0 to the duty where the case has one,
// else 0 to 1 of it; straight lines between the end temperatures, exact for counter- and
// parallel-flow; the smallest approach and a temperature cross marked.
ChartPicture TemperatureDutyChart(const CaseResult& r);

// Ft against P for the arrangement's family of R, the case's point, the floor ftMin, the steep
// region and, for shell-and-tube, the curve of the fewest shells that meets the floor.
ChartPicture CorrectionFactorChart(const CaseResult& r, double ftMin = kDefaultFtMin);

// dFt/dP of the arrangement at (P, R) by central differences; none where the factor does not
// exist on both sides.
std::optional<double> FactorSlope(FlowArrangement flow, double P, double R, int shells);

// The largest P the arrangement reaches at R with shells shell passes (its factor exists
// below it); 1 where it reaches every P below 1.
double FactorReach(FlowArrangement flow, double R, int shells);

}  // namespace kestrine

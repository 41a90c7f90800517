#pragma once

// Effectiveness-NTU models of the flow arrangements. The effectiveness is the duty over the
// largest duty the inlets allow, Cmin (hot inlet - cold inlet); NTU = UA / Cmin; the capacity
// ratio cr = Cmin / Cmax lies in [0, 1].

#include <array>
#include <optional>

namespace kestrine {

enum class FlowModel {
    fmCounter,
    fmParallel,
    fmCross,           // 1-2N shell and tube: N shell passes, an even number of tube passes each
    fmCrossUnmixed,    // single-pass cross-flow, neither stream mixed
    fmCrossHotMixed,   // single-pass cross-flow, the hot stream mixed
    fmCrossColdMixed,  // single-pass cross-flow, the cold stream mixed
    fmCrossMixed       // single-pass cross-flow, both streams mixed
};
inline constexpr std::array<FlowModel, 7> AllFlowModels = {
    FlowModel::fmCounter,      FlowModel::fmParallel,      FlowModel::fmCross,
    FlowModel::fmCrossUnmixed, FlowModel::fmCrossHotMixed, FlowModel::fmCrossColdMixed,
    FlowModel::fmCrossMixed};

// The stream with the smaller capacity rate: with one stream mixed it decides the formula.
enum class MinStream { msHot, msCold };

// The effectiveness at ntu >= 0 and cr in [0, 1]; shells >= 1 counts only for fmCross.
// Raises EMathError for arguments outside those ranges (NaN included) and, for fmCrossUnmixed,
// for ntu above CrossUnmixedNtuLimit, where its series grows too long.
double Effectiveness(FlowModel model, double ntu, double cr, MinStream minStream, int shells = 1);

inline constexpr double CrossUnmixedNtuLimit = 1e5;

// -ln(1 - eps) of Effectiveness's arrangement, from a form of 1 - eps of its own: exact where
// 1 - eps is far below what eps's rounding leaves, and where it is below the range of doubles.
// ntuCr is ntu cr and logCr ln cr, each computed from the capacity rates themselves, so that
// both hold where cr underflows. The arguments as Effectiveness's, ntu above 0; raises for
// others as it does.
double LogOneMinusEffectiveness(FlowModel model, double ntu, double cr, double ntuCr, double logCr,
                                MinStream minStream, int shells = 1);

// The NTU that gives effectiveness eps, the smaller one where two do (both streams mixed: its
// effectiveness passes through a maximum). Nothing where the arrangement cannot reach eps.
// eps = 0 gives 0. Raises EMathError for arguments outside the ranges of Effectiveness.
std::optional<double> NtuOfEffectiveness(FlowModel model, double eps, double cr,
                                         MinStream minStream, int shells = 1);

// The LMTD correction factor NTU(counter-flow) / NTU(model) at the same duty, with
// P = (C2 - C1) / (H1 - C1) and R = (H1 - H2) / (C2 - C1) = Ccold / Chot. As CrossFlowFactor:
// 0 where no factor exists (P >= 1, P beyond what the arrangement reaches, shells < 1, NaN or
// negative arguments), 1 where one stream keeps its temperature (P = 0, R = 0, R infinite).
// Never raises.
double FlowCorrectionFactor(FlowModel model, double P, double R, int shells = 1);

// Whether the model reaches P at R, but only at an NTU above CrossUnmixedNtuLimit, where
// FlowCorrectionFactor gives none: both unmixed reaches every effectiveness below 1 in the
// end. False wherever a factor exists or none ever would. Never raises.
bool FactorBeyondNtuLimit(FlowModel model, double P, double R);

}  // namespace kestrine

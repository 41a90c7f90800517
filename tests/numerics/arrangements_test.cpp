/*
 * Checks heat exchanger relations for several flow arrangements against reference values:
 * effectiveness from NTU, NTU back from effectiveness, and the correction factor F from P and R.
 * Three tables of cases drive three table tests, each row feeding one call whose result is
 * compared by relative error and reported with the inputs that produced it. The remaining tests
 * need no table: they check when a missing factor is blamed on the series limit, agreement with
 * CrossFlowFactor, the ceiling of 1 on effectiveness, and the handling of arguments outside the
 * domain. Refusals differ by function, and callers depend on that: Effectiveness throws,
 * NtuOfEffectiveness throws on NaN but returns an empty result for an unreachable effectiveness,
 * and FlowCorrectionFactor returns 0.
 */
#include "numerics/arrangements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>

#include "numerics/exception.h"
#include "numerics/lmtd.h"
#include "tests/numerics/rel_close.h"

namespace kestrine {
namespace {

// Stands for an undefined input in the domain tests. Each ordered comparison with NaN is false, so
// a guard written as x < 0 or x > 1 lets it through; the tests that pass it make sure it is caught
// all the same.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Infinite NTU has a mathematical limit for these formulas, such as 1 / (1 + c) for parallel flow,
// yet it counts as an invalid argument here and has to raise.
constexpr double kInf = std::numeric_limits<double>::infinity();
// Default relative tolerance of the table tests. It has to be relative: at NTU 1e-6 the
// counter-flow effectiveness is 9.999995e-7 for c = 0 and 9.99999e-7 for c = 1, a gap of 5e-13, so
// an absolute bound of 1e-12 could not even tell the two ratios apart.
constexpr double kBound = 1e-12;

// One reference row, shared by the effectiveness table and the NTU table. The two use it in
// opposite directions: argument and expected swap meaning, while the other fields keep theirs.
// Rows are filled by position, so changing the order of the fields changes what every row says.
struct ModelCase {
    // Chooses the formula. Failure messages print it as the enumerator's integer value, so
    // reordering FlowModel changes the numbers seen in test output.
    FlowModel model;
    // Says which stream has the smaller capacity rate. By the formulas below it matters when just
    // one stream is mixed: hot mixed with hot Cmin uses the "Cmin mixed" expression, cold mixed
    // with hot Cmin the "Cmax mixed" one. At NTU 1 and c = 0.5 these give 0.5448 and 0.5420.
    MinStream minStream;
    // The N of the 1-2N formula. More shells raise the ceiling: at c = 1 and large NTU one shell
    // tends to e1 = 2 / (2 + sqrt 2) = 0.5858, and three shells to 3 e1 / (1 + 2 e1) = 0.8093.
    // That is why effectiveness 0.7 at c = 1 has no NTU with one shell but 2.6234 with three.
    int shells;
    // In the effectiveness table this is the NTU and expected is the effectiveness; in the NTU
    // table it is the other way round.
    double argument;  // NTU, or the effectiveness
    // Cmin/Cmax, so from 0 to 1. The ends are special: at 0 every formula reduces to 1 - e^{-x},
    // and at 1 the general counter-flow formula becomes 0/0 and needs its own expression. The
    // values 1e-9 and 0.999 sit close to those ends, where a formula that divides by c or by 1 - c
    // loses digits to cancellation.
    double cr;
    // Reference result, held wider than the double under test on platforms where long double has
    // more precision. In the NTU table a negative value is a marker for "never reached" and not a
    // number to compare.
    long double expected;
};

// 40-digit mpmath values at the doubles nearest the arguments, x = NTU, c = Cmin/Cmax:
//   counter   (1 - e^{-x(1-c)}) / (1 - c e^{-x(1-c)}), x/(1+x) at c = 1
//   parallel  (1 - e^{-x(1+c)}) / (1 + c)
//   1-2N      e1 = 2 / (1 + c + S coth(x S / 2N)), S = sqrt(1 + c^2); Q = ((1 - c e1)/(1 - e1))^N,
//             eps = (Q - 1)/(Q - c) (N e1 / (1 + (N-1) e1) at c = 1), at 700 digits where
//             1 - e1 needs them
//   unmixed   1/(c x) sum_{n>=0} P(n+1, x) P(n+1, c x), P = mpmath's regularized gammainc
//   Cmin mixed (hot mixed, hot Cmin)    1 - exp(-(1 - e^{-c x}) / c)
//   Cmax mixed (cold mixed, hot Cmin)   (1 - exp(-c (1 - e^{-x}))) / c
//   both mixed 1 / (1/(1 - e^{-x}) + c/(1 - e^{-c x}) - 1/x)
//   and 1 - e^{-x} at c = 0 for all of them.
const ModelCase kEffectiveness[] = {
    {FlowModel::fmCounter, MinStream::msHot, 1, 1e-6, 0, 9.999995000001666213731571e-7},
    {FlowModel::fmCounter, MinStream::msHot, 1, 1e-6, 1e-9, 9.999995000001661213738238e-7},
    {FlowModel::fmCounter, MinStream::msHot, 1, 1e-6, 0.25, 9.999993750003437045626216e-7},
    {FlowModel::fmCounter, MinStream::msHot, 1, 1e-6, 0.5, 9.999992500005416210242217e-7},
    {FlowModel::fmCounter, MinStream::msHot, 1, 1e-6, 0.999, 9.999990005009989539163698e-7},
    {FlowModel::fmCounter, MinStream::msHot, 1, 1e-6, 1, 9.999990000009999537482033e-7},
    {FlowModel::fmCounter, MinStream::msHot, 1, 0.001, 0, 9.995001666250083527405183e-4},
    {FlowModel::fmCounter, MinStream::msHot, 1, 0.001, 1e-9, 9.995001666245090189490684e-4},
    {FlowModel::fmCounter, MinStream::msHot, 1, 0.001, 0.25, 9.993753435645533845285191e-4},
    {FlowModel::fmCounter, MinStream::msHot, 1, 0.001, 0.5, 9.992505412763232551767941e-4},
    {FlowModel::fmCounter, MinStream::msHot, 1, 0.001, 0.999, 9.990014980026631088941666e-4},
    {FlowModel::fmCounter, MinStream::msHot, 1, 0.001, 1, 9.990009990009990217741117e-4},
    {FlowModel::fmCounter, MinStream::msHot, 1, 0.1, 0, 9.516258196404043185860762e-2},
    {FlowModel::fmCounter, MinStream::msHot, 1, 0.1, 1e-9, 9.516258195966335501311531e-2},
    {FlowModel::fmCounter, MinStream::msHot, 1, 0.1, 0.25, 9.407614676692241731497884e-2},
    {FlowModel::fmCounter, MinStream::msHot, 1, 0.1, 0.5, 9.300523229509540471789347e-2},
    {FlowModel::fmCounter, MinStream::msHot, 1, 0.1, 0.999, 9.091322325945632590616071e-2},
    {FlowModel::fmCounter, MinStream::msHot, 1, 0.1, 1, 9.090909090909091367860754e-2},
    {FlowModel::fmCounter, MinStream::msHot, 1, 1, 0, 6.321205588285576784044762e-1},
    {FlowModel::fmCounter, MinStream::msHot, 1, 1, 1e-9, 6.321205586932223951666809e-1},
    {FlowModel::fmCounter, MinStream::msHot, 1, 1, 0.25, 5.982860239279826428988985e-1},
    {FlowModel::fmCounter, MinStream::msHot, 1, 1, 0.5, 5.64733401606416147337827e-1},
    {FlowModel::fmCounter, MinStream::msHot, 1, 1, 0.999, 5.001250104140617622747017e-1},
    {FlowModel::fmCounter, MinStream::msHot, 1, 1, 1, 5.0e-1},
    {FlowModel::fmCounter, MinStream::msHot, 1, 2.5, 0, 9.179150013761012048304713e-1},
    {FlowModel::fmCounter, MinStream::msHot, 1, 2.5, 1e-9, 9.179150012462357598167297e-1},
    {FlowModel::fmCounter, MinStream::msHot, 1, 2.5, 0.25, 8.803984000162776168525898e-1},
    {FlowModel::fmCounter, MinStream::msHot, 1, 2.5, 0.5, 8.327950983841690977848692e-1},
    {FlowModel::fmCounter, MinStream::msHot, 1, 2.5, 0.999, 7.145408010984984718271058e-1},
    {FlowModel::fmCounter, MinStream::msHot, 1, 2.5, 1, 7.142857142857142857142857e-1},
    {FlowModel::fmCounter, MinStream::msHot, 1, 10, 0, 9.999546000702375151484644e-1},
    {FlowModel::fmCounter, MinStream::msHot, 1, 10, 1e-9, 9.999546000698289137176324e-1},
    {FlowModel::fmCounter, MinStream::msHot, 1, 10, 0.25, 9.995851293577721624599895e-1},
    {FlowModel::fmCounter, MinStream::msHot, 1, 10, 0.5, 9.96619638150969015791272e-1},
    {FlowModel::fmCounter, MinStream::msHot, 1, 10, 0.999, 9.095036308154350620157369e-1},
    {FlowModel::fmCounter, MinStream::msHot, 1, 10, 1, 9.090909090909090909090909e-1},
    {FlowModel::fmCounter, MinStream::msHot, 1, 100, 0, 1.0},
    {FlowModel::fmCounter, MinStream::msHot, 1, 100, 1e-9, 1.0},
    {FlowModel::fmCounter, MinStream::msHot, 1, 100, 0.25, 1.0},
    {FlowModel::fmCounter, MinStream::msHot, 1, 100, 0.5, 9.999999999999999999999036e-1},
    {FlowModel::fmCounter, MinStream::msHot, 1, 100, 0.999, 9.905812248954323632204055e-1},
    {FlowModel::fmCounter, MinStream::msHot, 1, 100, 1, 9.90099009900990099009901e-1},
    {FlowModel::fmCounter, MinStream::msHot, 1, 1000, 0, 1.0},
    {FlowModel::fmCounter, MinStream::msHot, 1, 1000, 1e-9, 1.0},
    {FlowModel::fmCounter, MinStream::msHot, 1, 1000, 0.25, 1.0},
    {FlowModel::fmCounter, MinStream::msHot, 1, 1000, 0.5, 1.0},
    {FlowModel::fmCounter, MinStream::msHot, 1, 1000, 0.999, 9.99418361793018962080379e-1},
    {FlowModel::fmCounter, MinStream::msHot, 1, 1000, 1, 9.99000999000999000999001e-1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 1e-6, 0, 9.999995000001666213731571e-7},
    {FlowModel::fmParallel, MinStream::msHot, 1, 1e-6, 1e-9, 9.999995000001661213734904e-7},
    {FlowModel::fmParallel, MinStream::msHot, 1, 1e-6, 0.25, 9.999993750002603713334549e-7},
    {FlowModel::fmParallel, MinStream::msHot, 1, 1e-6, 0.5, 9.999992500003749546075547e-7},
    {FlowModel::fmParallel, MinStream::msHot, 1, 1e-6, 0.999, 9.999990005006659545820359e-7},
    {FlowModel::fmParallel, MinStream::msHot, 1, 1e-6, 1, 9.999990000006666210815358e-7},
    {FlowModel::fmParallel, MinStream::msHot, 1, 0.001, 0, 9.995001666250083527405183e-4},
    {FlowModel::fmParallel, MinStream::msHot, 1, 0.001, 1e-9, 9.995001666245086859488851e-4},
    {FlowModel::fmParallel, MinStream::msHot, 1, 0.001, 0.25, 9.99375260335306819938298e-4},
    {FlowModel::fmParallel, MinStream::msHot, 1, 0.001, 0.5, 9.992503748594171977408647e-4},
    {FlowModel::fmParallel, MinStream::msHot, 1, 0.001, 0.999, 9.99001165667466126696367e-4},
    {FlowModel::fmParallel, MinStream::msHot, 1, 0.001, 1, 9.990006663334666430100074e-4},
    {FlowModel::fmParallel, MinStream::msHot, 1, 0.1, 0, 9.516258196404043185860762e-2},
    {FlowModel::fmParallel, MinStream::msHot, 1, 0.1, 1e-9, 9.51625819593615916983178e-2},
    {FlowModel::fmParallel, MinStream::msHot, 1, 0.1, 0.25, 9.400247793232368260692819e-2},
    {FlowModel::fmParallel, MinStream::msHot, 1, 0.1, 0.5, 9.286134904996146662519989e-2},
    {FlowModel::fmParallel, MinStream::msHot, 1, 0.1, 0.999, 9.063900437864938885002917e-2},
    {FlowModel::fmParallel, MinStream::msHot, 1, 0.1, 1, 9.063462346100907520990091e-2},
    {FlowModel::fmParallel, MinStream::msHot, 1, 1, 0, 6.321205588285576784044762e-1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 1, 1e-9, 6.321205585643165608276623e-1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 1, 0.25, 5.707961625118479197400917e-1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 1, 0.5, 5.17913226567713447377813e-1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 1, 0.999, 4.324808973436456011675869e-1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 1, 1, 4.323323583816936540530003e-1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 2.5, 0, 9.179150013761012048304713e-1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 2.5, 1e-9, 9.179150006633987004703039e-1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 2.5, 0.25, 7.648504531012740661386019e-1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 2.5, 0.5, 6.509881694293272611758992e-1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 2.5, 0.999, 4.968710290444095739603865e-1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 2.5, 1, 4.96631026500457266451682e-1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 10, 0, 9.999546000702375151484644e-1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 10, 1e-9, 9.999545990707369153730823e-1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 10, 0.25, 7.999970186774623370632057e-1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 10, 0.5, 6.666664627317863321161411e-1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 10, 0.999, 5.002501240210762579860469e-1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 10, 1, 4.999999989694231887807211e-1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 100, 0, 1.0},
    {FlowModel::fmParallel, MinStream::msHot, 1, 100, 1e-9, 9.999999990000000009999999e-1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 100, 0.25, 8.0e-1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 100, 0.5, 6.666666666666666666666667e-1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 100, 0.999, 5.002501250625312658550832e-1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 100, 1, 5.0e-1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 1000, 0, 1.0},
    {FlowModel::fmParallel, MinStream::msHot, 1, 1000, 1e-9, 9.999999990000000009999999e-1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 1000, 0.25, 8.0e-1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 1000, 0.5, 6.666666666666666666666667e-1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 1000, 0.999, 5.002501250625312658550832e-1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 1000, 1, 5.0e-1},
    {FlowModel::fmCross, MinStream::msHot, 1, 1e-6, 0, 9.999995000001666213731571e-7},
    {FlowModel::fmCross, MinStream::msHot, 1, 1e-6, 1e-9, 9.999995000001661213736571e-7},
    {FlowModel::fmCross, MinStream::msHot, 1, 1e-6, 0.25, 9.999993750003020379480382e-7},
    {FlowModel::fmCross, MinStream::msHot, 1, 1e-6, 0.5, 9.999992500004582878158882e-7},
    {FlowModel::fmCross, MinStream::msHot, 1, 1e-6, 0.999, 9.999990005008324542492028e-7},
    {FlowModel::fmCross, MinStream::msHot, 1, 1e-6, 1, 9.999990000008332874148695e-7},
    {FlowModel::fmCross, MinStream::msHot, 1, 0.001, 0, 9.995001666250083527405183e-4},
    {FlowModel::fmCross, MinStream::msHot, 1, 0.001, 1e-9, 9.995001666245088524489767e-4},
    {FlowModel::fmCross, MinStream::msHot, 1, 0.001, 0.25, 9.993753019499280225855105e-4},
    {FlowModel::fmCross, MinStream::msHot, 1, 0.001, 0.5, 9.992504580678619108112334e-4},
    {FlowModel::fmCross, MinStream::msHot, 1, 0.001, 0.999, 9.990013318350314451414076e-4},
    {FlowModel::fmCross, MinStream::msHot, 1, 0.001, 1, 9.990008326671995933403013e-4},
    {FlowModel::fmCross, MinStream::msHot, 1, 0.1, 0, 9.516258196404043185860762e-2},
    {FlowModel::fmCross, MinStream::msHot, 1, 0.1, 1e-9, 9.516258195951247335571626e-2},
    {FlowModel::fmCross, MinStream::msHot, 1, 0.1, 0.25, 9.403929485359566782694612e-2},
    {FlowModel::fmCross, MinStream::msHot, 1, 0.1, 0.5, 9.29332229964450152241116e-2},
    {FlowModel::fmCross, MinStream::msHot, 1, 0.1, 0.999, 9.077586110455581719880858e-2},
    {FlowModel::fmCross, MinStream::msHot, 1, 0.1, 1, 9.077160399818509091493616e-2},
    {FlowModel::fmCross, MinStream::msHot, 1, 1, 0, 6.321205588285576784044762e-1},
    {FlowModel::fmCross, MinStream::msHot, 1, 1, 1e-9, 6.321205586287694779885308e-1},
    {FlowModel::fmCross, MinStream::msHot, 1, 1, 0.25, 5.841079256577802923013434e-1},
    {FlowModel::fmCross, MinStream::msHot, 1, 1, 0.5, 5.399395561060546386751233e-1},
    {FlowModel::fmCross, MinStream::msHot, 1, 1, 0.999, 4.628115114088313866322395e-1},
    {FlowModel::fmCross, MinStream::msHot, 1, 1, 1, 4.626709940615494871166969e-1},
    {FlowModel::fmCross, MinStream::msHot, 1, 2.5, 0, 9.179150013761012048304713e-1},
    {FlowModel::fmCross, MinStream::msHot, 1, 2.5, 1e-9, 9.179150009548172300024695e-1},
    {FlowModel::fmCross, MinStream::msHot, 1, 2.5, 0.25, 8.162078615359111269216203e-1},
    {FlowModel::fmCross, MinStream::msHot, 1, 2.5, 0.5, 7.237007381981052325396335e-1},
    {FlowModel::fmCross, MinStream::msHot, 1, 2.5, 0.999, 5.718333346280565609264617e-1},
    {FlowModel::fmCross, MinStream::msHot, 1, 2.5, 1, 5.715727176453906499994845e-1},
    {FlowModel::fmCross, MinStream::msHot, 1, 10, 0, 9.999546000702375151484644e-1},
    {FlowModel::fmCross, MinStream::msHot, 1, 10, 1e-9, 9.99954599570282914047843e-1},
    {FlowModel::fmCross, MinStream::msHot, 1, 10, 0.25, 8.768679225734376561776819e-1},
    {FlowModel::fmCross, MinStream::msHot, 1, 10, 0.5, 7.639229232543130525497783e-1},
    {FlowModel::fmCross, MinStream::msHot, 1, 10, 0.999, 5.860790942703740771869567e-1},
    {FlowModel::fmCross, MinStream::msHot, 1, 10, 1, 5.857860875671270927568335e-1},
    {FlowModel::fmCross, MinStream::msHot, 1, 100, 0, 1.0},
    {FlowModel::fmCross, MinStream::msHot, 1, 100, 1e-9, 9.999999995e-1},
    {FlowModel::fmCross, MinStream::msHot, 1, 100, 0.25, 8.768943743823394501785901e-1},
    {FlowModel::fmCross, MinStream::msHot, 1, 100, 0.5, 7.639320225002103035908263e-1},
    {FlowModel::fmCross, MinStream::msHot, 1, 100, 0.999, 5.860794469899646682153235e-1},
    {FlowModel::fmCross, MinStream::msHot, 1, 100, 1, 5.857864376269049511983113e-1},
    {FlowModel::fmCross, MinStream::msHot, 1, 1000, 0, 1.0},
    {FlowModel::fmCross, MinStream::msHot, 1, 1000, 1e-9, 9.999999995e-1},
    {FlowModel::fmCross, MinStream::msHot, 1, 1000, 0.25, 8.768943743823394501785901e-1},
    {FlowModel::fmCross, MinStream::msHot, 1, 1000, 0.5, 7.639320225002103035908263e-1},
    {FlowModel::fmCross, MinStream::msHot, 1, 1000, 0.999, 5.860794469899646682153235e-1},
    {FlowModel::fmCross, MinStream::msHot, 1, 1000, 1, 5.857864376269049511983113e-1},
    {FlowModel::fmCross, MinStream::msCold, 3, 1e-6, 0, 9.999995000001666213731571e-7},
    {FlowModel::fmCross, MinStream::msCold, 3, 1e-6, 1e-9, 9.999995000001661213738052e-7},
    {FlowModel::fmCross, MinStream::msCold, 3, 1e-6, 0.25, 9.99999375000339074938779e-7},
    {FlowModel::fmCross, MinStream::msCold, 3, 1e-6, 0.5, 9.999992500005323617788513e-7},
    {FlowModel::fmCross, MinStream::msCold, 3, 1e-6, 0.999, 9.999990005009804539533513e-7},
    {FlowModel::fmCross, MinStream::msCold, 3, 1e-6, 1, 9.999990000009814352667218e-7},
    {FlowModel::fmCross, MinStream::msCold, 3, 0.001, 0, 9.995001666250083527405183e-4},
    {FlowModel::fmCross, MinStream::msCold, 3, 0.001, 1e-9, 9.99500166624509000449059e-4},
    {FlowModel::fmCross, MinStream::msCold, 3, 0.001, 0.25, 9.99375338940706032289248e-4},
    {FlowModel::fmCross, MinStream::msCold, 3, 0.001, 0.5, 9.992505320309379427862152e-4},
    {FlowModel::fmCross, MinStream::msCold, 3, 0.001, 0.999, 9.990014795395896477208271e-4},
    {FlowModel::fmCross, MinStream::msCold, 3, 0.001, 1, 9.990009805194624690775694e-4},
    {FlowModel::fmCross, MinStream::msCold, 3, 0.1, 0, 9.516258196404043185860762e-2},
    {FlowModel::fmCross, MinStream::msCold, 3, 0.1, 1e-9, 9.516258195964659783370736e-2},
    {FlowModel::fmCross, MinStream::msCold, 3, 0.1, 0.25, 9.407205140415660993074283e-2},
    {FlowModel::fmCross, MinStream::msCold, 3, 0.1, 0.5, 9.299722545530166139079885e-2},
    {FlowModel::fmCross, MinStream::msCold, 3, 0.1, 0.999, 9.089793575009274877252391e-2},
    {FlowModel::fmCross, MinStream::msCold, 3, 0.1, 1, 9.089378949103830442876356e-2},
    {FlowModel::fmCross, MinStream::msCold, 3, 1, 0, 6.321205588285576784044762e-1},
    {FlowModel::fmCross, MinStream::msCold, 3, 1, 1e-9, 6.321205586863718649648019e-1},
    {FlowModel::fmCross, MinStream::msCold, 3, 1, 0.25, 5.967048099803746902490154e-1},
    {FlowModel::fmCross, MinStream::msCold, 3, 1, 0.5, 5.618567263487354867206011e-1},
    {FlowModel::fmCross, MinStream::msCold, 3, 1, 0.999, 4.955568394255879958311685e-1},
    {FlowModel::fmCross, MinStream::msCold, 3, 1, 1, 4.954295896279536166804066e-1},
    {FlowModel::fmCross, MinStream::msCold, 3, 2.5, 0, 9.179150013761012048304713e-1},
    {FlowModel::fmCross, MinStream::msCold, 3, 2.5, 1e-9, 9.179150012216458421263717e-1},
    {FlowModel::fmCross, MinStream::msCold, 3, 2.5, 0.25, 8.735623189240181962605432e-1},
    {FlowModel::fmCross, MinStream::msCold, 3, 2.5, 0.5, 8.188656011527116689723022e-1},
    {FlowModel::fmCross, MinStream::msCold, 3, 2.5, 0.999, 6.921781350471388573196983e-1},
    {FlowModel::fmCross, MinStream::msCold, 3, 2.5, 1, 6.919175649166914812544894e-1},
    {FlowModel::fmCross, MinStream::msCold, 3, 10, 0, 9.999546000702375151484644e-1},
    {FlowModel::fmCross, MinStream::msCold, 3, 10, 1e-9, 9.999546000683763916838254e-1},
    {FlowModel::fmCross, MinStream::msCold, 3, 10, 0.25, 9.949354389315466814125641e-1},
    {FlowModel::fmCross, MinStream::msCold, 3, 10, 0.5, 9.663396815125055383639239e-1},
    {FlowModel::fmCross, MinStream::msCold, 3, 10, 0.999, 8.068688543814950383064973e-1},
    {FlowModel::fmCross, MinStream::msCold, 3, 10, 1, 8.064722456457662095078905e-1},
    {FlowModel::fmCross, MinStream::msCold, 3, 100, 0, 1.0},
    {FlowModel::fmCross, MinStream::msCold, 3, 100, 1e-9, 1.0},
    {FlowModel::fmCross, MinStream::msCold, 3, 100, 0.25, 9.970573358140941258082325e-1},
    {FlowModel::fmCross, MinStream::msCold, 3, 100, 0.5, 9.71337296129086517046829e-1},
    {FlowModel::fmCross, MinStream::msCold, 3, 100, 0.999, 8.0966103535297170468961e-1},
    {FlowModel::fmCross, MinStream::msCold, 3, 100, 1, 8.092564301694538149163098e-1},
    {FlowModel::fmCross, MinStream::msCold, 3, 1000, 0, 1.0},
    {FlowModel::fmCross, MinStream::msCold, 3, 1000, 1e-9, 1.0},
    {FlowModel::fmCross, MinStream::msCold, 3, 1000, 0.25, 9.970573358140941912095681e-1},
    {FlowModel::fmCross, MinStream::msCold, 3, 1000, 0.5, 9.713372961290865299589229e-1},
    {FlowModel::fmCross, MinStream::msCold, 3, 1000, 0.999, 8.096610353529717046906746e-1},
    {FlowModel::fmCross, MinStream::msCold, 3, 1000, 1, 8.09256430169453814917349e-1},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 1e-6, 0, 9.999995000001666213731571e-7},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 1e-6, 1e-9, 9.999995000001661213736571e-7},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 1e-6, 0.25, 9.999993750003020379610591e-7},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 1e-6, 0.5, 9.999992500004582878471381e-7},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 1e-6, 0.999, 9.99999000500832454332411e-7},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 1e-6, 1, 9.999990000008332874982027e-7},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 0.001, 0, 9.995001666250083527405183e-4},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 0.001, 1e-9, 9.995001666245088524906017e-4},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 0.001, 0.25, 9.993753019629315516572932e-4},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 0.001, 0.5, 9.992504580990609191060387e-4},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 0.001, 0.999, 9.990013319180570968265266e-4},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 0.001, 1, 9.990008327503498375268506e-4},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 0.1, 0, 9.516258196404043185860762e-2},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 0.1, 1e-9, 9.516258195951624476857108e-2},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 0.1, 0.25, 9.404043644661135171190416e-2},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 0.1, 0.5, 9.293588396965954262223692e-2},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 0.1, 0.999, 9.078257257096020741768787e-2},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 0.1, 1, 9.07783248368585551009488e-2},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 1, 0, 6.321205588285576784044762e-1},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 1, 1e-9, 6.321205586446179578494117e-1},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 1, 0.25, 5.880113263793369867678519e-1},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 1, 0.5, 5.474898338811400533928997e-1},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 1, 0.999, 4.763528875912740111012173e-1},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 1, 1, 4.762223881973913013081105e-1},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 2.5, 0, 9.179150013761012048304713e-1},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 2.5, 1e-9, 9.179150011195855840773468e-1},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 2.5, 0.25, 8.513319017063680422470311e-1},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 2.5, 0.5, 7.828419897975647298531918e-1},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 2.5, 0.999, 6.527312170562201336666514e-1},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 2.5, 1, 6.524869204461292900002263e-1},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 10, 0, 9.999546000702375151484644e-1},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 10, 1e-9, 9.999546000679675186300735e-1},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 10, 0.25, 9.94598348355396762598393e-1},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 10, 0.5, 9.670959490157230071084364e-1},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 10, 0.999, 8.230809994483586064280084e-1},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 10, 1, 8.227134659318853130477253e-1},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 100, 0, 1.0},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 100, 1e-9, 1.0},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 100, 0.25, 9.999999999999582533309825e-1},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 100, 0.5, 9.99999105441603513956274e-1},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 100, 0.999, 9.44073115180242665655154e-1},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 100, 1, 9.436163366560551665072028e-1},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 1000, 0, 1.0},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 1000, 1e-9, 1.0},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 1000, 0.25, 1.0},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 1000, 0.5, 1.0},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 1000, 0.999, 9.82642516723350795288029e-1},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 1000, 1, 9.821598740206160929351967e-1},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 1e-6, 0, 9.999995000001666213731571e-7},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 1e-6, 1e-9, 9.999995000001661213736571e-7},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 1e-6, 0.25, 9.999993750003020379584549e-7},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 1e-6, 0.5, 9.999992500004582878367215e-7},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 1e-6, 0.999, 9.999990005008324542908277e-7},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 1e-6, 1, 9.999990000008332874565361e-7},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 0.001, 0, 9.995001666250083527405183e-4},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 0.001, 1e-9, 9.995001666245088524906017e-4},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 0.001, 0.25, 9.993753019603306379431515e-4},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 0.001, 0.5, 9.99250458088659863906468e-4},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 0.001, 0.999, 9.990013318765567487674492e-4},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 0.001, 1, 9.990008327087664056712279e-4},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 0.1, 0, 9.516258196404043185860762e-2},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 0.1, 1e-9, 9.516258195951624476856731e-2},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 0.1, 0.25, 9.404020643427930015972118e-2},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 0.1, 0.5, 9.293498584332513624381657e-2},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 0.1, 0.999, 9.077915540104380247316632e-2},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 0.1, 1, 9.077490115147128868619626e-2},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 1, 0, 6.321205588285576784044762e-1},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 1, 1e-9, 6.321205586446179578340834e-1},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 1, 0.25, 5.872019826321922202685622e-1},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 1, 0.5, 5.447637120146873402879566e-1},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 1, 0.999, 4.686768532738938939903647e-1},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 1, 1, 4.685363946133843271830852e-1},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 2.5, 0, 9.179150013761012048304713e-1},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 2.5, 1e-9, 9.179150011195855839437449e-1},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 2.5, 0.25, 8.441644954261023020900906e-1},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 2.5, 0.5, 7.599697702498048810822455e-1},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 2.5, 0.999, 6.00933879511016129838196e-1},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 2.5, 1, 6.006491804360615843376105e-1},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 10, 0, 9.999546000702375151484644e-1},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 10, 1e-9, 9.999546000679675186111569e-1},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 10, 0.25, 9.745657860513651545351494e-1},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 10, 0.5, 8.628286090219351603848658e-1},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 10, 0.999, 6.32471752336339997868975e-1},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 10, 1, 6.321038567486336738226001e-1},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 100, 0, 1.0},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 100, 1e-9, 1.0},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 100, 0.25, 9.816843611102483534473029e-1},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 100, 0.5, 8.646647167633873081059483e-1},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 100, 0.999, 6.324886222707475603346832e-1},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 100, 1, 6.321205588285576784044762e-1},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 1000, 0, 1.0},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 1000, 1e-9, 1.0},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 1000, 0.25, 9.81684361111265819706282e-1},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 1000, 0.5, 8.646647167633873081060005e-1},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 1000, 0.999, 6.324886222707475603346832e-1},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 1000, 1, 6.321205588285576784044762e-1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 1e-6, 0, 9.999995000001666213731571e-7},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 1e-6, 1e-9, 9.999995000001661213736571e-7},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 1e-6, 0.25, 9.999993750003020379506424e-7},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 1e-6, 0.5, 9.999992500004582878263048e-7},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 1e-6, 0.999, 9.999990005008324542907861e-7},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 1e-6, 1, 9.999990000008332874565361e-7},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 0.001, 0, 9.995001666250083527405183e-4},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 0.001, 1e-9, 9.995001666245088524489767e-4},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 0.001, 0.25, 9.993753019525278964757424e-4},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 0.001, 0.5, 9.992504580782588081871912e-4},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 0.001, 0.999, 9.990013318765152068747348e-4},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 0.001, 1, 9.990008327087664056712279e-4},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 0.1, 0, 9.516258196404043185860762e-2},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 0.1, 1e-9, 9.516258195951247335571989e-2},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 0.1, 0.25, 9.403951612093050423056713e-2},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 0.1, 0.5, 9.293408729689816070686948e-2},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 0.1, 0.999, 9.077915197839263216286139e-2},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 0.1, 1, 9.077490115147128868619626e-2},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 1, 0, 6.321205588285576784044762e-1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 1, 1e-9, 6.321205586287694779997089e-1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 1, 0.25, 5.847038097042893849391728e-1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 1, 0.5, 5.419689915689506532491194e-1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 1, 0.999, 4.686690083479645182369254e-1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 1, 1, 4.685363946133843271830852e-1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 2.5, 0, 9.179150013761012048304713e-1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 2.5, 1e-9, 9.179150009548172300837283e-1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 2.5, 0.25, 8.202085566923040132915249e-1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 2.5, 0.5, 7.361157971333949524679027e-1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 2.5, 0.999, 6.008833253617445946757453e-1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 2.5, 1, 6.006491804360615843376105e-1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 10, 0, 9.999546000702375151484644e-1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 10, 1e-9, 9.99954599570282914214294e-1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 10, 0.25, 8.847615100128758509986322e-1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 10, 0.5, 7.869111438128428241555903e-1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 10, 0.999, 6.323681614766254486029454e-1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 10, 1, 6.321038567486336738226001e-1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 100, 0, 1.0},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 100, 1e-9, 9.999999995000000001666666e-1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 100, 0.25, 8.847968677143805270193189e-1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 100, 0.5, 7.869386805747331527924009e-1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 100, 0.999, 6.323848802666036827075664e-1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 100, 1, 6.321205588285576784044762e-1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 1000, 0, 1.0},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 1000, 1e-9, 9.999999995000000001666666e-1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 1000, 0.25, 8.847968677143805270193189e-1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 1000, 0.5, 7.869386805747331527924009e-1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 1000, 0.999, 6.323848802666036827075664e-1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 1000, 1, 6.321205588285576784044762e-1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 1e-6, 0, 9.999995000001666213731571e-7},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 1e-6, 1e-9, 9.999995000001661213736571e-7},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 1e-6, 0.25, 9.999993750003020379480382e-7},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 1e-6, 0.5, 9.999992500004582878158882e-7},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 1e-6, 0.999, 9.999990005008324542492028e-7},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 1e-6, 1, 9.999990000008332874148695e-7},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 0.001, 0, 9.995001666250083527405183e-4},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 0.001, 1e-9, 9.995001666245088524489767e-4},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 0.001, 0.25, 9.993753019499278491912472e-4},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 0.001, 0.5, 9.992504580678612174074602e-4},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 0.001, 0.999, 9.990013318350286784509059e-4},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 0.001, 1, 9.990008326671968211108781e-4},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 0.1, 0, 9.516258196404043185860762e-2},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 0.1, 1e-9, 9.516258195951247335571624e-2},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 0.1, 0.25, 9.403929331886750164132535e-2},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 0.1, 0.5, 9.293321700149415463296019e-2},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 0.1, 0.999, 9.077583827700643886900991e-2},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 0.1, 1, 9.077158112707369280604834e-2},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 1, 0, 6.321205588285576784044762e-1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 1, 1e-9, 6.321205586287694779874593e-1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 1, 0.25, 5.840508709575379939554726e-1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 1, 0.5, 5.397458746913321228010657e-1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 1, 0.999, 4.62258407081212151369061e-1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 1, 1, 4.621171572600097585023185e-1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 2.5, 0, 9.179150013761012048304713e-1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 2.5, 1e-9, 9.179150009548172299726438e-1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 2.5, 0.25, 8.147553278956584477246825e-1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 2.5, 0.5, 7.193204181952796985607995e-1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 2.5, 0.999, 5.624280432997845101867856e-1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 2.5, 1, 5.621606370797871533958599e-1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 10, 0, 9.999546000702375151484644e-1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 10, 1e-9, 9.999545995702829134643583e-1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 10, 0.25, 8.529499202349571879494227e-1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 10, 0.5, 7.125363208414065683921596e-1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 10, 0.999, 5.265676510928957064162414e-1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 10, 1, 5.262906372181268839541166e-1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 100, 0, 1.0},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 100, 1e-9, 9.999999994999999919166666e-1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 100, 0.25, 8.064516129009677510625133e-1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 100, 0.5, 6.711409395973154362415673e-1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 100, 0.999, 5.027652086475615889625667e-1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 100, 1, 5.02512562814070351758794e-1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 1000, 0, 1.0},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 1000, 1e-9, 9.999999994999999169166667e-1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 1000, 0.25, 8.006405124099279423538831e-1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 1000, 0.5, 6.671114076050700466977985e-1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 1000, 0.999, 5.005005005005005007229899e-1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 1000, 1, 5.002501250625312656328164e-1},
};

// Runs the forward direction, NTU to effectiveness. As a check by hand, counter flow at NTU 1 and
// c = 0.5 gives (1 - e^{-0.5}) / (1 - 0.5 e^{-0.5}) = 0.393469 / 0.696735 = 0.564733, which is the
// table's value.
TEST(Arrangements, EffectivenessAgreesWithHighPrecision) {
    // Each model and shell count in the table is crossed with 8 NTUs from 1e-6 to 1000 and 6
    // ratios from 0 to 1. The small NTUs expose cancellation in expressions like 1 - e^{-x}; the
    // large ones expose overflow, underflow and slow series.
    for (const auto& c : kEffectiveness) {
        // The call takes the min stream before the shell count, while the struct stores them right
        // after the model. EXPECT keeps the loop going after a bad row, so one run shows every
        // failing region. The message leaves out the min stream, but within this table a model and
        // shell count appear with just one, so the printed values still identify the row.
        EXPECT_TRUE(RelClose(Effectiveness(c.model, c.argument, c.cr, c.minStream, c.shells),
                             c.expected, kBound))
            << "model " << static_cast<int>(c.model) << " shells " << c.shells << " ntu "
            << c.argument << " cr " << c.cr;
    }
}

// The NTU of each effectiveness (argument) above by mpmath's root finder at 40 digits on the
// same formulas; -1 where the arrangement never reaches it (for both streams mixed, the smaller
// of its two roots).
const ModelCase kNtu[] = {
    {FlowModel::fmCounter, MinStream::msHot, 1, 1e-6, 0, 1.0000005000003332883314e-6},
    {FlowModel::fmCounter, MinStream::msHot, 1, 1e-6, 0.5, 1.000000750000583288550128e-6},
    {FlowModel::fmCounter, MinStream::msHot, 1, 1e-6, 1, 1.000001000000999955748022e-6},
    {FlowModel::fmCounter, MinStream::msHot, 1, 0.1, 0, 1.053605156578263073954067e-1},
    {FlowModel::fmCounter, MinStream::msHot, 1, 0.1, 0.5, 1.08134442540551542095142e-1},
    {FlowModel::fmCounter, MinStream::msHot, 1, 0.1, 1, 1.111111111111111179643397e-1},
    {FlowModel::fmCounter, MinStream::msHot, 1, 0.5, 0, 6.931471805599453094172321e-1},
    {FlowModel::fmCounter, MinStream::msHot, 1, 0.5, 0.5, 8.109302162163287639560262e-1},
    {FlowModel::fmCounter, MinStream::msHot, 1, 0.5, 1, 1.0},
    {FlowModel::fmCounter, MinStream::msHot, 1, 0.7, 0, 1.20397280432593584459301},
    {FlowModel::fmCounter, MinStream::msHot, 1, 0.7, 0.5, 1.546379776466963242743964},
    {FlowModel::fmCounter, MinStream::msHot, 1, 0.7, 1, 2.333333333333332839900878},
    {FlowModel::fmCounter, MinStream::msHot, 1, 0.95, 0, 2.995732273553990105256804},
    {FlowModel::fmCounter, MinStream::msHot, 1, 0.95, 0.5, 4.702750514326953682398313},
    {FlowModel::fmCounter, MinStream::msHot, 1, 0.95, 1, 1.899999999999998223643161e+1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 1e-6, 0, 1.0000005000003332883314e-6},
    {FlowModel::fmParallel, MinStream::msHot, 1, 1e-6, 0.5, 1.000000750000749955591795e-6},
    {FlowModel::fmParallel, MinStream::msHot, 1, 1e-6, 1, 1.000001000001333290081358e-6},
    {FlowModel::fmParallel, MinStream::msHot, 1, 0.1, 0, 1.053605156578263073954067e-1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 0.1, 0.5, 1.08345952998516615321183e-1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 0.1, 1, 1.115717756571048848220414e-1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 0.5, 0, 6.931471805599453094172321e-1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 0.5, 0.5, 9.241962407465937458896428e-1},
    // 1/(1 + c) is the limit of co-current flow: no finite NTU.
    {FlowModel::fmParallel, MinStream::msHot, 1, 0.5, 1, -1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 0.7, 0, 1.20397280432593584459301},
    {FlowModel::fmParallel, MinStream::msHot, 1, 0.7, 0.5, -1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 0.7, 1, -1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 0.95, 0, 2.995732273553990105256804},
    {FlowModel::fmParallel, MinStream::msHot, 1, 0.95, 0.5, -1},
    {FlowModel::fmParallel, MinStream::msHot, 1, 0.95, 1, -1},
    {FlowModel::fmCross, MinStream::msHot, 1, 1e-6, 0, 1.0000005000003332883314e-6},
    {FlowModel::fmCross, MinStream::msHot, 1, 1e-6, 0.5, 1.000000750000666622070961e-6},
    {FlowModel::fmCross, MinStream::msHot, 1, 1e-6, 1, 1.00000100000116662291469e-6},
    {FlowModel::fmCross, MinStream::msHot, 1, 0.1, 0, 1.053605156578263073954067e-1},
    {FlowModel::fmCross, MinStream::msHot, 1, 0.1, 0.5, 1.082400117286507563047281e-1},
    {FlowModel::fmCross, MinStream::msHot, 1, 0.1, 1, 1.113405853024161447325797e-1},
    {FlowModel::fmCross, MinStream::msHot, 1, 0.5, 0, 6.931471805599453094172321e-1},
    {FlowModel::fmCross, MinStream::msHot, 1, 0.5, 0.5, 8.608178819280080777788665e-1},
    {FlowModel::fmCross, MinStream::msHot, 1, 0.5, 1, 1.24645048028046102678804},
    {FlowModel::fmCross, MinStream::msHot, 1, 0.7, 0, 1.20397280432593584459301},
    {FlowModel::fmCross, MinStream::msHot, 1, 0.7, 0.5, 2.090408864443682177553768},
    {FlowModel::fmCross, MinStream::msHot, 1, 0.7, 1, -1},
    {FlowModel::fmCross, MinStream::msHot, 1, 0.95, 0, 2.995732273553990105256804},
    {FlowModel::fmCross, MinStream::msHot, 1, 0.95, 0.5, -1},
    {FlowModel::fmCross, MinStream::msHot, 1, 0.95, 1, -1},
    {FlowModel::fmCross, MinStream::msCold, 3, 1e-6, 0, 1.0000005000003332883314e-6},
    {FlowModel::fmCross, MinStream::msCold, 3, 1e-6, 0.5, 1.00000075000059254783022e-6},
    {FlowModel::fmCross, MinStream::msCold, 3, 1e-6, 1, 1.000001000001018474322097e-6},
    {FlowModel::fmCross, MinStream::msCold, 3, 0.1, 0, 1.053605156578263073954067e-1},
    {FlowModel::fmCross, MinStream::msCold, 3, 0.1, 0.5, 1.081461526265666416475714e-1},
    {FlowModel::fmCross, MinStream::msCold, 3, 0.1, 1, 1.111365242017057819529181e-1},
    {FlowModel::fmCross, MinStream::msCold, 3, 0.5, 0, 6.931471805599453094172321e-1},
    {FlowModel::fmCross, MinStream::msCold, 3, 0.5, 0.5, 8.159274054503493294280499e-1},
    {FlowModel::fmCross, MinStream::msCold, 3, 0.5, 1, 1.019161406794175424627981},
    {FlowModel::fmCross, MinStream::msCold, 3, 0.7, 0, 1.20397280432593584459301},
    {FlowModel::fmCross, MinStream::msCold, 3, 0.7, 0.5, 1.582177585832803262119949},
    {FlowModel::fmCross, MinStream::msCold, 3, 0.7, 1, 2.623399051665096907023381},
    {FlowModel::fmCross, MinStream::msCold, 3, 0.95, 0, 2.995732273553990105256804},
    {FlowModel::fmCross, MinStream::msCold, 3, 0.95, 0.5, 6.446642600398474857861539},
    {FlowModel::fmCross, MinStream::msCold, 3, 0.95, 1, -1},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 1e-6, 0, 1.0000005000003332883314e-6},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 1e-6, 0.5, 1.000000750000666622039711e-6},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 1e-6, 1, 1.000001000001166622831356e-6},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 0.1, 0, 1.053605156578263073954067e-1},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 0.1, 0.5, 1.082357833257172415241892e-1},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 0.1, 1, 1.113280619205388815319925e-1},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 0.5, 0, 6.931471805599453094172321e-1},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 0.5, 0.5, 8.459129334112977051401164e-1},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 0.5, 1, 1.11782907632411130410019},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 0.7, 0, 1.20397280432593584459301},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 0.7, 0.5, 1.752468596825989002500899},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 0.7, 1, 3.404198246592776088523667},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 0.95, 0, 2.995732273553990105256804},
    {FlowModel::fmCrossUnmixed, MinStream::msHot, 1, 0.95, 0.5, 7.890011632569347722247626},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 1e-6, 0, 1.0000005000003332883314e-6},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 1e-6, 0.5, 1.000000750000666622050128e-6},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 1e-6, 1, 1.000001000001166622873023e-6},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 0.1, 0, 1.053605156578263073954067e-1},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 0.1, 0.5, 1.082372117085873327060563e-1},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 0.1, 1, 1.113344526482084948530436e-1},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 0.5, 0, 6.931471805599453094172321e-1},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 0.5, 0.5, 8.510507234310214200239613e-1},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 0.5, 1, 1.181387061856003531647979},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 0.7, 0, 1.20397280432593584459301},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 0.7, 0.5, 1.842538217723290835578349},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 0.7, 1, -1},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 0.95, 0, 2.995732273553990105256804},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 0.95, 0.5, -1},
    {FlowModel::fmCrossHotMixed, MinStream::msHot, 1, 0.95, 1, -1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 1e-6, 0, 1.0000005000003332883314e-6},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 1e-6, 0.5, 1.000000750000666622060545e-6},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 1e-6, 1, 1.000001000001166622873023e-6},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 0.1, 0, 1.053605156578263073954067e-1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 0.1, 0.5, 1.082386410178252073948959e-1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 0.1, 1, 1.113344526482084948530436e-1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 0.5, 0, 6.931471805599453094172321e-1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 0.5, 0.5, 8.565232888683225094705369e-1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 0.5, 1, 1.181387061856003531647979},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 0.7, 0, 1.20397280432593584459301},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 0.7, 0.5, 1.97736038899107499247094},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 0.7, 1, -1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 0.95, 0, 2.995732273553990105256804},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 0.95, 0.5, -1},
    {FlowModel::fmCrossColdMixed, MinStream::msHot, 1, 0.95, 1, -1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 1e-6, 0, 1.0000005000003332883314e-6},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 1e-6, 0.5, 1.000000750000666622070961e-6},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 1e-6, 1, 1.00000100000116662291469e-6},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 0.1, 0, 1.053605156578263073954067e-1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 0.1, 0.5, 1.082400220534037592867138e-1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 0.1, 1, 1.113406328883295458617844e-1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 0.5, 0, 6.931471805599453094172321e-1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 0.5, 0.5, 8.611614062807659991709528e-1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 0.5, 1, 1.256431208626169676982738},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 0.7, 0, 1.20397280432593584459301},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 0.7, 0.5, 2.128883058713208306548488},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 0.7, 1, -1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 0.95, 0, 2.995732273553990105256804},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 0.95, 0.5, -1},
    {FlowModel::fmCrossMixed, MinStream::msCold, 1, 0.95, 1, -1},
};

// Runs the inverse direction, effectiveness to NTU. For parallel flow at effectiveness 0.5 and c =
// 0.5 the NTU is -ln(1 - 0.5 * 1.5) / 1.5 = 1.386294 / 1.5 = 0.924196. At c = 1 the same
// effectiveness equals the limit 1 / (1 + 1), so the row expects no result.
TEST(Arrangements, NtuOfEffectivenessAgreesWithHighPrecision) {
    // The effectivenesses run from 1e-6 to 0.95 at ratios 0, 0.5 and 1. Both unmixed has no row
    // for 0.95 at c = 1; the effectiveness table brackets that NTU between 100, which gives
    // 0.9436, and 1000, which gives 0.9822.
    for (const auto& c : kNtu) {
        // The result may be empty, so it has to be tested before it is dereferenced. Both branches
        // below do that in their own way.
        const auto ntu = NtuOfEffectiveness(c.model, c.argument, c.cr, c.minStream, c.shells);
        // Built once because three assertions below share it. The stream operator returns a
        // reference to the temporary Message, but plain auto drops the reference and makes a copy,
        // so the text outlives this statement. Writing auto& or auto&& here would leave it
        // dangling.
        const auto where = ::testing::Message()
                           << "model " << static_cast<int>(c.model) << " shells " << c.shells
                           << " eps " << c.argument << " cr " << c.cr;
        // A real NTU is never negative, so the sign alone marks a row with no solution. Where both
        // streams are mixed, effectiveness climbs and then falls again: at c = 0.5 it is 0.7193 at
        // NTU 2.5, 0.7125 at 10 and 0.6711 at 100. Effectiveness 0.7 is therefore met twice, and
        // the table expects the smaller root, 2.1289.
        if (c.expected < 0) {
            // The streamed operands are evaluated only when the assertion fails, which here means
            // that ntu does hold a value. The dereference therefore never touches an empty result,
            // although it stands on the line that expects one.
            EXPECT_FALSE(ntu) << where << ": got " << *ntu;
        } else {
            // This must be ASSERT and not EXPECT, because the next line dereferences the result.
            // ASSERT returns from the test body, so an unexpectedly empty result also stops the
            // remaining rows from running.
            ASSERT_TRUE(ntu) << where;
            // The relative bound applies to the NTU itself, which is harder to meet close to an
            // arrangement's ceiling, where a tiny change in effectiveness moves the NTU a long
            // way. Counter flow at 0.95 and c = 1 already has NTU 0.95 / 0.05 = 19.
            EXPECT_TRUE(RelClose(*ntu, c.expected, kBound)) << where;
        }
    }
}

// One reference row for the correction factor. It has no min stream field because R already
// decides it: up to 1 the cold stream has the smaller capacity rate, above 1 the hot one. The
// tolerance comes last so that rows can leave it out.
struct FactorCase {
    FlowModel model;
    // Used by the 1-2N arrangement, where the table has rows for one and two shells; the other
    // models are listed with 1. At P = 0.7 and R = 1 one shell cannot reach the duty and expects
    // 0, while two shells give 0.7038.
    int shells;
    // P is the effectiveness seen from the cold stream and R the ratio of cold to hot capacity
    // rate. P = 0.3 with R = 2 becomes eps = 0.3 * 2 = 0.6 and c = 1/2, the same duty as P = 0.6
    // with R = 0.5. The rows show this symmetry: those two points share their values, except that
    // hot mixed and cold mixed trade 0.9133 and 0.8957, because the streams change roles.
    double P, R;
    // 0 means that the arrangement has no factor at this point. Parallel flow at P = 0.2 and R = 4
    // is the borderline case: eps = 0.8 and c = 0.25, and the limit 1 / (1 + 0.25) is exactly 0.8,
    // reached only at infinite NTU.
    long double expected;
    // The default member initializer lets most rows stop after expected and take 1e-12. Rows near
    // 1 set their own value from 16 u (1 + k), with u = 1.11e-16: k = 500 gives 8.9e-13, written
    // as 9e-13, and k = 23 gives 4.3e-14, written as 5e-14. For small k the formula falls to about
    // 1.8e-15 and the floor of 4e-15 applies.
    double tolerance = kBound;  // relative
};

// F = NTU_counter / NTU_model at eps = P, c = R (cold stream Cmin) or eps = P R, c = 1/R
// (hot stream Cmin), both NTUs by mpmath at 40 digits from the formulas above; 0 where the
// model cannot reach P. At R = 1, P = 0.5 the 1-2 shell gives 0.802, both unmixed 0.895.
const FactorCase kFactor[] = {
    {FlowModel::fmCounter, 1, 0.5, 1, 1.0},
    {FlowModel::fmParallel, 1, 0.5, 1, 0},
    {FlowModel::fmCross, 1, 0.5, 1, 8.022781617244772074644568e-1},
    {FlowModel::fmCross, 2, 0.5, 1, 9.568453972970873858838141e-1},
    {FlowModel::fmCrossUnmixed, 1, 0.5, 1, 8.945911509910061557710052e-1},
    {FlowModel::fmCrossHotMixed, 1, 0.5, 1, 8.464626304853570754458228e-1},
    {FlowModel::fmCrossColdMixed, 1, 0.5, 1, 8.464626304853570754458228e-1},
    {FlowModel::fmCrossMixed, 1, 0.5, 1, 7.959050946318330895721191e-1},
    {FlowModel::fmCounter, 1, 0.3, 2, 1.0},
    {FlowModel::fmParallel, 1, 0.3, 2, 7.29114146058883374659535e-1},
    {FlowModel::fmCross, 1, 0.3, 2, 8.828892132798524870466128e-1},
    {FlowModel::fmCross, 2, 0.3, 2, 9.732251849664985586083708e-1},
    {FlowModel::fmCrossUnmixed, 1, 0.3, 2, 9.289170402036231879442412e-1},
    {FlowModel::fmCrossHotMixed, 1, 0.3, 2, 9.132744568646697284587173e-1},
    {FlowModel::fmCrossColdMixed, 1, 0.3, 2, 8.957486275912110817094358e-1},
    {FlowModel::fmCrossMixed, 1, 0.3, 2, 8.811379670973269609461785e-1},
    {FlowModel::fmCounter, 1, 0.6, 0.5, 1.0},
    {FlowModel::fmParallel, 1, 0.6, 0.5, 7.29114146058883374659535e-1},
    {FlowModel::fmCross, 1, 0.6, 0.5, 8.828892132798524870466128e-1},
    {FlowModel::fmCross, 2, 0.6, 0.5, 9.732251849664985586083708e-1},
    {FlowModel::fmCrossUnmixed, 1, 0.6, 0.5, 9.289170402036231879442412e-1},
    {FlowModel::fmCrossHotMixed, 1, 0.6, 0.5, 8.957486275912110817094358e-1},
    {FlowModel::fmCrossColdMixed, 1, 0.6, 0.5, 9.132744568646697284587173e-1},
    {FlowModel::fmCrossMixed, 1, 0.6, 0.5, 8.811379670973269609461785e-1},
    {FlowModel::fmCounter, 1, 0.2, 4, 1.0},
    {FlowModel::fmParallel, 1, 0.2, 4, 0},
    {FlowModel::fmCross, 1, 0.2, 4, 8.134644502120441904876243e-1},
    {FlowModel::fmCross, 2, 0.2, 4, 9.623927156562381128111006e-1},
    {FlowModel::fmCrossUnmixed, 1, 0.2, 4, 9.150897480917221153006375e-1},
    {FlowModel::fmCrossHotMixed, 1, 0.2, 4, 8.976860636315122554784703e-1},
    {FlowModel::fmCrossColdMixed, 1, 0.2, 4, 8.285207554174597495783117e-1},
    {FlowModel::fmCrossMixed, 1, 0.2, 4, 8.085076937570549063316829e-1},
    {FlowModel::fmCounter, 1, 0.9, 0.1, 1.0},
    {FlowModel::fmParallel, 1, 0.9, 0.1, 5.860808508628902222549493e-1},
    {FlowModel::fmCross, 1, 0.9, 0.1, 8.507746957938040968878343e-1},
    {FlowModel::fmCross, 2, 0.9, 0.1, 9.727147004731139195028847e-1},
    {FlowModel::fmCrossUnmixed, 1, 0.9, 0.1, 9.438648199185676797133499e-1},
    {FlowModel::fmCrossHotMixed, 1, 0.9, 0.1, 8.559463838742962579557263e-1},
    {FlowModel::fmCrossColdMixed, 1, 0.9, 0.1, 9.375747458808611124698855e-1},
    {FlowModel::fmCrossMixed, 1, 0.9, 0.1, 8.483377550743397199318095e-1},
    {FlowModel::fmCounter, 1, 0.7, 1, 1.0},
    {FlowModel::fmParallel, 1, 0.7, 1, 0},
    {FlowModel::fmCross, 1, 0.7, 1, 0},
    {FlowModel::fmCross, 2, 0.7, 1, 7.038032037182584932021156e-1},
    {FlowModel::fmCrossUnmixed, 1, 0.7, 1, 6.85428157913170905702043e-1},
    {FlowModel::fmCrossHotMixed, 1, 0.7, 1, 0},
    {FlowModel::fmCrossColdMixed, 1, 0.7, 1, 0},
    {FlowModel::fmCrossMixed, 1, 0.7, 1, 0},
    {FlowModel::fmCounter, 1, 1e-7, 1.5, 1.0},
    {FlowModel::fmParallel, 1, 1e-7, 1.5, 9.9999999999999499999875e-1},
    {FlowModel::fmCross, 1, 1e-7, 1.5, 9.99999999999997499999375e-1},
    {FlowModel::fmCross, 2, 1e-7, 1.5, 9.999999999999993749998437e-1},
    {FlowModel::fmCrossUnmixed, 1, 1e-7, 1.5, 9.999999999999974999995312e-1},
    {FlowModel::fmCrossHotMixed, 1, 1e-7, 1.5, 9.999999999999974999994687e-1},
    {FlowModel::fmCrossColdMixed, 1, 1e-7, 1.5, 9.999999999999974999994375e-1},
    {FlowModel::fmCrossMixed, 1, 1e-7, 1.5, 9.99999999999997499999375e-1},
    // Within rounding of 1, where counter-flow's NTU is within rounding of the root, and near
    // P = 1 with R tiny or R = 1/tiny, where every NTU is ill-conditioned but their ratio is
    // not: mpmath at 90 digits, each tolerance 16 u (1 + k) but at least 4e-15, k the
    // factor's own condition number, max(|d ln F / d ln P|, |d ln F / d ln R|), in the
    // comment.
    {FlowModel::fmCrossUnmixed, 1, 5.420054201299609e-08, 0.17500000024424905,
     9.999999999999999143171154e-1, 4e-15},                                          // k 1.7e-16
    {FlowModel::fmCrossMixed, 1, 1e-09, 3.0, 9.999999999999999995e-1, 4e-15},        // k 1e-18
    {FlowModel::fmCrossMixed, 1, 0.1, 1e-15, 9.999999999999999981488331e-1, 4e-15},  // k 3.9e-18
    {FlowModel::fmCrossUnmixed, 1, 0.999999, 1e-07, 9.999994019871224805949309e-1,
     4e-15},  // k 0.049
    {FlowModel::fmCrossUnmixed, 1, 0.9999999999, 1e-07, 9.99998944369056863372185e-1,
     9e-13},  // k 500
    {FlowModel::fmCrossUnmixed, 1, 9.99999e-08, 1e7, 9.999994019871224775383241e-1,
     4e-15},  // k 0.049
    {FlowModel::fmCrossHotMixed, 1, 0.99999999, 1e-15, 9.999999972856604405122993e-1,
     4e-15},  // k 0.26
    {FlowModel::fmCrossColdMixed, 1, 9.99999999e-16, 1e15, 9.999999758725252621350922e-1,
     5e-14},  // k 23
    {FlowModel::fmCrossMixed, 1, 0.99999999, 1e-15, 9.999999972856604405122914e-1,
     4e-15},  // k 0.26
    {FlowModel::fmCrossMixed, 1, 9.99999e-12, 1e11, 9.999996380971579321709584e-1,
     4e-15},                                                                              // k 0.34
    {FlowModel::fmParallel, 1, 0.99999999, 1e-15, 9.999999945713207600428497e-1, 4e-15},  // k 0.51
    // 1 - 2.3e-25: rounding must not take it past 1.
    {FlowModel::fmCrossHotMixed, 1, 1e-12, 1.4068746168049984, 1.0, 4e-15},
    // Both unmixed reaches P 0.99999 at R 1 only beyond its series' reach.
    {FlowModel::fmCrossUnmixed, 1, 0.99999, 1, 0},
};

// F compares the NTU counter flow needs with the NTU this arrangement needs for the same duty. At
// P = 0.5 and R = 1 counter flow needs 0.5 / 0.5 = 1 and a single 1-2 shell needs 1.24645, so F =
// 1 / 1.24645 = 0.8023. An arrangement that needs more area has a smaller F.
TEST(Arrangements, CorrectionFactorAgreesWithHighPrecision) {
    // The rows go from ordinary design points to extremes such as P = 1e-12 or R = 1e15. In the
    // extreme rows forming F as a plain quotient of two separately rounded NTUs can lose the
    // digits being tested, since each NTU is ill-conditioned although their ratio is not.
    for (const auto& c : kFactor) {
        // No min stream is passed: the function has to work it out from R and convert P and R to
        // an effectiveness and a capacity ratio itself. Rows on both sides of R = 1 therefore
        // exercise both conversions.
        const double F = FlowCorrectionFactor(c.model, c.P, c.R, c.shells);
        // Held in a variable because both checks below use it. It prints P and R as given, not the
        // converted effectiveness and ratio, so a failing row can be found in the table directly.
        const auto where = ::testing::Message()
                           << "model " << static_cast<int>(c.model) << " shells " << c.shells
                           << " P " << c.P << " R " << c.R;
        // Uses the row's own tolerance and not kBound. A fixed 1e-12 would be far too loose for
        // the rows near 1: where the reference is 1 - 2.5e-15, for example, an error hundreds of
        // times larger than that whole difference would still pass.
        EXPECT_TRUE(RelClose(F, c.expected, c.tolerance)) << where;
        // An exact ceiling with no slack, which the tolerance check cannot give: a result of 1 +
        // 2e-15 would satisfy a relative bound of 4e-15. Counter flow is the best arrangement, so
        // a factor above 1 has no physical meaning, and the computed value must not exceed 1 even
        // where the true one rounds to it.
        EXPECT_LE(F, 1.0) << where;
    }
}

// Only both unmixed has a reach of its own, and only where its factor is missing.
TEST(Arrangements, FactorBeyondTheSeriesReach) {
    // Tells apart two reasons for a factor of 0: a duty the arrangement can never do, and one
    // whose NTU lies past what the series handles. At c = 1 the table puts 1 - eps at 0.0564 for
    // NTU 100 and 0.0178 for NTU 1000, so it shrinks like 1 / sqrt(NTU). Getting down to 1e-5
    // would take an NTU of about 3e9, which is finite but out of reach.
    EXPECT_TRUE(FactorBeyondNtuLimit(FlowModel::fmCrossUnmixed, 0.99999, 1.0));
    // The same duty with R just above 1, so that the hot stream has the smaller capacity rate.
    // Dividing P by R makes eps = P R come back to 0.99999, up to rounding, and c = 1 / 1.0000001.
    // The answer must not change when the conversion switches sides.
    EXPECT_TRUE(FactorBeyondNtuLimit(FlowModel::fmCrossUnmixed, 0.99999 / 1.0000001, 1.0000001));
    // An ordinary point: the NTU is 1.1178 and the factor 0.8946, so nothing is missing and there
    // is no limit to blame.
    EXPECT_FALSE(FactorBeyondNtuLimit(FlowModel::fmCrossUnmixed, 0.5, 1.0));
    // Effectiveness 1 needs infinite NTU in any arrangement. The factor is missing here too, but a
    // longer series would not supply it, so the limit is not the cause.
    EXPECT_FALSE(FactorBeyondNtuLimit(FlowModel::fmCrossUnmixed, 1.0, 1.0));
    // NaN gives a plain false, with no exception. This query follows FlowCorrectionFactor, which
    // also answers bad input with a value, and not Effectiveness, which throws.
    EXPECT_FALSE(FactorBeyondNtuLimit(FlowModel::fmCrossUnmixed, kNaN, 1.0));
    // Both streams mixed cannot get near this point at c = 1: the NTU table already has no
    // solution at 0.7. Its factor of 0 is a property of the arrangement.
    EXPECT_FALSE(FactorBeyondNtuLimit(FlowModel::fmCrossMixed, 0.99999, 1.0));
    // Parallel flow at R = 1 stops at 1 / (1 + 1) = 0.5, so 0.7 is impossible whatever the NTU. As
    // with both mixed, the answer has to be false even though the factor is 0.
    EXPECT_FALSE(FactorBeyondNtuLimit(FlowModel::fmParallel, 0.7, 1.0));
}

// Ties two entry points together: the factor from P and R for the 1-2N arrangement has to match
// CrossFlowFactor, which is given temperatures. A change to the formula or to the zero convention
// in just one of them shows up here.
TEST(Arrangements, ShellFactorIsTheWindowsCrossFlowFactor) {
    // Three shell counts, four P and four R make 48 comparisons. The shell count goes to both
    // functions unchanged, so they have to mean the same thing by it.
    for (int shells : {1, 2, 4}) {
        // The values straddle the ceiling of a single shell. At R = 1 that ceiling is 2 / (2 +
        // sqrt 2) = 0.5858, so 0.55 lies just inside it and 0.8 outside. The comparison is made
        // for every combination, so the two functions also have to agree where the duty is
        // impossible.
        for (double P : {0.1, 0.4, 0.55, 0.8}) {
            // Covers R below, at and above 1. At exactly 1 the general shell formula turns into
            // 0/0 and the separate expression is needed; above 1 the hot stream becomes the one
            // with the smaller capacity rate. With P = 0.8 and R = 1.3 the product is 1.04, more
            // than even counter flow can do.
            for (double R : {0.2, 0.7, 1.0, 1.3}) {
                // Builds four temperatures that reproduce P and R: hot stream from 1 to 1 - R P,
                // cold stream from 0 to P. The inlet difference is 1, so the cold rise over it is
                // P and the hot drop over the cold rise is R P / P = R. For P = 0.4 and R = 0.7
                // the hot outlet is 0.72.
                const double window = CrossFlowFactor(shells, 1.0, 1.0 - R * P, 0.0, P);
                // The tolerance is absolute, unlike in the table tests, so it also works where
                // both sides should be 0. It is looser as well, because forming 1 - R P and
                // recovering R from it adds rounding of its own.
                EXPECT_NEAR(FlowCorrectionFactor(FlowModel::fmCross, P, R, shells), window, 1e-9)
                    << shells << " shells, P " << P << " R " << R;
            }
        }
    }
}

// Long sums round; an effectiveness above 1 would give a duty beyond the inlets'.
TEST(Arrangements, EffectivenessNeverExceedsOne) {
    // Goes through every model, so an arrangement added to AllFlowModels is covered with no change
    // here. It also has to accept NTUs up to 1e4, because an exception from the call would fail
    // the test.
    for (FlowModel m : AllFlowModels) {
        // NTUs this large put many results within rounding of 1. At c = 0 the exact value for NTU
        // 300 is 1 - e^{-300}, whose distance from 1 is far below the 1.1e-16 a double can
        // resolve, so one upward rounding is enough to overshoot.
        for (double ntu : {300.0, 562.34132519034904, 1000.0, 1e4}) {
            // Both ends are included. At 0 the result saturates at 1 soonest, while at 1 some
            // arrangements stay well below it, as parallel flow does at 0.5.
            for (double cr : {0.0, 0.1, 0.3, 0.5, 0.7, 1.0}) {
                // Both choices are tried because an arrangement with one mixed stream switches
                // formula with the side that has the smaller capacity rate, and each formula
                // rounds in its own way.
                for (MinStream s : {MinStream::msHot, MinStream::msCold}) {
                    // The comparison is exact on purpose: a result one unit in the last place
                    // above 1 fails. The shell count is left to the function's default.
                    EXPECT_LE(Effectiveness(m, ntu, cr, s), 1.0)
                        << static_cast<int>(m) << " ntu " << ntu << " cr " << cr;
                }
            }
        }
    }
}

// Fixes the contract for bad input. Effectiveness and NtuOfEffectiveness report an invalid
// argument with EMathError, NtuOfEffectiveness returns empty for a valid but unreachable
// effectiveness, and FlowCorrectionFactor never throws in these cases but returns 0. Code that
// calls the factor can therefore test for 0 and needs no handler.
TEST(Arrangements, OutsideArgumentsRaiseOrGiveNoFactor) {
    // Each model is checked on its own, so a model whose code path skips the shared argument
    // checks would be noticed.
    for (FlowModel m : AllFlowModels) {
        // The other arguments are valid here and in the calls that follow, so each check isolates
        // a single bad value.
        EXPECT_THROW(Effectiveness(m, -1.0, 0.5, MinStream::msHot), EMathError);
        // Without an explicit check NaN would run through the exponentials and come out as a NaN
        // effectiveness, which a caller could easily miss.
        EXPECT_THROW(Effectiveness(m, kNaN, 0.5, MinStream::msHot), EMathError);
        // It must raise, not return the limiting effectiveness, so a caller who wants that limit
        // has to pass a large finite NTU.
        EXPECT_THROW(Effectiveness(m, kInf, 0.5, MinStream::msHot), EMathError);
        // A ratio above 1 contradicts Cmin/Cmax. The function must refuse it and not invert it,
        // since the caller has then probably also named the wrong min stream.
        EXPECT_THROW(Effectiveness(m, 1.0, 1.5, MinStream::msHot), EMathError);
        // The ratio needs its own NaN check, separate from the one on NTU: a range test made of
        // plain comparisons that are false for NaN would accept it.
        EXPECT_THROW(Effectiveness(m, 1.0, kNaN, MinStream::msHot), EMathError);
        // NaN is an invalid question and raises, in contrast to the next check, where the question
        // is valid and simply has no finite answer.
        EXPECT_THROW(NtuOfEffectiveness(m, kNaN, 0.5, MinStream::msHot), EMathError);
        // Effectiveness 1 is inside the domain but is approached only as NTU grows without bound,
        // or not at all: parallel flow at c = 0.5 stops at 1 / 1.5 = 0.667. The result is empty,
        // not infinity and not an exception.
        EXPECT_FALSE(NtuOfEffectiveness(m, 1.0, 0.5, MinStream::msHot));
        // NaN and -0.1 are meaningless, 2.0 is more than any exchanger can do, and 1.0 is the edge
        // that needs infinite NTU. With R = 0.5 the cold stream has the smaller capacity rate, so
        // P is the effectiveness itself. All four have to give the same answer.
        for (double P : {kNaN, -0.1, 1.0, 2.0}) {
            // Compared exactly, because 0 is a marker the function returns and not a computed
            // quantity. A tiny positive factor would look like a usable result and lead to an
            // enormous area.
            EXPECT_EQ(FlowCorrectionFactor(m, P, 0.5), 0.0) << static_cast<int>(m) << " P " << P;
        }
        // P is valid here, so only R can cause the refusal. NaN is neither above nor below 1 and
        // would otherwise fall through the choice of the smaller stream.
        EXPECT_EQ(FlowCorrectionFactor(m, 0.5, kNaN), 0.0);
        // A negative capacity ratio has no meaning and is treated like an unreachable duty, with 0
        // and no exception.
        EXPECT_EQ(FlowCorrectionFactor(m, 0.5, -1.0), 0.0);
        // R = 0 is valid: one stream stays at constant temperature. Each formula is then 1 -
        // e^{-x}, so every arrangement needs the same NTU as counter flow and the factor is
        // exactly 1, also for parallel flow.
        EXPECT_EQ(FlowCorrectionFactor(m, 0.5, 0.0), 1.0);
        // With P = 0 no heat is exchanged and both NTUs are 0, so the quotient would be 0/0. The
        // limit is 1, in line with the table rows at P = 1e-7, where F differs from 1 by at most
        // about 5e-15. R = 3 lies above 1, so this also covers the branch where the hot stream has
        // the smaller capacity rate.
        EXPECT_EQ(FlowCorrectionFactor(m, 0.0, 3.0), 1.0);
    }
    // The shell formula divides by 2N, so a count of 0 has to be refused before it is used. The
    // NTU and the ratio are valid, which leaves the count as the only reason to raise.
    EXPECT_THROW(Effectiveness(FlowModel::fmCross, 1.0, 0.5, MinStream::msHot, 0), EMathError);
    // The same bad count given to the factor function follows that function's own convention: 0
    // and no exception.
    EXPECT_EQ(FlowCorrectionFactor(FlowModel::fmCross, 0.5, 0.5, 0), 0.0);
    // A finite, positive NTU can still be refused: both unmixed is summed as a series and has an
    // upper limit. Writing the argument as twice the constant keeps the test valid if the limit is
    // changed. FlowCorrectionFactor reports the same limit as 0, and FactorBeyondNtuLimit tells
    // that 0 from a real impossibility.
    EXPECT_THROW(
        Effectiveness(FlowModel::fmCrossUnmixed, 2 * CrossUnmixedNtuLimit, 0.5, MinStream::msHot),
        EMathError);
}

}  // namespace
}  // namespace kestrine

/*
 * Checks Rate, which works out a heat exchanger's outlets, duty, effectiveness, NTU, mean
 * temperature difference and correction factor from the two inlet temperatures, UA and the two
 * capacity rates. A table of high-precision references covers the numeric results for several flow
 * arrangements and extreme inputs. A second test takes the degenerate case of equal inlets, where
 * the answers are known exactly. The last one feeds the same unusable arguments to RatingProblem
 * and Rate and requires them to agree: the first returns a text, the second throws EMathError. The
 * tests share only constants, so they can run in any order.
 */
#include "numerics/rating.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "numerics/exception.h"
#include "tests/numerics/rel_close.h"

namespace kestrine {
namespace {

using enum FlowModel;

// Used only as arguments that must be refused; no expected result is infinite or NaN.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Rows are filled by position, and shells comes second here although Rate takes it last. In the
// first row NTU is 1000 / 800 = 1.25, the duty 0.60795 * 800 * 70 = 34045, the hot outlet 90 -
// 34045 / 800 = 47.44 and the cold outlet 20 + 34045 / 1200 = 48.37.
struct RatingCase {
    FlowModel model;
    int shells;
    // Long double literals, so that where that type is wider than double the reference adds no
    // rounding of its own to the comparison. The index carries the meaning: the test below pairs
    // entries 0 to 5 with the fields of Rating by position and treats entry 6 apart.
    double h1, c1, ua, ch, cc;
    // h2, c2, duty, effectiveness, ntu, lmtd, ft; an ft below 0 stands for none.
    long double expected[7];
};

// mpmath at 60 digits, the inputs as given: x = UA / Cmin, c = Cmin / Cmax, eps(x, c) of the
// arrangement (the formulas of the arrangements' own tests; for one stream mixed, which one
// has Cmin decides), duty = eps Cmin (h1 - c1), h2 = h1 - duty / Ch, c2 = c1 + duty / Cc,
// LMTD = duty / UA, ft = ln((1 - c eps) / (1 - eps)) / ((1 - c) x), eps / ((1 - eps) x) at
// c = 1. The rows cover the hot and the cold stream as Cmin, c = 1, c = 1e-9 (a stream close
// to condensing), NTU 1e-6 and 500, and a hot inlet below the cold one. Where 1 - eps is far
// below eps's last digit (both unmixed at NTU 500 and 1000, 1 - eps 5e-43 and 6e-356; co-
// current flow with cr 1e-400, which underflows, and 1 - eps 1e-400), ft comes from 1 - eps:
// for both unmixed the series at 450 digits, checked by 1 - eps = E[(N_y - N_x)^+] / y for
// Poisson counts of means x and y = c x (a Skellam sum of Bessel functions). An NTU below the
// normal doubles (1.25e-309) gives eps / NTU = 1 to the last digit: the LMTD is h1 - c1.
const RatingCase kCases[] = {
    {fmCounter,
     1,
     90,
     20,
     1000,
     800,
     1200,
     {47.44355030205184528837407L, 48.37096646529876980775062L, 34045.15975835852376930075L,
      0.6079492813992593530232276L, 1.25L, 34.04515975835852376930075L, 1.0L}},
    {fmCounter,
     1,
     150,
     30,
     2500,
     1000,
     1000,
     {64.28571428571428571428571L, 115.7142857142857142857143L, 85714.28571428571428571429L,
      0.7142857142857142857142857L, 2.5L, 34.28571428571428571428571L, 1.0L}},
    {fmCounter,
     1,
     90,
     20,
     1000,
     1500,
     700,
     {67.73039976635900127418287L, 67.72057192923071155532242L, 33404.40035046149808872569L,
      0.6817224561318673079331774L, 1.428571428571428571428571L, 33.40440035046149808872569L,
      1.0L}},
    {fmCounter,
     1,
     90,
     20,
     0.001,
     1000,
     1500,
     {89.99993000005833328536895L, 20.00004666662777780975403L, 0.06999994166671463104736594L,
      9.999991666673518721052277e-7L, 1.000000000000000020816682e-6L, 69.99994166671462959019944L,
      1.0L}},
    {fmCounter,
     1,
     120,
     15,
     4000,
     1000,
     1e12,
     {16.9231420891217387646612L, 15.00000010307685791087826L, 103076.8579108782612353388L,
      0.98168436105598344033656L, 4.0L, 25.7692144777195653088347L, 1.0L}},
    {fmCounter,
     1,
     20,
     90,
     1000,
     800,
     1200,
     {62.55644969794815471162593L, 61.62903353470123019224938L, -34045.15975835852376930075L,
      0.6079492813992593530232276L, 1.25L, -34.04515975835852376930075L, 1.0L}},
    {fmParallel,
     1,
     90,
     20,
     1000,
     800,
     1200,
     {53.22960780065316547330247L, 44.51359479956455635113169L, 29416.31375947746762135803L,
      0.5252913171335262075242505L, 1.25L, 29.41631375947746762135803L,
      0.7535333154699186588272054L}},
    {fmParallel,
     1,
     90,
     20,
     3000,
     1000,
     1000,
     {55.08675632618332254480658L, 54.91324367381667745519342L, 34913.24367381667745519342L,
      0.4987606239116668207884774L, 3.0L, 11.63774789127222581839781L,
      0.3316849178955768171106267L}},
    {fmCross,
     1,
     90,
     20,
     1000,
     800,
     1200,
     {50.63931697801851946172324L, 46.24045534798765369218451L, 31488.54641758518443062141L,
      0.5622954717425925791182394L, 1.25L, 31.48854641758518443062141L,
      0.8554216792804896297440626L}},
    {fmCross,
     3,
     200,
     40,
     5000,
     1200,
     900,
     {95.38560622850628891505013L, 179.4858583619916147799332L, 125537.2725257924533019398L,
      0.8717866147624475923745822L, 5.555555555555555555555556L, 25.10745450515849066038797L,
      0.7151077874218815572370241L}},
    {fmCrossUnmixed,
     1,
     90,
     20,
     1000,
     800,
     1200,
     {49.43366037030738083192178L, 47.04422641979507944538548L, 32453.07170375409533446258L,
      0.5795191375670374166868317L, 1.25L, 32.45307170375409533446258L,
      0.9072771240548401293472466L}},
    {fmCrossUnmixed,
     1,
     90,
     20,
     3000,
     1000,
     1000,
     {42.30962243638257216952886L, 67.69037756361742783047114L, 47690.37756361742783047114L,
      0.6812911080516775404353019L, 3.0L, 15.89679252120580927682371L,
      0.7125531849109777672513371L}},
    {fmCrossUnmixed,
     1,
     90,
     20,
     5e5,
     1000,
     3000,
     {20.0L, 43.33333333333333333333333L, 70000.0L, 1.0L, 500.0L, 0.14L,
      0.2909072825489417945931027L}},
    {fmCrossUnmixed,
     1,
     100,
     0,
     500,
     1,
     0.5,
     {50.0L, 100.0L, 50.0L, 1.0L, 1000.0L, 0.1L, 0.187524169202223192443203L}},
    {fmCrossUnmixed,
     1,
     90,
     20,
     1e5,
     100,
     1e4,
     {20.0L, 20.7L, 7000.0L, 1.0L, 1000.0L, 0.07L, 0.8262184053475274540924867L}},
    {fmParallel,
     1,
     100,
     0,
     1e-195,
     1e200,
     1e-200,
     {100.0L, 100.0L, 1e-198L, 1.0L, 1.0000000000000000111578e5L, 1e-3L,
      0.009210340371976181708279354697L}},
    {fmCross,
     1,
     90,
     20,
     1e-306,
     800,
     1200,
     {90.0L, 20.0L, 7e-305L, 1.25e-309L, 1.25e-309L, 70.0L, 1.0L}},
    {fmCounter,
     1,
     90,
     20,
     1e-306,
     1200,
     800,
     {90.0L, 20.0L, 7e-305L, 1.25e-309L, 1.25e-309L, 70.0L, 1.0L}},
    {fmCrossUnmixed,
     1,
     90,
     20,
     0.001,
     1000,
     1500,
     {89.99993000005833329314671L, 20.00004666662777780456886L, 0.06999994166670685328579185L,
      9.999991666672407612255978e-7L, 1.000000000000000020816682e-6L, 69.99994166670685182862534L,
      0.9999999999998888889351852L}},
    {fmCrossHotMixed,
     1,
     90,
     20,
     1000,
     800,
     1200,
     {49.9758649080224647395543L, 46.6827567279850235069638L, 32019.30807358202820835656L,
      0.5717733584568219322920814L, 1.25L, 32.01930807358202820835656L,
      0.8835797494028500097995873L}},
    {fmCrossHotMixed,
     1,
     90,
     20,
     1000,
     1500,
     700,
     {69.09050944159120155081653L, 64.80605119659028239110744L, 31364.23583761319767377521L,
      0.6400864456655754627301063L, 1.428571428571428571428571L, 31.36423583761319767377521L,
      0.875518726541417049711568L}},
    {fmCrossColdMixed,
     1,
     90,
     20,
     1000,
     800,
     1200,
     {50.25462216016766256378977L, 46.49691855988822495747349L, 31796.30227186586994896819L,
      0.567791111997604820517289L, 1.25L, 31.79630227186586994896819L,
      0.8716387243246476497942022L}},
    {fmCrossColdMixed,
     1,
     90,
     20,
     1000,
     1500,
     700,
     {68.84864487192061222774961L, 65.32433241731297379767942L, 31727.03269211908165837559L,
      0.6474904631044710542525631L, 1.428571428571428571428571L, 31.72703269211908165837559L,
      0.896318059261266124029981L}},
    {fmCrossMixed,
     1,
     90,
     20,
     1000,
     800,
     1200,
     {50.68859253900071980696328L, 46.20760497399952012869115L, 31449.12596879942415442938L,
      0.5615915351571325741862388L, 1.25L, 31.44912596879942415442938L,
      0.8533659978170757428114654L}},
    {fmCrossMixed,
     1,
     90,
     20,
     2000,
     1000,
     1000,
     {51.39071282293263569803495L, 58.60928717706736430196505L, 38609.28717706736430196505L,
      0.551561245386676632885215L, 2.0L, 19.30464358853368215098252L,
      0.6149794589701251465894082L}},
};

TEST(Rate, MatchesFortyDigitReferences) {
    for (const RatingCase& c : kCases) {
        // The rows have no names, so a failure is identified by its inputs. The model appears as
        // its number in the enumeration.
        SCOPED_TRACE(::testing::Message()
                     << "model " << static_cast<int>(c.model) << " shells " << c.shells << " ua "
                     << c.ua << " ch " << c.ch << " cc " << c.cc << " h1 " << c.h1);
        const Rating r = Rate(c.model, c.h1, c.c1, c.ua, c.ch, c.cc, c.shells);
        // Same order as expected[0] to expected[5]; swapping two entries here would compare
        // unrelated quantities. The lmtd already contains the correction factor, being duty / UA:
        // in the first parallel-flow row the outlets give a counter-flow LMTD of 39.04, and 39.04
        // * 0.7535 = 29.42, the value expected. With the hot inlet below the cold one, duty and
        // lmtd turn negative while effectiveness, NTU and ft stay positive.
        const double got[] = {r.h2, r.c2, r.duty, r.effectiveness, r.ntu, r.lmtd};
        for (int i = 0; i < 6; ++i)
            EXPECT_TRUE(RelClose(got[i], c.expected[i], 1e-12)) << "field " << i;
        // The factor is optional in Rating, so its absence is checked as such instead of through a
        // special number.
        if (c.expected[6] < 0) {
            EXPECT_FALSE(r.ft);
        } else {
            // Must be an ASSERT, since the next line dereferences ft. A failure leaves the whole
            // test, so the rows after it go unchecked.
            ASSERT_TRUE(r.ft);
            EXPECT_TRUE(RelClose(*r.ft, c.expected[6], 1e-12));
        }
        // A tie counts as the hot stream: with both rates at 1000 msHot is expected, while 1500
        // hot against 700 cold gives msCold.
        EXPECT_EQ(r.minStream, c.ch <= c.cc ? MinStream::msHot : MinStream::msCold);
        // The expected ratio is itself a double quotient, hence a bound much tighter than the
        // 1e-12 above. For rates of 1e200 and 1e-200 it underflows to 0, so 0 is what Rate has to
        // report there.
        EXPECT_TRUE(RelClose(r.cr, std::min(c.ch, c.cc) / std::max(c.ch, c.cc), 1e-15));
    }
}

// Equal inlets exchange nothing: the outlets are the inlets, whatever the exchanger.
TEST(Rate, EqualInletsExchangeNothing) {
    // Goes through AllFlowModels, so a model added to that list is tested here too. The shell
    // count is left to Rate's default, as shells other than 1 are refused for models such as
    // fmParallel.
    for (FlowModel model : AllFlowModels) {
        const Rating r = Rate(model, 40, 40, 500, 300, 700);
        // Exact comparison is right here: the inlet difference is exactly 0, so the duty is 0 and
        // 40 - 0 / 300 is 40 without rounding.
        EXPECT_EQ(r.h2, 40.0);
        EXPECT_EQ(r.c2, 40.0);
        EXPECT_EQ(r.duty, 0.0);
        // The mean difference has to come out as 0 and not as NaN, which a logarithmic mean of two
        // zero ends, 0 / 0, would give.
        EXPECT_EQ(r.lmtd, 0.0);
        // Effectiveness depends on NTU and the capacity ratio, not on the temperatures, so it
        // stays above 0 even with no heat exchanged. Taking it as duty over the greatest possible
        // duty would be 0 / 0 here, and a NaN fails this comparison.
        EXPECT_GT(r.effectiveness, 0.0);
    }
}

TEST(Rate, RefusesWhatCannotBeRated) {
    // Unlike RatingCase, this keeps the argument order of Rate and RatingProblem, with shells
    // last.
    struct Bad {
        FlowModel model;
        double h1, c1, ua, ch, cc;
        int shells;
        // The complete text expected from RatingProblem, so rewording a message there means
        // changing it here as well.
        const char* problem;
    };
    // Some rows also fix which message wins. A UA of 0 or -5 lies below the least normal double
    // too, yet must be reported as not above 0; the same holds for a capacity rate of 0. Other
    // rows sit just past a limit of the arithmetic: inlets of 1e308 and -1e308 differ by 2e308,
    // which overflows, and 2e8 / 1000 is an NTU of 2e5, above the 1e5 allowed for fmCrossUnmixed.
    const Bad bad[] = {
        {fmCounter, kNaN, 20, 1000, 800, 1200, 1, "an inlet temperature is no finite number"},
        {fmCounter, 90, -kInf, 1000, 800, 1200, 1, "an inlet temperature is no finite number"},
        {fmCounter, 90, 20, 0, 800, 1200, 1, "UA must be a finite number above 0"},
        {fmCounter, 90, 20, -5, 800, 1200, 1, "UA must be a finite number above 0"},
        {fmCounter, 90, 20, kInf, 800, 1200, 1, "UA must be a finite number above 0"},
        {fmCounter, 90, 20, 1000, 0, 1200, 1, "a capacity rate must be a finite number above 0"},
        {fmCounter, 90, 20, 1000, 800, kNaN, 1, "a capacity rate must be a finite number above 0"},
        {fmCross, 90, 20, 1000, 800, 1200, 0, "shells must be a whole number from 1"},
        {fmParallel, 90, 20, 1000, 800, 1200, 2, "shells other than 1 need flow cross"},
        {fmCounter, 1e308, -1e308, 1000, 800, 1200, 1,
         "the inlet temperatures are too far apart to compute with"},
        {fmCounter, 90, 20, 1e300, 1e-300, 1200, 1,
         "UA over the smaller capacity rate is too large to compute with"},
        {fmCrossUnmixed, 90, 20, 2e8, 1000, 1200, 1,
         "NTU above 1e5 is beyond the both-unmixed cross-flow series"},
        {fmCross, 90, 20, 4.9e-324, 800, 1200, 1,
         "UA is too small to compute with: below 2.2250738585072014e-308, the least normal "
         "double"},
        {fmParallel, 90, 20, 1e-320, 800, 1200, 1,
         "UA is too small to compute with: below 2.2250738585072014e-308, the least normal "
         "double"},
        {fmCounter, 90, 20, 1e-300, 800, 1e-310, 1,
         "a capacity rate is too small to compute with: below 2.2250738585072014e-308, the "
         "least normal double"},
    };
    for (const Bad& b : bad) {
        // Several rows share a message, so the trace narrows a failure down to a rule, not always
        // to one row.
        SCOPED_TRACE(b.problem);
        const char* problem = RatingProblem(b.model, b.h1, b.c1, b.ua, b.ch, b.cc, b.shells);
        // A null pointer means the inputs can be rated. Getting one here ends the test at this
        // row.
        ASSERT_NE(problem, nullptr);
        // Compares the characters; EXPECT_EQ would compare the two addresses.
        EXPECT_STREQ(problem, b.problem);
        // Rate has to refuse the same arguments by itself, so a caller that skips RatingProblem
        // gets an exception and no meaningless numbers.
        EXPECT_THROW(Rate(b.model, b.h1, b.c1, b.ua, b.ch, b.cc, b.shells), EMathError);
    }
    // The accepting side of the shell rule: four shells are fine for fmCross, whereas the table
    // has fmParallel refused with two.
    EXPECT_EQ(RatingProblem(fmCross, 90, 20, 1000, 800, 1200, 4), nullptr);
}

}  // namespace
}  // namespace kestrine

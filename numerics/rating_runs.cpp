#include "numerics/rating_runs.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// On x86-64 with glibc the block is compiled twice, for AVX2 and without, and expm1 is
// libmvec's where the processor has AVX2; elsewhere the same code runs on its own.
#if defined(__x86_64__) && defined(__GLIBC__)
#include <immintrin.h>
#define KESTRINE_LIBMVEC 1
#define KESTRINE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KESTRINE_LIBMVEC 0
#define KESTRINE_CLONES
#endif

namespace kestrine {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Four doubles, and the lanes of a comparison of them (all bits set where true). Arithmetic
// on them is lane by lane IEEE arithmetic, as on a double.
using V = double __attribute__((vector_size(32)));
using Mask = std::int64_t __attribute__((vector_size(32)));
constexpr std::size_t kLanes = 4;

// Short enough for the block's scratch to stay in the first-level cache; a whole number of
// vectors.
constexpr std::size_t kBlock = 256;

void ExpM1Scalar(const double* x, double* y, std::size_t n) {
    for (std::size_t j = 0; j < n; ++j)
        y[j] = std::expm1(x[j]);
}

#if KESTRINE_LIBMVEC
// glibc's libmvec: expm1 of four doubles at once (AVX2).
extern "C" __attribute__((target("avx2"))) __m256d _ZGVdN4v_expm1(__m256d);

__attribute__((target("avx2"))) void ExpM1Avx2(const double* x, double* y, std::size_t n) {
    for (std::size_t j = 0; j < n; j += kLanes)
        _mm256_store_pd(y + j, _ZGVdN4v_expm1(_mm256_load_pd(x + j)));
}

// n a whole number of vectors, x and y aligned to them.
void ExpM1(const double* x, double* y, std::size_t n) {
    static const auto expm1 = __builtin_cpu_supports("avx2") ? &ExpM1Avx2 : &ExpM1Scalar;
    expm1(x, y, n);
}
#else
void ExpM1(const double* x, double* y, std::size_t n) {
    ExpM1Scalar(x, y, n);
}
#endif

// Rate and Effectiveness of counter-flow step for step over a block of whole vectors, the
// checks of RatingProblem as lane masks, in three loops: the first and last in vectors, the
// middle one expm1's. Every other operation is the one Rate performs on the same operands, so
// each element rounds as there (no FMA: the file is compiled with -ffp-contract=off); expm1,
// a third of the time per element as a call, is libmvec's where the processor has AVX2. Both
// sides of each choice are computed and one kept.
KESTRINE_CLONES void Block(const std::array<const double*, 5>& in, std::size_t n,
                           const std::array<double*, kRatedNumbers>& out) {
    // Nothing is written to out before the last loop: an output may be one of the inputs
    // (out= an input array, element for element, which numpy leaves to the loop).
    alignas(64) double ntuOf[kBlock];
    alignas(64) double crOf[kBlock];
    alignas(64) double exponent[kBlock] = {};  // read whole vectors at a time
    alignas(64) std::int64_t valid[kBlock];
    const Mask absBits = Mask{} + 0x7fffffffffffffff;
    for (std::size_t j = 0; j < n; j += kLanes) {
        V h1, c1, ua, ch, cc;
        std::memcpy(&h1, in[0] + j, sizeof h1);
        std::memcpy(&c1, in[1] + j, sizeof c1);
        std::memcpy(&ua, in[2] + j, sizeof ua);
        std::memcpy(&ch, in[3] + j, sizeof ch);
        std::memcpy(&cc, in[4] + j, sizeof cc);
        const Mask hotMin = ch <= cc;
        const V cmin = hotMin ? ch : cc;
        const V cmax = hotMin ? cc : ch;
        const V ntu = ua / cmin;
        const V cr = cmin / cmax;
        const V d = h1 - c1;
        // Comparisons are false for NaN; |x| <= DBL_MAX also rules out infinities.
        const Mask ok = (V(Mask(h1) & absBits) <= DBL_MAX) & (V(Mask(c1) & absBits) <= DBL_MAX) &
                        (ua >= DBL_MIN) & (ua <= DBL_MAX) & (ch >= DBL_MIN) & (ch <= DBL_MAX) &
                        (cc >= DBL_MIN) & (cc <= DBL_MAX) & (V(Mask(d) & absBits) <= DBL_MAX) &
                        (ntu <= DBL_MAX);
        const V x = -ntu * (1.0 - cr);
        std::memcpy(ntuOf + j, &ntu, sizeof ntu);
        std::memcpy(crOf + j, &cr, sizeof cr);
        std::memcpy(exponent + j, &x, sizeof x);
        std::memcpy(valid + j, &ok, sizeof ok);
    }
    alignas(64) double em[kBlock];
    ExpM1(exponent, em, n);
    for (std::size_t j = 0; j < n; j += kLanes) {
        V h1, c1, ch, cc, ntu, cr, e;
        Mask ok;
        std::memcpy(&h1, in[0] + j, sizeof h1);
        std::memcpy(&c1, in[1] + j, sizeof c1);
        std::memcpy(&ch, in[3] + j, sizeof ch);
        std::memcpy(&cc, in[4] + j, sizeof cc);
        std::memcpy(&ntu, ntuOf + j, sizeof ntu);
        std::memcpy(&cr, crOf + j, sizeof cr);
        std::memcpy(&e, em + j, sizeof e);
        std::memcpy(&ok, valid + j, sizeof ok);
        const Mask hotMin = ch <= cc;
        const V cmin = hotMin ? ch : cc;
        // CounterEps, then Effectiveness's std::min(eps, 1.0).
        const V balanced = ntu / (1.0 + ntu);
        const V general = -e / ((1.0 - cr) - cr * e);
        const V counter = cr == 1.0 ? balanced : general;
        const V eps = 1.0 < counter ? V{} + 1.0 : counter;
        const V d = h1 - c1;
        const V epsCr = eps * cr;
        const V fHot = hotMin ? eps : epsCr;
        const V fCold = hotMin ? epsCr : eps;
        // Toward: from the inlet for a fraction up to 0.5, from the other inlet beyond.
        V h2 = fHot <= 0.5 ? h1 - fHot * d : c1 + (1.0 - fHot) * d;
        V c2 = fCold <= 0.5 ? c1 - fCold * -d : h1 + (1.0 - fCold) * -d;
        V duty = eps * d * cmin;
        V lmtd = eps / ntu * d;
        // Rate's NTU below the normal doubles: eps the NTU, the LMTD d, the duty UA d. Rare
        // enough to be computed only where a lane has one.
        const Mask tiny = ntu < DBL_MIN;
        if (tiny[0] | tiny[1] | tiny[2] | tiny[3]) {
            V ua;
            std::memcpy(&ua, in[2] + j, sizeof ua);
            const V tinyDuty = ua * d;
            h2 = tiny ? h1 - tinyDuty / ch : h2;
            c2 = tiny ? c1 + tinyDuty / cc : c2;
            duty = tiny ? tinyDuty : duty;
            lmtd = tiny ? d : lmtd;
        }
        const V epsOut = tiny ? ntu : eps;
        ok &= (V(Mask(counter) & absBits) <= DBL_MAX) & (V(Mask(duty) & absBits) <= DBL_MAX) &
              (V(Mask(lmtd) & absBits) <= DBL_MAX);
        const V nan = V{} + kNaN;
        const std::array<V, kRatedNumbers> fields = {
            ok ? h2 : nan,  ok ? c2 : nan, ok ? duty : nan, ok ? epsOut : nan,
            ok ? ntu : nan, ok ? cr : nan, ok ? lmtd : nan, ok ? V{} + 1.0 : nan};
        for (std::size_t k = 0; k < kRatedNumbers; ++k)
            std::memcpy(out[k] + j, &fields[k], sizeof fields[k]);
    }
}

}  // namespace

void RateCounterRun(const std::array<const double*, 5>& in, std::size_t n,
                    const std::array<double*, kRatedNumbers>& out) {
    const std::size_t whole = n - n % kLanes;
    for (std::size_t i = 0; i < whole; i += kBlock) {
        const std::size_t m = whole - i < kBlock ? whole - i : kBlock;
        std::array<const double*, 5> part;
        for (std::size_t k = 0; k < 5; ++k)
            part[k] = in[k] + i;
        std::array<double*, kRatedNumbers> into;
        for (std::size_t k = 0; k < kRatedNumbers; ++k)
            into[k] = out[k] + i;
        Block(part, m, into);
    }
    if (whole == n) return;
    // The last few elements in one vector, its other lanes an exchanger of no account.
    std::array<std::array<double, kLanes>, 5> rest;
    std::array<std::array<double, kLanes>, kRatedNumbers> restOut;
    std::array<const double*, 5> part;
    std::array<double*, kRatedNumbers> into;
    for (std::size_t k = 0; k < 5; ++k) {
        rest[k].fill(1.0);
        std::copy(in[k] + whole, in[k] + n, rest[k].begin());
        part[k] = rest[k].data();
    }
    for (std::size_t k = 0; k < kRatedNumbers; ++k)
        into[k] = restOut[k].data();
    Block(part, kLanes, into);
    for (std::size_t k = 0; k < kRatedNumbers; ++k)
        std::copy_n(restOut[k].begin(), n - whole, out[k] + whole);
}

}  // namespace kestrine

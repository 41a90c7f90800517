#include "numerics/lmtd_runs.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

#if defined(__x86_64__) && defined(__GLIBC__)
#include <immintrin.h>

// glibc's libmvec: the logarithms of four doubles at once (AVX2).
extern "C" __attribute__((target("avx2"))) __m256d _ZGVdN4v_log(__m256d);

#endif

namespace kestrine {

#if defined(__x86_64__) && defined(__GLIBC__)
namespace {

// Short enough for the block's scratch to stay in the first-level cache.
constexpr std::size_t kBlock = 256;

// ln(a/b) as ln r + ln(1 + e) with r = a/b rounded and e = (a - r b)/(r b) its relative
// rounding error, so ln(1 + e) = e to the last bit and the result is as good as ln r. Near
// a = b, where ln r alone would keep only the digits of the rounded ratio, e restores the
// rest: the same accuracy log1p(d/b) gives the scalar core, without a branch per element.
template <bool Parallel>
__attribute__((target("avx2,fma"))) void Block(const double* h1, const double* h2, const double* c1,
                                               const double* c2, std::size_t n, double* out,
                                               ScalarLmtd exceptional) {
    alignas(32) double ratio[kBlock];
    alignas(32) double logRatio[kBlock];
    // 64-bit flags, as wide as the doubles beside them, keep both loops vectorised.
    std::uint64_t ordinary[kBlock];
    for (std::size_t j = 0; j < n; ++j) {
        const double a = Parallel ? h1[j] - c1[j] : h1[j] - c2[j];
        const double b = Parallel ? h2[j] - c2[j] : h2[j] - c1[j];
        const double dth = h1[j] - h2[j];
        const double dtc = c2[j] - c1[j];
        const double itd = h1[j] - c1[j];
        const double r = a / b;
        // Comparisons are false for NaN; fabs(x) <= DBL_MAX also rules out infinities.
        const std::uint64_t ok = (a > 0.0) & (b > 0.0) & (a != b) & (dth >= 0.0) & (dtc >= 0.0) &
                                 (std::fabs(a) <= DBL_MAX) & (std::fabs(b) <= DBL_MAX) &
                                 (std::fabs(dth) <= DBL_MAX) & (std::fabs(dtc) <= DBL_MAX) &
                                 (std::fabs(itd) <= DBL_MAX) & (r >= DBL_MIN) & (r <= DBL_MAX);
        ordinary[j] = ok;
        ratio[j] = ok ? r : 1.0;
    }
    const std::size_t whole = n & ~std::size_t{3};
    for (std::size_t j = 0; j < whole; j += 4)
        _mm256_store_pd(logRatio + j, _ZGVdN4v_log(_mm256_load_pd(ratio + j)));
    if (whole < n) {
        alignas(32) double rest[4] = {1.0, 1.0, 1.0, 1.0};
        for (std::size_t j = whole; j < n; ++j)
            rest[j - whole] = ratio[j];
        _mm256_store_pd(rest, _ZGVdN4v_log(_mm256_load_pd(rest)));
        for (std::size_t j = whole; j < n; ++j)
            logRatio[j] = rest[j - whole];
    }
    // out may be one of the temperatures' arrays (out= an input, element for element), which
    // the exceptional elements read again: then the values wait in a block of their own.
    alignas(32) double values[kBlock];
    const bool overwrites = out == h1 || out == h2 || out == c1 || out == c2;
    double* const value = overwrites ? values : out;
    std::uint64_t all = 1;
    for (std::size_t j = 0; j < n; ++j) {
        const double a = Parallel ? h1[j] - c1[j] : h1[j] - c2[j];
        const double b = Parallel ? h2[j] - c2[j] : h2[j] - c1[j];
        const double r = ratio[j];
        const double rb = r * b;
        const double v = (a - b) / (logRatio[j] + std::fma(-r, b, a) / rb);
        // r b may underflow where b is subnormal; such a quotient goes to the scalar core.
        const std::uint64_t ok = ordinary[j] & (std::fabs(v) <= DBL_MAX) & (v > 0.0);
        ordinary[j] = ok;
        all &= ok;
        value[j] = v;
    }
    if (all == 0) {
        for (std::size_t j = 0; j < n; ++j) {
            if (!ordinary[j]) value[j] = exceptional(h1[j], h2[j], c1[j], c2[j]);
        }
    }
    if (overwrites) std::copy_n(values, n, out);
}

template <bool Parallel>
void Run(const double* h1, const double* h2, const double* c1, const double* c2, std::size_t n,
         double* out, ScalarLmtd exceptional) {
    for (std::size_t i = 0; i < n; i += kBlock) {
        const std::size_t m = n - i < kBlock ? n - i : kBlock;
        Block<Parallel>(h1 + i, h2 + i, c1 + i, c2 + i, m, out + i, exceptional);
    }
}

}  // namespace

bool FastLmtdAvailable() {
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

void LmtdRun(bool parallel, const double* h1, const double* h2, const double* c1, const double* c2,
             std::size_t n, double* out, ScalarLmtd exceptional) {
    if (parallel) {
        Run<true>(h1, h2, c1, c2, n, out, exceptional);
    } else {
        Run<false>(h1, h2, c1, c2, n, out, exceptional);
    }
}

#else  // elsewhere every element goes through the scalar core

bool FastLmtdAvailable() {
    return false;
}

void LmtdRun(bool, const double* h1, const double* h2, const double* c1, const double* c2,
             std::size_t n, double* out, ScalarLmtd exceptional) {
    for (std::size_t j = 0; j < n; ++j)
        out[j] = exceptional(h1[j], h2[j], c1[j], c2[j]);
}

#endif

}  // namespace kestrine

/*
 * Times turning numbers into text and back: the program's own formatting beside the C library's,
 * then the caption and the boxes' reading and writing. Apart from the caption, the benchmarks step
 * through a table of eight inputs by masking a running index with 7, so a table of another length
 * needs another mask.
 */
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <string>

#include "entry/box_value.h"
#include "text/format_text.h"
#include "text/number_text.h"

namespace kestrine {
namespace {

// Values as a batch shows them: temperatures and differences with a few decimals.
constexpr std::array<double, 8> kValues = {35.00843, 12.0,  -0.04,    13.8,
                                           261.25,   0.851, 1234.567, 7.0};

void BM_AppendFixed(benchmark::State& st) {
    std::string out;
    std::size_t i = 0;
    for (auto _ : st) {
        // Clearing the string keeps its storage in practice, so the loop times the formatting and
        // not an allocation.
        out.clear();
        AppendFixed(out, kValues[i++ & 7], 1);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_AppendFixed);

void BM_FormatTextFixed(benchmark::State& st) {
    std::size_t i = 0;
    for (auto _ : st) {
        benchmark::DoNotOptimize(FormatText("%0.1f", {kValues[i++ & 7]}));
    }
}
BENCHMARK(BM_FormatTextFixed);

// The C library on the same work, for scale.
void BM_SnprintfFixed(benchmark::State& st) {
    // The longest sample, 1234.6, takes seven bytes with its terminator.
    std::array<char, 64> buffer;
    std::size_t i = 0;
    for (auto _ : st) {
        std::snprintf(buffer.data(), buffer.size(), "%.1f", kValues[i++ & 7]);
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_SnprintfFixed);

// The pass hands doubles to the caption.
constexpr double kP = 0.2, kR = 3.8333333333333335, kFt = 0.85112;

void BM_CrossFlowCaption(benchmark::State& st) {
    std::string out;
    for (auto _ : st) {
        out.clear();
        AppendFormatText(out, "Cross-flow  Ft(P %0.2f, R %0.2f) = %0.3f", {kP, kR, kFt});
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_CrossFlowCaption);

// The entries of kValues at one decimal, in the same order: -0.04 keeps its sign as -0.0, and the
// tie 261.25 goes up to 261.3.
constexpr std::array<const char*, 8> kTexts = {"35.0",  "12.0", "-0.0",   "13.8",
                                               "261.3", "0.9",  "1234.6", "7.0"};

void BM_ReadBoxValue(benchmark::State& st) {
    const BoxFormat format;
    std::size_t i = 0;
    for (auto _ : st) {
        benchmark::DoNotOptimize(ReadBoxValue(kTexts[i++ & 7], format));
    }
}
BENCHMARK(BM_ReadBoxValue);

void BM_WriteBoxValue(benchmark::State& st) {
    const BoxFormat format;
    std::size_t i = 0;
    for (auto _ : st) {
        benchmark::DoNotOptimize(WriteBoxValue(Value{kValues[i++ & 7]}, format, ""));
    }
}
BENCHMARK(BM_WriteBoxValue);

}  // namespace
}  // namespace kestrine

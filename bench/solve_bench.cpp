#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "app/plain_state.h"
#include "cli/commands.h"

namespace kestrine {
namespace {

using enum SlotId;

void BM_ForwardPass(benchmark::State& st) {
    PlainLmtdState s;
    for (auto _ : st) {
        benchmark::DoNotOptimize(s.Recalculate());
    }
}
BENCHMARK(BM_ForwardPass);

void BM_ForwardPassCrossFlow(benchmark::State& st) {
    PlainLmtdState s;
    s.SetArrangement(FlowArrangement::faCrossFlow);
    for (auto _ : st) {
        benchmark::DoNotOptimize(s.Recalculate());
    }
}
BENCHMARK(BM_ForwardPassCrossFlow);

// Solves Hot 1 from 36 each time (the box is reset so every pass does the same work).
void BM_InversePass(benchmark::State& st) {
    PlainLmtdState s;
    s.SetMarks(KnownBit(H2) | KnownBit(C1) | KnownBit(C2) | KnownBit(DT));
    s.Box(DT).SetText("13.8");
    for (auto _ : st) {
        s.Box(H1).SetText("35.0");
        benchmark::DoNotOptimize(s.Recalculate());
    }
}
BENCHMARK(BM_InversePass);

void BM_BatchRows(benchmark::State& st) {
    const int rows = 10000;
    std::string input = "h1,h2,c1,c2,flow\n";
    for (int i = 0; i < rows; ++i) {
        input += std::to_string(60 + i % 40) + ",30.5,10," + std::to_string(20 + i % 9) + "," +
                 (i % 3 == 0   ? "cross"
                  : i % 3 == 1 ? "parallel"
                               : "counter") +
                 "\n";
    }
    for (auto _ : st) {
        std::istringstream in(input);
        std::ostringstream out;
        std::ostringstream err;
        benchmark::DoNotOptimize(cli::RunBatch({}, in, out, err));
    }
    st.SetItemsProcessed(st.iterations() * rows);
}
BENCHMARK(BM_BatchRows)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrine

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "cli/commands.h"
#include "numerics/lmtd.h"
#include "numerics/root_finder.h"
#include "solve/plain_state.h"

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

// The same solve with the root finder alone: the residual over constants, from 36. What the
// pass adds to this is its own cost.
void BM_InverseRootFinderAlone(benchmark::State& st) {
    TRoot root;
    root.SetFunction([](double x) { return 13.8 - LmtdCounterFlow(x, 12.0, 5.0, 11.0); });
    for (auto _ : st) {
        benchmark::DoNotOptimize(root.Solve(36.0));
    }
}
BENCHMARK(BM_InverseRootFinderAlone);

// Tables like those of scripts/bench-batch: varied counter-flow rows, and a mix of counter,
// parallel and cross rows with one inverse row in ten.
std::string BatchTable(int rows, bool mixed) {
    std::string input = mixed ? "h1,h2,c1,c2,lmtd,known,flow\n" : "h1,h2,c1,c2\n";
    for (int i = 0; i < rows; ++i) {
        const std::string h1 = std::to_string(60 + i % 40) + "." + std::to_string(i % 10);
        const std::string h2 = std::to_string(30 + i % 7) + ".5";
        const std::string c1 = std::to_string(10 + i % 5);
        const std::string c2 = std::to_string(20 + i % 9) + "." + std::to_string(i % 3);
        input += h1 + "," + h2 + "," + c1 + "," + c2;
        if (mixed) {
            if (i % 10 == 9) {
                input += "," + std::to_string(15 + i % 20) + ",h2+c1+c2+lmtd,";
            } else {
                input += ",,,";
                input += i % 3 == 0 ? "cross" : i % 3 == 1 ? "parallel" : "counter";
            }
        }
        input += "\n";
    }
    return input;
}

void BM_BatchRows(benchmark::State& st) {
    const int rows = 10000;
    const std::string input = BatchTable(rows, st.range(0) != 0);
    for (auto _ : st) {
        std::istringstream in(input);
        std::ostringstream out;
        std::ostringstream err;
        benchmark::DoNotOptimize(cli::RunBatch({}, in, out, err));
    }
    st.SetItemsProcessed(st.iterations() * rows);
}
// 0: counter-flow rows, 1: the mixed set.
BENCHMARK(BM_BatchRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A header that already holds the result names many times over (status_out, status_out2, ...):
// choosing the results' suffix should cost about the header's width, not its square.
void BM_WideHeaderOfResultNames(benchmark::State& st) {
    const auto columns = static_cast<int>(st.range(0));
    std::string input = "h1,h2,c1,c2,status_out";
    for (int i = 2; i < columns; ++i)
        input += ",status_out" + std::to_string(i);
    input += "\n40,12,5,11" + std::string(static_cast<std::size_t>(columns - 3), ',') + "\n";
    for (auto _ : st) {
        std::istringstream in(input);
        std::ostringstream out;
        std::ostringstream err;
        benchmark::DoNotOptimize(cli::RunBatch({}, in, out, err));
    }
}
BENCHMARK(BM_WideHeaderOfResultNames)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrine

#include "ufuncs.h"

#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/arrayobject.h>
#include <numpy/ufuncobject.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cfenv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "arguments.h"
#include "forward.h"
#include "numerics/lmtd_runs.h"
#include "rating_rows.h"
#include "text/wrapped.h"

namespace kestrine::python {
namespace {

namespace py = pybind11;
using enum FlowArrangement;

Ufuncs ufuncs;

template <typename T>
T Load(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
void Store(char* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// A part of one inner-loop call: elements begin <= i < end of the operands at args with
// byte steps steps (the output last).
using Part = void (*)(char* const* args, const npy_intp* steps, npy_intp begin, npy_intp end);

// A shells operand as a number of shell passes; 0 where it is no whole number from 1.
int ShellsOperand(double s) {
    return s >= 1 && s <= INT_MAX && s == std::floor(s) ? static_cast<int>(s) : 0;
}

// One element at a time through the scalar core, in T (float64 or float32, computed in
// double); with Shells, a fifth operand of shell passes, of the same type so that dtype= sets
// all five, NaN where it is no whole number from 1.
template <typename T, FlowArrangement Flow, bool Factor, bool Shells>
void Elements(char* const* args, const npy_intp* steps, npy_intp begin, npy_intp end) {
    constexpr int kOut = Shells ? 5 : 4;
    for (npy_intp i = begin; i < end; ++i) {
        std::array<double, 4> x;
        for (int k = 0; k < 4; ++k)
            x[k] = static_cast<double>(Load<T>(args[k] + i * steps[k]));
        int shells = 1;
        if constexpr (Shells)
            shells = ShellsOperand(static_cast<double>(Load<T>(args[4] + i * steps[4])));
        const double value = shells == 0 ? std::numeric_limits<double>::quiet_NaN()
                                         : Forward<Factor>(Flow, shells, x[0], x[1], x[2], x[3]);
        Store<T>(args[kOut] + i * steps[kOut], static_cast<T>(value));
    }
}

// Runs a kernel over elements [begin, end) of a loop's float64 operands, In inputs then Out
// outputs: kernel(run, m) with run[k] the k-th operand's m values. Contiguous operands are read
// and written in place and a repeated input (a scalar broadcast) is laid out once; the others
// are gathered and scattered a block at a time.
template <std::size_t In, std::size_t Out, typename Kernel>
void RunInBlocks(char* const* args, const npy_intp* steps, npy_intp begin, npy_intp end,
                 const Kernel& kernel) {
    constexpr std::size_t kOperands = In + Out;
    std::array<bool, kOperands> inPlace{};
    bool direct = true;
    for (std::size_t k = 0; k < kOperands; ++k) {
        inPlace[k] = steps[k] == sizeof(double) &&
                     reinterpret_cast<std::uintptr_t>(args[k]) % alignof(double) == 0;
        direct = direct && inPlace[k];
    }
    const auto at = [&](std::size_t k, npy_intp i) {
        return reinterpret_cast<double*>(args[k] + i * steps[k]);
    };
    std::array<double*, kOperands> run;
    if (direct) {
        for (std::size_t k = 0; k < kOperands; ++k)
            run[k] = at(k, begin);
        kernel(run, static_cast<std::size_t>(end - begin));
        return;
    }
    constexpr npy_intp kGather = 512;
    // Aligned to a cache line, as the arrays numpy allocates are.
    alignas(64) std::array<std::array<double, kGather>, kOperands> x;
    for (std::size_t k = 0; k < In; ++k) {
        if (steps[k] == 0) x[k].fill(Load<double>(args[k]));
    }
    for (npy_intp i = begin; i < end; i += kGather) {
        const npy_intp m = std::min(kGather, end - i);
        for (std::size_t k = 0; k < kOperands; ++k) {
            run[k] = inPlace[k] ? at(k, i) : x[k].data();
            if (k >= In || inPlace[k] || steps[k] == 0) continue;
            const char* q = args[k] + i * steps[k];
            for (npy_intp j = 0; j < m; ++j, q += steps[k])
                x[k][j] = Load<double>(q);
        }
        kernel(run, static_cast<std::size_t>(m));
        for (std::size_t k = In; k < kOperands; ++k) {
            if (inPlace[k]) continue;
            char* q = args[k] + i * steps[k];
            for (npy_intp j = 0; j < m; ++j, q += steps[k])
                Store<double>(q, x[k][j]);
        }
    }
}

// Counter- or parallel-flow float64 through the vectorised formula. One element
// alone, and every element on a processor without the vectorised form, goes to the scalar
// core, so that a numpy scalar gets the value a Python number gets.
template <bool Parallel>
void FastElements(char* const* args, const npy_intp* steps, npy_intp begin, npy_intp end) {
    constexpr FlowArrangement kFlow = Parallel ? faParallelFlow : faCounterFlow;
    static const bool fast = FastLmtdAvailable();
    if (!fast || end - begin == 1) {
        Elements<double, kFlow, false, false>(args, steps, begin, end);
        return;
    }
    const ScalarLmtd scalar = &ForwardLmtd<kFlow>;
    RunInBlocks<4, 1>(args, steps, begin, end,
                      [scalar](const std::array<double*, 5>& run, std::size_t m) {
                          LmtdRun(Parallel, run[0], run[1], run[2], run[3], m, run[4], scalar);
                      });
}

constexpr std::size_t kRated = RatingFieldCount;

// The rating of one exchanger at a time through RateOne, in T as Elements; with Shells
// (rate_cross) a sixth operand of shell passes.
template <typename T, FlowArrangement Flow, bool Shells>
void RateElements(char* const* args, const npy_intp* steps, npy_intp begin, npy_intp end) {
    constexpr int kIn = Shells ? 6 : 5;
    for (npy_intp i = begin; i < end; ++i) {
        std::array<double, 5> x;
        for (int k = 0; k < 5; ++k)
            x[k] = static_cast<double>(Load<T>(args[k] + i * steps[k]));
        int shells = 1;
        if constexpr (Shells)
            shells = ShellsOperand(static_cast<double>(Load<T>(args[5] + i * steps[5])));
        RatedNumbers r;
        if (shells == 0) {
            r.fill(std::numeric_limits<double>::quiet_NaN());
        } else {
            r = RateOne(Flow, shells, x[0], x[1], x[2], x[3], x[4]);
        }
        for (std::size_t k = 0; k < kRated; ++k)
            Store<T>(args[kIn + k] + i * steps[kIn + k], static_cast<T>(r[k]));
    }
}

// Counter-flow float64 through RateCounterRun.
void RateCounterElements(char* const* args, const npy_intp* steps, npy_intp begin, npy_intp end) {
    RunInBlocks<5, kRated>(
        args, steps, begin, end, [](const std::array<double*, 5 + kRated>& run, std::size_t m) {
            RateCounterRun({run[0], run[1], run[2], run[3], run[4]}, m,
                           {run[5], run[6], run[7], run[8], run[9], run[10], run[11], run[12]});
        });
}

// Large calls are shared out among the processors this process may run on, in chunks taken
// in turn; between its chunks the calling thread looks for a Ctrl-C. A chunk is a few
// milliseconds of work: elements of the both-unmixed series take up to about 0.1 ms each (at
// an NTU of 1e5), a thousand times those of the closed forms.
constexpr npy_intp kChunk = 1 << 16;

constexpr npy_intp ChunkOf(FlowArrangement flow) {
    return flow == faCrossUnmixed ? 256 : kChunk;
}
constexpr auto kSignalInterval = std::chrono::milliseconds(100);

std::size_t Cpus() {
    static const std::size_t cpus = [] {
        cpu_set_t set;
        if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
        return std::max(CPU_COUNT(&set), 1);
    }();
    return cpus;
}

// When this thread last ran the signal handlers, and whether one raised in the ufunc call
// under way: numpy may go on calling the loop for the rest of its buffers.
thread_local std::chrono::steady_clock::time_point lastSignalCheck;
thread_local bool interrupted = false;

// True when a signal handler (Ctrl-C's KeyboardInterrupt) raised, with the error set. Takes
// the interpreter, which numpy released around the loop, at most every kSignalInterval.
bool Interrupted() {
    const auto now = std::chrono::steady_clock::now();
    if (!interrupted && now - lastSignalCheck < kSignalInterval) return false;
    lastSignalCheck = now;
    const PyGILState_STATE state = PyGILState_Ensure();
    if (interrupted) interrupted = PyErr_Occurred() != nullptr;  // still the same call
    if (!interrupted) interrupted = PyErr_CheckSignals() != 0;
    PyGILState_Release(state);
    return interrupted;
}

template <Part P, npy_intp Chunk>
void Parts(char** args, npy_intp n, const npy_intp* steps) {
    if (n < Chunk) {
        // Buffered calls come in pieces of a few thousand: look now and then.
        if (n < 1024 || !Interrupted()) P(args, steps, 0, n);
        return;
    }
    if (Interrupted()) return;
    const auto workers =
        static_cast<std::size_t>(std::clamp<npy_intp>(n / Chunk, 1, static_cast<npy_intp>(Cpus())));
    std::atomic<npy_intp> next{0};
    std::atomic<bool> stop{false};
    const auto work = [&](bool caller) {
        for (;;) {
            const npy_intp begin = next.fetch_add(Chunk, std::memory_order_relaxed);
            if (begin >= n || stop.load(std::memory_order_relaxed)) return;
            P(args, steps, begin, std::min(n, begin + Chunk));
            if (caller && Interrupted()) stop = true;
        }
    };
    // Nothing may escape into numpy's C: without memory or a thread, this one does the rest.
    std::vector<std::thread> threads;
    try {
        threads.reserve(workers - 1);  // no allocation failure once threads run
        for (std::size_t w = 1; w < workers; ++w)
            threads.emplace_back(work, false);
    } catch (const std::exception&) {
    }
    work(true);
    for (auto& t : threads)
        t.join();
}

template <Part P, npy_intp Chunk = kChunk>
void Loop(char** args, const npy_intp* dimensions, const npy_intp* steps, void*) {
    Parts<P, Chunk>(args, dimensions[0], steps);
    // The vectorised formula computes lanes whose value it then discards, and a value with no
    // LMTD is NaN by the documented rules, not an error: numpy is to warn of neither.
    std::feclearexcept(FE_ALL_EXCEPT);
}

constexpr char kD = NPY_DOUBLE, kF = NPY_FLOAT;

void* noData[2] = {nullptr, nullptr};

// The loops of a ufunc: float64 first, so that numpy picks it for every argument that casts to
// float64 safely, and float32 for dtype=numpy.float32.
using Loops = std::array<PyUFuncGenericFunction, 2>;

// The LMTD of arrangement Flow (Factor: its correction factor); with shells for the
// arrangements that take them, as a fifth operand.
template <FlowArrangement Flow, bool Factor>
constexpr Loops LmtdLoops() {
    constexpr bool kShells = HasShells(Flow);
    if constexpr (!Factor && (Flow == faCounterFlow || Flow == faParallelFlow)) {
        return {&Loop<FastElements<Flow == faParallelFlow>>,
                &Loop<Elements<float, Flow, false, false>>};
    } else {
        return {&Loop<Elements<double, Flow, Factor, kShells>, ChunkOf(Flow)>,
                &Loop<Elements<float, Flow, Factor, kShells>, ChunkOf(Flow)>};
    }
}

template <bool Factor, std::size_t... I>
constexpr std::array<Loops, sizeof...(I)> LmtdLoopTable(std::index_sequence<I...>) {
    return {LmtdLoops<AllArrangements[I], Factor>()...};
}

// numpy keeps the pointers: storage for the life of the process.
constexpr std::size_t kArrangements = AllArrangements.size();
std::array<Loops, kArrangements> lmtdLoops =
    LmtdLoopTable<false>(std::make_index_sequence<kArrangements>());
std::array<Loops, kArrangements> factorLoops =
    LmtdLoopTable<true>(std::make_index_sequence<kArrangements>());
std::array<std::array<char, 12>, kArrangements> lmtdTypes;
// numpy keeps the name and doc pointers as well.
std::deque<std::string> texts;

// "cross_unmixed" for cross-unmixed: the arrangement's part of a ufunc's name.
std::string UfuncStem(FlowArrangement flow) {
    std::string name(FlowName(flow));
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

constexpr std::string_view kNumpyKeywords =
    "out=None, *, where=True, casting='same_kind', order='K', dtype=None, subok=True";

std::string LmtdUfuncDoc(FlowArrangement flow, bool factor, const std::string& name) {
    const bool shells = HasShells(flow);
    const std::string flowName(FlowName(flow));
    std::string doc = name + "(h1, h2, c1, c2" + (shells ? ", shells" : "") + ", /, " +
                      std::string(kNumpyKeywords) + ")\n\n";
    std::string text = factor ? "The correction factor of " : "The LMTD of ";
    text += std::string(RowOf(flow).description) + ", as a numpy ufunc: kestrine." +
            (factor ? "correction_factor" : "lmtd") + "(h1, h2, c1, c2, flow='" + flowName + "'" +
            (shells ? ", shells=shells" : "") + ") with numpy's keywords.";
    if (shells) text += " shells may be an array, NaN where it is no whole number from 1.";
    return doc + Wrapped(text);
}

// Creates the ufunc and adds it to m under its name.
PyObject* AddLmtdUfunc(py::module_& m, std::size_t a, bool factor) {
    const FlowArrangement flow = AllArrangements[a];
    const int nin = HasShells(flow) ? 5 : 4;
    for (int k = 0; k <= nin; ++k) {
        lmtdTypes[a][static_cast<std::size_t>(k)] = kD;
        lmtdTypes[a][static_cast<std::size_t>(nin + 1 + k)] = kF;
    }
    const std::string& name =
        texts.emplace_back((factor ? "correction_factor_" : "lmtd_") + UfuncStem(flow));
    const std::string& doc = texts.emplace_back(LmtdUfuncDoc(flow, factor, name));
    Loops& loops = factor ? factorLoops[a] : lmtdLoops[a];
    PyObject* f = PyUFunc_FromFuncAndData(loops.data(), noData, lmtdTypes[a].data(), 2, nin, 1,
                                          PyUFunc_None, name.c_str(), doc.c_str(), 0);
    if (!f) throw py::error_already_set();
    m.add_object(name.c_str(), py::reinterpret_steal<py::object>(f));
    return f;
}

// The rating ufuncs: the loops of each arrangement, float64 and float32.
template <FlowArrangement Flow>
constexpr Loops RateLoops() {
    constexpr bool kShells = HasShells(Flow);
    if constexpr (Flow == faCounterFlow) {
        return {&Loop<RateCounterElements>, &Loop<RateElements<float, Flow, false>>};
    } else {
        return {&Loop<RateElements<double, Flow, kShells>, ChunkOf(Flow)>,
                &Loop<RateElements<float, Flow, kShells>, ChunkOf(Flow)>};
    }
}

template <std::size_t... I>
constexpr std::array<Loops, sizeof...(I)> RateLoopTable(std::index_sequence<I...>) {
    return {RateLoops<AllArrangements[I]>()...};
}
std::array<Loops, kArrangements> rateLoops =
    RateLoopTable(std::make_index_sequence<kArrangements>());
constexpr std::size_t kMaxRateOperands = 6 + kRated;
std::array<std::array<char, 2 * kMaxRateOperands>, AllArrangements.size()> rateTypes;

std::string RateUfuncDoc(FlowArrangement flow, const std::string& name) {
    std::string operands, inputs;
    for (std::string_view input : RatingInputNames)
        inputs += (inputs.empty() ? "" : ", ") + std::string(input);
    operands = inputs + (HasShells(flow) ? ", shells" : "");
    std::vector<std::string_view> fields;
    for (const RatingField& field : RatingFields())
        fields.push_back(field.name);
    std::string doc = name + "(" + operands +
                      ", /, out=None, *, where=True, casting='same_kind', order='K', "
                      "dtype=None, subok=True)\n\n";
    doc += "The rating in flow '" + std::string(FlowName(flow)) +
           "' as a numpy ufunc: " + "kestrine.rate(" + inputs + ", flow='" +
           std::string(FlowName(flow)) + "'" + (HasShells(flow) ? ", shells=shells" : "") +
           ") with numpy's keywords; its outputs, in this order, are " +
           JoinedNames(fields, "and") + " (a tuple, where kestrine.rate gives a Rating).";
    if (HasShells(flow)) doc += " shells may be an array, NaN where it is no whole number from 1.";
    // dask looks a ufunc of several outputs up among its own wrappers, by name.
    doc += " For dask arrays call kestrine.rate, which maps the ufunc over their blocks.";
    return doc;
}

}  // namespace

void DefineUfuncs(py::module_& m) {
    if (_import_array() < 0 || _import_umath() < 0) throw py::error_already_set();
    for (std::size_t a = 0; a < kArrangements; ++a) {
        ufuncs.lmtd[a] = AddLmtdUfunc(m, a, false);
        if (HasFactor(AllArrangements[a])) ufuncs.factor[a] = AddLmtdUfunc(m, a, true);
    }

    for (std::size_t a = 0; a < AllArrangements.size(); ++a) {
        const FlowArrangement flow = AllArrangements[a];
        const int nin = HasShells(flow) ? 6 : 5;
        const int operands = nin + static_cast<int>(kRated);
        for (int k = 0; k < operands; ++k) {
            rateTypes[a][static_cast<std::size_t>(k)] = kD;
            rateTypes[a][static_cast<std::size_t>(operands + k)] = kF;
        }
        const std::string& name = texts.emplace_back("rate_" + UfuncStem(flow));
        const std::string& doc = texts.emplace_back(RateUfuncDoc(flow, name));
        PyObject* f = PyUFunc_FromFuncAndData(rateLoops[a].data(), noData, rateTypes[a].data(), 2,
                                              nin, static_cast<int>(kRated), PyUFunc_None,
                                              name.c_str(), doc.c_str(), 0);
        if (!f) throw py::error_already_set();
        ufuncs.rate[a] = f;
        m.add_object(name.c_str(), py::reinterpret_steal<py::object>(f));
    }
}

PyObject* Ufuncs::LmtdUfunc(FlowArrangement flow) const {
    return lmtd[static_cast<std::size_t>(flow)];
}

PyObject* Ufuncs::FactorUfunc(FlowArrangement flow) const {
    return factor[static_cast<std::size_t>(flow)];
}

PyObject* Ufuncs::RateUfunc(FlowArrangement flow) const {
    return rate[static_cast<std::size_t>(flow)];
}

const Ufuncs& TheUfuncs() {
    return ufuncs;
}

}  // namespace kestrine::python

#include "functions.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "arguments.h"
#include "broadcast.h"
#include "lmtd_rows.h"
#include "solution.h"
#include "solve/details.h"
#include "solve/forward_case.h"
#include "solve/lmtd_state.h"
#include "solve/sizing.h"
#include "solve/solve_pass.h"

namespace kestrine::python {
namespace {

using enum FlowArrangement;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The value of one exchanger as a pass with the four temperatures known gives it, or NaN
// where the pass reports anything but "Solved...".
template <bool FactorOnly>
double Forward(FlowArrangement flow, int shells, double h1, double h2, double c1,
               double c2) noexcept {
    const ForwardCase f =
        SolveForward(flow, shells, {h1, h2, c1, c2},
                     FactorOnly ? ForwardValues::FactorWhenSolved : ForwardValues::WhenSolved);
    if (f.outcome != PassOutcome::poSolved) return kNaN;
    return FactorOnly ? f.factor : f.lmtd;
}

template <FlowArrangement Flow>
double ForwardLmtd(double h1, double h2, double c1, double c2) {
    return Forward<false>(Flow, 1, h1, h2, c1, c2);
}

// Counter- and parallel-flow rows through the vectorised formula: aligned contiguous runs
// straight from the arrays, any other layout gathered a block at a time. What the formula
// leaves alone goes to the pass's forward case.
struct FastLmtdRow {
    bool parallel;
    void operator()(std::array<const char*, 4> p, const Steps& step, std::size_t count,
                    double* out) const {
        const ScalarLmtd scalar =
            parallel ? &ForwardLmtd<faParallelFlow> : &ForwardLmtd<faCounterFlow>;
        bool direct = true;
        for (std::size_t k = 0; k < 4; ++k) {
            direct = direct && step[k] == sizeof(double) &&
                     reinterpret_cast<std::uintptr_t>(p[k]) % alignof(double) == 0;
        }
        const auto at = [&](std::size_t k) { return reinterpret_cast<const double*>(p[k]); };
        if (direct) {
            LmtdRun(parallel, at(0), at(1), at(2), at(3), count, out, scalar);
            return;
        }
        constexpr std::size_t kGather = 512;
        // Aligned to a cache line, as the arrays numpy allocates are.
        alignas(64) std::array<std::array<double, kGather>, 4> x;
        for (std::size_t i = 0; i < count; i += kGather) {
            const std::size_t m = std::min(kGather, count - i);
            for (std::size_t k = 0; k < 4; ++k) {
                const char* q = p[k] + static_cast<py::ssize_t>(i) * step[k];
                for (std::size_t j = 0; j < m; ++j, q += step[k])
                    x[k][j] = Load(q);
            }
            LmtdRun(parallel, x[0].data(), x[1].data(), x[2].data(), x[3].data(), m, out + i,
                    scalar);
        }
    }
};

// A refusal of the core's, in its words.
void Refuse(const std::string& problem) {
    if (!problem.empty()) throw py::value_error(problem);
}

// One arrangement known at compile time, so that the forward case is cut to it.
template <FlowArrangement Flow>
py::object LmtdOf(const std::array<py::handle, 4>& temperatures, int shells) {
    const auto f = [shells](double h1, double h2, double c1, double c2) {
        return Forward<false>(Flow, shells, h1, h2, c1, c2);
    };
    if (Flow != faCrossFlow && FastLmtdAvailable()) {
        return Apply4(temperatures, f, FastLmtdRow{Flow == faParallelFlow});
    }
    return Apply4(temperatures, f, EachElement<decltype(f)>{f});
}

py::object Lmtd(const std::array<py::handle, 6>& a) {
    const FlowArrangement flow = ReadFlow(a[4]);
    const int shells = ReadShells(a[5]);
    Refuse(ShellsProblem(flow, shells));
    const std::array<py::handle, 4> temperatures = {a[0], a[1], a[2], a[3]};
    switch (flow) {
        case faCounterFlow:
            return LmtdOf<faCounterFlow>(temperatures, shells);
        case faParallelFlow:
            return LmtdOf<faParallelFlow>(temperatures, shells);
        case faCrossFlow:
            break;
    }
    return LmtdOf<faCrossFlow>(temperatures, shells);
}

py::object CorrectionFactor(const std::array<py::handle, 5>& a) {
    const int shells = ReadShells(a[4]);
    const auto f = [shells](double h1, double h2, double c1, double c2) {
        return Forward<true>(faCrossFlow, shells, h1, h2, c1, c2);
    };
    return Apply4({a[0], a[1], a[2], a[3]}, f, EachElement<decltype(f)>{f});
}

// The calculation state with number slots: what the pass writes is read back unrounded,
// whatever its size (a box's text would round it to its format).
class NumberState : public LmtdState {
  public:
    NumberState(const std::array<double, 5>& values, KnownMask known, FlowArrangement flow,
                int shells)
        : known_(known), flow_(flow), shells_(shells) {
        for (std::size_t i = 0; i < 5; ++i)
            slots_[i].value = values[i];
    }
    NumberState(const NumberState&) = delete;
    NumberState& operator=(const NumberState&) = delete;

    ValueSlot& Slot(SlotId id) override { return slots_[static_cast<std::size_t>(id)]; }
    bool IsMarkedKnown(SlotId id) const override { return (known_ & KnownBit(id)) != 0; }
    FlowArrangement Arrangement() const override { return flow_; }
    // A change of arrangement runs a nested pass, as the window's radio buttons do.
    void ChooseArrangement(FlowArrangement fa) override {
        if (fa == flow_) return;
        flow_ = fa;
        Recalculate(*this, root_);
    }
    int ShellPasses() const override { return shells_; }
    void SetCrossFlowCaption(const std::string& caption) override { caption_ = caption; }
    void ShowDifferences(const Differences& d) override { shown_ = d; }
    void ShowStatus(PassOutcome) override {}

    PassOutcome Run() { return Recalculate(*this, root_); }

    // The pass as the vocabulary of result fields reads it.
    PassView View(PassOutcome outcome, const Sizing* sizing, const Details* details) const {
        PassView view;
        for (std::size_t i = 0; i < 5; ++i)
            view.values[i] = slots_[i].value;
        view.flow = flow_;
        view.caption = caption_;
        view.shown = shown_ ? &*shown_ : nullptr;
        view.outcome = outcome;
        view.sizing = sizing;
        view.details = details;
        return view;
    }

  private:
    struct NumberSlot : ValueSlot {
        Value GetValue() const override { return value; }
        void SetValue(const Value& v) override { value = ValueToDouble(v); }
        double value = 0.0;
    };

    std::array<NumberSlot, 5> slots_;
    KnownMask known_;
    FlowArrangement flow_;
    int shells_;
    std::string caption_ = CrossFlowCaption;
    std::optional<Differences> shown_;
    TRoot root_;
};

py::object Solve(const std::array<py::handle, 11>& a) {
    // The window's start-up values stand in the slot left as None.
    std::array<double, 5> values = {StartupTemperatures[0], StartupTemperatures[1],
                                    StartupTemperatures[2], StartupTemperatures[3], 0.0};
    std::string unknown;
    KnownMask known = 0;
    for (SlotId id : AllSlots) {
        const auto i = static_cast<std::size_t>(id);
        if (const auto value = ReadOptionalNumber(a[i], SlotNames[i], "solve")) {
            values[i] = *value;
            known |= KnownBit(id);
        } else {
            unknown += (unknown.empty() ? "" : ", ") + std::string(SlotNames[i]);
        }
    }
    const FlowArrangement flow = ReadFlow(a[5]);
    const int shells = ReadShells(a[6]);
    const SizingInput sizing = {ReadOptionalNumber(a[7], "duty", "solve"),
                                ReadOptionalNumber(a[8], "ua", "solve"),
                                ReadOptionalNumber(a[9], "u", "solve")};
    if (unknown.find(',') != std::string::npos) {
        throw py::value_error("leave at most one of " + JoinedNames(SlotNames, "and") +
                              " as None; " + unknown + " are None");
    }
    const double ftMin = ReadOptionalNumber(a[10], "ft_min", "solve").value_or(kDefaultFtMin);
    // In kestrine-cli solve's order: the sizing inputs, then the shells.
    Refuse(CheckSizingInput(sizing));
    Refuse(ShellsProblem(flow, shells));
    if (const std::string problem = FtMinProblem(ftMin); !problem.empty())
        Refuse("ft_min " + problem);

    NumberState state(values, known, flow, shells);
    const PassOutcome outcome = state.Run();
    const bool sized = AsksForSizing(sizing);
    const Sizing sizes = SizeAfterPass(sizing, outcome, state.Slot(SlotId::DT));
    const Details details = DetailsOf(state, outcome, ftMin);
    return py::cast(SolutionOf(state.View(outcome, sized ? &sizes : nullptr, &details), sized));
}

template <std::size_t N, typename F>
PyObject* Call(const Signature& signature, PyObject* const* args, Py_ssize_t nargs,
               PyObject* kwnames, const F& f) {
    return CallingFromPython([&] {
        std::array<py::handle, N> given;
        BindArguments(signature, args, nargs, kwnames, given);
        return f(given);
    });
}

using std::string_view_literals::operator""sv;
constexpr std::array kLmtdNames = {SlotNames[0], SlotNames[1], SlotNames[2],
                                   SlotNames[3], "flow"sv,     "shells"sv};
constexpr std::array kFactorNames = {SlotNames[0], SlotNames[1], SlotNames[2], SlotNames[3],
                                     "shells"sv};
constexpr std::array kSolveNames = {SlotNames[0], SlotNames[1], SlotNames[2], SlotNames[3],
                                    SlotNames[4], "flow"sv,     "shells"sv,   "duty"sv,
                                    "ua"sv,       "u"sv,        "ft_min"sv};

}  // namespace

PyObject* LmtdFunction(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return Call<6>({"lmtd", kLmtdNames, 6, 4}, args, nargs, kwnames, Lmtd);
}

PyObject* CorrectionFactorFunction(PyObject*, PyObject* const* args, Py_ssize_t nargs,
                                   PyObject* kwnames) {
    return Call<5>({"correction_factor", kFactorNames, 5, 4}, args, nargs, kwnames,
                   CorrectionFactor);
}

PyObject* SolveFunction(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    // duty, ua and u by keyword only: three numbers in a row are too easily mixed up.
    return Call<11>({"solve", kSolveNames, 7, 0}, args, nargs, kwnames, Solve);
}

}  // namespace kestrine::python

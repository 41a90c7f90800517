#include "functions.h"

#include <pybind11/eval.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "arguments.h"
#include "broadcast.h"
#include "forward.h"
#include "solution.h"
#include "solve/details.h"
#include "solve/forward_case.h"
#include "solve/lmtd_state.h"
#include "solve/sizing.h"
#include "solve/solve_pass.h"
#include "ufuncs.h"

namespace kestrine::python {
namespace {

using enum FlowArrangement;

// A refusal of the core's, in its words.
void Refuse(const std::string& problem) {
    if (!problem.empty()) throw py::value_error(problem);
}

using std::string_view_literals::operator""sv;

// numpy's keywords of a ufunc call, passed on as given.
constexpr std::array kUfuncKeywords = {"out"sv,   "where"sv, "casting"sv,
                                       "order"sv, "dtype"sv, "subok"sv};
constexpr std::size_t kKeywords = kUfuncKeywords.size();

// The four temperatures when each is a plain Python number (an int a double holds).
std::optional<std::array<double, 4>> PlainNumbers(std::span<const py::handle> temperatures) {
    std::array<double, 4> x{};
    for (std::size_t k = 0; k < 4; ++k) {
        PyObject* o = temperatures[k].ptr();
        if (!PyFloat_Check(o) && !PyLong_Check(o)) return std::nullopt;
        x[k] = PyFloat_AsDouble(o);
        if (x[k] == -1.0 && PyErr_Occurred()) {
            PyErr_Clear();  // an int too large for a double: numpy's turn
            return std::nullopt;
        }
    }
    return x;
}

// pandas 1.5 refuses a ufunc of two Series and anything else ("mixed DataFrame and Series
// inputs"), which every call with a scalar or shells is. Series are aligned here as pandas
// aligns them, on the union of their labels, and all but the first handed on as their bare
// arrays (masks and all), so pandas sees one Series; the result takes the name they share.
constexpr const char* kAlignSource = R"(
def align(args):
    import pandas
    series = [i for i, x in enumerate(args) if isinstance(x, pandas.Series)]
    if len(series) < 2:
        return None
    index = args[series[0]].index
    for i in series[1:]:
        if not index.equals(args[i].index):
            index = index.union(args[i].index)
    names = {args[i].name for i in series}
    for n, i in enumerate(series):
        s = args[i] if args[i].index is index else args[i].reindex(index)
        args[i] = s if n == 0 else s.array
    return args, names.pop() if len(names) == 1 else None
)";

py::handle AlignSeries() {
    static const py::handle align = [] {
        py::dict scope;
        py::exec(kAlignSource, scope);
        return py::object(scope["align"]).release();
    }();
    return align;
}

// True when two of the arguments may be pandas Series (the name alone: the check is on
// every call).
bool SeveralSeries(std::span<PyObject* const> args) {
    return std::count_if(args.begin(), args.end(), [](PyObject* o) {
               return std::string_view(Py_TYPE(o)->tp_name) == "Series";
           }) >= 2;
}

// ufunc(h1, h2, c1, c2[, shells], **the numpy keywords given). Four plain numbers and no
// keyword take the scalar core straight away: the same value, without numpy's cost per
// call. numpy's TypeError or ValueError about the temperatures is replaced with one that
// names the argument.
template <typename F>
py::object CallUfunc(PyObject* ufunc, std::span<const py::handle> given, std::optional<int> shells,
                     F scalar) {
    const auto temperatures = given.first(4);
    const auto keywords = given.last(kKeywords);
    const bool anyKeyword =
        std::any_of(keywords.begin(), keywords.end(), [](py::handle h) { return bool(h); });
    if (!anyKeyword) {
        if (const auto x = PlainNumbers(temperatures)) {
            return Float64(scalar((*x)[0], (*x)[1], (*x)[2], (*x)[3]));
        }
    }
    std::array<PyObject*, 5 + kKeywords> args{};
    std::size_t n = 0;
    for (py::handle t : temperatures)
        args[n++] = t.ptr();
    py::object shellsObject;
    if (shells) {
        shellsObject = py::int_(*shells);
        args[n++] = shellsObject.ptr();
    }
    const std::size_t positional = n;
    py::object names;
    if (anyKeyword) {
        static const std::array<py::handle, kKeywords> interned = [] {
            std::array<py::handle, kKeywords> s;
            for (std::size_t i = 0; i < kKeywords; ++i)
                s[i] = py::str(std::string(kUfuncKeywords[i])).release();
            return s;
        }();
        py::list list;
        for (std::size_t i = 0; i < kKeywords; ++i) {
            if (!keywords[i]) continue;
            list.append(interned[i]);
            args[n++] = keywords[i].ptr();
        }
        names = py::tuple(list);
    }
    py::object aligned = py::none();
    if (SeveralSeries(std::span(args).first(positional))) {
        py::list list;
        for (std::size_t i = 0; i < positional; ++i)
            list.append(py::handle(args[i]));
        aligned = AlignSeries()(list);
        if (!aligned.is_none()) {
            for (std::size_t i = 0; i < positional; ++i)
                args[i] = list[i].ptr();  // alive in the list
        }
    }
    PyObject* result =
        PyObject_Vectorcall(ufunc, args.data(), positional, anyKeyword ? names.ptr() : nullptr);
    if (result) {
        auto out = py::reinterpret_steal<py::object>(result);
        if (!aligned.is_none() && py::hasattr(out, "name")) {
            out.attr("name") = py::tuple(aligned)[1];
        }
        return out;
    }
    py::error_already_set numpyError;
    if (numpyError.matches(PyExc_TypeError) || numpyError.matches(PyExc_ValueError)) {
        BroadcastTemperatures({temperatures[0], temperatures[1], temperatures[2],
                               temperatures[3]});  // raises what is wrong with them
    }
    throw numpyError;
}

template <std::size_t N>
py::object Lmtd(const std::array<py::handle, N>& a) {
    const FlowArrangement flow = ReadFlow(a[4]);
    const int shells = ReadShells(a[5]);
    Refuse(ShellsProblem(flow, shells));
    const auto& u = TheUfuncs();
    std::array<py::handle, 4 + kKeywords> given;
    std::copy_n(a.begin(), 4, given.begin());
    std::copy_n(a.begin() + 6, kKeywords, given.begin() + 4);
    switch (flow) {
        case faCounterFlow:
            return CallUfunc(u.counter, given, std::nullopt, &ForwardLmtd<faCounterFlow>);
        case faParallelFlow:
            return CallUfunc(u.parallel, given, std::nullopt, &ForwardLmtd<faParallelFlow>);
        case faCrossUnmixed:
            return CallUfunc(u.crossUnmixed, given, std::nullopt, &ForwardLmtd<faCrossUnmixed>);
        case faCrossHotMixed:
            return CallUfunc(u.crossHotMixed, given, std::nullopt, &ForwardLmtd<faCrossHotMixed>);
        case faCrossColdMixed:
            return CallUfunc(u.crossColdMixed, given, std::nullopt, &ForwardLmtd<faCrossColdMixed>);
        case faCrossMixed:
            return CallUfunc(u.crossMixed, given, std::nullopt, &ForwardLmtd<faCrossMixed>);
        case faCrossFlow:
            break;
    }
    return CallUfunc(u.cross, given, shells, [shells](double h1, double h2, double c1, double c2) {
        return Forward<false>(faCrossFlow, shells, h1, h2, c1, c2);
    });
}

template <std::size_t N>
py::object CorrectionFactor(const std::array<py::handle, N>& a) {
    const int shells = ReadShells(a[4]);
    std::array<py::handle, 4 + kKeywords> given;
    std::copy_n(a.begin(), 4, given.begin());
    std::copy_n(a.begin() + 5, kKeywords, given.begin() + 4);
    return CallUfunc(TheUfuncs().factor, given, shells,
                     [shells](double h1, double h2, double c1, double c2) {
                         return Forward<true>(faCrossFlow, shells, h1, h2, c1, c2);
                     });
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

constexpr std::array kLmtdNames = {SlotNames[0], SlotNames[1], SlotNames[2], SlotNames[3],
                                   "flow"sv,     "shells"sv,   "out"sv,      "where"sv,
                                   "casting"sv,  "order"sv,    "dtype"sv,    "subok"sv};
constexpr std::array kFactorNames = {SlotNames[0], SlotNames[1], SlotNames[2], SlotNames[3],
                                     "shells"sv,   "out"sv,      "where"sv,    "casting"sv,
                                     "order"sv,    "dtype"sv,    "subok"sv};
constexpr std::array kSolveNames = {SlotNames[0], SlotNames[1], SlotNames[2], SlotNames[3],
                                    SlotNames[4], "flow"sv,     "shells"sv,   "duty"sv,
                                    "ua"sv,       "u"sv,        "ft_min"sv};

}  // namespace

PyObject* LmtdFunction(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return Call<kLmtdNames.size()>({"lmtd", kLmtdNames, 6, 4}, args, nargs, kwnames,
                                   Lmtd<kLmtdNames.size()>);
}

PyObject* CorrectionFactorFunction(PyObject*, PyObject* const* args, Py_ssize_t nargs,
                                   PyObject* kwnames) {
    return Call<kFactorNames.size()>({"correction_factor", kFactorNames, 5, 4}, args, nargs,
                                     kwnames, CorrectionFactor<kFactorNames.size()>);
}

PyObject* SolveFunction(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    // duty, ua and u by keyword only: three numbers in a row are too easily mixed up.
    return Call<11>({"solve", kSolveNames, 7, 0}, args, nargs, kwnames, Solve);
}

}  // namespace kestrine::python

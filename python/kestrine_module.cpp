// `import kestrine`: the calculator's formulas over numpy arrays, and its solve pass.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "entry/value.h"
#include "lmtd_rows.h"
#include "numerics/exception.h"
#include "numerics/lmtd.h"
#include "numerics/root_finder.h"
#include "solve/lmtd_state.h"
#include "solve/solve_pass.h"

namespace py = pybind11;

namespace kestrine::python {
namespace {

using enum FlowArrangement;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::array<const char*, 4> kTemperatureNames = {"h1", "h2", "c1", "c2"};

struct FlowName {
    const char* name;
    FlowArrangement flow;
};
constexpr std::array<FlowName, 3> kFlows = {
    {{"counter", faCounterFlow}, {"parallel", faParallelFlow}, {"cross", faCrossFlow}}};

const char* NameOf(FlowArrangement flow) {
    for (const auto& f : kFlows) {
        if (f.flow == flow) return f.name;
    }
    return "";
}

std::string TypeName(py::handle obj) {
    return py::str(py::type::handle_of(obj).attr("__name__"));
}

// An absent argument (a null handle) is the default: counter-flow.
FlowArrangement ParseFlowArgument(const py::handle& obj) {
    if (!obj) return faCounterFlow;
    if (!py::isinstance<py::str>(obj)) {
        throw py::type_error("flow must be a str, not " + TypeName(obj));
    }
    for (const auto& f : kFlows) {
        if (PyUnicode_CompareWithASCIIString(obj.ptr(), f.name) == 0) return f.flow;
    }
    throw py::value_error("flow must be 'counter', 'parallel' or 'cross', not " +
                          std::string(py::repr(obj)));
}

// An absent argument (a null handle) is the default: one shell pass.
int ParseShells(const py::handle& obj) {
    if (!obj) return 1;
    if (py::isinstance<py::bool_>(obj) || !PyIndex_Check(obj.ptr())) {
        throw py::type_error("shells must be an int, not " + TypeName(obj));
    }
    const py::int_ n = py::reinterpret_steal<py::int_>(PyNumber_Index(obj.ptr()));
    const long long value = PyLong_AsLongLong(n.ptr());
    if ((value == -1 && PyErr_Occurred()) || value < 1 || value > INT_MAX) {
        PyErr_Clear();
        throw py::value_error("shells must be a whole number from 1 to " + std::to_string(INT_MAX) +
                              ", not " + std::string(py::repr(obj)));
    }
    return static_cast<int>(value);
}

// The value of one exchanger as the calculator shows it with all four temperatures known,
// or NaN where it reports anything but "Solved...": a negative difference at either end or
// along either stream, no correction factor, a value that is no finite number, an overflow.
template <bool FactorOnly>
double Forward(FlowArrangement flow, int shells, double h1, double h2, double c1,
               double c2) noexcept {
    const bool parallel = flow == faParallelFlow;
    const double dta = parallel ? h1 - c1 : h1 - c2;
    const double dtb = parallel ? h2 - c2 : h2 - c1;
    const double dth = h1 - h2;
    const double dtc = c2 - c1;
    const double itd = h1 - c1;
    // A NaN fails every comparison, and an infinite input or an overflowing difference
    // leaves an infinite difference.
    if (!(dta >= 0.0 && dtb >= 0.0 && dth >= 0.0 && dtc >= 0.0)) return kNaN;
    for (double d : {dta, dtb, dth, dtc, itd}) {
        if (!std::isfinite(d)) return kNaN;
    }
    try {
        if (flow == faCrossFlow) {
            const double ft = CrossFlowFactor(shells, h1, h2, c1, c2);
            if (ft == 0.0) return kNaN;
            if constexpr (FactorOnly) return ft;
            const double dt = LmtdCounterFlow(h1, h2, c1, c2) * ft;
            return std::isfinite(dt) ? dt : kNaN;
        }
        return parallel ? LmtdParallelFlow(h1, h2, c1, c2) : LmtdCounterFlow(h1, h2, c1, c2);
    } catch (const EMathError&) {
        return kNaN;
    }
}

// An argument as an array of float64, refusing what is not real numbers.
py::array RealArray(const py::handle& obj, const char* name) {
    const py::module_ numpy = py::module_::import("numpy");
    py::array arr;
    try {
        arr = numpy.attr("asarray")(obj);
    } catch (py::error_already_set& e) {
        if (!e.matches(PyExc_ValueError)) throw;
        throw py::value_error(std::string(name) + ": " + py::str(e.value()).cast<std::string>());
    }
    const char kind = arr.dtype().kind();
    if (kind != 'f' && kind != 'i' && kind != 'u' && kind != 'b') {
        std::string what = TypeName(obj);
        if (py::isinstance<py::array>(obj)) {
            what = "an array of " + std::string(py::str(arr.dtype()));
        } else if (py::isinstance<py::list>(obj) || py::isinstance<py::tuple>(obj)) {
            what += " of " + std::string(py::str(arr.dtype()));
        }
        throw py::type_error(std::string(name) +
                             " must be a real number or an array of real numbers, not " + what);
    }
    return numpy.attr("asarray")(arr, py::arg("dtype") = "float64");
}

std::string ShapeText(const std::vector<py::ssize_t>& shape) {
    std::string text = "(";
    for (std::size_t i = 0; i < shape.size(); ++i) {
        text += std::to_string(shape[i]);
        if (i + 1 < shape.size() || shape.size() == 1) text += ",";
        if (i + 1 < shape.size()) text += " ";
    }
    return text + ")";
}

// Four float64 operands laid over one broadcast shape by byte strides.
struct Strided {
    std::vector<py::ssize_t> shape;
    std::array<const char*, 4> data{};
    std::array<std::vector<py::ssize_t>, 4> strides;
};

double Load(const char* p) {
    double v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// One stretch of the innermost dimension: out[j] = f(operands at p + j * step) for j < count.
template <typename F>
struct EachElement {
    F f;
    void operator()(std::array<const char*, 4> p, const std::array<py::ssize_t, 4>& step,
                    std::size_t count, double* out) const {
        for (std::size_t j = 0; j < count; ++j) {
            out[j] = f(Load(p[0]), Load(p[1]), Load(p[2]), Load(p[3]));
            for (std::size_t k = 0; k < 4; ++k)
                p[k] += step[k];
        }
    }
};

// out[i] = the row's value of the operands at i for the flat C-order indices begin <= i < end.
template <typename Row>
void ApplyRange(const Strided& in, std::size_t begin, std::size_t end, double* out,
                const Row& row) {
    if (begin >= end) return;
    const std::size_t n = in.shape.size();
    // The multi-index of begin, and the operands there.
    std::vector<py::ssize_t> index(n, 0);
    for (std::size_t d = n, rest = begin; d-- > 0;) {
        const auto size = static_cast<std::size_t>(in.shape[d]);
        index[d] = static_cast<py::ssize_t>(rest % size);
        rest /= size;
    }
    std::array<const char*, 4> p = in.data;
    for (std::size_t k = 0; k < 4; ++k) {
        for (std::size_t d = 0; d < n; ++d)
            p[k] += index[d] * in.strides[k][d];
    }
    // The last dimension is the inner loop; the others advance like an odometer.
    const py::ssize_t inner = in.shape[n - 1];
    std::array<py::ssize_t, 4> step{};
    for (std::size_t k = 0; k < 4; ++k)
        step[k] = in.strides[k][n - 1];
    for (std::size_t i = begin; i < end;) {
        const auto count = std::min(static_cast<std::size_t>(inner - index[n - 1]), end - i);
        row(p, step, count, out + i);
        for (std::size_t k = 0; k < 4; ++k)
            p[k] += step[k] * static_cast<py::ssize_t>(count);
        i += count;
        index[n - 1] += static_cast<py::ssize_t>(count);
        if (index[n - 1] < inner) break;  // only at the end of the range
        index[n - 1] = 0;
        for (std::size_t k = 0; k < 4; ++k)
            p[k] -= step[k] * inner;
        for (std::size_t d = n - 1; d-- > 0;) {
            for (std::size_t k = 0; k < 4; ++k)
                p[k] += in.strides[k][d];
            if (++index[d] < in.shape[d]) break;
            index[d] = 0;
            for (std::size_t k = 0; k < 4; ++k)
                p[k] -= in.strides[k][d] * in.shape[d];
        }
    }
}

// Large arrays are shared out among the processors this process may run on.
constexpr std::size_t kElementsPerThread = 1 << 16;

std::size_t Cpus() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return static_cast<std::size_t>(std::max(CPU_COUNT(&set), 1));
}

// A numpy float64, as numpy's ufuncs return for scalar arguments.
py::object Float64(double x) {
    static const py::handle float64 =
        py::object(py::module_::import("numpy").attr("float64")).release();
    return float64(x);
}

// The row applied to the four temperature arguments under numpy's broadcasting rules; a
// float64 array of the broadcast shape, or a numpy float64 when every argument is a scalar.
template <typename F, typename Row>
py::object Broadcast4(const std::array<py::handle, 4>& args, F f, const Row& row) {
    std::array<py::array, 4> arrays;
    py::ssize_t ndim = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        arrays[k] = RealArray(args[k], kTemperatureNames[k]);
        ndim = std::max(ndim, arrays[k].ndim());
    }
    const auto n = static_cast<std::size_t>(ndim);
    std::vector<py::ssize_t> shape(n, 1);
    for (const auto& a : arrays) {
        const auto offset = n - static_cast<std::size_t>(a.ndim());
        for (std::size_t d = 0; d < static_cast<std::size_t>(a.ndim()); ++d) {
            const py::ssize_t size = a.shape(static_cast<py::ssize_t>(d));
            py::ssize_t& out = shape[offset + d];
            if (size == out || size == 1) continue;
            if (out != 1) {
                std::string shapes;
                for (const auto& b : arrays) {
                    shapes +=
                        (shapes.empty() ? "" : ", ") + ShapeText({b.shape(), b.shape() + b.ndim()});
                }
                throw py::value_error("h1, h2, c1 and c2 cannot be broadcast together: shapes " +
                                      shapes);
            }
            out = size;
        }
    }

    // Byte strides of each argument over the broadcast shape: 0 along the dimensions it is
    // repeated in.
    Strided in;
    in.shape = shape;
    for (std::size_t k = 0; k < 4; ++k) {
        const auto& a = arrays[k];
        in.data[k] = static_cast<const char*>(a.data());
        in.strides[k].assign(n, 0);
        const auto offset = n - static_cast<std::size_t>(a.ndim());
        for (std::size_t d = 0; d < static_cast<std::size_t>(a.ndim()); ++d) {
            const auto dim = static_cast<py::ssize_t>(d);
            if (a.shape(dim) != 1) in.strides[k][offset + d] = a.strides(dim);
        }
    }

    // One exchanger gets the scalar core's value to the last bit, as plain numbers do.
    if (n == 0) {
        return Float64(f(Load(in.data[0]), Load(in.data[1]), Load(in.data[2]), Load(in.data[3])));
    }

    py::array_t<double> result(shape);
    double* out = result.mutable_data();
    const auto total = static_cast<std::size_t>(result.size());
    {
        py::gil_scoped_release release;
        const std::size_t workers = std::clamp<std::size_t>(total / kElementsPerThread, 1, Cpus());
        std::vector<std::thread> threads;
        threads.reserve(workers - 1);  // no allocation failure once threads run
        const auto part = [&](std::size_t w) { return total / workers * w; };
        for (std::size_t w = 1; w < workers; ++w) {
            const std::size_t end = w + 1 == workers ? total : part(w + 1);
            try {
                threads.emplace_back([&, w, end] { ApplyRange(in, part(w), end, out, row); });
            } catch (const std::system_error&) {
                ApplyRange(in, part(w), end, out, row);  // no thread to be had: do it here
            }
        }
        ApplyRange(in, 0, workers == 1 ? total : part(1), out, row);
        for (auto& t : threads)
            t.join();
    }
    return result;
}

// f of four plain Python numbers straight away (as numpy would, a numpy float64 comes back);
// anything else goes through the arrays, row by row.
template <typename F, typename Row>
py::object Apply4(const std::array<py::handle, 4>& args, F f, const Row& row) {
    std::array<double, 4> x{};
    bool plain = true;
    for (std::size_t k = 0; k < 4 && plain; ++k) {
        PyObject* o = args[k].ptr();
        plain = PyFloat_Check(o) || PyLong_Check(o);
        if (plain) {
            x[k] = PyFloat_AsDouble(o);
            if (x[k] == -1.0 && PyErr_Occurred()) {
                PyErr_Clear();  // an int too large for a double: numpy's turn
                plain = false;
            }
        }
    }
    if (!plain) return Broadcast4(args, f, row);
    return Float64(f(x[0], x[1], x[2], x[3]));
}

template <FlowArrangement Flow>
double ForwardLmtd(double h1, double h2, double c1, double c2) {
    return Forward<false>(Flow, 1, h1, h2, c1, c2);
}

// Counter- and parallel-flow rows through the vectorised formula: aligned contiguous runs
// straight from the arrays, any other layout gathered a block at a time.
struct FastLmtdRow {
    bool parallel;
    void operator()(std::array<const char*, 4> p, const std::array<py::ssize_t, 4>& step,
                    std::size_t count, double* out) const {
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
        std::array<std::array<double, kGather>, 4> x;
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

py::object Lmtd(py::handle h1, py::handle h2, py::handle c1, py::handle c2, py::handle flowArg,
                py::handle shellsArg) {
    const FlowArrangement flow = ParseFlowArgument(flowArg);
    const int shells = ParseShells(shellsArg);
    if (flow != faCrossFlow && shells != 1) {
        throw py::value_error("shells applies to flow='cross' only");
    }
    const auto f = [flow, shells](double a, double b, double c, double d) {
        return Forward<false>(flow, shells, a, b, c, d);
    };
    if (flow != faCrossFlow && FastLmtdAvailable()) {
        return Apply4({h1, h2, c1, c2}, f, FastLmtdRow{flow == faParallelFlow});
    }
    return Apply4({h1, h2, c1, c2}, f, EachElement<decltype(f)>{f});
}

py::object CorrectionFactor(py::handle h1, py::handle h2, py::handle c1, py::handle c2,
                            py::handle shellsArg) {
    const int shells = ParseShells(shellsArg);
    const auto f = [shells](double a, double b, double c, double d) {
        return Forward<true>(faCrossFlow, shells, a, b, c, d);
    };
    return Apply4({h1, h2, c1, c2}, f, EachElement<decltype(f)>{f});
}

// What kestrine-cli solve reports, with every number in full precision.
struct Solution {
    std::array<double, 5> values{};  // h1 h2 c1 c2 lmtd
    std::string flow;
    std::string caption;
    std::optional<std::array<double, 5>> differences;  // dta dtb dth dtc itd
    std::string status;
};

constexpr std::array<const char*, 5> kValueNames = {"h1", "h2", "c1", "c2", "lmtd"};
constexpr std::array<const char*, 5> kDifferenceNames = {"dta", "dtb", "dth", "dtc", "itd"};

std::optional<double> OptionalReal(const py::handle& obj, const char* name) {
    if (obj.is_none()) return std::nullopt;
    if (py::isinstance<py::array>(obj) && py::reinterpret_borrow<py::array>(obj).ndim() > 0) {
        throw py::type_error(std::string("solve takes one exchanger: ") + name +
                             " must be a number or None, not an array");
    }
    if (py::isinstance<py::str>(obj) || py::isinstance<py::bytes>(obj)) {
        throw py::type_error(std::string(name) + " must be a number or None, not " + TypeName(obj));
    }
    const double value = PyFloat_AsDouble(obj.ptr());
    if (value == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        throw py::type_error(std::string(name) + " must be a number or None, not " + TypeName(obj));
    }
    if (!std::isfinite(value)) {
        throw py::value_error(std::string(name) + " must be a finite number, not " +
                              std::string(py::repr(py::float_(value))));
    }
    return value;
}

// The calculation state with number slots: what the pass writes is read back unrounded,
// whatever its size (a box's text would round it to its format).
class NumberState : public LmtdState {
  public:
    NumberState(const std::array<double, 5>& values, KnownMask known, FlowArrangement flow)
        : known_(known), flow_(flow) {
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
    void SetCrossFlowCaption(const std::string& caption) override { caption_ = caption; }
    void ShowDifferences(const Differences& d) override { shown_ = d; }
    void ShowStatus(PassOutcome) override {}

    PassOutcome Run() { return Recalculate(*this, root_); }
    double Number(SlotId id) const { return slots_[static_cast<std::size_t>(id)].value; }
    const std::string& Caption() const { return caption_; }
    const std::optional<Differences>& Shown() const { return shown_; }

  private:
    struct NumberSlot : ValueSlot {
        Value GetValue() const override { return value; }
        void SetValue(const Value& v) override { value = ValueToDouble(v); }
        double value = 0.0;
    };

    std::array<NumberSlot, 5> slots_;
    KnownMask known_;
    FlowArrangement flow_;
    std::string caption_ = CrossFlowCaption;
    std::optional<Differences> shown_;
    TRoot root_;
};

Solution Solve(py::handle h1, py::handle h2, py::handle c1, py::handle c2, py::handle lmtd,
               py::handle flowArg) {
    const FlowArrangement flow = ParseFlowArgument(flowArg);
    const std::array<py::handle, 5> args = {h1, h2, c1, c2, lmtd};
    // The window's start-up values stand in the slot left as None.
    std::array<double, 5> values = {35.0, 12.0, 5.0, 11.0, 0.0};
    std::string unknown;
    KnownMask known = 0;
    for (SlotId id : AllSlots) {
        const auto i = static_cast<std::size_t>(id);
        if (const auto value = OptionalReal(args[i], kValueNames[i])) {
            values[i] = *value;
            known |= KnownBit(id);
        } else {
            unknown += (unknown.empty() ? "" : ", ") + std::string(kValueNames[i]);
        }
    }
    if (unknown.find(',') != std::string::npos) {
        throw py::value_error("leave at most one of h1, h2, c1, c2 and lmtd as None; " + unknown +
                              " are None");
    }

    NumberState state(values, known, flow);
    const PassOutcome outcome = state.Run();
    Solution s;
    for (SlotId id : AllSlots)
        s.values[static_cast<std::size_t>(id)] = state.Number(id);
    s.flow = NameOf(state.Arrangement());
    s.caption = state.Caption();
    if (const auto& d = state.Shown()) s.differences = {{d->dta, d->dtb, d->dth, d->dtc, d->itd}};
    s.status = StatusText(outcome);
    return s;
}

py::dict AsDict(const Solution& s) {
    py::dict d;
    for (std::size_t i = 0; i < 5; ++i)
        d[kValueNames[i]] = s.values[i];
    d["flow"] = s.flow;
    d["caption"] = s.caption;
    for (std::size_t i = 0; i < 5; ++i) {
        d[kDifferenceNames[i]] =
            s.differences ? py::object(py::float_((*s.differences)[i])) : py::none();
    }
    d["status"] = s.status;
    return d;
}

// lmtd and correction_factor as plain CPython functions: pybind11's general argument
// handling takes longer than the calculation of one exchanger.
template <bool Factor>
PyObject* FastCall(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    constexpr std::array<const char*, 6> names = {
        "h1", "h2", "c1", "c2", Factor ? "shells" : "flow", "shells"};
    constexpr auto count = static_cast<Py_ssize_t>(Factor ? 5 : 6);
    try {
        const std::string function = Factor ? "correction_factor()" : "lmtd()";
        std::array<py::handle, 6> given;
        if (nargs > count) {
            throw py::type_error(function + " takes at most " + std::to_string(count) +
                                 " arguments (" + std::to_string(nargs) + " given)");
        }
        for (Py_ssize_t i = 0; i < nargs; ++i)
            given[static_cast<std::size_t>(i)] = args[i];
        const Py_ssize_t keywords = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
        for (Py_ssize_t j = 0; j < keywords; ++j) {
            PyObject* name = PyTuple_GET_ITEM(kwnames, j);
            Py_ssize_t i = 0;
            while (i < count && PyUnicode_CompareWithASCIIString(name, names[i]) != 0)
                ++i;
            if (i == count) {
                throw py::type_error(function + " got an unexpected keyword argument " +
                                     std::string(py::repr(name)));
            }
            if (given[static_cast<std::size_t>(i)]) {
                throw py::type_error(function + " got multiple values for argument '" + names[i] +
                                     "'");
            }
            given[static_cast<std::size_t>(i)] = args[nargs + j];
        }
        for (std::size_t i = 0; i < 4; ++i) {
            if (!given[i]) {
                throw py::type_error(function + " missing required argument '" + names[i] + "'");
            }
        }
        py::object result = Factor
                                ? CorrectionFactor(given[0], given[1], given[2], given[3], given[4])
                                : Lmtd(given[0], given[1], given[2], given[3], given[4], given[5]);
        return result.release().ptr();
    } catch (py::error_already_set& e) {
        e.restore();
    } catch (const py::builtin_exception& e) {
        e.set_error();
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
    }
    return nullptr;
}

constexpr const char* kModuleDoc = R"(Kestrine's LMTD core for scripts: exact and vectorised.

Temperatures always come in the order h1, h2, c1, c2: hot inlet, hot outlet,
cold inlet, cold outlet, in any one unit (differences come out in that unit).

  lmtd(h1, h2, c1, c2, flow="counter", shells=1)   log mean temperature difference
  correction_factor(h1, h2, c1, c2, shells=1)      cross-flow correction factor Ft
  solve(h1=None, h2=None, c1=None, c2=None, lmtd=None, flow="counter")
                                                   one calculation as the calculator
                                                   window (and kestrine-cli solve) makes it

lmtd and correction_factor take numbers or numpy arrays of any shape, broadcast
them as numpy does, and return float64 (a numpy float64 for scalar arguments).
They stay accurate where the two terminal differences nearly agree, where the
textbook formula (a - b) / log(a / b) loses its digits. Arrays of counter- and
parallel-flow exchangers take a vectorised form of the formula: an element may
differ from the same exchanger given as numbers by a few units in the last
place (at most 8); NaN, 0 and equal ends come out exactly as for numbers.

Where the calculator would report "Impossible..." (a negative temperature
difference at either end or along either stream, or no correction factor for
these temperatures), for input that is not a finite number, and where a
result would overflow, they return NaN, numpy's "no value", rather than the
calculator's 0. An LMTD of exactly 0 (one terminal difference is 0) stays 0 in
counter- and parallel-flow; in cross-flow no correction factor exists there, so
it is NaN.
)";

constexpr const char* kLmtdDoc = R"(lmtd(h1, h2, c1, c2, flow='counter', shells=1)
--

Log mean temperature difference of a two-stream heat exchanger.

Parameters
----------
h1, h2, c1, c2 : number or array_like of numbers
    Hot inlet, hot outlet, cold inlet, cold outlet temperatures; broadcast
    together as numpy does.
flow : {'counter', 'parallel', 'cross'}
    'counter' and 'parallel' are the plain LMTD of counter-current and
    co-current streams; 'cross' is the counter-flow LMTD times the
    correction factor Ft (see correction_factor).
shells : int
    Number of shell passes of Ft; only with flow='cross'.

Returns
-------
numpy.ndarray of float64 in the broadcast shape, or numpy.float64 when every
temperature is a scalar. NaN where the calculator would say "Impossible..."
(h1 < h2, c2 < c1, a negative terminal difference, no correction factor),
where an input is NaN or infinite, and on overflow. 0 where a terminal
difference is exactly 0, but NaN with flow='cross': no correction factor
exists there.

Raises
------
TypeError
    A temperature that is not real numbers (text, None, complex), a flow that
    is not a str, shells that is not an int.
ValueError
    Shapes that do not broadcast, an unknown flow, shells < 1, or shells other
    than 1 without flow='cross'.

Examples
--------
>>> kestrine.lmtd(35, 12, 5, 11)            # 17 / ln(24/7)
13.797092...
>>> kestrine.lmtd(152.5, 138.9, 15.6, 29.2)  # ends 123.3 and 123.3
123.3...
>>> kestrine.lmtd([100, 150], 60, 20, 50, flow='parallel')
array([33.66288..., 46.78454...])
>>> kestrine.lmtd(35, 5, 5, 11)               # hot outlet at the cold inlet
0.0
>>> kestrine.lmtd(35, 5, 5, 11, flow='cross')
nan
)";

constexpr const char* kFactorDoc = R"(correction_factor(h1, h2, c1, c2, shells=1)
--

LMTD correction factor Ft of a shell-and-tube exchanger with `shells` shell
passes, each with an even number of tube passes, for P = (c2 - c1) / (h1 - c1)
and R = (h1 - h2) / (c2 - c1). lmtd(..., flow='cross') is the counter-flow LMTD
times this factor.

Takes and returns numbers and arrays as lmtd does. NaN where no factor exists
(P at or beyond what the shells can reach), where the calculator would say
"Impossible..." for these temperatures (a negative temperature difference),
and where an input is NaN or infinite. An isothermal cold stream (c1 == c2)
gives 1, and so does an isothermal hot stream (h1 == h2) while h1 > c2; at
h1 == c2, P = 1, which no exchanger of finite size reaches, so NaN.

Raises TypeError or ValueError for arguments as lmtd does.

>>> kestrine.correction_factor(100, 60, 20, 50)
0.890605...
>>> kestrine.correction_factor(50, 50, 0, 40)      # isothermal hot stream
1.0
>>> kestrine.correction_factor(50, 50, 0, 50)      # and P = 1
nan
)";

constexpr const char* kSolveDoc =
    R"(solve(h1=None, h2=None, c1=None, c2=None, lmtd=None, flow='counter')
--

One calculation as the calculator window makes it, for one exchanger.

Leave the unknown as None: one temperature, to have it solved for the LMTD
given (by the calculator's root finder, in counter-flow: a parallel or cross
choice switches to counter-flow, as in the window), or the LMTD, to have it
computed from the four temperatures. With no None the LMTD is the unknown and
the value given for it is replaced.

Returns a Solution with the fields kestrine-cli solve --json reports, every
number in full precision rather than rounded to the window's one decimal
(`kestrine-cli solve --format %0.17g` shows the same numbers):
  h1, h2, c1, c2, lmtd   the five values after the calculation (float)
  flow                   'counter', 'parallel' or 'cross', after the calculation
  caption                the cross-flow choice's caption, with Ft(P, R) in
                         cross-flow
  dta, dtb, dth, dtc, itd  the five temperature differences (float), or None
                         when the calculator shows none ("Bad data...")
  status                 "Solved...", "Impossible..." or "Bad data..."

A solved temperature is the root itself: the double closest to it (where the
temperature is much closer to 0 than the temperature differences, within about
1e-19 of their size). With an LMTD of 0 or less nothing is solved, and the
status is "Impossible..." unless the temperatures as given have that LMTD. An
unsolvable case is a status, not an error.

Raises TypeError for a value that is not a number or None (or is an array:
use lmtd for arrays) and ValueError for a value that is NaN or infinite, for
more than one None, or for an unknown flow.

>>> kestrine.solve(h2=12, c1=5, c2=11, lmtd=13.8).h1
35.0084281...
>>> kestrine.solve(h2=12, c1=5, c2=11, lmtd=0).status    # 35, 12, 5, 11 give 13.8
'Impossible...'
)";

}  // namespace
}  // namespace kestrine::python

PYBIND11_MODULE(kestrine, m) {
    using namespace kestrine::python;
    py::options options;
    options.disable_function_signatures();
    m.doc() = kModuleDoc;
    m.attr("__version__") = KESTRINE_VERSION;

    // CPython keeps pointers to these for the life of the process.
    static PyMethodDef fastFunctions[] = {
        {"lmtd", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&FastCall<false>)),
         METH_FASTCALL | METH_KEYWORDS, kLmtdDoc},
        {"correction_factor",
         reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&FastCall<true>)),
         METH_FASTCALL | METH_KEYWORDS, kFactorDoc},
    };
    for (PyMethodDef& def : fastFunctions) {
        PyObject* function = PyCFunction_NewEx(&def, nullptr, m.attr("__name__").ptr());
        if (!function) throw py::error_already_set();
        m.add_object(def.ml_name, py::reinterpret_steal<py::object>(function));
    }

    py::class_<Solution> solution(m, "Solution",
                                  "The outcome of kestrine.solve: the fields of kestrine-cli "
                                  "solve --json, numbers in full precision.");
    constexpr std::array<const char*, 5> valueDocs = {
        "Hot inlet temperature.", "Hot outlet temperature.", "Cold inlet temperature.",
        "Cold outlet temperature.", "Log mean temperature difference."};
    constexpr std::array<const char*, 5> differenceDocs = {
        "Difference at the hot inlet end, or None.", "Difference at the other end, or None.",
        "Hot stream drop h1 - h2, or None.", "Cold stream rise c2 - c1, or None.",
        "Inlet temperature difference h1 - c1, or None."};
    for (std::size_t i = 0; i < 5; ++i) {
        solution.def_property_readonly(
            kValueNames[i], [i](const Solution& s) { return s.values[i]; }, valueDocs[i]);
    }
    solution.def_readonly("flow", &Solution::flow, "'counter', 'parallel' or 'cross'.")
        .def_readonly("caption", &Solution::caption, "Caption of the cross-flow choice.")
        .def_readonly("status", &Solution::status,
                      "\"Solved...\", \"Impossible...\" or \"Bad data...\".");
    for (std::size_t i = 0; i < 5; ++i) {
        solution.def_property_readonly(
            kDifferenceNames[i],
            [i](const Solution& s) {
                return s.differences ? py::object(py::float_((*s.differences)[i])) : py::none();
            },
            differenceDocs[i]);
    }
    solution.def("as_dict", &AsDict,
                 "as_dict()\n--\n\nThe fields as a dict, in kestrine-cli's order.");
    solution.def("__repr__", [](const Solution& s) {
        std::string text = "Solution(";
        bool first = true;
        for (auto item : AsDict(s)) {
            text += (first ? "" : ", ") + item.first.cast<std::string>() + "=" +
                    std::string(py::repr(item.second));
            first = false;
        }
        return text + ")";
    });

    m.def("solve", &Solve, kSolveDoc, py::arg("h1") = py::none(), py::arg("h2") = py::none(),
          py::arg("c1") = py::none(), py::arg("c2") = py::none(), py::arg("lmtd") = py::none(),
          py::arg("flow") = "counter");
}

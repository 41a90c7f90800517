#include "functions.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "arguments.h"
#include "broadcast.h"
#include "forward.h"
#include "rating_rows.h"
#include "rating_tuple.h"
#include "solution.h"
#include "solve/case.h"
#include "solve/details.h"
#include "solve/forward_case.h"
#include "solve/lmtd_state.h"
#include "solve/rating_fields.h"
#include "solve/sizing.h"
#include "solve/solve_pass.h"
#include "text/joined_names.h"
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

// The operands when each is a plain Python number (an int a double holds).
template <std::size_t N>
std::optional<std::array<double, N>> PlainNumbers(std::span<const py::handle> operands) {
    std::array<double, N> x{};
    for (std::size_t k = 0; k < N; ++k) {
        PyObject* o = operands[k].ptr();
        if (!PyFloat_Check(o) && !PyLong_Check(o)) return std::nullopt;
        x[k] = PyFloat_AsDouble(o);
        if (x[k] == -1.0 && PyErr_Occurred()) {
            PyErr_Clear();  // an int too large for a double: numpy's turn
            return std::nullopt;
        }
    }
    return x;
}

bool AnyGiven(std::span<const py::handle> keywords) {
    return std::any_of(keywords.begin(), keywords.end(), [](py::handle h) { return bool(h); });
}

// A function of the package's Python helpers, kept for the life of the process.
py::handle HelperFunction(const char* module, const char* name) {
    return py::object(py::module_::import(module).attr(name)).release();
}

// pandas 1.5 refuses a ufunc of several operands that are not all Series: kestrine._pandas
// aligns them first. Imported on the first call with two Series.
py::handle AlignSeries() {
    static const py::handle align = HelperFunction("kestrine._pandas", "align");
    return align;
}

// How many of the arguments may be pandas Series (the name alone: the check is on every
// call).
std::ptrdiff_t MaybeSeries(std::span<PyObject* const> args) {
    return std::count_if(args.begin(), args.end(), [](PyObject* o) {
        return std::string_view(Py_TYPE(o)->tp_name) == "Series";
    });
}

struct UfuncResult {
    py::object value;
    bool aligned = false;   // Series were aligned here: pandas saw only the first one's name
    py::object sharedName;  // the name they all have, or None
};

// ufunc(operands..., [shells], **the numpy keywords given), pandas Series aligned among
// themselves. numpy's TypeError or ValueError about the operands is replaced with one that
// names them.
UfuncResult CallUfunc(PyObject* ufunc, std::span<const py::handle> operands,
                      std::span<const std::string_view> names, std::span<const py::handle> keywords,
                      std::optional<int> shells) {
    std::array<PyObject*, 6 + kKeywords> args{};
    std::size_t n = 0;
    for (py::handle t : operands)
        args[n++] = t.ptr();
    py::object shellsObject;
    if (shells) {
        shellsObject = py::int_(*shells);
        args[n++] = shellsObject.ptr();
    }
    const std::size_t positional = n;
    const bool anyKeyword = AnyGiven(keywords);
    py::object keywordNames;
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
        keywordNames = py::tuple(list);
    }
    py::object aligned = py::none();
    if (MaybeSeries(std::span(args).first(positional)) >= 2) {
        py::list list;
        for (std::size_t i = 0; i < positional; ++i)
            list.append(py::handle(args[i]));
        aligned = AlignSeries()(list);
        if (!aligned.is_none()) {
            for (std::size_t i = 0; i < positional; ++i)
                args[i] = list[i].ptr();  // alive in the list
        }
    }
    PyObject* result = PyObject_Vectorcall(ufunc, args.data(), positional,
                                           anyKeyword ? keywordNames.ptr() : nullptr);
    if (result) {
        return {py::reinterpret_steal<py::object>(result), !aligned.is_none(),
                aligned.is_none() ? py::none() : py::object(py::tuple(aligned)[1])};
    }
    py::error_already_set numpyError;
    if (numpyError.matches(PyExc_TypeError) || numpyError.matches(PyExc_ValueError)) {
        CheckOperands(operands, names);  // raises what is wrong with them
    }
    throw numpyError;
}

// The LMTD ufunc over the four temperatures. Four plain numbers and no keyword take the
// scalar core straight away: the same value, without numpy's cost per call.
template <typename F>
py::object CallLmtdUfunc(PyObject* ufunc, std::span<const py::handle> given,
                         std::optional<int> shells, F scalar) {
    const auto temperatures = given.first(4);
    const auto keywords = given.last(kKeywords);
    if (!AnyGiven(keywords)) {
        if (const auto x = PlainNumbers<4>(temperatures)) {
            return Float64(scalar((*x)[0], (*x)[1], (*x)[2], (*x)[3]));
        }
    }
    UfuncResult result =
        CallUfunc(ufunc, temperatures, std::span(SlotNames).first(4), keywords, shells);
    if (result.aligned && py::hasattr(result.value, "name")) {
        result.value.attr("name") = result.sharedName;
    }
    return result.value;
}

template <std::size_t N>
py::object Lmtd(const std::array<py::handle, N>& a) {
    const FlowArrangement flow = ReadFlow(a[4]);
    const int shells = ReadShells(a[5]);
    Refuse(ShellsProblem(flow, shells));
    std::array<py::handle, 4 + kKeywords> given;
    std::copy_n(a.begin(), 4, given.begin());
    std::copy_n(a.begin() + 6, kKeywords, given.begin() + 4);
    return CallLmtdUfunc(TheUfuncs().LmtdUfunc(flow), given,
                         HasShells(flow) ? std::optional(shells) : std::nullopt,
                         [flow, shells](double h1, double h2, double c1, double c2) {
                             return Forward<false>(flow, shells, h1, h2, c1, c2);
                         });
}

template <std::size_t N>
py::object CorrectionFactor(const std::array<py::handle, N>& a) {
    const int shells = ReadShells(a[4]);
    const FlowArrangement flow = a[5] ? ReadFlow(a[5]) : faCrossFlow;
    if (!HasFactor(flow)) {
        std::vector<std::string_view> names;
        for (const ArrangementRow& row : kArrangementTable) {
            if (row.hasFactor) names.push_back(row.name);
        }
        throw py::value_error("flow must be an arrangement with a correction factor, " +
                              JoinedNames(names, "or", "'") + ", not '" +
                              std::string(FlowName(flow)) + "'");
    }
    Refuse(ShellsProblem(flow, shells));
    std::array<py::handle, 4 + kKeywords> given;
    std::copy_n(a.begin(), 4, given.begin());
    std::copy_n(a.begin() + 6, kKeywords, given.begin() + 4);
    return CallLmtdUfunc(TheUfuncs().FactorUfunc(flow), given,
                         HasShells(flow) ? std::optional(shells) : std::nullopt,
                         [flow, shells](double h1, double h2, double c1, double c2) {
                             return Forward<true>(flow, shells, h1, h2, c1, c2);
                         });
}

constexpr std::size_t kRatingInputs = std::size(RatingInputNames);

// A module already imported, or None: an object of its types exists only where it is.
py::object ImportedModule(const char* name) {
    PyObject* module = PyImport_GetModule(py::str(name).ptr());
    if (!module && PyErr_Occurred()) throw py::error_already_set();
    return module ? py::reinterpret_steal<py::object>(module) : py::none();
}

// True when an argument is a dask array.
bool AnyDaskArray(std::span<const py::handle> operands) {
    for (py::handle o : operands) {
        if (std::string_view(Py_TYPE(o.ptr())->tp_name) != "Array") continue;
        const py::object dask = ImportedModule("dask.array");
        if (!dask.is_none() && py::isinstance(o, dask.attr("Array"))) return true;
    }
    return false;
}

// The rate ufunc mapped over dask arrays' blocks by kestrine._dask: one lazy array per field.
py::object RateOverDask(PyObject* ufunc, std::span<const py::handle> operands,
                        std::span<const py::handle> keywords, std::optional<int> shells) {
    py::list args;
    for (py::handle o : operands)
        args.append(o);
    if (shells) args.append(py::int_(*shells));
    py::dict given;
    for (std::size_t i = 0; i < kKeywords; ++i) {
        if (keywords[i]) given[py::str(std::string(kUfuncKeywords[i]))] = keywords[i];
    }
    static const py::handle rate = HelperFunction("kestrine._dask", "rate");
    return RatingOfTuple(rate(py::handle(ufunc), args, RatingFieldCount, given));
}

// Series in a rating take their field's name: the inputs' name would label every field alike.
void NameSeriesFields(py::handle rating) {
    const py::object pandas = ImportedModule("pandas");
    if (pandas.is_none()) return;
    const py::object series = pandas.attr("Series");
    const auto fields = RatingFields();
    for (std::size_t k = 0; k < RatingFieldCount; ++k) {
        py::handle item = PyTuple_GET_ITEM(rating.ptr(), static_cast<Py_ssize_t>(k));
        if (py::isinstance(item, series)) item.attr("name") = py::str(std::string(fields[k].name));
    }
}

template <std::size_t N>
py::object Rate(const std::array<py::handle, N>& a) {
    const FlowArrangement flow = ReadFlow(a[kRatingInputs]);
    const int shells = ReadShells(a[kRatingInputs + 1]);
    Refuse(ShellsProblem(flow, shells));
    const auto operands = std::span(a).first(kRatingInputs);
    const auto keywords = std::span(a).subspan(kRatingInputs + 2, kKeywords);
    // Plain numbers and no keyword: RateOne straight away, the numbers the ufunc gives.
    if (!AnyGiven(keywords)) {
        if (const auto x = PlainNumbers<kRatingInputs>(operands)) {
            const RatedNumbers r =
                RateOne(flow, shells, (*x)[0], (*x)[1], (*x)[2], (*x)[3], (*x)[4]);
            py::tuple items(RatingFieldCount);
            for (std::size_t k = 0; k < RatingFieldCount; ++k)
                PyTuple_SET_ITEM(items.ptr(), static_cast<Py_ssize_t>(k),
                                 Float64(r[k]).release().ptr());
            return RatingOfTuple(items);
        }
    }
    PyObject* ufunc = TheUfuncs().RateUfunc(flow);
    std::optional<int> shellsOperand;
    if (flow == faCrossFlow) shellsOperand = shells;
    if (AnyDaskArray(operands)) return RateOverDask(ufunc, operands, keywords, shellsOperand);
    std::array<PyObject*, kRatingInputs> raw;
    std::transform(operands.begin(), operands.end(), raw.begin(),
                   [](py::handle o) { return o.ptr(); });
    const bool series = MaybeSeries(raw) > 0;
    const py::object rating =
        RatingOfTuple(CallUfunc(ufunc, operands, RatingInputNames, keywords, shellsOperand).value);
    if (series) NameSeriesFields(rating);
    return rating;
}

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

    const CaseResult result = RunCaseInNumbers({values, known, flow, shells, sizing, ftMin});
    return py::cast(SolutionOf(result.View(), result.sized));
}

// The arguments given from the from-th on, by their names, to hand a call on to Python.
py::dict KeywordsOf(const Signature& signature, std::span<const py::handle> given,
                    std::size_t from) {
    py::dict keywords;
    for (std::size_t i = from; i < given.size(); ++i) {
        if (given[i]) keywords[py::str(std::string(signature.names[i]))] = given[i];
    }
    return keywords;
}

// True when an argument is a dask DataFrame or one of its columns. Asked on every call: plain
// numbers are passed over first, without a look at the type's name.
bool AnyDaskFrame(std::span<const py::handle> operands) {
    for (py::handle o : operands) {
        if (PyFloat_CheckExact(o.ptr()) || PyLong_CheckExact(o.ptr())) continue;
        const std::string_view type = Py_TYPE(o.ptr())->tp_name;
        if (type != "Series" && type != "DataFrame") continue;
        const py::object dask = ImportedModule("dask.dataframe");
        if (!dask.is_none() && py::isinstance(o, dask.attr(std::string(type).c_str()))) return true;
    }
    return false;
}

// A function called with dask DataFrames' columns, mapped over their partitions by
// kestrine._dask (as pandas Series there), or std::nullopt for other operands.
std::optional<py::object> OverDaskFrames(const Signature& signature,
                                         std::span<const py::handle> given) {
    const auto operands = given.first(signature.required);
    if (operands.empty() || !AnyDaskFrame(operands)) return std::nullopt;
    py::list args;
    for (py::handle o : operands)
        args.append(o);
    const py::dict keywords = KeywordsOf(signature, given, operands.size());
    static const py::handle over = HelperFunction("kestrine._dask", "over_frames");
    py::object result = over(py::str(std::string(signature.function)), args, keywords);
    if (py::isinstance<py::tuple>(result)) return RatingOfTuple(result);
    return result;
}

// A call with a pint quantity among its arguments, handed to kestrine.units, which converts
// them and calls this function again with numbers; std::nullopt for other arguments. Asked
// on every call: plain numbers are passed over first, and no quantity exists before pint is
// imported.
std::optional<py::object> OverQuantities(const Signature& signature,
                                         std::span<const py::handle> given) {
    bool any = false;
    for (py::handle o : given) {
        if (!o || PyFloat_CheckExact(o.ptr()) || PyLong_CheckExact(o.ptr())) continue;
        if (std::string_view(Py_TYPE(o.ptr())->tp_name) != "Quantity") continue;
        const py::object pint = ImportedModule("pint");
        if (!pint.is_none() && py::isinstance(o, pint.attr("Quantity"))) {
            any = true;
            break;
        }
    }
    if (!any) return std::nullopt;
    const py::dict keywords = KeywordsOf(signature, given, 0);
    const py::object units = py::module_::import("kestrine.units");
    return units.attr(std::string(signature.function).c_str())(**keywords);
}

template <std::size_t N, typename F>
PyObject* Call(const Signature& signature, PyObject* const* args, Py_ssize_t nargs,
               PyObject* kwnames, const F& f) {
    return CallingFromPython([&] {
        std::array<py::handle, N> given;
        BindArguments(signature, args, nargs, kwnames, given);
        // Plain numbers, the usual call, are neither dask frames nor quantities.
        const bool plain = std::all_of(given.begin(), given.end(), [](py::handle o) {
            return !o || PyFloat_CheckExact(o.ptr()) || PyLong_CheckExact(o.ptr());
        });
        if (!plain) {
            if (auto frames = OverDaskFrames(signature, given)) return std::move(*frames);
            if (auto quantities = OverQuantities(signature, given)) return std::move(*quantities);
        }
        return f(given);
    });
}

constexpr std::array kLmtdNames = {SlotNames[0], SlotNames[1], SlotNames[2], SlotNames[3],
                                   "flow"sv,     "shells"sv,   "out"sv,      "where"sv,
                                   "casting"sv,  "order"sv,    "dtype"sv,    "subok"sv};
constexpr std::array kFactorNames = {SlotNames[0], SlotNames[1], SlotNames[2], SlotNames[3],
                                     "shells"sv,   "flow"sv,     "out"sv,      "where"sv,
                                     "casting"sv,  "order"sv,    "dtype"sv,    "subok"sv};
constexpr std::array kRateNames = {RatingInputNames[0],
                                   RatingInputNames[1],
                                   RatingInputNames[2],
                                   RatingInputNames[3],
                                   RatingInputNames[4],
                                   "flow"sv,
                                   "shells"sv,
                                   "out"sv,
                                   "where"sv,
                                   "casting"sv,
                                   "order"sv,
                                   "dtype"sv,
                                   "subok"sv};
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

PyObject* RateFunction(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return Call<kRateNames.size()>({"rate", kRateNames, kRatingInputs + 2, kRatingInputs}, args,
                                   nargs, kwnames, Rate<kRateNames.size()>);
}

PyObject* SolveFunction(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    // duty, ua and u by keyword only: three numbers in a row are too easily mixed up.
    return Call<11>({"solve", kSolveNames, 7, 0}, args, nargs, kwnames, Solve);
}

}  // namespace kestrine::python

/*
 * Turns the Python objects of a call into C++ values, or throws the pybind11 exception that stands
 * for the matching Python error. BindArguments sorts positional and keyword values into one handle
 * per name and leaves a null handle for a gap. The readers convert such handles one at a time;
 * those for flow, shells and an optional number take null as an argument left out. A reader that
 * words its own error after a failed C API call clears the pending one first.
 */
#include "arguments.h"

#include <array>
#include <climits>
#include <cmath>

namespace kestrine::python {

std::string TypeName(py::handle obj) {
    return py::str(py::type::handle_of(obj).attr("__name__"));
}

FlowArrangement ReadFlow(py::handle obj) {
    if (!obj) return FlowArrangement::faCounterFlow;
    if (!py::isinstance<py::str>(obj)) {
        throw py::type_error("flow must be a str, not " + TypeName(obj));
    }
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(obj.ptr(), &size);
    if (!text) PyErr_Clear();  // a lone surrogate: no name of ours
    if (const auto flow = text ? ParseFlow({text, static_cast<std::size_t>(size)}) : std::nullopt)
        return *flow;
    throw py::value_error("flow must be " + FlowNameList("'") + ", not " +
                          std::string(py::repr(obj)));
}

int ReadShells(py::handle obj) {
    if (!obj) return 1;
    // bool is a subclass of int, so True would otherwise pass as 1 shell. PyIndex_Check lets numpy
    // integers in and keeps 2.0 out.
    if (py::isinstance<py::bool_>(obj) || !PyIndex_Check(obj.ptr())) {
        throw py::type_error("shells must be an int, not " + TypeName(obj));
    }
    const py::int_ n = py::reinterpret_steal<py::int_>(PyNumber_Index(obj.ptr()));
    const long long value = PyLong_AsLongLong(n.ptr());
    // A number too big for long long, such as 2**70, comes back as -1 with an error set and gets
    // the same message as 0. The upper bound keeps the cast to int exact.
    if ((value == -1 && PyErr_Occurred()) || value < 1 || value > INT_MAX) {
        PyErr_Clear();
        throw py::value_error("shells must be a whole number from 1 to " + std::to_string(INT_MAX) +
                              ", not " + std::string(py::repr(obj)));
    }
    return static_cast<int>(value);
}

std::optional<double> ReadOptionalNumber(py::handle obj, std::string_view name,
                                         std::string_view function) {
    if (!obj || obj.is_none()) return std::nullopt;
    const std::string label(name);
    if (py::isinstance<py::array>(obj) && py::reinterpret_borrow<py::array>(obj).ndim() > 0) {
        throw py::type_error(std::string(function) + " takes one exchanger: " + label +
                             " must be a number or None, not an array");
    }
    // Refused ahead of the conversion, so that a str or bytes subclass with a __float__ of its own
    // is not read as a number.
    if (py::isinstance<py::str>(obj) || py::isinstance<py::bytes>(obj)) {
        throw py::type_error(label + " must be a number or None, not " + TypeName(obj));
    }
    const double value = PyFloat_AsDouble(obj.ptr());
    if (value == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        throw py::type_error(label + " must be a number or None, not " + TypeName(obj));
    }
    if (!std::isfinite(value)) {
        throw py::value_error(label + " must be a finite number, not " +
                              std::string(py::repr(py::float_(value))));
    }
    return value;
}

py::array ReadRealArray(py::handle obj, std::string_view name) {
    const py::module_ numpy = py::module_::import("numpy");
    const std::string label(name);
    py::array arr;
    try {
        arr = numpy.attr("asarray")(obj);
    } catch (py::error_already_set& e) {
        // numpy can raise ValueError for a ragged list such as [[1, 2], [3]]; it is raised again
        // with the argument's name, while other errors go on unchanged.
        if (!e.matches(PyExc_ValueError)) throw;
        throw py::value_error(label + ": " + py::str(e.value()).cast<std::string>());
    }
    const char kind = arr.dtype().kind();
    // Checked before the cast to float64, because that cast would parse text: ['1.5'] arrives with
    // kind 'U' and is refused as a list of <U3.
    if (kind != 'f' && kind != 'i' && kind != 'u' && kind != 'b') {
        std::string what = TypeName(obj);
        if (py::isinstance<py::array>(obj)) {
            what = "an array of " + std::string(py::str(arr.dtype()));
        } else if (py::isinstance<py::list>(obj) || py::isinstance<py::tuple>(obj)) {
            what += " of " + std::string(py::str(arr.dtype()));
        }
        throw py::type_error(label + " must be a real number or an array of real numbers, not " +
                             what);
    }
    // An array that is already float64 comes back as it is, not copied, so the result may share
    // the caller's memory.
    return numpy.attr("asarray")(arr, py::arg("dtype") = "float64");
}

// args holds the nargs positional values, then one value per name in kwnames, in that order. given
// needs a slot for each signature name, null on entry; the handles put there are borrowed from
// args.
void BindArguments(const Signature& signature, PyObject* const* args, Py_ssize_t nargs,
                   PyObject* kwnames, std::span<py::handle> given) {
    // Built only for a message: a call that binds costs no string.
    const auto function = [&] { return std::string(signature.function) + "()"; };
    const auto& names = signature.names;
    const auto positional = static_cast<Py_ssize_t>(signature.positional);
    if (nargs > positional) {
        const char* kind =
            signature.positional < names.size() ? " positional arguments (" : " arguments (";
        throw py::type_error(function() + " takes at most " + std::to_string(positional) + kind +
                             std::to_string(nargs) + " given)");
    }
    for (Py_ssize_t i = 0; i < nargs; ++i)
        given[static_cast<std::size_t>(i)] = args[i];
    const Py_ssize_t keywords = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
    for (Py_ssize_t j = 0; j < keywords; ++j) {
        PyObject* name = PyTuple_GET_ITEM(kwnames, j);
        Py_ssize_t size = 0;
        const char* text = PyUnicode_AsUTF8AndSize(name, &size);
        if (!text) throw py::error_already_set();
        const std::string_view key(text, static_cast<std::size_t>(size));
        std::size_t i = 0;
        while (i < names.size() && names[i] != key)
            ++i;
        if (i == names.size()) {
            throw py::type_error(function() + " got an unexpected keyword argument " +
                                 std::string(py::repr(name)));
        }
        // Position and keyword write to the same slot: with h1 as the first name, f(1, h1=2) fills
        // slot 0, then finds it taken.
        if (given[i]) {
            throw py::type_error(function() + " got multiple values for argument '" +
                                 std::string(names[i]) + "'");
        }
        given[i] = args[nargs + j];
    }
    for (std::size_t i = 0; i < signature.required; ++i) {
        if (!given[i]) {
            throw py::type_error(function() + " missing required argument '" +
                                 std::string(names[i]) + "'");
        }
    }
}

}  // namespace kestrine::python

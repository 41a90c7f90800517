// Reading the module's arguments: what Python passes, checked and converted, with errors that
// name the argument as the signature does.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "solve/lmtd_state.h"
#include "text/joined_names.h"

namespace kestrine::python {

namespace py = pybind11;

// The name of obj's type, as Python's own messages give it.
std::string TypeName(py::handle obj);

// 'counter', 'parallel' or 'cross' in any case, as kestrine-cli takes them; counter for an
// argument left out (a null handle).
FlowArrangement ReadFlow(py::handle obj);

// A whole number of shell passes from 1; 1 for an argument left out.
int ReadShells(py::handle obj);

// One exchanger's number: std::nullopt for None or an argument left out. Raises TypeError
// for an array, text or anything else that is no real number, ValueError for NaN or an
// infinity; function names the taker in the message about an array.
std::optional<double> ReadOptionalNumber(py::handle obj, std::string_view name,
                                         std::string_view function);

// An argument as an array of float64, refusing what is not real numbers.
py::array ReadRealArray(py::handle obj, std::string_view name);

// The parameters of a function called with METH_FASTCALL | METH_KEYWORDS: the first
// `positional` names may be given by position, the first `required` must be given.
struct Signature {
    std::string_view function;  // "lmtd", for messages
    std::span<const std::string_view> names;
    std::size_t positional;
    std::size_t required;
};

// Binds a call's arguments to the signature's names as Python binds a def's, raising its
// TypeErrors; given[i] stays a null handle for an argument left out.
void BindArguments(const Signature& signature, PyObject* const* args, Py_ssize_t nargs,
                   PyObject* kwnames, std::span<py::handle> given);

// Runs call, turning a C++ exception into the Python error it stands for: the tail of a
// function CPython calls directly. Returns call's new reference, or nullptr with the error set.
template <typename Call>
PyObject* CallingFromPython(const Call& call) noexcept {
    try {
        return call().release().ptr();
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

}  // namespace kestrine::python

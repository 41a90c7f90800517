// The module's functions: lmtd, correction_factor and rate over numbers and arrays, solve for one
// exchanger. CPython calls them directly (METH_FASTCALL | METH_KEYWORDS): pybind11's general
// argument handling takes longer than the calculation of one exchanger.
#pragma once

#include <Python.h>

namespace kestrine::python {

PyObject* LmtdFunction(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* CorrectionFactorFunction(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                   PyObject* kwnames);
PyObject* RateFunction(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* SolveFunction(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

}  // namespace kestrine::python

// The formulas as numpy ufuncs, one per arrangement: numpy broadcasts, casts, honours out=,
// where= and dtype=, and hands pandas and dask arguments to their own __array_ufunc__.
#pragma once

#include <pybind11/pybind11.h>

namespace kestrine::python {

// Borrowed references, alive as long as the module.
struct Ufuncs {
    PyObject* counter = nullptr;   // lmtd_counter(h1, h2, c1, c2)
    PyObject* parallel = nullptr;  // lmtd_parallel(h1, h2, c1, c2)
    PyObject* cross = nullptr;     // lmtd_cross(h1, h2, c1, c2, shells)
    PyObject* factor = nullptr;    // correction_factor_cross(h1, h2, c1, c2, shells)
    // lmtd_cross_unmixed, lmtd_cross_hot_mixed, lmtd_cross_cold_mixed, lmtd_cross_mixed
    // (h1, h2, c1, c2): single-pass cross-flow.
    PyObject* crossUnmixed = nullptr;
    PyObject* crossHotMixed = nullptr;
    PyObject* crossColdMixed = nullptr;
    PyObject* crossMixed = nullptr;
};

// Creates the ufuncs and adds them to m under their names (which pickling relies on).
void DefineUfuncs(pybind11::module_& m);

const Ufuncs& TheUfuncs();

}  // namespace kestrine::python

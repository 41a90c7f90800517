// The formulas as numpy ufuncs, one per arrangement: numpy broadcasts, casts, honours out=,
// where= and dtype=, and hands pandas and dask arguments to their own __array_ufunc__.
#pragma once

#include <pybind11/pybind11.h>

#include <array>

#include "solve/lmtd_state.h"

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
    // rate_counter, rate_parallel, rate_cross, rate_cross_unmixed, ... in the order of
    // AllArrangements: (h1, c1, ua, ch, cc) to the fields of RatingFields, rate_cross with
    // shells as a sixth operand.
    std::array<PyObject*, AllArrangements.size()> rate{};

    PyObject* RateUfunc(FlowArrangement flow) const;
};

// Creates the ufuncs and adds them to m under their names (which pickling relies on).
void DefineUfuncs(pybind11::module_& m);

const Ufuncs& TheUfuncs();

}  // namespace kestrine::python

// The formulas as numpy ufuncs, one per arrangement: numpy broadcasts, casts, honours out=,
// where= and dtype=, and hands pandas and dask arguments to their own __array_ufunc__.
#pragma once

#include <pybind11/pybind11.h>

#include <array>

#include "solve/lmtd_state.h"

namespace kestrine::python {

// Borrowed references, alive as long as the module.
struct Ufuncs {
    // In the order of AllArrangements: lmtd_counter, lmtd_parallel, lmtd_cross, ...
    // (h1, h2, c1, c2), with shells as a fifth operand where the arrangement takes them.
    std::array<PyObject*, AllArrangements.size()> lmtd{};
    // correction_factor_cross, correction_factor_cross_unmixed, ...: nullptr for the
    // arrangements without a factor.
    std::array<PyObject*, AllArrangements.size()> factor{};
    // rate_counter, rate_parallel, rate_cross, rate_cross_unmixed, ...: (h1, c1, ua, ch, cc)
    // to the fields of RatingFields, with shells as a sixth operand where taken.
    std::array<PyObject*, AllArrangements.size()> rate{};

    PyObject* LmtdUfunc(FlowArrangement flow) const;
    PyObject* FactorUfunc(FlowArrangement flow) const;
    PyObject* RateUfunc(FlowArrangement flow) const;
};

// Creates the ufuncs and adds them to m under their names (which pickling relies on).
void DefineUfuncs(pybind11::module_& m);

const Ufuncs& TheUfuncs();

}  // namespace kestrine::python

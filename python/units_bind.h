// kestrine._field_quantities: what each result and rating field is, for its unit, as the
// quantity wrappers of units.py read it.
#pragma once

#include <pybind11/pybind11.h>

namespace kestrine::python {

void DefineUnits(pybind11::module_& m);

}  // namespace kestrine::python

// kestrine.Rating: what kestrine.rate returns, a named tuple of the fields of RatingFields.
#pragma once

#include <pybind11/pybind11.h>

#include "solve/rating_fields.h"

namespace kestrine::python {

namespace py = pybind11;

// Adds the class to the module, its field names and docs from RatingFields.
void DefineRating(py::module_& m);

// A Rating of the items of a tuple of RatingFieldCount (what a rate ufunc returns).
py::object RatingOfTuple(py::handle tuple);

}  // namespace kestrine::python

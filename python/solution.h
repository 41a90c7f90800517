// kestrine.Solution: what kestrine.solve reports, field for field what kestrine-cli solve
// --json reports, walked from the one vocabulary of result fields.
#pragma once

#include <pybind11/pybind11.h>

#include <vector>

#include "solve/result_fields.h"

namespace kestrine::python {

namespace py = pybind11;

struct Solution {
    bool sized = false;  // with the sizing fields
    // One value per field of the vocabulary, in its order; empty for a field not present.
    std::vector<FieldValue> values;
};

// Every field's value over a finished pass; sized: the pass was asked for a sizing.
Solution SolutionOf(const PassView& pass, bool sized);

// Adds the class to the module: an attribute per field, as_dict, comparison by value, a
// repr that reads as the call building it, pickling.
void DefineSolution(py::module_& m);

}  // namespace kestrine::python

#pragma once

#include <pybind11/pybind11.h>

namespace kestrine::python {

namespace py = pybind11;

// kestrine._chart_tq and kestrine._chart_fchart.
void DefineCharts(py::module_& m);

}  // namespace kestrine::python

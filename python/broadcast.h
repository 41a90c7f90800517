// The four temperatures broadcast together as numpy does: what is wrong with arguments the
// ufuncs refused, in words that name them.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace kestrine::python {

namespace py = pybind11;

// Four float64 operands laid over one broadcast shape by byte strides; the arrays they point
// into are kept alive here.
struct Operands {
    std::array<py::array, 4> arrays;
    std::vector<py::ssize_t> shape;
    std::array<const char*, 4> data{};
    std::array<std::vector<py::ssize_t>, 4> strides;  // 0 along a dimension repeated
};

// h1, h2, c1 and c2 as float64 arrays broadcast together; raises as numpy would, naming them.
Operands BroadcastTemperatures(const std::array<py::handle, 4>& args);

// Raises what is wrong with a ufunc's operands, named by names, as BroadcastTemperatures does:
// one that is not real numbers, shapes that do not broadcast. Returns where nothing is.
void CheckOperands(std::span<const py::handle> args, std::span<const std::string_view> names);

// A numpy float64, as numpy's ufuncs return for scalar arguments.
py::object Float64(double x);

}  // namespace kestrine::python

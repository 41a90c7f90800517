// The engine under the array functions: four arguments broadcast together as numpy does,
// walked in runs of the innermost dimension, large results shared out among threads.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

namespace kestrine::python {

namespace py = pybind11;

inline double Load(const char* p) {
    double v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Byte steps of the four operands along a run.
using Steps = std::array<py::ssize_t, 4>;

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

// A row that computes one element at a time: out[j] = f(the operands at p + j * step).
template <typename F>
struct EachElement {
    F f;
    void operator()(std::array<const char*, 4> p, const Steps& step, std::size_t count,
                    double* out) const {
        for (std::size_t j = 0; j < count; ++j) {
            out[j] = f(Load(p[0]), Load(p[1]), Load(p[2]), Load(p[3]));
            for (std::size_t k = 0; k < 4; ++k)
                p[k] += step[k];
        }
    }
};

// out[i] = the row's value of the operands at i for the flat C-order indices begin <= i < end,
// handed to the row a run of the innermost dimension at a time.
template <typename Row>
void ApplyRange(const Operands& in, std::size_t begin, std::size_t end, double* out,
                const Row& row) {
    if (begin >= end) return;
    const std::size_t n = in.shape.size();
    // The multi-index of begin, and the operands there.
    std::vector<py::ssize_t> index(n, 0);
    for (std::size_t d = n, rest = begin; d-- > 0;) {
        const auto size = static_cast<std::size_t>(in.shape[d]);
        index[d] = static_cast<py::ssize_t>(rest % size);
        rest /= size;
    }
    std::array<const char*, 4> p = in.data;
    for (std::size_t k = 0; k < 4; ++k) {
        for (std::size_t d = 0; d < n; ++d)
            p[k] += index[d] * in.strides[k][d];
    }
    // The last dimension is the inner loop; the others advance like an odometer.
    const py::ssize_t inner = in.shape[n - 1];
    Steps step{};
    for (std::size_t k = 0; k < 4; ++k)
        step[k] = in.strides[k][n - 1];
    for (std::size_t i = begin; i < end;) {
        const auto count = std::min(static_cast<std::size_t>(inner - index[n - 1]), end - i);
        row(p, step, count, out + i);
        for (std::size_t k = 0; k < 4; ++k)
            p[k] += step[k] * static_cast<py::ssize_t>(count);
        i += count;
        index[n - 1] += static_cast<py::ssize_t>(count);
        if (index[n - 1] < inner) break;  // only at the end of the range
        index[n - 1] = 0;
        for (std::size_t k = 0; k < 4; ++k)
            p[k] -= step[k] * inner;
        for (std::size_t d = n - 1; d-- > 0;) {
            for (std::size_t k = 0; k < 4; ++k)
                p[k] += in.strides[k][d];
            if (++index[d] < in.shape[d]) break;
            index[d] = 0;
            for (std::size_t k = 0; k < 4; ++k)
                p[k] -= in.strides[k][d] * in.shape[d];
        }
    }
}

// part(begin, end) over consecutive ranges covering [0, total), shared out among the
// processors this process may run on when total is large, with the interpreter released.
void InParts(std::size_t total, const std::function<void(std::size_t, std::size_t)>& part);

// A numpy float64, as numpy's ufuncs return for scalar arguments.
py::object Float64(double x);

// f of four plain Python numbers straight away; anything else broadcast as numpy would and
// computed row by row. A float64 array of the broadcast shape, or a numpy float64 when every
// argument is a scalar (one exchanger gets f's value to the last bit, as plain numbers do).
template <typename F, typename Row>
py::object Apply4(const std::array<py::handle, 4>& args, F f, const Row& row) {
    std::array<double, 4> x{};
    bool plain = true;
    for (std::size_t k = 0; k < 4 && plain; ++k) {
        PyObject* o = args[k].ptr();
        plain = PyFloat_Check(o) || PyLong_Check(o);
        if (plain) {
            x[k] = PyFloat_AsDouble(o);
            if (x[k] == -1.0 && PyErr_Occurred()) {
                PyErr_Clear();  // an int too large for a double: numpy's turn
                plain = false;
            }
        }
    }
    if (plain) return Float64(f(x[0], x[1], x[2], x[3]));

    const Operands in = BroadcastTemperatures(args);
    if (in.shape.empty()) {
        return Float64(f(Load(in.data[0]), Load(in.data[1]), Load(in.data[2]), Load(in.data[3])));
    }
    py::array_t<double> result(in.shape);
    double* out = result.mutable_data();
    InParts(static_cast<std::size_t>(result.size()),
            [&](std::size_t begin, std::size_t end) { ApplyRange(in, begin, end, out, row); });
    return result;
}

}  // namespace kestrine::python

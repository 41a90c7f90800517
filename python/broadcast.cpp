/*
 * Lays array arguments over one common shape by numpy's rules, with errors that name the
 * arguments. BroadcastTemperatures reads each argument as float64, works out the shape, then gives
 * each array byte strides over it; CheckOperands takes the first two steps for their errors alone.
 * Float64 stands apart and wraps one number as a numpy scalar.
 */
#include "broadcast.h"

// The numpy headers read this macro as they are included, so it must stand before them.
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/arrayobject.h>
#include <numpy/arrayscalars.h>

#include <string>

#include "arguments.h"
#include "solve/lmtd_state.h"

namespace kestrine::python {
namespace {

// Written as Python writes a tuple: (), (3,) and (2, 3).
std::string ShapeText(const std::vector<py::ssize_t>& shape) {
    std::string text = "(";
    for (std::size_t i = 0; i < shape.size(); ++i) {
        text += std::to_string(shape[i]);
        if (i + 1 < shape.size() || shape.size() == 1) text += ",";
        if (i + 1 < shape.size()) text += " ";
    }
    return text + ")";
}

// The shape the arrays broadcast to; raises as numpy would, naming them.
std::vector<py::ssize_t> BroadcastShape(std::span<const py::array> arrays,
                                        std::span<const std::string_view> names) {
    py::ssize_t ndim = 0;
    for (const auto& a : arrays)
        ndim = std::max(ndim, a.ndim());
    const auto n = static_cast<std::size_t>(ndim);
    std::vector<py::ssize_t> shape(n, 1);
    for (const auto& a : arrays) {
        // Shapes are aligned at their last dimension: (3,) against (2, 3) gets offset 1, so its 3
        // meets the 3.
        const auto offset = n - static_cast<std::size_t>(a.ndim());
        for (std::size_t d = 0; d < static_cast<std::size_t>(a.ndim()); ++d) {
            const py::ssize_t size = a.shape(static_cast<py::ssize_t>(d));
            py::ssize_t& out = shape[offset + d];
            // Only a 1 can be stretched. A size of 0 counts like the others: (1,) with (0,) gives
            // (0,), while (3,) with (0,) raises.
            if (size == out || size == 1) continue;
            if (out != 1) {
                std::string shapes;
                for (const auto& b : arrays) {
                    shapes +=
                        (shapes.empty() ? "" : ", ") + ShapeText({b.shape(), b.shape() + b.ndim()});
                }
                throw py::value_error(JoinedNames(names, "and") +
                                      " cannot be broadcast together: shapes " + shapes);
            }
            out = size;
        }
    }
    return shape;
}

}  // namespace

Operands BroadcastTemperatures(const std::array<py::handle, 4>& args) {
    Operands in;
    for (std::size_t k = 0; k < 4; ++k)
        in.arrays[k] = ReadRealArray(args[k], SlotNames[k]);
    in.shape = BroadcastShape(in.arrays, std::span(SlotNames).first(4));
    const std::size_t n = in.shape.size();
    for (std::size_t k = 0; k < 4; ++k) {
        const auto& a = in.arrays[k];
        in.data[k] = static_cast<const char*>(a.data());
        // Dimensions an array lacks or has with size 1 keep stride 0 and so repeat: a packed
        // float64 array of shape (3,) over (2, 3) gets strides 0 and 8.
        in.strides[k].assign(n, 0);
        const auto offset = n - static_cast<std::size_t>(a.ndim());
        for (std::size_t d = 0; d < static_cast<std::size_t>(a.ndim()); ++d) {
            const auto dim = static_cast<py::ssize_t>(d);
            if (a.shape(dim) != 1) in.strides[k][offset + d] = a.strides(dim);
        }
    }
    return in;
}

void CheckOperands(std::span<const py::handle> args, std::span<const std::string_view> names) {
    std::vector<py::array> arrays;
    for (std::size_t k = 0; k < args.size(); ++k)
        arrays.push_back(ReadRealArray(args[k], names[k]));
    BroadcastShape(arrays, names);
}

py::object Float64(double x) {
    // numpy's C API, taken once for this file: a scalar made there costs a third of a call
    // of numpy.float64.
    static const bool api = [] {
        // PyArrayScalar_New finds the type through the table this import fills, so the import must
        // come first. If it throws, the static stays uninitialised and the next call tries again.
        if (_import_array() < 0) throw py::error_already_set();
        return true;
    }();
    static_cast<void>(api);
    PyObject* scalar = PyArrayScalar_New(Double);
    if (!scalar) throw py::error_already_set();
    PyArrayScalar_ASSIGN(scalar, Double, x);
    return py::reinterpret_steal<py::object>(scalar);
}

}  // namespace kestrine::python

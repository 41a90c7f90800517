#include "broadcast.h"

#include <string>

#include "arguments.h"
#include "solve/lmtd_state.h"

namespace kestrine::python {
namespace {

std::string ShapeText(const std::vector<py::ssize_t>& shape) {
    std::string text = "(";
    for (std::size_t i = 0; i < shape.size(); ++i) {
        text += std::to_string(shape[i]);
        if (i + 1 < shape.size() || shape.size() == 1) text += ",";
        if (i + 1 < shape.size()) text += " ";
    }
    return text + ")";
}

}  // namespace

Operands BroadcastTemperatures(const std::array<py::handle, 4>& args) {
    Operands in;
    py::ssize_t ndim = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        in.arrays[k] = ReadRealArray(args[k], SlotNames[k]);
        ndim = std::max(ndim, in.arrays[k].ndim());
    }
    const auto n = static_cast<std::size_t>(ndim);
    in.shape.assign(n, 1);
    for (const auto& a : in.arrays) {
        const auto offset = n - static_cast<std::size_t>(a.ndim());
        for (std::size_t d = 0; d < static_cast<std::size_t>(a.ndim()); ++d) {
            const py::ssize_t size = a.shape(static_cast<py::ssize_t>(d));
            py::ssize_t& out = in.shape[offset + d];
            if (size == out || size == 1) continue;
            if (out != 1) {
                std::string shapes;
                for (const auto& b : in.arrays) {
                    shapes +=
                        (shapes.empty() ? "" : ", ") + ShapeText({b.shape(), b.shape() + b.ndim()});
                }
                throw py::value_error(JoinedNames(std::span(SlotNames).first(4), "and") +
                                      " cannot be broadcast together: shapes " + shapes);
            }
            out = size;
        }
    }
    for (std::size_t k = 0; k < 4; ++k) {
        const auto& a = in.arrays[k];
        in.data[k] = static_cast<const char*>(a.data());
        in.strides[k].assign(n, 0);
        const auto offset = n - static_cast<std::size_t>(a.ndim());
        for (std::size_t d = 0; d < static_cast<std::size_t>(a.ndim()); ++d) {
            const auto dim = static_cast<py::ssize_t>(d);
            if (a.shape(dim) != 1) in.strides[k][offset + d] = a.strides(dim);
        }
    }
    return in;
}

py::object Float64(double x) {
    static const py::handle float64 =
        py::object(py::module_::import("numpy").attr("float64")).release();
    return float64(x);
}

}  // namespace kestrine::python

#include "broadcast.h"

#include <sched.h>

#include <string>
#include <system_error>
#include <thread>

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

// Large arrays are shared out among the processors this process may run on.
constexpr std::size_t kElementsPerThread = 1 << 16;

std::size_t Cpus() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return static_cast<std::size_t>(std::max(CPU_COUNT(&set), 1));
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

void InParts(std::size_t total, const std::function<void(std::size_t, std::size_t)>& part) {
    py::gil_scoped_release release;
    const std::size_t workers = std::clamp<std::size_t>(total / kElementsPerThread, 1, Cpus());
    std::vector<std::thread> threads;
    threads.reserve(workers - 1);  // no allocation failure once threads run
    const auto start = [&](std::size_t w) { return total / workers * w; };
    for (std::size_t w = 1; w < workers; ++w) {
        const std::size_t end = w + 1 == workers ? total : start(w + 1);
        try {
            threads.emplace_back([&part, &start, w, end] { part(start(w), end); });
        } catch (const std::system_error&) {
            part(start(w), end);  // no thread to be had: do it here
        }
    }
    part(0, workers == 1 ? total : start(1));
    for (auto& t : threads)
        t.join();
}

py::object Float64(double x) {
    static const py::handle float64 =
        py::object(py::module_::import("numpy").attr("float64")).release();
    return float64(x);
}

}  // namespace kestrine::python

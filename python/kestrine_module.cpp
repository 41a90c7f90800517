// kestrine._core: the calculator's formulas over numpy arrays, and its solve pass. The package
// kestrine (python/src/kestrine/) shows its names as its own.
#include <pybind11/pybind11.h>

#include "docs.h"
#include "functions.h"
#include "rating_tuple.h"
#include "solution.h"
#include "ufuncs.h"

namespace py = pybind11;

PYBIND11_MODULE(_core, m) {
    using namespace kestrine::python;
    // The docstrings give the signatures, as Python's own functions show them.
    py::options options;
    options.disable_function_signatures();
    m.doc() = ModuleDoc;
    m.attr("__version__") = KESTRINE_VERSION;

    // CPython keeps pointers to these for the life of the process.
    const auto method = [](auto function) {
        return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
    };
    static PyMethodDef functions[] = {
        {"lmtd", method(&LmtdFunction), METH_FASTCALL | METH_KEYWORDS, LmtdDoc()},
        {"correction_factor", method(&CorrectionFactorFunction), METH_FASTCALL | METH_KEYWORDS,
         FactorDoc},
        {"rate", method(&RateFunction), METH_FASTCALL | METH_KEYWORDS, RateDoc()},
        {"solve", method(&SolveFunction), METH_FASTCALL | METH_KEYWORDS, SolveDoc()},
    };
    // The package's names, as help(kestrine) lists and pickle finds them.
    const py::str package(PackageName);
    for (PyMethodDef& def : functions) {
        PyObject* function = PyCFunction_NewEx(&def, nullptr, package.ptr());
        if (!function) throw py::error_already_set();
        m.add_object(def.ml_name, py::reinterpret_steal<py::object>(function));
    }

    DefineUfuncs(m);
    DefineSolution(m);
    DefineRating(m);
}

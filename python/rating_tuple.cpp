#include "rating_tuple.h"

#include <string>

#include "docs.h"
#include "text/wrapped.h"

namespace kestrine::python {
namespace {

// Set once, when the module is made, and kept as long as the process.
PyTypeObject* ratingType = nullptr;

}  // namespace

void DefineRating(py::module_& m) {
    py::list names;
    for (const RatingField& field : RatingFields())
        names.append(py::str(std::string(field.name)));
    // module= makes pickle find the class as kestrine.Rating.
    py::object cls = py::module_::import("collections")
                         .attr("namedtuple")("Rating", names, py::arg("module") = PackageName);
    cls.attr("__doc__") = RatingDoc();
    for (const RatingField& field : RatingFields())
        cls.attr(std::string(field.name).c_str()).attr("__doc__") = Wrapped(field.doc);
    m.add_object("Rating", cls);
    ratingType = reinterpret_cast<PyTypeObject*>(cls.release().ptr());
}

py::object RatingOfTuple(py::handle tuple) {
    // tuple.__new__ itself, as the class's own __new__ calls it, without a Python frame.
    const py::tuple args = py::make_tuple(tuple);
    PyObject* rating = PyTuple_Type.tp_new(ratingType, args.ptr(), nullptr);
    if (!rating) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(rating);
}

}  // namespace kestrine::python

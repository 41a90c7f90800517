/*
 * Registers on the module one function that returns two dicts, field name to quantity name, built
 * afresh at each call by walking the result-field and rating-field tables, so a field added to
 * either table shows up without a change here.
 */
#include "units_bind.h"

#include <string>

#include "solve/rating_fields.h"
#include "solve/result_fields.h"

namespace kestrine::python {
namespace {

namespace py = pybind11;

// None for a field without a unit.
py::object QuantityName(Quantity q) {
    // Asked before QuantityKey, so a difference gets this name whatever that function returns for
    // it.
    if (q == Quantity::TemperatureDifference) return py::str("temperature_difference");
    const std::string_view key = QuantityKey(q);
    if (key.empty()) return py::none();
    return py::str(std::string(key));
}

}  // namespace

void DefineUnits(py::module_& m) {
    m.def(
        "_field_quantities",
        [] {
            py::dict solution;
            for (const ResultField& field : ResultFields())
                solution[py::str(std::string(field.name))] = QuantityName(field.quantity);
            py::dict rating;
            for (const RatingField& field : RatingFields())
                rating[py::str(std::string(field.name))] = QuantityName(field.quantity);
            return py::make_tuple(solution, rating);
        },
        "The quantity of each field of Solution and of Rating: 'temperature', "
        "'temperature_difference', 'duty', 'ua', 'area', 'u', or None for a number without a "
        "unit.");
}

}  // namespace kestrine::python

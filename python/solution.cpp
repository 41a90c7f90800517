/*
 * Holds a solve's result as a flag and a vector of values parallel to ResultFields(), and shows it
 * to Python as an immutable class. SolutionOf fills the vector from a finished pass; the
 * properties, as_dict, repr and hash read it back through ToPython, leaving out fields that
 * IsPresent denies for the flag. FromFields goes the other way, from a dict to a Solution, and
 * serves both the constructor and unpickling.
 */
#include "solution.h"

#include <deque>
#include <string>
#include <string_view>

#include "arguments.h"
#include "docs.h"
#include "text/wrapped.h"

namespace kestrine::python {
namespace {

bool IsPresent(const ResultField& field, bool sized) {
    // The module's object holds every field it knows: the details always.
    return FieldIsPresent(field, sized, false, true);
}

// A value that holds neither a number nor a text becomes None.
py::object ToPython(const FieldValue& value) {
    if (const double* x = std::get_if<double>(&value)) return py::float_(*x);
    if (const std::string* text = std::get_if<std::string>(&value)) return py::str(*text);
    return py::none();
}

py::dict AsDict(const Solution& s) {
    py::dict d;
    const auto fields = ResultFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (IsPresent(fields[i], s.sized))
            d[py::str(std::string(fields[i].name))] = ToPython(s.values[i]);
    }
    return d;
}

// A Solution from its fields as as_dict gives them: the fields of an unsized solution, or
// of a sized one, each a number or None, or a str.
Solution FromFields(const py::dict& given) {
    // Two passes: the first checks the names and settles sized, the second reads the values. They
    // can't be merged, since a sizing field may come last in the dict and yet decides which fields
    // are required.
    const auto fields = ResultFields();
    Solution s;
    s.values.resize(fields.size());
    for (auto item : given) {
        if (!py::isinstance<py::str>(item.first)) {
            throw py::type_error("Solution() takes field names as str, not " +
                                 TypeName(item.first));
        }
        const std::string name = item.first.cast<std::string>();
        std::size_t i = 0;
        // Matched against the fields of a sized solution, the larger set, because sized isn't
        // known yet.
        while (i < fields.size() && !(fields[i].name == name && IsPresent(fields[i], true)))
            ++i;
        if (i == fields.size()) {
            throw py::type_error("Solution() got an unexpected field " +
                                 std::string(py::repr(item.first)));
        }
        // One sizing field makes the whole solution sized, so the second pass then demands all the
        // others: a dict with only some of them fails as missing a field.
        s.sized = s.sized || fields[i].presence == FieldPresence::WithSizing;
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const ResultField& field = fields[i];
        if (!IsPresent(field, s.sized)) continue;
        const std::string name(field.name);
        if (!given.contains(name)) {
            throw py::type_error("Solution() missing field '" + name + "'");
        }
        const py::handle value = given[name.c_str()];
        if (field.numeric) {
            // Without a number the slot keeps its empty FieldValue from the resize, which ToPython
            // gives back as None.
            if (const auto x = ReadOptionalNumber(value, name, "Solution()")) s.values[i] = *x;
        } else if (py::isinstance<py::str>(value)) {
            s.values[i] = value.cast<std::string>();
        } else {
            throw py::type_error(name + " must be a str, not " + TypeName(value));
        }
    }
    return s;
}

// Feeds the hash: a tuple, because a Python list can't be hashed.
py::object PresentValues(const Solution& s) {
    py::list values;
    const auto fields = ResultFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (IsPresent(fields[i], s.sized)) values.append(ToPython(s.values[i]));
    }
    return py::tuple(values);
}

}  // namespace

Solution SolutionOf(const PassView& pass, bool sized) {
    Solution s;
    s.sized = sized;
    s.values.reserve(ResultFields().size());
    // Absent fields get an empty value rather than being skipped, so that index i means the same
    // field here and in ResultFields().
    for (const ResultField& field : ResultFields())
        s.values.push_back(IsPresent(field, sized) ? field.value(pass) : FieldValue{});
    return s;
}

void DefineSolution(py::module_& m) {
    py::class_<Solution> cls(m, "Solution", SolutionDoc);
    cls.attr("__module__") = PackageName;  // kestrine.Solution, not kestrine._core's
    cls.def(
        py::init([](const py::args& args, const py::kwargs& kwargs) {
            // The one-mapping form is also what unpickling calls, through __reduce__. Solution()
            // with no arguments reaches FromFields with an empty dict and fails there on the first
            // required field.
            if (args.size() == 1 && kwargs.empty()) return FromFields(py::dict(args[0]));
            if (args.empty()) return FromFields(kwargs);
            throw py::type_error(
                "Solution() takes its fields as keyword arguments or as one mapping, as as_dict() "
                "gives them");
        }),
        SolutionInitDoc);

    // The names and docs pybind11 is handed must outlive the module.
    static std::deque<std::string> texts;
    const auto fields = ResultFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const ResultField& field = fields[i];
        // One class serves both kinds of solution, so the sizing properties are defined too and
        // the getter decides at each access.
        if (!IsPresent(field, true)) continue;
        // A deque doesn't move its elements as it grows, so the earlier c_str() pointers stay
        // valid; in a vector, short strings stored inside the string object would move.
        const char* name = texts.emplace_back(field.name).c_str();
        const char* doc = texts.emplace_back(Wrapped(field.doc)).c_str();
        cls.def_property_readonly(
            name,
            [i](const Solution& s) {
                const ResultField& f = ResultFields()[i];
                if (!IsPresent(f, s.sized)) {
                    // As an AttributeError, this makes hasattr() give False and getattr() use its
                    // default on an unsized solution.
                    throw py::attribute_error("this Solution has no '" + std::string(f.name) +
                                              "': the sizing fields come only from solve with "
                                              "duty, ua or u");
                }
                return ToPython(s.values[i]);
            },
            doc);
    }

    cls.def("as_dict", &AsDict,
            "as_dict()\n--\n\nThe fields as a dict, in the order of kestrine-cli solve --json.");
    cls.def("__repr__", [](const Solution& s) {
        std::string text = "Solution(";
        bool first = true;
        // Values pass through Python's repr, so texts come out quoted and empty values as None, in
        // the form Solution(a=1.5, b=None, c='x').
        for (auto item : AsDict(s)) {
            text += (first ? "" : ", ") + item.first.cast<std::string>() + "=" +
                    std::string(py::repr(item.second));
            first = false;
        }
        return text + ")";
    });
    cls.def("__eq__", [](const Solution& s, py::object other) -> py::object {
        // NotImplemented lets Python ask the other operand and then fall back to identity, so
        // comparing with a foreign type gives False instead of raising.
        if (!py::isinstance<Solution>(other))
            return py::reinterpret_borrow<py::object>(Py_NotImplemented);
        const Solution& t = other.cast<const Solution&>();
        return py::bool_(s.sized == t.sized && s.values == t.values);
    });
    // Immutable, so hashable; equal solutions have equal values and so equal hashes.
    cls.def("__hash__", [](const Solution& s) { return py::hash(PresentValues(s)); });
    // Pickles as the class and a single dict argument; loading calls Solution(dict), so the names
    // and value types are checked again by FromFields, and sized is recovered from the names
    // present.
    cls.def("__reduce__", [](py::object self) {
        return py::make_tuple(py::type::of(self),
                              py::make_tuple(AsDict(self.cast<const Solution&>())));
    });
}

}  // namespace kestrine::python

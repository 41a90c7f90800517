// kestrine._chart_tq and kestrine._chart_fchart: a case's charts as plain Python data, for
// kestrine.plot to draw with matplotlib as the window and kestrine-cli draw them.
#include "charts.h"

#include <pybind11/stl.h>

#include <string>

#include "arguments.h"
#include "draw/case_charts.h"
#include "solve/case.h"
#include "solve/details.h"

namespace kestrine::python {
namespace {

// The readers need a null handle for an argument left out: ReadFlow and ReadShells would raise
// TypeError for None. The handle is borrowed, so obj must outlive it.
py::handle Given(const py::object& obj) {
    return obj.is_none() ? py::handle() : py::handle(obj);
}

// Builds the request both charts start from: the five slots first, then flow and shells, then the
// sizing numbers and ft_min, and last the checks on the values read. The first fault found is
// raised. function is the name that the message about an array gives.
CaseRequest RequestOf(const char* function, const py::object& h1, const py::object& h2,
                      const py::object& c1, const py::object& c2, const py::object& lmtd,
                      const py::object& flow, const py::object& shells, const py::object& duty,
                      const py::object& ua, const py::object& u, const py::object& ftMin) {
    CaseRequest request;
    request.known = 0;
    std::string unknown;
    // In the order of the SlotId values, because i indexes slots, SlotNames and request.values
    // alike.
    const py::object slots[] = {h1, h2, c1, c2, lmtd};
    for (SlotId id : AllSlots) {
        const auto i = static_cast<std::size_t>(id);
        if (const auto value = ReadOptionalNumber(Given(slots[i]), SlotNames[i], function)) {
            request.values[i] = *value;
            request.known |= KnownBit(id);
        } else {
            unknown += (unknown.empty() ? "" : ", ") + std::string(SlotNames[i]);
        }
    }
    // A comma appears from the second name on: lmtd alone passes, while h2 and lmtd give "h2,
    // lmtd" and raise. With all five given the text is empty and passes too.
    if (unknown.find(',') != std::string::npos) {
        throw py::value_error("leave at most one of h1, h2, c1, c2 and lmtd as None; " + unknown +
                              " are None");
    }
    request.flow = ReadFlow(Given(flow));
    request.shells = ReadShells(Given(shells));
    request.sizing = {ReadOptionalNumber(Given(duty), "duty", function),
                      ReadOptionalNumber(Given(ua), "ua", function),
                      ReadOptionalNumber(Given(u), "u", function)};
    request.ftMin = ReadOptionalNumber(Given(ftMin), "ft_min", function).value_or(kDefaultFtMin);
    // All three texts are made before the loop, which raises the first that is not empty: sizing
    // before shells before ft_min. The prefix is added only to a real problem, since "ft_min " on
    // its own would not be empty and would refuse the request.
    for (const std::string& problem :
         {CheckSizingInput(request.sizing), ShellsProblem(request.flow, request.shells),
          FtMinProblem(request.ftMin).empty() ? std::string()
                                              : "ft_min " + FtMinProblem(request.ftMin)}) {
        if (!problem.empty()) throw py::value_error(problem);
    }
    return request;
}

// Xs and Ys split the points into two lists of equal length, in which the same index is the same
// point, as matplotlib's plotting calls take them.
py::list Xs(const std::vector<ChartPoint>& points) {
    py::list xs;
    for (const ChartPoint& p : points)
        xs.append(p.x);
    return xs;
}

py::list Ys(const std::vector<ChartPoint>& points) {
    py::list ys;
    for (const ChartPoint& p : points)
        ys.append(p.y);
    return ys;
}

py::dict AxisData(const ChartAxis& axis) {
    py::dict d;
    d["title"] = axis.title;
    d["unit"] = axis.unit;
    d["min"] = axis.min;
    d["max"] = axis.max;
    d["ticks"] = py::cast(axis.ticks);
    d["decimals"] = axis.decimals;
    return d;
}

const char* SideName(LabelSide side) {
    switch (side) {
        case LabelSide::Right:
            return "right";
        case LabelSide::Left:
            return "left";
        case LabelSide::Above:
            return "above";
        case LabelSide::Below:
            return "below";
    }
    return "right";
}

// The layout the window and the tool use, 640 x 400, places the labels clear of each other.
py::dict ChartData(const ChartPicture& chart) {
    py::dict d;
    d["title"] = chart.title;
    d["notes"] = py::cast(chart.notes);
    d["description"] = chart.description;
    d["x"] = AxisData(chart.x);
    d["y"] = AxisData(chart.y);
    py::list areas, lines, marks, labels;
    // An area's or a line's name, points and colour.
    const auto drawn = [](const auto& shape) {
        // A new dict each time, so the keys the loops add, such as opacity or width, stay with
        // their own entry.
        py::dict e;
        e["name"] = shape.name;
        e["x"] = Xs(shape.points);
        e["y"] = Ys(shape.points);
        e["color"] = ChartColorText(shape.color);
        return e;
    };
    for (const ChartArea& a : chart.areas) {
        py::dict e = drawn(a);
        e["opacity"] = a.opacity;
        areas.append(e);
    }
    for (const ChartLine& l : chart.lines) {
        py::dict e = drawn(l);
        e["width"] = l.width;
        e["dashed"] = l.dashed;
        lines.append(e);
    }
    for (const ChartMark& m : chart.marks) {
        py::dict e;
        e["name"] = m.name;
        e["x"] = m.at.x;
        e["y"] = m.at.y;
        e["color"] = ChartColorText(m.color);
        e["shape"] = m.shape == MarkShape::Dot ? "dot" : "ring";
        marks.append(e);
    }
    // Worked out once for the whole chart, before the loop. places is read with the index of
    // chart.labels, so it must hold a place for each label in the same order.
    const std::vector<ChartPoint> places = LabelPlaces(LayOutChart(chart, 640, 400));
    for (std::size_t i = 0; i < chart.labels.size(); ++i) {
        const ChartLabel& l = chart.labels[i];
        py::dict e;
        e["text"] = l.text;
        e["x"] = l.anchor.x;
        e["y"] = l.anchor.y;
        e["side"] = SideName(l.side);
        e["color"] = ChartColorText(l.color);
        e["box_x"] = places[i].x;  // the box's left edge
        e["box_y"] = places[i].y;  // and its middle
        labels.append(e);
    }
    d["areas"] = areas;
    d["lines"] = lines;
    d["marks"] = marks;
    d["labels"] = labels;
    return d;
}

}  // namespace

// Both functions take the same arguments and differ in the chart they make from the solved case.
// The argument names must keep the order of the lambdas' parameters, since pybind11 pairs them by
// position.
void DefineCharts(py::module_& m) {
    const auto args = [] {
        // Each default is None, which Given turns into a null handle, so the real defaults stay
        // with the readers and RequestOf. After kw_only, duty, ua, u and ft_min can be given by
        // name only.
        return std::make_tuple(
            py::arg("h1") = py::none(), py::arg("h2") = py::none(), py::arg("c1") = py::none(),
            py::arg("c2") = py::none(), py::arg("lmtd") = py::none(), py::arg("flow") = py::none(),
            py::arg("shells") = py::none(), py::kw_only(), py::arg("duty") = py::none(),
            py::arg("ua") = py::none(), py::arg("u") = py::none(), py::arg("ft_min") = py::none());
    };
    // Spreads the tuple into a pack that both def calls use; it is passed on unmoved, so the
    // second call still finds the defaults in it.
    std::apply(
        [&m](auto... a) {
            m.def(
                "_chart_tq",
                [](const py::object& h1, const py::object& h2, const py::object& c1,
                   const py::object& c2, const py::object& lmtd, const py::object& flow,
                   const py::object& shells, const py::object& duty, const py::object& ua,
                   const py::object& u, const py::object& ftMin) {
                    const CaseRequest request = RequestOf("_chart_tq", h1, h2, c1, c2, lmtd, flow,
                                                          shells, duty, ua, u, ftMin);
                    return ChartData(TemperatureDutyChart(RunCaseInNumbers(request)));
                },
                a...,
                "The temperature-duty chart of one case as plain data (kestrine.plot.tq draws "
                "it).");
            m.def(
                "_chart_fchart",
                [](const py::object& h1, const py::object& h2, const py::object& c1,
                   const py::object& c2, const py::object& lmtd, const py::object& flow,
                   const py::object& shells, const py::object& duty, const py::object& ua,
                   const py::object& u, const py::object& ftMin) {
                    const CaseRequest request = RequestOf("_chart_fchart", h1, h2, c1, c2, lmtd,
                                                          flow, shells, duty, ua, u, ftMin);
                    // The chart needs the limit beside the solved case. request.ftMin already
                    // holds kDefaultFtMin where ft_min was None, so it is used here rather than
                    // the raw argument.
                    return ChartData(
                        CorrectionFactorChart(RunCaseInNumbers(request), request.ftMin));
                },
                a...,
                "The correction-factor chart of one case as plain data (kestrine.plot.fchart "
                "draws it).");
        },
        args());
}

}  // namespace kestrine::python

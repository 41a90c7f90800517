/*
 * Turns the rating boxes' optional numbers into a rating, and converts them to and from the case
 * document's form. RateEntries is the main path: it gathers faults while it fills a RatingInput,
 * rates only when none was found, and lists the results as text. It keeps only the first fault, so
 * the order of the checks decides which one the user reads. CaseOfEntries needs the view that
 * RateEntries made from the same entries, because it takes a typed capacity rate from there.
 */
#include "app/rating_logic.h"

#include <cmath>

#include "text/format_text.h"

namespace kestrine {
namespace {

// The capacity rate a stream's entries give, or what is missing; name is the stream's.
std::optional<double> Capacity(const StreamEntries& s, std::string_view name,
                               std::string& problem) {
    // NaN compares false with 0, so !(*x > 0.0) refuses it too. Only the first fault is kept,
    // while each faulty number still returns false.
    const auto need = [&](const std::optional<double>& x, std::string_view what) {
        if (!x && problem.empty())
            problem = std::string(name) + " " + std::string(what) + " is not a number";
        else if (x && !(*x > 0.0) && problem.empty())
            problem = std::string(name) + " " + std::string(what) + " is not above 0";
        return x && *x > 0.0;
    };
    if (!s.byMass) return need(s.c, "capacity rate") ? s.c : std::nullopt;
    const bool m = need(s.massFlow, "mass flow");
    const bool cp = need(s.cp, "specific heat");
    if (!m || !cp) return std::nullopt;
    const double c = *s.massFlow * *s.cp;
    // Two good factors can still overflow or underflow: 1e200 x 1e200 is infinite and 1e-200 x
    // 1e-200 is 0.
    if (!std::isfinite(c) || !(c > 0.0)) {
        if (problem.empty())
            problem = std::string(name) + " mass flow x specific heat is out of range";
        return std::nullopt;
    }
    return c;
}

}  // namespace

RatingEntries ExampleRatingEntries() {
    RatingEntries e;
    e.h1 = 120;
    e.c1 = 25;
    e.ua = 5000;
    e.hot = {true, std::nullopt, 2.0, 2000.0};
    e.cold = {true, std::nullopt, 1.5, 4180.0};
    return e;
}

std::string RatingShown(double x) {
    // Negative zero equals 0.0, so this drops its sign and the text is "0" rather than "-0".
    if (x == 0.0) x = 0.0;
    return FormatText("%0.6g", {static_cast<long double>(x)});
}

RatingView RateEntries(const RatingEntries& e) {
    RatingView view;
    std::string problem;
    view.ch = Capacity(e.hot, "Hot stream", problem);
    // The cold stream's fault is held apart so that faults in the inlets and the UA are reported
    // before it, though its rate is worked out here.
    std::string coldProblem;
    view.cc = Capacity(e.cold, "Cold stream", coldProblem);
    RatingInput in;
    in.flow = e.flow;
    in.shells = e.shells;
    if (!e.h1 && problem.empty()) problem = "Hot inlet is not a number";
    if (!e.c1 && problem.empty()) problem = "Cold inlet is not a number";
    if (e.byUa) {
        if (!e.ua && problem.empty()) problem = "UA is not a number";
        if (e.ua && !(*e.ua > 0.0) && problem.empty()) problem = "UA is not above 0";
        in.ua = e.ua.value_or(0.0);
    } else {
        if (!e.u && problem.empty()) problem = "U is not a number";
        if (!e.area && problem.empty()) problem = "The area is not a number";
        if (e.u && e.area) {
            in.ua = *e.u * *e.area;
            if (!(*e.u > 0.0) && problem.empty()) problem = "U is not above 0";
            if (!(*e.area > 0.0) && problem.empty()) problem = "The area is not above 0";
            if ((!std::isfinite(in.ua) || !(in.ua > 0.0)) && problem.empty())
                problem = "U x area is out of range";
        }
    }
    if (problem.empty()) problem = coldProblem;
    // An empty problem means each number read below is present, since each missing one has set a
    // problem above.
    if (problem.empty()) {
        in.h1 = *e.h1;
        in.c1 = *e.c1;
        in.ch = *view.ch;
        in.cc = *view.cc;
        problem = RatingInputProblem(in);
    }
    if (!problem.empty()) {
        view.result.outcome = PassOutcome::poBadData;
        view.result.reason = problem;
    } else {
        view.result = RateExchanger(in);
        view.rated = view.result.outcome != PassOutcome::poBadData;
        if (view.rated) {
            // The example's rates are 2 x 2000 = 4000 and 1.5 x 4180 = 6270, which makes this
            // "hot".
            view.cminStream = in.ch == in.cc ? "both" : in.ch < in.cc ? "hot" : "cold";
        }
    }
    for (const RatingField& field : RatingFields()) {
        const std::optional<double> x = view.rated ? RatedValue(field, view.result) : std::nullopt;
        view.fields.emplace_back(field.name, x ? RatingShown(*x) : std::string());
    }
    return view;
}

RatingCase CaseOfEntries(const RatingEntries& e, const RatingView& view) {
    RatingCase r;
    r.flow = e.flow;
    r.shells = e.shells;
    // A missing inlet is stored as 0, so EntriesOfCase gives back 0 rather than an empty box.
    r.h1 = e.h1.value_or(0.0);
    r.c1 = e.c1.value_or(0.0);
    if (e.byUa) {
        r.ua = e.ua;
    } else {
        r.u = e.u;
        r.area = e.area;
    }
    const auto stream = [](const StreamEntries& s, std::optional<double> c) {
        // A stream keeps one way only, and EntriesOfCase tells the way by whether c is set.
        return s.byMass ? StreamFlow{std::nullopt, s.massFlow, s.cp}
                        : StreamFlow{c, std::nullopt, std::nullopt};
    };
    r.hot = stream(e.hot, view.ch);
    r.cold = stream(e.cold, view.cc);
    return r;
}

RatingEntries EntriesOfCase(const RatingCase& r) {
    RatingEntries e;
    e.h1 = r.h1;
    e.c1 = r.c1;
    e.byUa = r.ua.has_value();
    e.ua = r.ua;
    e.u = r.u;
    e.area = r.area;
    const auto stream = [](const StreamFlow& s) {
        return StreamEntries{!s.c.has_value(), s.c, s.massFlow, s.cp};
    };
    e.hot = stream(r.hot);
    e.cold = stream(r.cold);
    e.flow = r.flow;
    e.shells = r.shells;
    return e;
}

std::string CalculatorRefuses(FlowArrangement flow, int shells) {
    // Cross-flow's kinds and shells are the Exchanger panel's.
    if (shells < 1 || (shells != 1 && !HasShells(flow))) return ShellsProblem(flow, shells);
    return {};
}

}  // namespace kestrine

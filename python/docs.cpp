/*
 * Supplies the help texts of the module, its functions and its classes. Texts without a list taken
 * from a table are plain literals; the others are put together on the first call of their function
 * and then handed out as the same C string. Such a text starts from a head literal, in which
 * WithFlows swaps a marker for the arrangements; where fields are described, AppendEntry adds them
 * one by one, and a tail literal may close it. Arrangement and field lists therefore follow the
 * tables the code itself uses, while signatures, prose and examples are written by hand and have
 * to be kept in step with functions.cpp.
 */
#include "docs.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "solve/arrangement_table.h"
#include "solve/rating_fields.h"
#include "solve/result_fields.h"
#include "text/wrapped.h"

namespace kestrine::python {
namespace {

// CPython takes a builtin's signature from its docstring: the text must open with the function's
// name and a parenthesis, and the signature must end with the "--" line and a blank line. Names,
// order and the place of the * mirror kSolveNames and the 7 positional arguments in SolveFunction.
// The marker @FLOWS@ stands at the start of a prose line that goes on after it, so what replaces
// it is a sentence without a closing line break.
constexpr std::string_view kSolveHead =
    R"(solve(h1=None, h2=None, c1=None, c2=None, lmtd=None, flow='counter', shells=1, *, duty=None, ua=None, u=None, ft_min=0.75)
--

One calculation as the calculator window makes it, for one exchanger: what
kestrine-cli solve takes and reports.

Leave the unknown as None: one temperature, to have it solved for the LMTD
given (by the calculator's root finder, in counter-flow: a parallel or cross
choice switches to counter-flow, as in the window), or the LMTD, to have it
computed from the four temperatures. With no None the LMTD is the unknown and
the value given for it is replaced.

@FLOWS@ shells, the shell passes of the cross-flow correction factor, is a whole number
from 1, other than 1 only with flow='cross' (also where a known LMTD makes the pass
solve in counter-flow).

duty, ua and u size the exchanger as kestrine-cli solve --duty, --ua and --u
do: give the duty Q or the UA (not both), and U with either for the area;
Q = UA x LMTD with the LMTD the pass gives (in cross-flow with its factor) and
A = UA / U, in whatever units you keep consistent. The duty and UA must not be
negative and U must be above 0. Where the pass is not "Solved..." or the LMTD
is 0, the quantities it would derive are None and the status says why.

ft_min, from 0 to 1, is the floor of the correction factor Ft that shells_min
and the reason measure against (kestrine-cli --ft-min). The details (p to
reason) are always in the Solution; None where undefined for the case.

Returns a Solution with the fields of kestrine-cli solve --json, in its order:
numbers as float in full precision rather than rounded to the window's one
decimal (`kestrine-cli solve --format %0.17g` shows the same numbers), texts as
str, None where a field has no value. duty, ua, u and area are there only when
duty, ua or u is given.
)";

// Follows the field list, which is why it opens with a line break. The examples hang together: 35,
// 12, 5, 11 have the ends 35 - 11 = 24 and 12 - 5 = 7, so the LMTD is 17 / ln(24/7) = 13.797. The
// first example solves for the rounded 13.8 instead and so finds 35.0084, not 35. The last one
// uses the unrounded value: 1000 / (50 x 13.797) = 1.4496.
constexpr std::string_view kSolveTail = R"(
A solved temperature is the root itself: the double closest to it (where the
temperature is much closer to 0 than the temperature differences, within about
1e-19 of their size). With an LMTD of 0 or less nothing is solved, and the
status is "Impossible..." unless the temperatures as given have that LMTD. An
unsolvable case is a status, not an error.

Raises TypeError for a value that is not a number or None (or is an array:
use lmtd for arrays), a flow that is not a str or shells that is not an int;
ValueError for a value that is NaN or infinite, for more than one None, for an
unknown flow, for shells below 1 or other than 1 without flow='cross', and for
sizing inputs that kestrine-cli refuses, in its words.

>>> kestrine.solve(h2=12, c1=5, c2=11, lmtd=13.8).h1
35.0084281...
>>> kestrine.solve(h2=12, c1=5, c2=11, lmtd=0).status    # 35, 12, 5, 11 give 13.8
'Impossible...'
>>> kestrine.solve(35, 12, 5, 11, duty=1000, u=50).area  # 1000 / (50 x 17 / ln(24/7))
1.4495808015...
)";

// The inputs come in the order of RatingInputNames, h1, c1, ua, ch, cc, not in the h1, h2, c1, c2
// of the other functions. The defaults shown after the * are numpy's own: CallUfunc passes on just
// the keywords the caller gave, so changing a default here changes no behaviour. The four blanks
// after @FLOWS@ are the indentation of the next line, so the replacement has to end with a line
// break. The blank line at the end sets off the field list.
constexpr std::string_view kRateHead =
    R"(rate(h1, c1, ua, ch, cc, flow='counter', shells=1, *, out=None, where=True, casting='same_kind', order='K', dtype=None, subok=True)
--

Rating of a two-stream heat exchanger: its outlets and duty from its UA.

Parameters
----------
h1, c1 : number or array_like of numbers
    Hot and cold inlet temperatures.
ua : number or array_like of numbers
    Overall heat transfer coefficient times area, UA.
ch, cc : number or array_like of numbers
    Capacity rates (mass flow x specific heat) of the hot and the cold
    stream, in UA's units (W/K, or any consistent set). All five are
    broadcast together as numpy does.
@FLOWS@    As for lmtd; N of 'cross' is shells.
shells : int
    Number of shell passes; other than 1 only with flow='cross'.
out, where, casting, order, dtype, subok
    As for any numpy ufunc: rate calls the ufunc of the arrangement
    (rate_counter, rate_parallel, rate_cross with shells as a sixth
    operand, rate_cross_unmixed, ...) with them; out= is a tuple of one
    array per field. dtype=numpy.float32 takes the inputs as float32,
    computes in double and rounds the results.

Returns
-------
Rating
    A named tuple of these fields, in this order, each what numpy gives for
    the ufunc's output: numpy.float64 when every input is a scalar, else an
    ndarray of float64 in the broadcast shape. pandas Series give Series
    paired by index label (a label one of them lacks gives NaN), each named
    after its field; a nullable Float64 or Int64 column gives Float64,
    missing where an input is. dask arrays give lazy dask arrays, a dask
    DataFrame's columns lazy dask Series (both without out= and where=).

)";

// The first example by the rules above it: NTU = 500 / 1000 = 0.5 and cr = 1000 / 2000 = 0.5 give
// a counter-flow effectiveness of 0.36227, so duty = 0.36227 x 1000 x 80 = 28981. The hot outlet
// is 100 - 28.98 = 71.02, the cold one 20 + 28981 / 2000 = 34.49, and lmtd = 28981 / 500 = 57.96.
// With the inlets swapped the duty keeps its size and changes its sign.
constexpr std::string_view kRateTail = R"(
With Cmin and Cmax the smaller and the larger capacity rate: NTU = UA / Cmin,
cr = Cmin / Cmax, the effectiveness is the arrangement's at that NTU and cr
(with one stream mixed, the stream of Cmin decides the formula), duty =
effectiveness x Cmin x (h1 - c1), each outlet is its inlet moved by the duty
over its own capacity rate, and lmtd = duty / UA: the LMTD of the four
temperatures times ft.

NaN in every field where an input is NaN or infinite, where UA, ch or cc is
not above 0, with flow='cross-unmixed' where NTU is above 1e5 (beyond its
series), and where an intermediate leaves the double range; ft alone is NaN
where counter-flow cannot reach the effectiveness in doubles. A hot inlet
below the cold one is rated as it is: heat flows to the hot stream, so the
duty and the lmtd are below 0 (the outlets are those of the same exchanger
with the streams' roles exchanged).

Raises
------
TypeError
    An input that is not real numbers (text, None, complex), a flow that is
    not a str, shells that is not an int; out= or where= with dask arrays or
    a dask DataFrame's columns.
ValueError
    Shapes that do not broadcast, an unknown flow, shells < 1, or shells
    other than 1 without flow='cross'.

Examples
--------
>>> r = kestrine.rate(100, 20, 500, 1000, 2000)   # NTU 0.5, cr 0.5
>>> r.h2, r.c2, r.duty
(71.018754..., 34.490622..., 28981.245826...)
>>> r.lmtd, r.ft
(57.962491..., 1.0)
>>> kestrine.rate([100, 150], 20, 500, 1000, 2000).duty
array([28981.245..., 47094.524...])
>>> kestrine.rate(20, 100, 500, 1000, 2000).duty   # hot below cold: heat flows to it
-28981.245826...
>>> r = kestrine.rate(100, 20, 500, 1000, 2000, flow='cross-unmixed')
>>> r.duty, r.ft
(28626.163715..., 0.983083...)
>>> kestrine.rate(100, 20, 0, 1000, 2000).h2       # UA not above 0
nan
)";

// Documents a class and not a call, so there is no signature and no "--" line. RatingDoc appends
// the fields after the closing blank line.
constexpr std::string_view kRatingHead =
    R"(The outcome of kestrine.rate: a named tuple of the rated fields.

Each field is a numpy.float64, an ndarray, a pandas Series, a dask array or
a dask Series, as the inputs were; NaN where it has no value (ft's "none"). As any named
tuple it unpacks and pickles, and has _asdict() and _replace().

)";

// "  name    text", the text wrapped under itself.
void AppendEntry(std::string& out, std::string_view name, std::string_view text) {
    // The column where descriptions start. Names of up to 7 characters fit in front of it with the
    // two leading blanks and one blank between.
    constexpr std::size_t kIndent = 10;
    std::string line = "  " + std::string(name);
    // The + 1 keeps at least one blank after a long name. "h2" makes 4 characters and is padded to
    // 10; a name of 8 makes 10 and becomes 11, so its text starts one column to the right of the
    // others. Without the max, resize would cut longer names off.
    line.resize(std::max(line.size() + 1, kIndent), ' ');
    // Appends to what out already holds, so the order of the calls is the order of the entries.
    AppendWrapped(out, line, text, kIndent);
}

// The flow parameter of a numpy-style docstring: its names, then each with what it is.
std::string FlowParameter() {
    // Builds the quoted list for the braces. The separator goes in front of each name but the
    // first, so rows named counter and parallel would give 'counter', 'parallel' with no comma at
    // the end.
    std::string names;
    for (const ArrangementRow& row : kArrangementTable)
        names += (names.empty() ? "'" : ", '") + std::string(row.name) + "'";
    // The names come from kArrangementTable, so a new row shows up in the texts of lmtd and rate
    // without an edit here.
    return "flow : {" + names + "}, in any case\n" + FlowHelpList(4);
}

// Returns a copy of the text with the first @FLOWS@ replaced. The text must contain the marker,
// and a second one would stay visible in the help.
std::string WithFlows(std::string_view text, const std::string& flows) {
    std::string out(text);
    // 7 is the length of the marker. With no marker find returns npos, and replace then throws
    // std::out_of_range, so a head that loses its marker fails when its text is first built rather
    // than showing help without the arrangements.
    out.replace(out.find("@FLOWS@"), 7, flows);
    return out;
}

}  // namespace

// A const variable at namespace scope has internal linkage unless declared extern before, so the
// declaration in docs.h, included above, is what lets other source files link to this pointer. The
// signatures in the text are abridged and the arrangements end in "...", since nothing is filled
// in here: a changed parameter has to be edited here as well as in the function's own text.
const char* const ModuleDoc = R"(Kestrine's LMTD core for scripts: exact and vectorised.

Temperatures always come in the order h1, h2, c1, c2: hot inlet, hot outlet,
cold inlet, cold outlet, in any one unit (differences come out in that unit).

  lmtd(h1, h2, c1, c2, flow="counter", shells=1, *, out=None, where=True, ...)
                                                   log mean temperature difference
  correction_factor(h1, h2, c1, c2, shells=1, *, flow="cross")
                                                   correction factor Ft or F
  rate(h1, c1, ua, ch, cc, flow="counter", shells=1, *, out=None, ...)
                                                   outlets and duty from UA and the
                                                   capacity rates (a Rating)
  solve(h1=None, h2=None, c1=None, c2=None, lmtd=None, flow="counter", shells=1,
        *, duty=None, ua=None, u=None)             one calculation as the calculator
                                                   window (and kestrine-cli solve) makes it

lmtd and correction_factor take numbers or numpy arrays of any shape, broadcast
them as numpy does, and return float64 (a numpy float64 for scalar arguments).
They call numpy ufuncs, also here for direct use, one per arrangement:
lmtd_counter, lmtd_parallel, lmtd_cross, lmtd_cross_unmixed, ... and
correction_factor_cross, correction_factor_cross_unmixed, ... (those of
'cross' with shells as a fifth operand), so out=, where=, dtype= and casting= work, pandas Series keep their
index, and dask arrays stay lazy (and run on a dask.distributed cluster).
They stay accurate where the two terminal differences nearly agree, where the
textbook formula (a - b) / log(a / b) loses its digits. Arrays of counter- and
parallel-flow exchangers take a vectorised form of the formula: an element may
differ from the same exchanger given as numbers by a few units in the last
place (at most 8); NaN, 0 and equal ends come out exactly as for numbers.

rate takes the inlets h1, c1, the UA and the capacity rates ch, cc of the two
streams, and returns a Rating, a named tuple of the outlets, the duty and the
numbers they follow from, each as numpy gives it, through the ufuncs
rate_counter, rate_parallel, rate_cross (shells a sixth operand), ...: eight
outputs each. An array gives every element the doubles it gives alone.

Where the calculator would report "Impossible..." (a negative temperature
difference at either end or along either stream, or no correction factor for
these temperatures), for input that is not a finite number, and where a
result would overflow, they return NaN, numpy's "no value", rather than the
calculator's 0. An LMTD of exactly 0 (one terminal difference is 0) stays 0 in
counter- and parallel-flow; in cross-flow no correction factor exists there, so
it is NaN.

The module refuses what kestrine-cli refuses, in the same words: shells other
than 1 without cross-flow, a duty together with a UA, a negative duty.
)";

// One template with no tail, since lmtd returns a single value and has no fields to list. The
// examples cover the distinct cases: ends 24 and 7; equal ends of 123.3, where the textbook
// formula would be 0 / ln 1; parallel flow with ends 80 and 10, so 70 / ln 8 = 33.66; and an end
// of exactly 0, which gives 0 in counter-flow but nan in cross-flow.
constexpr std::string_view kLmtdDoc =
    R"(lmtd(h1, h2, c1, c2, flow='counter', shells=1, *, out=None, where=True, casting='same_kind', order='K', dtype=None, subok=True)
--

Log mean temperature difference of a two-stream heat exchanger.

Parameters
----------
h1, h2, c1, c2 : number or array_like of numbers
    Hot inlet, hot outlet, cold inlet, cold outlet temperatures; broadcast
    together as numpy does.
@FLOWS@    'counter' and 'parallel' are the plain LMTD of counter-current and
    co-current streams; the others are the counter-flow LMTD times their
    correction factor: Ft of the shell-and-tube 'cross' (see
    correction_factor), F(P, R) of the single-pass ones.
shells : int
    Number of shell passes of Ft; other than 1 only with flow='cross'.
out, where, casting, order, dtype, subok
    As for any numpy ufunc: lmtd calls the ufunc of the arrangement
    (lmtd_counter, lmtd_parallel, lmtd_cross with shells as a fifth
    operand, lmtd_cross_unmixed, ...) with them. dtype=numpy.float32 takes the temperatures as float32,
    computes in double and rounds the result.

Returns
-------
numpy.ndarray of float64 in the broadcast shape, or numpy.float64 when every
temperature is a scalar. pandas Series give a Series, paired by index label
(a label one of them lacks gives NaN); a nullable Float64 or Int64 column
gives Float64, missing where an input is. dask arrays give a lazy dask array,
a dask DataFrame's columns a lazy dask Series.
A long call stops at Ctrl-C with KeyboardInterrupt (within about 0.1 s;
with out=, the elements not yet reached keep their values).

NaN where the calculator would say "Impossible..."
(h1 < h2, c2 < c1, a negative terminal difference, no correction factor),
where an input is NaN or infinite, and on overflow. 0 where a terminal
difference is exactly 0, but NaN with flow='cross': no correction factor
exists there.

Raises
------
TypeError
    A temperature that is not real numbers (text, None, complex), a flow that
    is not a str, shells that is not an int; out= or where= with a dask
    DataFrame's columns.
ValueError
    Shapes that do not broadcast, an unknown flow, shells < 1, or shells other
    than 1 without flow='cross' (as kestrine-cli solve refuses --shells 2
    with another --flow).

Examples
--------
>>> kestrine.lmtd(35, 12, 5, 11)            # 17 / ln(24/7)
13.797092...
>>> kestrine.lmtd(152.5, 138.9, 15.6, 29.2)  # ends 123.3 and 123.3
123.3...
>>> kestrine.lmtd([100, 150], 60, 20, 50, flow='parallel')
array([33.66288..., 46.78454...])
>>> kestrine.lmtd(35, 5, 5, 11)               # hot outlet at the cold inlet
0.0
>>> kestrine.lmtd(35, 5, 5, 11, flow='cross')
nan
)";

// Here shells is the fifth positional argument and flow is by keyword only, the reverse of lmtd,
// where flow comes fifth; kFactorNames has the same order. The default 'cross' is the arrangement
// CorrectionFactor picks when flow is not given. In the first example P = 30 / 80 = 0.375 and R =
// 40 / 30 = 1.333; in the other two R = 0, and P rises from 40 / 50 = 0.8 to 1, where the factor
// ceases to exist.
const char* const FactorDoc =
    R"(correction_factor(h1, h2, c1, c2, shells=1, *, flow='cross', out=None, where=True, casting='same_kind', order='K', dtype=None, subok=True)
--

LMTD correction factor of an arrangement with one: by default Ft of a
shell-and-tube exchanger with `shells` shell passes, each with an even number
of tube passes, for P = (c2 - c1) / (h1 - c1) and R = (h1 - h2) / (c2 - c1).
lmtd(..., flow=flow) is the counter-flow LMTD times this factor. flow is one of
the arrangements of lmtd that has a factor (not 'counter' or 'parallel').

Takes and returns numbers, arrays, pandas Series and dask arrays as lmtd does,
with the same numpy keywords (the ufunc of the arrangement,
correction_factor_cross with shells as a fifth operand,
correction_factor_cross_unmixed, ...). NaN where no factor exists
(P at or beyond what the shells can reach), where the calculator would say
"Impossible..." for these temperatures (a negative temperature difference),
and where an input is NaN or infinite. An isothermal cold stream (c1 == c2)
gives 1, and so does an isothermal hot stream (h1 == h2) while h1 > c2; at
h1 == c2, P = 1, which no exchanger of finite size reaches, so NaN.

Raises TypeError or ValueError for arguments as lmtd does.

>>> kestrine.correction_factor(100, 60, 20, 50)
0.890605...
>>> kestrine.correction_factor(50, 50, 0, 40)      # isothermal hot stream
1.0
>>> kestrine.correction_factor(50, 50, 0, 50)      # and P = 1
nan
)";

// The sizing fields are named here by hand, whereas solve's text takes its list from ResultFields;
// a change to those fields has to be made in both places.
const char* const SolutionDoc =
    R"(The outcome of kestrine.solve: the fields of kestrine-cli solve --json.

Numbers are float in full precision, texts str, None where a field has no
value. The sizing fields duty, ua, u and area exist only on a solution of
solve with duty, ua or u, as they appear in the tool's output only then:
reading one elsewhere raises AttributeError, and as_dict() leaves it out.

Solutions are immutable, compare equal field by field (and hash alike),
pickle, and their repr is a call that builds an equal one.)";

// The signature opens with the method's name, __init__, because the text belongs to the method and
// not to the class. Since *args and **fields say nothing about what is accepted, the prose has to.
const char* const SolutionInitDoc = R"(__init__(self, /, *args, **fields)
--

A solution from its fields, as as_dict() gives them (a mapping of them as the
only argument does as well): every field of an unsized solution, or of a sized
one; numbers as real numbers or None, texts as str.)";

const char* SolveDoc() {
    // The pointer returned below stays valid because this string is const and static: it is never
    // reallocated. Initialising it inside the function, where C++ lets one thread build it while
    // others wait, also avoids reading tables from other source files during static
    // initialisation, whose order between files is not fixed.
    static const std::string text = [] {
        // solve's text is prose, so the marker becomes one wrapped sentence with the quoted names,
        // not the numpy-style parameter block that lmtd and rate get.
        std::string doc = WithFlows(
            kSolveHead, Wrapped("flow is " + FlowNameList("'") + " (see lmtd), in any case."));
        for (const ResultField& field : ResultFields()) {
            // ResultFields is the wider vocabulary, so fields for which FieldIsPresent says no
            // with these flags are left out; the others keep the table's order.
            if (FieldIsPresent(field, true, false, true)) AppendEntry(doc, field.name, field.doc);
        }
        // The tail is copied into a std::string first because string and string_view have no
        // common operator+ before C++26.
        return doc + std::string(kSolveTail);
    }();
    return text.c_str();
}

const char* LmtdDoc() {
    // A single expression is enough here: there is no field list to append.
    static const std::string text = WithFlows(kLmtdDoc, FlowParameter());
    return text.c_str();
}

const char* RateDoc() {
    static const std::string text = [] {
        std::string doc = WithFlows(kRateHead, FlowParameter());
        // No filter is needed, as a Rating has all its fields in each case. The text promises "in
        // this order", and NameSeriesFields likewise pairs item k of the tuple with field k, so
        // the order of RatingFields is part of the interface.
        for (const RatingField& field : RatingFields())
            AppendEntry(doc, field.name, field.doc);
        return doc + std::string(kRateTail);
    }();
    return text.c_str();
}

const char* RatingDoc() {
    static const std::string text = [] {
        std::string doc(kRatingHead);
        // The same loop as in RateDoc, so the class and the function describe the fields in the
        // same words.
        for (const RatingField& field : RatingFields())
            AppendEntry(doc, field.name, field.doc);
        return doc;
    }();
    return text.c_str();
}

}  // namespace kestrine::python

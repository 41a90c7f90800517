"""The kestrine module: the formulas over numbers and arrays, where they give NaN, how they
refuse bad arguments, and solve beside the real kestrine-cli."""

import copy
import csv
import doctest
import inspect
import io
import json
import math
import os
import pickle
import pydoc
import subprocess
import sys
import threading
import time
from decimal import Decimal, localcontext

import mpmath
import numpy as np
import pytest

import kestrine

NAN = math.nan
INF = math.inf
HERE = os.path.dirname(os.path.abspath(__file__))
REFERENCE_DIR = os.environ.get(
    "KESTRINE_REFERENCE_DIR", os.path.join(HERE, "..", "..", "tests", "reference"))
TEMPERATURES = ("h1", "h2", "c1", "c2")


def exact_lmtd(a, b):
    """(a - b) / ln(a / b) of the exact values of two doubles, in 120-digit decimals."""
    with localcontext() as ctx:
        ctx.prec = 120
        a, b = Decimal(a), Decimal(b)
        if a == b:
            return float(a)
        return float((a - b) / (a / b).ln())


def impossible(h1, h2, c1, c2, parallel=False):
    """A negative difference: the calculator's "Impossible..." with all four known."""
    ends = (h1 - c1, h2 - c2) if parallel else (h1 - c2, h2 - c1)
    return min(ends + (h1 - h2, c2 - c1)) < 0


def read_reference():
    with open(os.path.join(REFERENCE_DIR, "lmtd_reference.csv"), newline="") as f:
        return list(csv.DictReader(f))


REFERENCE = read_reference()


def reference_expectations(row):
    """(label, computed, expected) for each formula of one reference row."""
    h = [float(row[k]) for k in ("H1", "H2", "C1", "C2")]
    counter, parallel, factor = (float(row[k]) for k in ("LMTD_counter", "LMTD_parallel",
                                                          "F_1shell_2pass"))
    # The table gives formula values (a negative LMTD, Ft of swapped streams) where the
    # calculator says "Impossible...": the module answers NaN there.
    if impossible(*h):
        counter = factor = NAN
    if impossible(*h, parallel=True):
        parallel = NAN
    return [
        ("counter", kestrine.lmtd(*h), counter),
        ("parallel", kestrine.lmtd(*h, flow="parallel"), parallel),
        ("Ft", kestrine.correction_factor(*h), factor),
        ("cross", kestrine.lmtd(*h, flow="cross"), counter * factor),
    ]


def assert_close(label, computed, expected, rtol):
    if math.isnan(expected):
        assert math.isnan(computed), f"{label}: {computed!r}, expected NaN"
    elif expected == 0:
        assert computed == 0, f"{label}: {computed!r}, expected exactly 0"
    else:
        assert abs(computed - expected) <= rtol * abs(expected), \
            f"{label}: {computed!r}, expected {expected!r}"


@pytest.mark.parametrize("row", REFERENCE, ids=[r["id"] for r in REFERENCE])
def test_reference_table(row):
    for label, computed, expected in reference_expectations(row):
        assert isinstance(computed, np.float64)
        assert_close(label, computed, expected, 1e-14)


def test_reference_table_as_columns():
    columns = [np.array([float(r[k]) for r in REFERENCE]) for k in ("H1", "H2", "C1", "C2")]
    got = {
        "counter": kestrine.lmtd(*columns),
        "parallel": kestrine.lmtd(*columns, flow="parallel"),
        "Ft": kestrine.correction_factor(*columns),
        "cross": kestrine.lmtd(*columns, flow="cross"),
    }
    for i, row in enumerate(REFERENCE):
        for label, _, expected in reference_expectations(row):
            assert_close(f"{row['id']} {label}", got[label][i], expected, 1e-14)


def test_reference_table_in_long_arrays():
    # Repeated past the length that is split among threads, the rows fall on every place
    # of the blocks the array formula works in.
    repeats = 10_007
    columns = [np.tile([float(r[k]) for r in REFERENCE], repeats)
               for k in ("H1", "H2", "C1", "C2")]
    for flow, key in (("counter", "LMTD_counter"), ("parallel", "LMTD_parallel")):
        expected = np.array([NAN if impossible(*[float(r[k]) for k in ("H1", "H2", "C1", "C2")],
                                               parallel=flow == "parallel") else float(r[key])
                             for r in REFERENCE])
        got = kestrine.lmtd(*columns, flow=flow).reshape(repeats, len(REFERENCE))
        for i, row in enumerate(REFERENCE):
            column = got[:, i]
            if math.isnan(expected[i]):
                assert np.isnan(column).all(), f"{row['id']} {flow}"
            elif expected[i] == 0:
                assert (column == 0).all(), f"{row['id']} {flow}"
            else:
                worst = np.max(np.abs(column - expected[i])) / abs(expected[i])
                assert worst <= 1e-14, f"{row['id']} {flow}: {worst:.3g} relative"


# Terminal differences that agree to many digits, where (a - b) / ln(a / b) cancels.
NEAR_EQUAL = [
    (152.5, 138.9, 15.6, 29.2),  # ends 123.3 and 123.30000000000001
    (100.0, 80.0 + 1e-9, 20.0, 40.0),
    (1000.0, 999.9999999, 0.0, 0.0000001 + 1e-12),
    (80.0, 60.0, 20.0 + 2.0**-40, 40.0),
    (-10.0, -30.0 + 1e-7, -50.0, -30.0),
]


@pytest.mark.parametrize("h", NEAR_EQUAL, ids=[str(h) for h in NEAR_EQUAL])
def test_near_equal_ends_keep_their_digits(h):
    expected = exact_lmtd(h[0] - h[3], h[1] - h[2])
    assert_close("counter", kestrine.lmtd(*h), expected, 1e-14)
    assert_close("array", kestrine.lmtd(*[np.array([x, x]) for x in h])[1], expected, 1e-14)


def test_near_equal_case_defeats_the_textbook_formula():
    a, b = 152.5 - 29.2, 138.9 - 15.6
    naive = (a - b) / np.log(a / b)
    assert abs(naive - 123.3) > 1.0  # the cancellation the module avoids
    assert abs(kestrine.lmtd(152.5, 138.9, 15.6, 29.2) - 123.3) < 1e-12


def textbook_lmtd(h1, h2, c1, c2, parallel=False):
    a, b = (h1 - c1, h2 - c2) if parallel else (h1 - c2, h2 - c1)
    return (a - b) / np.log(a / b)


def test_broadcasting_follows_numpy():
    h1 = np.array([[90.0], [100.0], [120.0]])  # (3, 1)
    h2 = np.array([50.0, 55.0, 60.0, 65.0])  # (4,)
    c1 = 20  # a plain int
    c2 = [[35.0], [40.0], [45.0]]  # a nested list, (3, 1)
    for flow, parallel in (("counter", False), ("parallel", True)):
        out = kestrine.lmtd(h1, h2, c1, c2, flow=flow)
        assert out.shape == (3, 4) and out.dtype == np.float64
        np.testing.assert_allclose(out, textbook_lmtd(h1, h2, c1, np.array(c2), parallel),
                                   rtol=1e-13)
    cross = kestrine.lmtd(h1, h2, c1, c2, flow="cross")
    factor = kestrine.correction_factor(h1, h2, c1, c2)
    assert factor.shape == (3, 4)
    np.testing.assert_allclose(cross, kestrine.lmtd(h1, h2, c1, c2) * factor, rtol=1e-15)
    for i in range(3):
        for j in range(4):
            assert factor[i, j] == kestrine.correction_factor(h1[i, 0], h2[j], c1, c2[i][0])


def test_any_layout_of_the_arguments():
    # Ranges that keep every combination of the four possible.
    rng = np.random.default_rng(7)
    h1 = rng.uniform(150, 200, size=(6, 5, 4))[:, ::2]  # strided: (6, 3, 4)
    h2 = np.asfortranarray(rng.uniform(80, 100, size=(6, 3, 4)))
    c1 = rng.uniform(0, 30, size=(4, 3, 6)).transpose()[::-1]  # permuted, reversed
    c2 = rng.uniform(40, 60, size=(6, 3, 4))
    big_endian = c2.astype(">f8")
    out = kestrine.lmtd(h1, h2, c1, big_endian)
    assert out.shape == (6, 3, 4) and out.flags.c_contiguous
    np.testing.assert_allclose(out, textbook_lmtd(h1, h2, c1, c2), rtol=1e-13)
    # One exchanger repeated along a middle dimension.
    middle = kestrine.lmtd(h1[:, :1, :], h2, c1, c2)
    np.testing.assert_allclose(middle, textbook_lmtd(h1[:, :1, :], h2, c1, c2), rtol=1e-13)


def test_large_arrays_shared_among_threads():
    # Large enough to be split into parts, at places that fall inside rows.
    rng = np.random.default_rng(11)
    h1 = rng.uniform(150, 200, size=(509, 263)).T  # (263, 509), transposed
    h2 = rng.uniform(80, 100, size=509)
    c1 = rng.uniform(0, 30, size=(263, 1))
    c2 = rng.uniform(40, 60, size=(263, 1018))[:, ::2]
    out = kestrine.lmtd(h1, h2, c1, c2)
    assert out.shape == (263, 509)
    # The textbook formula keeps about ten digits over these; one call per element, all.
    np.testing.assert_allclose(out, textbook_lmtd(h1, h2, c1, c2), rtol=1e-9)
    one_by_one = [[kestrine.lmtd(h1[i, j], h2[j], c1[i, 0], c2[i, j]) for j in range(509)]
                  for i in range(263)]
    assert_within_array_ulps(out, np.array(one_by_one))


def test_number_types_and_shapes_of_the_result():
    assert isinstance(kestrine.lmtd(35, 12, 5, 11), np.float64)
    assert isinstance(kestrine.lmtd(np.array(35.0), 12, 5, 11), np.float64)
    assert kestrine.lmtd(np.float32(35), np.int8(12), np.uint16(5), True + 10) == \
        kestrine.lmtd(35.0, 12.0, 5.0, 11.0)
    assert kestrine.lmtd((35, 35), 12, 5, 11).shape == (2,)
    assert kestrine.lmtd([[35]], 12, 5, 11).shape == (1, 1)
    empty = kestrine.lmtd(np.empty((0, 3)), 12, 5, [11, 11, 11])
    assert empty.shape == (0, 3) and empty.dtype == np.float64
    h1 = np.array([35.0, 36.0])
    out = kestrine.lmtd(h1, 12, 5, 11)
    out[:] = 0
    assert h1.tolist() == [35.0, 36.0]  # a new array, the argument untouched


# Each row: the four temperatures, the arrangement, and why the calculator gives no value.
NAN_CASES = [
    (NAN, 12, 5, 11, "counter", "NaN hot inlet"),
    (35, INF, 5, 11, "counter", "infinite hot outlet"),
    (35, 12, -INF, 11, "parallel", "minus infinity"),
    (35, 12, 5, NAN, "cross", "NaN cold outlet"),
    (30, 40, 5, 11, "counter", "hot stream heats up (LMTD 26.2 by the formula)"),
    (100, 50, 40, 30, "counter", "cold stream cools"),
    (100, 30, 20, 110, "counter", "ends of opposite sign"),
    (100, 60, 30, 75, "parallel", "outlets cross over"),
    (40, 35, 50, 60, "counter", "both ends negative"),
    (100, 60, 30, 75, "cross", "no factor: P beyond what one shell reaches"),
    (100, 30, 20, 110, "cross", "no factor: P > 1"),
    (1e308, 0, -1e308, 0, "counter", "inlet difference overflows"),
    (1.5e308, -1.5e308, -1.6e308, -1.7e308, "parallel", "hot drop overflows"),
]


@pytest.mark.parametrize("h1,h2,c1,c2,flow,why", NAN_CASES, ids=[c[-1] for c in NAN_CASES])
def test_no_value_is_nan(h1, h2, c1, c2, flow, why):
    assert math.isnan(kestrine.lmtd(h1, h2, c1, c2, flow=flow))
    if flow != "parallel":
        assert math.isnan(kestrine.correction_factor(h1, h2, c1, c2))
    # Only that element: its neighbours in an array keep their values.
    out = kestrine.lmtd([35, h1, 35], [12, h2, 12], [5, c1, 5], [11, c2, 11], flow=flow)
    assert math.isnan(out[1]) and not np.isnan(out[[0, 2]]).any()


# Arrays of counter- and parallel-flow exchangers go through a vectorised formula; one
# exchanger, and every element the formula leaves out (NaN, 0, equal ends, a ratio of the
# ends beyond the double range), through the scalar core. Elementwise they agree within
# ARRAY_ULPS units in the last place of the scalar value (at most 4 seen over 200,000
# random exchangers, a third of them with near-equal ends) and exactly where the core
# gives NaN, 0 or an end.
ARRAY_ULPS = 8


def assert_within_array_ulps(computed, scalar):
    assert computed.shape == scalar.shape
    assert np.array_equal(np.isnan(computed), np.isnan(scalar))
    both = ~np.isnan(scalar)
    ulps = np.abs(computed[both] - scalar[both]) / np.spacing(np.abs(scalar[both]))
    assert ulps.max(initial=0) <= ARRAY_ULPS, f"{ulps.max()} ulp"


def scalar_lmtd(h1, h2, c1, c2, flow):
    return np.array([kestrine.lmtd(float(a), float(b), float(c), float(d), flow=flow)
                     for a, b, c, d in np.broadcast(h1, h2, c1, c2)]).reshape(
                         np.broadcast(h1, h2, c1, c2).shape)


# Exchangers at the edges of the vectorised formula (h1, h2, c1, c2), in either arrangement:
# no value, 0, equal ends, ends whose ratio is no normal double, subnormal and huge ends.
EDGES = [row[:4] for row in NAN_CASES if row[4] != "cross"] + [
    (30, 20, 10, 30), (30, 20, 20, 25), (50, 30, 20, 40), (100, 60, 20, 60),  # 0 or equal ends
    (1e300, 1e-300, 0, 0), (1e-300, 0, 0, 0), (5e-324, 0, 0, 0),  # ratio overflows or 0
    (1e300, 2e-300, 1e-300, 0), (2e-308, 1e-308, 0, 0),  # ratio beyond DBL_MAX, subnormal end
    (1e300, 1e-9, 0, 0), (3e-310, 1e-310, 0, 0),  # ratio still a double, subnormal ends
    (1e308, 9.9e307, 0, 0), (4.0, 3.0, 1.0, 2.0),
]


@pytest.mark.parametrize("flow", ["counter", "parallel"])
def test_arrays_agree_with_the_scalar_core(flow):
    rng = np.random.default_rng(2026)
    n = 150_000
    c1 = rng.uniform(-50, 50, n)
    h1 = c1 + 10.0 ** rng.uniform(-3, 4, n)
    c2 = c1 + (h1 - c1) * rng.uniform(0, 1, n)
    h2 = c1 + (h1 - c1) * rng.uniform(0, 1, n)
    # A third with ends that agree to between 1e-6 and 1e-16 relative.
    near = slice(0, n // 3)
    ends = (h1 - c1) if flow == "parallel" else (h1 - c2)
    agree = 1.0 + rng.choice([-1, 1], n // 3) * 10.0 ** rng.uniform(-16, -6, n // 3)
    h2[near] = (c2[near] if flow == "parallel" else c1[near]) + ends[near] * agree
    # The edges scattered among the rest.
    spots = rng.choice(n, len(EDGES), replace=False)
    for spot, row in zip(spots, EDGES):
        h1[spot], h2[spot], c1[spot], c2[spot] = row
    with np.errstate(all="ignore"):
        scalar = scalar_lmtd(h1, h2, c1, c2, flow)
        a, b = (h1 - c1, h2 - c2) if flow == "parallel" else (h1 - c2, h2 - c1)
    # Where the core gives NaN, 0 or the common end, the arrays give exactly that.
    exact = np.isnan(scalar) | (scalar == 0) | (a == b)
    assert np.count_nonzero(exact[spots]) >= 10
    assert np.count_nonzero(~np.isnan(scalar)) > n // 3  # the test compares values
    for label, args in (
            ("contiguous", (h1, h2, c1, c2)),
            ("unaligned, reversed, big-endian", (
                np.frombuffer(b"\0" + h1.tobytes(), offset=1), h2[::-1].copy()[::-1],
                c1.astype(">f8"), c2))):
        out = kestrine.lmtd(*args, flow=flow)
        assert_within_array_ulps(out, scalar)
        np.testing.assert_array_equal(out[exact], scalar[exact], err_msg=label)
    # Scalars broadcast along the rows, a column along the other dimension.
    h1_2d, c2_2d = h1[:600].reshape(30, 20), c2[:20]
    out = kestrine.lmtd(h1_2d, 12.5, -3.0, c2_2d, flow=flow)
    assert_within_array_ulps(out, scalar_lmtd(h1_2d, 12.5, -3.0, c2_2d, flow))


# mpmath at 40 digits: the counter-flow LMTD of 100, 50, 0, 50 (P 0.5, R 1) times the factor
# of single-pass cross-flow, NTU of counter-flow over the arrangement's at the same duty.
@pytest.mark.parametrize("flow, expected", [
    ("cross-unmixed", 44.729557549550307789), ("cross-hot-mixed", 42.323131524267853772),
    ("Cross-Cold-Mixed", 42.323131524267853772), ("cross-mixed", 39.795254731591654479)])
def test_single_pass_cross_flow_by_name(flow, expected):
    assert kestrine.lmtd(100, 50, 0, 50, flow=flow) == pytest.approx(expected, rel=1e-12)
    h1 = np.array([100.0, 90.0, 90.0, np.nan])
    c2 = np.array([50.0, 35.0, 85.0, 50.0])
    out = kestrine.lmtd(h1, [50, 40, 40, 50], [0, 20, 20, 0], c2, flow=flow)
    for i in range(4):
        single = kestrine.lmtd(h1[i], [50, 40, 40, 50][i], [0, 20, 20, 0][i], c2[i], flow=flow)
        assert out[i] == single or (np.isnan(out[i]) and np.isnan(single))
    assert out[0] == pytest.approx(expected, rel=1e-12)
    # P 0.93 at R 0.77 is beyond one pass with a stream mixed; both unmixed reach it.
    assert np.isnan(out[2]) != (flow == "cross-unmixed")
    assert kestrine.solve(100, 50, 0, 50, flow=flow).ft == pytest.approx(expected / 50, rel=1e-12)


# Where P or R is tiny the factor is within rounding of 1 (mpmath at 50 digits: 1 - 2.3e-25
# for the first, 0.99999999999999991432 for each arrangement at the second), and the LMTD is
# counter-flow's (0.99999999999879656269 for the first): a factor exists, and none is above 1.
@pytest.mark.parametrize("h, flow, ft", [
    ((1.0, 0.9999999999985931, 0.0, 1e-12), "cross-hot-mixed", 1.0),
    ((1.0, 0.9999999999985931, 0.0, 1e-12), "cross-unmixed", 1.0),
    ((172.3, 172.2999986, 24.7, 24.700008), "cross-unmixed", 0.99999999999999991432),
    ((172.3, 172.2999986, 24.7, 24.700008), "cross-hot-mixed", 0.99999999999999991432),
    ((172.3, 172.2999986, 24.7, 24.700008), "cross-cold-mixed", 0.99999999999999991432),
    ((172.3, 172.2999986, 24.7, 24.700008), "cross-mixed", 0.99999999999999991432),
])
def test_single_pass_factor_within_rounding_of_1(h, flow, ft):
    s = kestrine.solve(*h, flow=flow)
    assert s.status == "Solved..." and s.reason == ""
    assert s.ft <= 1.0 and abs(s.ft - ft) <= 2 * np.spacing(1.0)
    if ft == 1.0:
        assert s.ft == 1.0 and s.lmtd == kestrine.lmtd(*h)
        assert s.lmtd == pytest.approx(0.99999999999879656269, rel=1e-15)


def test_arguments_by_position_or_name():
    by_name = kestrine.lmtd(c2=11, c1=5, h2=12, h1=35, shells=2, flow="cross")
    assert kestrine.lmtd(35, 12, 5, 11, "cross", 2) == by_name
    assert kestrine.lmtd(35, 12, 5, 11, flow="cross", shells=2) == by_name
    assert kestrine.correction_factor(35, 12, 5, 11, 2) == \
        kestrine.correction_factor(h1=35, h2=12, c1=5, c2=11, shells=2)
    assert kestrine.lmtd(35, 12, 5, 11) == kestrine.lmtd(35, 12, 5, 11, "counter", 1)


def test_values_that_stay_finite():
    assert kestrine.lmtd(30, 20, 10, 30) == 0.0  # hot inlet end 0
    assert kestrine.lmtd(30, 20, 20, 25) == 0.0  # other end 0
    assert kestrine.lmtd(50, 30, 20, 40) == 10.0  # equal ends, no logarithm
    assert kestrine.lmtd(100, 60, 20, 60, flow="parallel") == 0.0
    assert abs(kestrine.correction_factor(228, 228, 100, 122) - 1.0) < 1e-15  # condensing
    assert kestrine.correction_factor(150, 100, 80, 80) == 1.0  # boiling cold stream
    # Two shell passes reach further than one.
    assert math.isnan(kestrine.correction_factor(100, 60, 30, 75))
    assert 0.5 < kestrine.correction_factor(100, 60, 30, 75, shells=2) < 1.0
    assert abs(kestrine.correction_factor(150, 90, 30, 80, shells=2) - 0.96955) < 5e-6


ERRORS = [
    (lambda: kestrine.lmtd("35", 12, 5, 11), TypeError,
     "^h1 must be a real number or an array of real numbers, not str$"),
    (lambda: kestrine.lmtd(35, None, 5, 11), TypeError, "h2 must be .*, not NoneType$"),
    (lambda: kestrine.lmtd(35, 12, 5 + 1j, 11), TypeError, "c1 must be .*, not complex"),
    (lambda: kestrine.correction_factor(35, 12, 5, np.array(["11"])), TypeError,
     "c2 must be .*, not an array of <U2"),
    (lambda: kestrine.lmtd([35, None], 12, 5, 11), TypeError, "h1 must be .*, not list of object$"),
    (lambda: kestrine.lmtd([[35, 36], [37]], 12, 5, 11), ValueError, "h1: .*inhomogeneous"),
    (lambda: kestrine.lmtd(np.zeros(2), np.zeros(3), 5, [[1]]), ValueError,
     r"h1, h2, c1 and c2 cannot be broadcast together: shapes \(2,\), \(3,\), \(\), \(1, 1\)"),
    (lambda: kestrine.lmtd(35, 12, 5, 11, flow="counterflow"), ValueError,
     "flow must be 'counter', 'parallel', 'cross', 'cross-unmixed', 'cross-hot-mixed', "
     "'cross-cold-mixed' or 'cross-mixed', not 'counterflow'"),
    (lambda: kestrine.lmtd(35, 12, 5, 11, flow=None), TypeError, "flow must be a str, not NoneType"),
    (lambda: kestrine.lmtd(35, 12, 5, 11, flow="cross", shells=0), ValueError,
     "shells must be a whole number from 1 to 2147483647, not 0"),
    (lambda: kestrine.correction_factor(35, 12, 5, 11, shells=2**40), ValueError,
     "shells must be a whole number from 1 to 2147483647"),
    (lambda: kestrine.correction_factor(35, 12, 5, 11, shells=2.0), TypeError,
     "shells must be an int, not float"),
    (lambda: kestrine.lmtd(35, 12, 5, 11, shells=2), ValueError,
     "^shells 2 needs flow cross, not counter$"),
    (lambda: kestrine.lmtd(35, 12, 5), TypeError, r"lmtd\(\) missing required argument 'c2'"),
    (lambda: kestrine.lmtd(35, 12, 5, 11, flw="cross"), TypeError,
     r"lmtd\(\) got an unexpected keyword argument 'flw'"),
    (lambda: kestrine.correction_factor(35, 12, 5, 11, flw="cross"), TypeError,
     r"correction_factor\(\) got an unexpected keyword argument 'flw'"),
    (lambda: kestrine.correction_factor(35, 12, 5, 11, flow="parallel"), ValueError,
     "^flow must be an arrangement with a correction factor, 'cross', 'cross-unmixed', "
     "'cross-hot-mixed', 'cross-cold-mixed' or 'cross-mixed', not 'parallel'$"),
    (lambda: kestrine.correction_factor(35, 12, 5, 11, 2, flow="cross-mixed"), ValueError,
     "^shells 2 needs flow cross, not cross-mixed$"),
    (lambda: kestrine.correction_factor(35, 12, 5, 11, h1=36), TypeError,
     r"correction_factor\(\) got multiple values for argument 'h1'"),
    (lambda: kestrine.lmtd(35, 12, 5, 11, "cross", 1, 2), TypeError,
     r"lmtd\(\) takes at most 6 positional arguments \(7 given\)"),
    (lambda: kestrine.solve(h1="35", h2=12, c1=5, c2=11), TypeError,
     "h1 must be a number or None, not str"),
    (lambda: kestrine.solve(h1=np.array([35.0, 36.0]), h2=12, c1=5, c2=11), TypeError,
     "solve takes one exchanger: h1 must be a number or None, not an array"),
    (lambda: kestrine.solve(h1=35, h2=12, c1=5, c2=11, lmtd=1j), TypeError,
     "lmtd must be a number or None, not complex"),
    (lambda: kestrine.solve(h1=35, h2=12, c1=INF, c2=11), ValueError,
     "c1 must be a finite number, not inf"),
    (lambda: kestrine.solve(h2=12, c1=5, lmtd=13.8), ValueError,
     "leave at most one of h1, h2, c1, c2 and lmtd as None; h1, c2 are None"),
    (lambda: kestrine.solve(h1=35, h2=12, c1=5, c2=11, flow="cocurrent"), ValueError,
     "flow must be 'counter', 'parallel', 'cross', .* or 'cross-mixed', not 'cocurrent'"),
    (lambda: kestrine.solve(35, 12, 5, 11, duty="1000"), TypeError,
     "^duty must be a number or None, not str$"),
    (lambda: kestrine.solve(35, 12, 5, 11, ua=INF), ValueError, "^ua must be a finite number, not inf$"),
    (lambda: kestrine.solve(35, 12, 5, 11, duty=1, ua=2), ValueError,
     "^give the duty or the UA, not both$"),
    (lambda: kestrine.solve(35, 12, 5, 11, u=5), ValueError,
     "^U gives an area only with a duty or a UA$"),
    (lambda: kestrine.solve(35, 12, 5, 11, duty=-1), ValueError, "^the duty must not be negative$"),
    (lambda: kestrine.solve(35, 12, 5, 11, ua=1, u=0), ValueError, "^U must be greater than 0$"),
    (lambda: kestrine.solve(35, 12, 5, 11, shells=True), TypeError, "shells must be an int, not bool"),
    (lambda: kestrine.solve(35, 12, 5, 11, None, "cross", 2, 1000), TypeError,
     r"^solve\(\) takes at most 7 positional arguments \(8 given\)$"),
    (lambda: kestrine.solve(35, 12, 5, 11, dutty=1000), TypeError,
     r"^solve\(\) got an unexpected keyword argument 'dutty'$"),
]


@pytest.mark.parametrize("call,error,message", ERRORS, ids=[e[2][:40] for e in ERRORS])
def test_bad_arguments_raise_clear_errors(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_the_array_loop_lets_other_threads_run():
    # With a switch interval this long, the spinner only runs when the main thread lets go of
    # the interpreter, as the array loop must.
    big = np.full(4_000_000, 35.0)
    count = 0
    stop = threading.Event()

    def spin():
        nonlocal count
        while not stop.is_set():
            count += 1
            time.sleep(0.0005)

    interval = sys.getswitchinterval()
    sys.setswitchinterval(100.0)
    spinner = threading.Thread(target=spin)
    try:
        spinner.start()
        ran = False
        for _ in range(50):
            before = count
            kestrine.lmtd(big, 12, 5, 11)
            if count != before:
                ran = True
                break
    finally:
        stop.set()
        sys.setswitchinterval(interval)
        spinner.join()
    assert ran


def cli_program():
    program = os.environ.get("KESTRINE_CLI")
    if not program:
        pytest.skip("KESTRINE_CLI (the kestrine-cli to compare with) is not set")
    return program


def test_version_is_the_programs():
    out = subprocess.run([cli_program(), "version-info", cli_program()], capture_output=True,
                         text=True, check=True).stdout
    assert f"file version: {kestrine.__version__}\n" in out


def test_help_reads_as_python():
    text = pydoc.render_doc(kestrine, renderer=pydoc.plaintext)
    numpy_keywords = ", *, out=None, where=True, casting='same_kind', order='K', dtype=None, " \
        "subok=True)"
    for line in ("lmtd(h1, h2, c1, c2, flow='counter', shells=1" + numpy_keywords,
                 "correction_factor(h1, h2, c1, c2, shells=1, *, flow='cross', out=None, "
                 "where=True, casting='same_kind', order='K', dtype=None, subok=True)",
                 "solve(h1=None, h2=None, c1=None, c2=None, lmtd=None, flow='counter', shells=1, *,"
                 " duty=None, ua=None, u=None, ft_min=0.75)",
                 "rate(h1, c1, ua, ch, cc, flow='counter', shells=1" + numpy_keywords,
                 "NaN"):
        assert line in text
    assert str(inspect.signature(kestrine.lmtd)) == \
        "(h1, h2, c1, c2, flow='counter', shells=1" + numpy_keywords
    assert str(inspect.signature(kestrine.rate)) == \
        "(h1, c1, ua, ch, cc, flow='counter', shells=1" + numpy_keywords


@pytest.mark.parametrize("function", [kestrine.lmtd, kestrine.correction_factor, kestrine.rate,
                                      kestrine.solve])
def test_docstring_examples_hold(function):
    finder = doctest.DocTestFinder()
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    for test in finder.find(function, globs={"kestrine": kestrine}):
        runner.run(test)
    assert runner.summarize(verbose=False) == (0, runner.tries) and runner.tries > 0


# One calculation each; the keyword arguments of solve.
SOLVE_CASES = [
    ("start-up case", dict(h1=35, h2=12, c1=5, c2=11)),
    ("parallel-flow", dict(h1=100, h2=60, c1=20, c2=50, flow="parallel")),
    ("cross-flow", dict(h1=35, h2=12, c1=5, c2=11, flow="cross")),
    ("cross-flow without a factor", dict(h1=100, h2=60, c1=30, c2=75, flow="cross")),
    ("cross-flow, boiling cold stream", dict(h1=150, h2=100, c1=80, c2=80, flow="cross")),
    ("cross-flow below zero", dict(h1=-10, h2=-30, c1=-50, c2=-40, flow="cross")),
    ("LMTD given as well: replaced", dict(h1=35, h2=12, c1=5, c2=11, lmtd=99.5)),
    ("hot stream heats up", dict(h1=30, h2=40, c1=5, c2=11)),
    ("near-equal ends", dict(h1=152.5, h2=138.9, c1=15.6, c2=29.2)),
    ("overflow", dict(h1=1e308, h2=12, c1=5, c2=-1e308)),
    ("solve hot 1", dict(h2=12, c1=5, c2=11, lmtd=13.8)),
    ("solve hot 1 for a small LMTD", dict(h2=12, c1=5, c2=11, lmtd=5.0)),
    ("solve hot 2", dict(h1=35, c1=5, c2=11, lmtd=13.8)),
    ("solve cold 1", dict(h1=35, h2=12, c2=11, lmtd=10.25)),
    ("solve cold 2", dict(h1=35, h2=12, c1=5, lmtd=13.8)),
    ("solve cold 2, far from its start", dict(h1=90, h2=40, c1=20, lmtd=20)),
    ("solve from parallel-flow", dict(h2=12, c1=5, c2=11, lmtd=13.8, flow="parallel")),
    ("solve from cross-flow", dict(h1=35, h2=12, c1=5, lmtd=13.8, flow="cross")),
    ("solve for an LMTD of 0", dict(h2=12, c1=5, c2=11, lmtd=0)),
    ("solve for a negative LMTD", dict(h1=35, h2=12, c1=5, lmtd=-3, flow="parallel")),
    ("solve for an unreachable LMTD", dict(h1=35, h2=12, c1=5, lmtd=1000)),
    ("cross-flow, two shells", dict(h1=150, h2=90, c1=30, c2=80, flow="cross", shells=2)),
    ("cross-flow, three shells reach what one cannot",
     dict(h1=100, h2=60, c1=30, c2=75, flow="cross", shells=3)),
    ("solve from cross-flow with two shells",
     dict(h1=35, h2=12, c1=5, lmtd=13.8, flow="cross", shells=2)),
    ("sized by the duty, with U", dict(h1=35, h2=12, c1=5, c2=11, duty=1000, u=50)),
    ("sized by the UA, two shells",
     dict(h1=150, h2=90, c1=30, c2=80, flow="cross", shells=2, ua=72.5)),
    ("sized after a solve", dict(h2=12, c1=5, c2=11, lmtd=10, duty=500, u=8)),
    ("sized at an LMTD of 0", dict(h1=30, h2=20, c1=10, c2=30, duty=1000, u=5)),
    ("sized, impossible", dict(h1=30, h2=40, c1=5, c2=11, ua=7)),
    ("sized, no factor", dict(h1=100, h2=60, c1=30, c2=75, flow="cross", duty=10, u=2)),
    ("sized, a duty too large", dict(h1=35, h2=12, c1=5, c2=11, ua=1e308)),
    ("a single-pass factor within rounding of 1",
     dict(h1=1.0, h2=0.9999999999985931, c1=0.0, c2=1e-12, flow="cross-hot-mixed")),
    ("both unmixed at P 5.4e-8",
     dict(h1=172.3, h2=172.2999986, c1=24.7, c2=24.700008, flow="cross-unmixed")),
]

DIFFERENCES = ("dta", "dtb", "dth", "dtc", "itd")
OPTIONS = ("shells", "duty", "ua", "u")


def decimal_text(x):
    """x exactly, without an exponent (the boxes cut exponents beyond 300)."""
    text = repr(float(x))
    return format(Decimal(x), "f") if "e" in text else text


def option_text(name, value):
    return str(value) if name == "shells" else decimal_text(value)


def run_cli(case, box_format):
    args = [cli_program(), "solve", "--json", "--format", box_format]
    known = []
    for name in TEMPERATURES + ("lmtd",):
        if case.get(name) is not None:
            known.append(name)
            args.append(f"--{name}={decimal_text(case[name])}")
    args += ["--known", ",".join(known), "--flow", case.get("flow", "counter")]
    args += [f"--{name}={option_text(name, case[name])}" for name in OPTIONS if name in case]
    run = subprocess.run(args, capture_output=True, text=True)
    assert run.returncode in (0, 1, 2), run.stderr
    return json.loads(run.stdout), run.returncode


def run_batch(case, box_format):
    """The case as the one row of kestrine-cli batch: its result columns, without the
    suffix, in their order. A temperature sought starts where solve starts it."""
    cells = {}
    for name, start in zip(TEMPERATURES, (35, 12, 5, 11)):
        cells[name] = decimal_text(start if case.get(name) is None else case[name])
    if case.get("lmtd") is not None:
        cells["lmtd"] = decimal_text(case["lmtd"])
    cells["known"] = "+".join(n for n in TEMPERATURES + ("lmtd",) if case.get(n) is not None)
    cells["flow"] = case.get("flow", "counter")
    cells.update({name: option_text(name, case[name]) for name in OPTIONS if name in case})
    run = subprocess.run([cli_program(), "batch", "--details", "--format", box_format],
                         input=",".join(cells) + "\n" + ",".join(cells.values()) + "\n",
                         capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    header, row = csv.reader(io.StringIO(run.stdout))
    assert header[:len(cells)] == list(cells) and row[:len(cells)] == list(cells.values())
    return {name[:-len("_out")]: value for name, value in zip(header[len(cells):],
                                                                row[len(cells):])}


@pytest.mark.parametrize("name,case", SOLVE_CASES, ids=[c[0] for c in SOLVE_CASES])
def test_solve_reports_what_the_command_line_tool_reports(name, case):
    solution = kestrine.solve(**case)
    # A box cuts an exponent beyond 300, so only a fixed format holds 1e308; the pass writes
    # nothing in that case, so the format changes nothing else.
    box_format = "%0.1f" if name == "overflow" else "%0.17g"
    cli, exit_status = run_cli(case, box_format)
    # The same names in the same order; the same values, numbers as the boxes show them
    # (%0.17g reads back as the double itself), the differences with the labels' one decimal.
    assert list(solution.as_dict()) == list(cli)
    for key, text in cli.items():
        value = getattr(solution, key)
        if text is None:
            assert value is None, key
        elif isinstance(value, str):
            assert value == text, key
        elif key in DIFFERENCES:
            assert f"{value:.1f}" == text, key
        else:
            assert type(value) is float and value == float(text), key
    status = solution.status.split(" (")[0]
    assert exit_status == {"Solved...": 0, "Impossible...": 1, "Bad data...": 2}[status]
    # Batch's result columns (with --details) are solve's fields with the row's message
    # before the status.
    rows = run_batch(case, box_format)
    assert list(rows) == list(cli)[:-1] + ["message", "status"]
    assert rows == {"message": "", **{key: text or "" for key, text in cli.items()}}

    differences = DIFFERENCES
    if cli["dta"] is None:
        assert all(getattr(solution, d) is None for d in differences)
        return
    # The tool prints the differences with one decimal; the module keeps them whole. A
    # solve takes the counter-flow ends whatever the arrangement.
    s = solution
    forward = all(case.get(t) is not None for t in TEMPERATURES)
    ends = (s.h1 - s.c1, s.h2 - s.c2) if forward and s.flow == "parallel" \
        else (s.h1 - s.c2, s.h2 - s.c1)
    exact = ends + (s.h1 - s.h2, s.c2 - s.c1, s.h1 - s.c1)
    for key, value in zip(differences, exact):
        assert getattr(solution, key) == value, key
        assert f"{value:.1f}" == cli[key], key


# Cases whose values every box of the formats below shows exactly, though not their LMTD: the
# tool's box rounds it, but sizing and the details take the LMTD the temperatures give.
SIZED_CASES = [
    ("an LMTD the box shows as 0.2", dict(h1=10, h2=5, c1=4.8, c2=9.7, duty=1000)),
    ("start-up case with U", dict(h1=35, h2=12, c1=5, c2=11, duty=1000, u=50)),
    ("by the UA", dict(h1=35, h2=12, c1=5, c2=11, ua=72.5, u=50)),
    ("parallel-flow", dict(h1=100, h2=60, c1=20, c2=50, flow="parallel", duty=250)),
    ("cross-flow, one shell", dict(h1=35, h2=12, c1=5, c2=11, flow="cross", duty=1000)),
    ("cross-flow, three shells", dict(h1=150, h2=12, c1=5, c2=11, flow="cross", shells=3,
                                      duty=2000, u=7)),
    ("cross-flow below the floor", dict(h1=100, h2=60, c1=20, c2=70, flow="cross", ua=3)),
    ("single-pass, both unmixed", dict(h1=100, h2=50, c1=0, c2=50, flow="cross-unmixed",
                                       duty=10)),
    ("single-pass, hot mixed", dict(h1=90, h2=40, c1=20, c2=55, flow="cross-hot-mixed", ua=1.5)),
    ("a small end", dict(h1=80.1, h2=30, c1=29.9, c2=80, duty=100, u=2)),
    ("a solved temperature", dict(h2=12, c1=5, c2=11, lmtd=10, duty=500, u=8)),
    ("a solved temperature from cross-flow", dict(h1=35, h2=12, c1=5, lmtd=4.7, flow="cross",
                                                  ua=20)),
]
SIZING = ("duty", "ua", "u", "area")
DETAILS = ("p", "r", "ft", "effectiveness", "ntu", "approach", "cross", "shells_min", "reason")


@pytest.mark.parametrize("box_format", ["%0.1f", "%0.3g"])
@pytest.mark.parametrize("name,case", SIZED_CASES, ids=[c[0] for c in SIZED_CASES])
def test_sizing_and_details_agree_with_the_tool_whatever_its_format(name, case, box_format):
    solution = kestrine.solve(**case)
    assert solution.status == "Solved...", solution.status
    cli, exit_status = run_cli(case, box_format)
    rows = run_batch(case, box_format)
    assert exit_status == 0 and rows["status"] == cli["status"] == solution.status
    # A solved temperature is the root in the module, rounded in the tool's box; sizing takes
    # the LMTD asked for in both, the details the temperatures as the boxes hold them.
    forward = all(case.get(t) is not None for t in TEMPERATURES)
    for key in SIZING + (DETAILS if forward else ()):
        value, text = getattr(solution, key), cli[key]
        assert rows[key] == (text or ""), key
        if value is None:
            assert text is None, key
        elif isinstance(value, str):
            assert text == value, key
        else:
            assert float(text) == value, (key, text, value)
    if forward and solution.flow in ("counter", "parallel"):
        # The LMTD of the values as typed, to 120 digits: what sizing divides by.
        lmtd = exact_lmtd(*((case["h1"] - case["c2"], case["h2"] - case["c1"])
                            if solution.flow == "counter" else
                            (case["h1"] - case["c1"], case["h2"] - case["c2"])))
        if "duty" in case:
            assert abs(solution.ua - case["duty"] / lmtd) <= 1e-15 * solution.ua
        else:
            assert abs(solution.duty - case["ua"] * lmtd) <= 1e-15 * solution.duty


# The roots of LMTD = the value given, with mpmath at 50 digits: a solved temperature is the
# double closest to the root, whichever temperature, whether the root finder's secant
# converged or its bracket took over.
ROOTS = [
    (dict(h2=12, c1=5, c2=11, lmtd=10), "h1", "24.754715929321077498827126826939479077413573058173"),
    (dict(h2=12, c1=5, c2=11, lmtd=13.8), "h1", "35.0084281202795480862381185046"),
    (dict(h1=35, c1=5, c2=11, lmtd=11), "h2", "8.83913995646885383682920969348"),
    (dict(h1=35, h2=12, c2=11, lmtd=10), "c1", "9.0862996745785831130648564729"),
    (dict(h1=35, h2=12, c1=5, lmtd=10), "c2", "21.2452840706789225011728731731"),
    # The ends nearly meet: the LMTD is within 1e-6 of both.
    (dict(h2=42.05586775959084, c1=26.794, c2=28.839, lmtd=15.261879107905688), "h1",
     "44.1008904562261621395267344727522546588"),
    # The end difference 0.59 ulps of the cold inlet: one ulp above it, where the LMTD is not 0.
    (dict(h1=1005.1507504896007, c1=816.8752614345079, c2=818.0766541331234,
          lmtd=5.261294917548193), "h2", "816.8752614345080013005445481188321458566"),
    # The bracket's first bound, 2 LMTD^2 / 0.01, overflows; so does 2 (1e300)^2 / 7.
    (dict(h2=0.01, c1=0, c2=0, lmtd=1e153), "h1", "3.627945260441229875440104938636225113169e155"),
    (dict(h2=12, c1=5, c2=11, lmtd=1e300), "h1", "6.953740676768041883121053965422115554635e302"),
]


@pytest.mark.parametrize("case,name,root", ROOTS, ids=[r[1] + " " + r[2][:6] for r in ROOTS])
def test_a_solved_temperature_is_the_root(case, name, root):
    s = kestrine.solve(**case)
    assert s.status == "Solved..."
    assert getattr(s, name) == float(root)


# Roots within half an ulp of the temperature that makes their end difference 0 (mpmath at 40
# digits): that temperature gives an LMTD of 0, so the answer is the first double beyond it.
# An LMTD of 5e-324 is one like any other: its root is 11 + 3 exp(-6e323).
NEAR_ZERO_ENDS = [
    (dict(h1=1005.1507504896007, c1=816.8752614345079, c2=818.0766541331234,
          lmtd=5.161973897072684), "h2", 816.8752614345079, 1),
    (dict(h1=60.5, h2=-40.25, c2=-38.0, lmtd=2.5401385769325255), "c1", -40.25, -1),
    (dict(h2=8, c1=5, c2=11, lmtd=5e-324), "h1", 11.0, 1),
    (dict(h2=8, c1=5, c2=11, lmtd=1e-300), "h1", 11.0, 1),
]


@pytest.mark.parametrize("case,name,end,side", NEAR_ZERO_ENDS,
                         ids=[f"{r[1]} lmtd {r[0]['lmtd']:g}" for r in NEAR_ZERO_ENDS])
def test_a_root_at_a_zero_end_is_the_first_double_beyond_it(case, name, end, side):
    s = kestrine.solve(**case)
    assert getattr(s, name) == np.nextafter(end, side * np.inf)
    assert s.status == "Solved..." and min(s.dta, s.dtb) > 0


def test_an_lmtd_of_zero_beside_temperatures_that_give_another():
    # Nothing is solved; 35, 12, 5, 11 give 13.8, so an LMTD of 0 is no answer beside them.
    assert kestrine.solve(h2=12, c1=5, c2=11, lmtd=0).status == "Impossible..."
    assert kestrine.solve(h2=12, c1=5, c2=11, lmtd=-1).status == "Impossible..."
    # With the cold outlet at the hot inlet (35) they do give 0.
    s = kestrine.solve(h2=12, c1=5, c2=35, lmtd=0)
    assert s.status == "Solved..." and s.h1 == 35.0 and s.dta == 0.0


def test_correction_factor_keeps_its_digits_where_p_is_near_1():
    # P = 1 - 1e-6, R = 1e-6: the textbook closed form with mpmath at 50 digits.
    factor = kestrine.correction_factor(0.000101, 9.99999e-07, -100.0, 1e-06)
    exact = 0.95222615773345227707571818812118774114113013609826
    assert abs(factor - exact) <= 2 * np.spacing(exact)


def test_solve_finds_the_temperature_for_the_lmtd():
    # From the start value 36 the root finder stops at 35.00843; from 36 for an LMTD of 5, at
    # 14.42292.
    for lmtd, h1 in ((13.8, 35.00843), (5.0, 14.42292)):
        s = kestrine.solve(h2=12, c1=5, c2=11, lmtd=lmtd)
        assert abs(s.h1 - h1) < 5e-6 and s.status == "Solved..."
        assert abs(kestrine.lmtd(s.h1, 12, 5, 11) - lmtd) <= 1e-6
        assert s.lmtd == lmtd and s.dta == s.h1 - 11
    s = kestrine.solve(h1=35, h2=12, c1=5, c2=11, flow="cross")
    assert s.caption == "Cross-flow  Ft(P 0.20, R 3.83) = 0.851"
    assert abs(s.lmtd - 11.7389) < 5e-5
    assert repr(s).startswith("Solution(h1=35.0, h2=12.0, c1=5.0, c2=11.0, lmtd=11.738")


# (flow, shells, whether a known LMTD makes the pass solve the hot inlet in counter-flow,
# refused): shell passes belong to the cross-flow factor, and the rule is on the arrangement
# asked for.
SHELLS_RULE = [
    ("counter", 2, False, True),
    ("Parallel", 3, False, True),
    ("counter", 2, True, True),
    ("cross", 2, True, False),
    ("CROSS", 3, False, False),
    ("parallel", 1, False, False),
]


@pytest.mark.parametrize("flow,shells,solving,refused", SHELLS_RULE,
                         ids=[f"{r[0]} {r[1]}{' solving' if r[2] else ''}" for r in SHELLS_RULE])
def test_shells_other_than_one_only_with_cross_flow(flow, shells, solving, refused):
    case = dict(h2=12, c1=5, c2=11, lmtd=10) if solving else dict(h1=35, h2=12, c1=5, c2=11)
    case.update(flow=flow, shells=shells)
    problem = f"shells {shells} needs flow cross, not {flow.lower()}"
    tool = subprocess.run([cli_program(), "solve", "--json", "--known",
                           ",".join(k for k in TEMPERATURES + ("lmtd",) if k in case)]
                          + [f"--{k}={v}" for k, v in case.items()], capture_output=True, text=True)
    batch = subprocess.run([cli_program(), "batch"], capture_output=True, text=True,
                           input="h1,h2,c1,c2,lmtd,known,flow,shells\n"
                                 f"35,12,5,11,10,{'h2+c1+c2+lmtd' if solving else ''},"
                                 f"{flow},{shells}\n")
    row = dict(zip(*csv.reader(io.StringIO(batch.stdout))))
    if refused:
        assert (tool.returncode, tool.stdout) == (64, "")
        assert tool.stderr == f"kestrine-cli: solve: {problem}\n"
        assert (row["status_out"], row["message_out"]) == ("error", problem)
        assert batch.returncode == 65
        with pytest.raises(ValueError, match=f"^{problem}$"):
            kestrine.solve(**case)
        if not solving:
            with pytest.raises(ValueError, match=f"^{problem}$"):
                kestrine.lmtd(35, 12, 5, 11, flow=flow, shells=shells)
    else:
        assert (tool.returncode, tool.stderr, batch.returncode) == (0, "", 0)
        assert row["status_out"] == kestrine.solve(**case).status == "Solved..."
        assert kestrine.solve(**case).caption == json.loads(tool.stdout)["caption"]


# 17 / ln(24/7) with mpmath at 40 digits, 13.79709222074282176958..., as the closest double.
LMTD_START_UP = 13.797092220742822


def test_solution_pickles_compares_by_value_and_reads_back_from_its_repr():
    plain = kestrine.solve(35, 12, 5, 11)
    sized = kestrine.solve(35, 12, 5, 11, duty=1000, u=50)
    ua = 1000 / LMTD_START_UP
    assert repr(sized) == (
        f"Solution(h1=35.0, h2=12.0, c1=5.0, c2=11.0, lmtd={LMTD_START_UP!r}, flow='counter', "
        "caption='Cross-flow', dta=24.0, dtb=7.0, dth=23.0, dtc=6.0, itd=30.0, duty=1000.0, "
        f"ua={ua!r}, u=50.0, area={ua / 50!r}, p=0.2, r={23 / 6!r}, ft=1.0, "
        f"effectiveness={23 / 30!r}, ntu={23 / LMTD_START_UP!r}, approach=7.0, cross=0.0, "
        "shells_min=None, reason='', status='Solved...')")
    solutions = [
        plain, sized,
        kestrine.solve(30, 40, 5, 11, ua=7),  # impossible: no duty
        kestrine.solve(1e308, 12, 5, -1e308),  # bad data: no differences
        kestrine.solve(h1=35, h2=12, c1=5, lmtd=13.8, flow="cross", shells=2),
    ]
    for s in solutions:
        for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
            back = pickle.loads(pickle.dumps(s, protocol))
            assert type(back) is kestrine.Solution
            assert back == s and not back != s and hash(back) == hash(s), protocol
            assert list(back.as_dict().items()) == list(s.as_dict().items())
        assert eval(repr(s), {"Solution": kestrine.Solution}) == s
        assert kestrine.Solution(s.as_dict()) == s == copy.deepcopy(s)
    # By value: a new solve of the same case is equal, any other field makes a difference.
    assert plain == kestrine.solve(h1=35, h2=12, c1=5, c2=11)
    assert len({plain, kestrine.solve(35, 12, 5, 11), sized}) == 2
    assert plain != kestrine.solve(35, 12, 5, 11, flow="parallel") != plain.as_dict()
    assert sized != kestrine.solve(35, 12, 5, 11, duty=1000) != plain
    # The sizing fields exist only with a sizing, as in the tool's output; nothing is set.
    assert not hasattr(plain, "area") and sized.area == ua / 50 and sized.u == 50.0
    with pytest.raises(AttributeError, match="'area'"):
        plain.area
    with pytest.raises(AttributeError):
        sized.h1 = 36.0
    with pytest.raises(TypeError, match="missing field 'area'"):
        kestrine.Solution({k: v for k, v in sized.as_dict().items() if k != "area"})
    with pytest.raises(TypeError, match="unexpected field 'P'"):
        kestrine.Solution(**plain.as_dict(), P=0.2)
    with pytest.raises(TypeError, match="flow must be a str, not NoneType"):
        kestrine.Solution(**{**plain.as_dict(), "flow": None})


# 1-2 shell-and-tube factors of 100, 60, 20, 70 from the textbook formula with P reduced to
# one shell pass, mpmath at 40 digits: one shell 0.59201152183430053585, two 0.92666465126243713907.
FT_ONE_SHELL = 0.59201152183430053585


def test_solution_details_agree_with_closed_forms():
    s = kestrine.solve(90, 40, 20, 35)
    lmtd = exact_lmtd(55.0, 20.0)
    assert (s.p, s.r, s.ft, s.effectiveness) == (15 / 70, 50 / 15, 1.0, 50 / 70)
    assert abs(s.ntu - 50 / lmtd) <= 2 * np.spacing(50 / lmtd)
    assert (s.approach, s.cross, s.shells_min, s.reason) == (20.0, 0.0, None, "")
    # Parallel-flow: the ratio of the LMTDs, ends 80 and 10 over 50 and 40.
    s = kestrine.solve(100, 60, 20, 50, flow="parallel")
    ratio = exact_lmtd(80.0, 10.0) / exact_lmtd(50.0, 40.0)
    assert abs(s.ft - ratio) <= 4 * np.spacing(ratio) and s.approach == 10.0
    # Cross-flow below the floor, with a cross; a lower floor is reached by one shell.
    s = kestrine.solve(100, 60, 20, 70, flow="cross")
    assert abs(s.ft - FT_ONE_SHELL) <= 4 * np.spacing(FT_ONE_SHELL)
    assert (s.p, s.r, s.cross, s.shells_min, s.status) == (0.625, 0.8, 10.0, 2.0, "Solved...")
    assert s.reason == ("The streams cross: Cold 2 is 10 above Hot 2. Ft 0.592012 is below "
                        "the floor 0.75 for 1 shell; 2 shells reach it.")
    s = kestrine.solve(100, 60, 20, 70, flow="cross", ft_min=0.5)
    assert s.shells_min == 1.0 and s.reason == "The streams cross: Cold 2 is 10 above Hot 2."
    # Undefined quantities are None, never NaN: c2 = c1 leaves no R, h1 = c1 no P.
    s = kestrine.solve(90, 40, 20, 20)
    assert s.r is None and s.p == 0.0
    s = kestrine.solve(20, 20, 20, 20)
    assert s.p is None and s.effectiveness is None and s.ntu is None


@pytest.mark.parametrize("case,reason", [
    (dict(h1=90, h2=10, c1=20, c2=35), "dtb = h2 - c1 is negative: Hot 2 is below Cold 1."),
    (dict(h1=100, h2=45, c1=20, c2=60, flow="cross"),
     "No correction factor exists for 1 shell at P 0.5, R 1.375; 2 shells give Ft 0.90209, at "
     "least 0.75."),
    (dict(h2=4, c1=5, c2=11, lmtd=10),
     "No Hot 1 gives the LMTD 10 asked for: Hot 2 is not above Cold 1 (h2 - c1 = -1), so no "
     "LMTD is above 0."),
    (dict(h1=1e308, h2=12, c1=5, c2=-1e308),
     "The values are too large to compute with: a difference or the LMTD overflows."),
], ids=["negative end", "no factor", "no root", "overflow"])
def test_every_case_that_is_not_solved_says_why(case, reason):
    s = kestrine.solve(**case)
    assert s.status != "Solved..." and s.reason == reason


def test_ft_min_is_a_floor_from_0_to_1():
    for bad in (1.5, -0.1):
        with pytest.raises(ValueError, match="^ft_min takes a number from 0 to 1$"):
            kestrine.solve(35, 12, 5, 11, ft_min=bad)
    with pytest.raises(ValueError):
        kestrine.solve(35, 12, 5, 11, ft_min=NAN)


# The formulas are numpy ufuncs: numpy's keywords, pandas and dask work as with numpy's own.
START_UP = (35.0, 12.0, 5.0, 11.0)


def test_numpy_keywords_out_where_dtype():
    h1 = np.array([35.0, 36.0, 37.0])
    out = np.full(3, -1.0)
    assert kestrine.lmtd(h1, 12, 5, 11, out=out, where=[True, False, True]) is out
    assert out[1] == -1.0  # left alone where where= is False
    assert out[0] == LMTD_START_UP and out[2] == kestrine.lmtd(37.0, 12, 5, 11)
    # out= of another layout, as a tuple, and a cross-flow factor written into a column.
    table = np.zeros((3, 2))
    kestrine.correction_factor(h1, 12, 5, 11, shells=2, out=(table[:, 1],))
    np.testing.assert_array_equal(table[:, 1], [kestrine.correction_factor(x, 12, 5, 11, shells=2)
                                                for x in h1])
    single = kestrine.lmtd(h1, 12, 5, 11, flow="cross", dtype=np.float32)
    assert single.dtype == np.float32
    np.testing.assert_array_equal(single, kestrine.lmtd(h1, 12, 5, 11, flow="cross")
                                  .astype(np.float32))
    # Without dtype= the result stays float64 whatever the arguments' type.
    assert kestrine.lmtd(h1.astype(np.float32), 12, 5, 11).dtype == np.float64
    assert kestrine.lmtd(h1, 12.0, 5.0, 11.0, dtype=np.float64, casting="no").dtype == np.float64
    with pytest.raises(TypeError, match="casting rule 'no'"):
        kestrine.lmtd(h1, 12, 5, 11, casting="no")  # ints are cast
    with pytest.raises(TypeError, match="No loop matching"):
        kestrine.lmtd(h1, 12, 5, 11, dtype=np.int64)
    with pytest.raises(ValueError, match="could not be broadcast"):
        kestrine.lmtd(h1, 12, 5, 11, out=np.zeros(4))
    # The ufuncs themselves, shells an operand like the others.
    assert isinstance(kestrine.lmtd_counter, np.ufunc) and kestrine.lmtd_cross.nin == 5
    factors = kestrine.correction_factor_cross(150, 90, 30, 80, [1, 2, 0, 2.5])
    assert factors[1] == kestrine.correction_factor(150, 90, 30, 80, shells=2)
    assert factors[0] == kestrine.correction_factor(150, 90, 30, 80)
    assert np.isnan(factors[2:]).all()  # no whole number of shells from 1
    assert kestrine.lmtd_parallel(*START_UP) == kestrine.lmtd(*START_UP, flow="parallel")


@pytest.mark.parametrize("flow", ["counter", "parallel"])
def test_lmtd_written_over_an_input(flow):
    # Equal ends and a NaN among ordinary exchangers: the scalar core takes them after the rest.
    h1 = np.tile([35.0, 50.0, 36.0, NAN, 100.0], 300)
    h2 = np.tile([12.0, 50.0, 12.0, 12.0, 60.0], 300)
    c1 = np.tile([5.0, 20.0, 5.0, 5.0, 20.0], 300)
    c2 = np.tile([11.0, 20.0, 11.0, 11.0, 50.0], 300)
    expected = kestrine.lmtd(h1, h2, c1, c2, flow=flow)
    assert np.count_nonzero(expected == 30.0) == 300
    for k in range(4):
        temperatures = [t.copy() for t in (h1, h2, c1, c2)]
        got = kestrine.lmtd(*temperatures, flow=flow, out=temperatures[k])
        assert got is temperatures[k]
        np.testing.assert_array_equal(got, expected, err_msg=f"out= {TEMPERATURES[k]}")


def test_pandas_series_keep_their_labels():
    pd = pytest.importorskip("pandas")
    h1 = pd.Series([35.0, 100.0, 80.0], index=["a", "b", "c"], name="h1")
    h2 = pd.Series([60.0, 12.0], index=["b", "a"], name="h2")
    got = kestrine.lmtd(h1, h2, 5, 11)
    # Paired by label, not by place; a label one of them lacks has no value.
    assert isinstance(got, pd.Series) and list(got.index) == ["a", "b", "c"]
    assert got["a"] == LMTD_START_UP and got["b"] == kestrine.lmtd(100.0, 60.0, 5, 11)
    assert np.isnan(got["c"]) and got.name is None
    # A frame's columns, cross-flow with shells; one shared name is kept.
    frame = pd.DataFrame({"h1": [35.0, 150.0], "h2": [12.0, 90.0], "c1": [5.0, 30.0],
                          "c2": [11.0, 80.0]}, index=[10, 20])
    ft = kestrine.correction_factor(frame.h1, frame.h2, frame.c1, frame.c2, shells=2)
    assert list(ft.index) == [10, 20]
    assert ft[20] == kestrine.correction_factor(150, 90, 30, 80, shells=2)
    same = kestrine.lmtd(h1.rename("x"), h1.rename("x"), 5, 11)
    assert same.name == "x"
    # Nullable columns: a missing value gives a missing result, the rest their values.
    for dtype in ("Float64", "Int64"):
        hot = pd.Series([35, None, 36], dtype=dtype)
        got = kestrine.lmtd(hot, pd.Series([12, 12, 12], dtype=dtype), 5, 11)
        assert got.dtype == "Float64" and got.isna().tolist() == [False, True, False]
        assert got[0] == LMTD_START_UP and got[2] == kestrine.lmtd(36, 12, 5, 11)
    assert np.isnan(kestrine.lmtd(h1, h2, 5, 11).to_numpy()[2])


def test_dask_arrays_stay_lazy():
    da = pytest.importorskip("dask.array")
    rng = np.random.default_rng(5)
    h1 = rng.uniform(100.0, 200.0, 10_000)
    lazy = da.from_array(h1, chunks=3_000)
    for flow, shells in (("counter", 1), ("parallel", 1), ("cross", 2)):
        got = kestrine.lmtd(lazy, 60.0, 20.0, 50.0, flow=flow, shells=shells)
        assert isinstance(got, da.Array), flow
        np.testing.assert_array_equal(got.compute(),
                                      kestrine.lmtd(h1, 60.0, 20.0, 50.0, flow=flow,
                                                    shells=shells))
    factor = kestrine.correction_factor(lazy, 60.0, 20.0, 50.0)
    assert isinstance(factor, da.Array)
    np.testing.assert_array_equal(factor.compute(), kestrine.correction_factor(h1, 60, 20, 50))


# Each call on a dask DataFrame's columns, and the same call on the pandas frame it was made
# from.
DASK_FRAME_CALLS = [
    ("counter-flow", lambda f: kestrine.lmtd(f.h1, f.h2, f.c1, f.c2)),
    ("cross-flow, two shells, numbers among the columns",
     lambda f: kestrine.lmtd(f.h1, f.h2, 30.0, f.c2, flow="cross", shells=2)),
    ("both unmixed", lambda f: kestrine.lmtd(f.h1, f.h2, f.c1, f.c2, flow="cross-unmixed")),
    ("correction factor", lambda f: kestrine.correction_factor(f.h1, f.h2, f.c1, f.c2, shells=2)),
    ("float32", lambda f: kestrine.lmtd(f.h1, f.h2, f.c1, f.c2, dtype=np.float32)),
    ("rating", lambda f: kestrine.rate(f.h1, f.c1, 800.0, f.ch, f.cc)),
    ("rating in cross-flow", lambda f: kestrine.rate(f.h1, f.c1, f.ua, 1000.0, f.cc, "cross", 2)),
]


@pytest.mark.parametrize("label, call", DASK_FRAME_CALLS, ids=[c[0] for c in DASK_FRAME_CALLS])
def test_dask_frame_columns_as_pandas_series(label, call):
    pd = pytest.importorskip("pandas")
    dd = pytest.importorskip("dask.dataframe")
    rng = np.random.default_rng(7)
    n = 1_000
    frame = pd.DataFrame({"h1": rng.uniform(140, 160, n), "h2": rng.uniform(80, 100, n),
                          "c1": rng.uniform(20, 40, n), "c2": rng.uniform(60, 80, n),
                          "ua": rng.uniform(100, 3000, n), "ch": rng.uniform(500, 1500, n),
                          "cc": rng.uniform(500, 1500, n)}, index=np.arange(n) * 3 + 100)
    got, expected = call(dd.from_pandas(frame, npartitions=3)), call(frame)
    if isinstance(expected, tuple):
        assert type(got) is kestrine.Rating
        pairs = list(zip(got, expected))
    else:
        pairs = [(got, expected)]
    for lazy, want in pairs:
        assert isinstance(lazy, dd.Series), label
        assert lazy.dtype == want.dtype and lazy.name == want.name, label
        computed = lazy.compute()
        assert computed.index.equals(want.index), label
        assert same_bits(computed.to_numpy(), want.to_numpy()), f"{label}: {want.name}"


def test_dask_frame_columns_refuse_as_for_pandas():
    pd = pytest.importorskip("pandas")
    dd = pytest.importorskip("dask.dataframe")
    f = dd.from_pandas(pd.DataFrame({"h1": [35.0, 150.0], "h2": [12.0, 90.0]}), npartitions=1)
    # At the call, in the module's own words, not later inside dask's metadata.
    with pytest.raises(ValueError, match="^flow must be 'counter', "):
        kestrine.lmtd(f.h1, f.h2, 5, 11, flow="sideways")
    with pytest.raises(ValueError, match="shells"):
        kestrine.rate(f.h1, 5, 500, 1000, 2000, shells=2)
    with pytest.raises(TypeError, match="^c1 must be a real number"):
        kestrine.lmtd(f.h1, f.h2, "5", 11)
    with pytest.raises(TypeError, match="^correction_factor takes no out= with dask DataFrames"):
        kestrine.correction_factor(f.h1, f.h2, 5, 11, out=np.empty(2))


def test_dask_arrays_of_unknown_chunk_sizes():
    # Rows chosen by a mask: dask knows the blocks' lengths only once computed.
    da = pytest.importorskip("dask.array")
    rng = np.random.default_rng(17)
    h1, ch = rng.uniform(100.0, 200.0, 10_000), rng.uniform(500.0, 1500.0, 10_000)
    keep = h1 > 130.0
    lazy_h1, lazy_ch = (da.from_array(x, chunks=3_000) for x in (h1, ch))
    mask = da.from_array(keep, chunks=3_000)
    unknown_h1, unknown_ch = lazy_h1[mask], lazy_ch[mask]
    assert math.isnan(unknown_h1.shape[0])
    got = kestrine.lmtd(unknown_h1, 60.0, 20.0, 50.0, flow="cross", shells=2)
    np.testing.assert_array_equal(got.compute(), kestrine.lmtd(h1[keep], 60.0, 20.0, 50.0,
                                                               flow="cross", shells=2))
    for flow, shells in (("counter", 1), ("cross", 2)):
        got = kestrine.rate(unknown_h1, 20.0, 800.0, unknown_ch, 1500.0, flow=flow, shells=shells)
        expected = kestrine.rate(h1[keep], 20.0, 800.0, ch[keep], 1500.0, flow=flow,
                                 shells=shells)
        for name, field, want in zip(RATING_FIELDS, got, expected):
            assert isinstance(field, da.Array)
            assert same_bits(field.compute(), want), f"{flow} {name}"
    # Broadcast against a column of UAs, as numpy's ufuncs broadcast.
    ua = np.array([[300.0], [3000.0]])
    got = kestrine.rate(unknown_h1, 20.0, ua, unknown_ch, 1500.0)
    assert same_bits(got.duty.compute(), kestrine.rate(h1[keep], 20.0, ua, ch[keep], 1500.0).duty)


def test_dask_distributed_workers_in_other_processes():
    # The ufuncs travel to worker processes by name, as numpy's own do.
    distributed = pytest.importorskip("dask.distributed")
    da = pytest.importorskip("dask.array")
    h1 = np.linspace(150.0, 200.0, 40_000)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster):
        got = kestrine.lmtd(da.from_array(h1, chunks=10_000), 90.0, 30.0, 80.0, flow="cross",
                            shells=2).compute()
    np.testing.assert_array_equal(got, kestrine.lmtd(h1, 90.0, 30.0, 80.0, flow="cross",
                                                     shells=2))


INTERRUPTED_CALL = r"""
import os
import sys
import numpy as np
import kestrine
# Seconds of work however many processors share it (a few microseconds an element each).
cpus = min(len(os.sched_getaffinity(0)), 16)
if sys.argv[1] == "rating":  # both unmixed at NTU 1e4: a long series per element
    h1 = np.full(250_000 * cpus, 151.0)
    out = np.full(h1.size, -1.0)
    call = lambda: kestrine.rate(h1, 30.0, 1e7, 1e3, 2e3, flow="cross-unmixed",
                                 out=(out,) + tuple(np.empty(h1.size) for _ in range(7)))
else:
    if sys.argv[1] == "contiguous":
        # One call of the loop, shared among threads: both unmixed, whose factor takes a root
        # search over a series per element.
        h1, h2, flow = np.full(2_000_000 * cpus, 150.0), 90.0, {"flow": "cross-unmixed"}
    else:  # broadcast: numpy calls the loop once a row, each call on one thread
        h1, h2 = np.linspace(140.0, 160.0, 4000)[:, None], np.linspace(80.0, 100.0, 10_000)
        flow = {"flow": "cross", "shells": 2}
    out = np.full(np.broadcast(h1, h2).shape, -1.0)
    call = lambda: kestrine.lmtd(h1, h2, 30.0, 80.0, out=out, **flow)
print("start", flush=True)
try:
    call()
except KeyboardInterrupt:
    print("interrupted, left", np.count_nonzero(out == -1.0), "of", out.size)
"""


# Cross-flow and the both-unmixed rating: calls of seconds, however many processors share
# them. Counter- and parallel-flow run the same chunks, but a call of theirs is over too soon to
# be caught in the middle.
@pytest.mark.parametrize("layout", ["contiguous", "broadcast", "rating"])
def test_ctrl_c_stops_a_long_call(layout):
    import signal
    child = subprocess.Popen([sys.executable, "-c", INTERRUPTED_CALL, layout],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    assert child.stdout.readline() == "start\n"
    time.sleep(0.3)
    child.send_signal(signal.SIGINT)
    out, err = child.communicate(timeout=120)
    # Stopped inside the call: part of the result was written, part never.
    assert out.startswith("interrupted, left "), err
    left, total = int(out.split()[-3]), int(out.split()[-1])
    assert 0 < left < total


# ---- rating: the outlets from UA ----

RATING_FIELDS = ("h2", "c2", "duty", "effectiveness", "ntu", "cr", "lmtd", "ft")
FLOWS = ("counter", "parallel", "cross", "cross-unmixed", "cross-hot-mixed", "cross-cold-mixed",
         "cross-mixed")


def test_rate_gives_the_tools_doubles_in_every_arrangement():
    # Random exchangers rated by the module (one at a time and as arrays) and by
    # kestrine-cli rate, --json and --csv: the same doubles, every field.
    rng = np.random.default_rng(20270104)
    rows = []
    for flow in FLOWS:
        for _ in range(12):
            shells = int(rng.integers(1, 4)) if flow == "cross" else 1
            rows.append((flow, shells, float(rng.uniform(-50, 400)), float(rng.uniform(-50, 400)),
                         float(10 ** rng.uniform(-2, 4)), float(10 ** rng.uniform(-1, 4)),
                         float(10 ** rng.uniform(-1, 4))))
    csv = "h1,c1,ua,ch,cc,flow,shells\n" + "".join(
        f"{h1!r},{c1!r},{ua!r},{ch!r},{cc!r},{flow},{shells}\n"
        for flow, shells, h1, c1, ua, ch, cc in rows)
    batch = subprocess.run([cli_program(), "rate", "--csv"], input=csv, capture_output=True,
                           text=True)
    lines = batch.stdout.splitlines()
    header = lines[0].split(",")
    for (flow, shells, h1, c1, ua, ch, cc), line in zip(rows, lines[1:]):
        one = kestrine.rate(h1, c1, ua, ch, cc, flow=flow, shells=shells)
        array = kestrine.rate(np.full(5, h1), c1, ua, ch, cc, flow=flow, shells=shells)
        tool = json.loads(subprocess.run(
            [cli_program(), "rate", "--json", "--flow", flow, "--shells", str(shells),
             "--h1", repr(h1), "--c1", repr(c1), "--ua", repr(ua), "--ch", repr(ch),
             "--cc", repr(cc)], capture_output=True, text=True).stdout)
        cells = dict(zip(header, line.split(",")))
        for name, value in zip(RATING_FIELDS, one):
            want = float("nan") if tool[name] in (None, "") else float(tool[name])
            got = float(value)
            assert (got == want) or (math.isnan(got) and math.isnan(want)), (flow, name, got, want)
            cell = cells[name + "_out"]
            assert (float(cell) if cell else float("nan")) == want or math.isnan(want), \
                (flow, name, cell, want)
            assert np.array_equal(getattr(array, name), np.full(5, got), equal_nan=True), \
                (flow, name)


def mp_effectiveness(flow, shells, N, c, hot_min):
    """The textbook closed form of the arrangement's effectiveness, in mpmath."""
    mp = mpmath
    if flow == "counter":
        if c == 1:
            return N / (1 + N)
        e = mp.exp(-N * (1 - c))
        return (1 - e) / (1 - c * e)
    if flow == "parallel":
        return (1 - mp.exp(-N * (1 + c))) / (1 + c)
    if flow == "cross":
        S = mp.sqrt(1 + c * c)
        e1 = 2 / (1 + c + S * mp.coth(N / shells * S / 2))
        if shells == 1:
            return e1
        if c == 1:
            return shells * e1 / (1 + (shells - 1) * e1)
        z = ((1 - e1 * c) / (1 - e1)) ** shells
        return (z - 1) / (z - c)
    if flow in ("cross-hot-mixed", "cross-cold-mixed"):
        if (flow == "cross-hot-mixed") == hot_min:  # the stream of Cmin is mixed
            return 1 - mp.exp(-(1 - mp.exp(-c * N)) / c)
        return (1 - mp.exp(-c * (1 - mp.exp(-N)))) / c
    if flow == "cross-mixed":
        return 1 / (1 / (1 - mp.exp(-N)) + c / (1 - mp.exp(-c * N)) - 1 / N)
    # Neither stream mixed: the exact series over regularized lower incomplete gamma functions.
    total, n = mp.mpf(0), 0
    while True:
        term = mp.gammainc(n + 1, 0, N, regularized=True) * \
            mp.gammainc(n + 1, 0, c * N, regularized=True)
        total += term
        n += 1
        if n > N and term < mp.mpf(10) ** -45 * total:
            return total / (c * N)


@pytest.mark.parametrize("flow", [f for f in FLOWS if f not in ("counter", "parallel")])
def test_correction_factor_of_every_arrangement_with_one(flow):
    h1, h2, c1, c2 = 100.0, 60.0, 20.0, 50.0  # P 0.375, R 4/3: the hot stream is Cmin
    with mpmath.workdps(40):
        P = mpmath.mpf(c2 - c1) / (h1 - c1)
        R = mpmath.mpf(h1 - h2) / (c2 - c1)
        eps, c = P * R, 1 / R

        def ntu_of(f, start):
            return mpmath.findroot(lambda n: mp_effectiveness(f, 1, n, c, True) - eps, start)

        ntu_counter = ntu_of("counter", 1)
        want = float(ntu_counter / ntu_of(flow, ntu_counter))
    got = kestrine.correction_factor(h1, h2, c1, c2, flow=flow)
    assert got == pytest.approx(want, rel=1e-12)
    ufunc = getattr(kestrine, "correction_factor_" + flow.replace("-", "_"))
    assert ufunc(h1, h2, c1, c2, *([1.0] if flow == "cross" else [])) == got
    assert kestrine.lmtd(h1, h2, c1, c2, flow=flow) == \
        pytest.approx(got * kestrine.lmtd(h1, h2, c1, c2), rel=1e-15)
    # Arrays take the ufunc's loop, numbers the scalar core: the same doubles.
    assert kestrine.correction_factor(np.full(3, h1), h2, c1, c2, flow=flow).tolist() == [got] * 3


def mp_rating(flow, shells, h1, c1, ua, ch, cc):
    """The eight fields from the closed forms, mpmath at 40 digits, as floats."""
    with mpmath.workdps(40):
        h1, c1, ua, ch, cc = (mpmath.mpf(x) for x in (h1, c1, ua, ch, cc))
        hot_min = ch <= cc
        cmin, cmax = (ch, cc) if hot_min else (cc, ch)
        N, c = ua / cmin, cmin / cmax
        eps = mp_effectiveness(flow, shells, N, c, hot_min)
        duty = eps * cmin * (h1 - c1)
        counter_ntu = eps / (1 - eps) if c == 1 else mpmath.log((1 - eps * c) / (1 - eps)) / (1 - c)
        ft = min(counter_ntu / N, 1)
        return tuple(float(x) for x in (h1 - duty / ch, c1 + duty / cc, duty, eps, N, c,
                                        duty / ua, ft))


# (what the row shows, flow, shells, h1, c1, ua, ch, cc)
RATING_CASES = [
    ("counter, hot stream Cmin", "counter", 1, 100, 20, 500, 1000, 2000),
    ("counter, cold stream Cmin", "counter", 1, 150, 30, 2500, 3000, 1200),
    ("counter, equal capacity rates", "counter", 1, 90, 10, 800, 400, 400),
    ("counter, NTU 6: outlets near the other inlet", "counter", 1, 200, 20, 9000, 1500, 2500),
    ("counter, hot inlet below the cold", "counter", 1, 20, 100, 500, 1000, 2000),
    ("parallel", "parallel", 1, 120, 15, 1200, 1600, 800),
    ("1-2 shell and tube", "cross", 1, 180, 40, 2000, 1000, 1800),
    ("two shells, cold stream Cmin", "cross", 2, 180, 40, 5000, 1800, 1000),
    ("two shells, equal capacity rates", "cross", 2, 75, -5, 1500, 900, 900),
    ("both unmixed", "cross-unmixed", 1, 95, 5, 1500, 1000, 1400),
    ("both unmixed, NTU 5", "cross-unmixed", 1, 95, 5, 6000, 1400, 1200),
    ("hot mixed, hot stream Cmin", "cross-hot-mixed", 1, 140, 25, 1100, 700, 1500),
    ("hot mixed, hot stream Cmax", "cross-hot-mixed", 1, 140, 25, 1100, 1500, 700),
    ("cold mixed, cold stream Cmin", "cross-cold-mixed", 1, 60, -10, 2600, 2000, 1300),
    ("cold mixed, cold stream Cmax", "cross-cold-mixed", 1, 60, -10, 2600, 1300, 2000),
    ("both mixed", "cross-mixed", 1, 300, 100, 3000, 2500, 1800),
    ("both mixed, hot inlet below the cold", "cross-mixed", 1, 10, 70, 3000, 2500, 1800),
]
RATING_IDS = [case[0] for case in RATING_CASES]


def assert_rating_close(label, got, expected, rtol=1e-12):
    for name, value, want in zip(RATING_FIELDS, got, expected):
        assert abs(value - want) <= rtol * abs(want), f"{label} {name}: {value!r}, expected {want!r}"


@pytest.mark.parametrize("case", RATING_CASES, ids=RATING_IDS)
def test_rating_agrees_with_the_closed_forms(case):
    _, flow, shells, *inputs = case
    got = kestrine.rate(*inputs, flow=flow, shells=shells)
    assert type(got) is kestrine.Rating and got._fields == RATING_FIELDS
    assert all(type(x) is np.float64 for x in got)
    assert_rating_close(case[0], got, mp_rating(flow, shells, *inputs))


@pytest.mark.parametrize("flow,shells", [(f, 1) for f in FLOWS] + [("cross", 3)])
def test_rating_arrays_broadcast_and_agree_with_the_scalars(flow, shells):
    h1 = np.array([[110.0], [140.0], [95.0]])  # (3, 1)
    ua = [400.0, 1500.0, 4000.0, 800.0]  # (4,), a list
    ch = np.array([1200.0, 700.0, 900.0, 900.0])
    got = kestrine.rate(h1, 20, ua, ch, 900, flow=flow, shells=shells)
    assert type(got) is kestrine.Rating
    for field in got:
        assert field.shape == (3, 4) and field.dtype == np.float64
    for i in range(3):
        for j in range(4):
            args = (h1[i, 0], 20.0, ua[j], ch[j], 900.0)
            assert_rating_close(f"[{i}, {j}]", [x[i, j] for x in got],
                                mp_rating(flow, shells, *args))
            one = kestrine.rate(*args, flow=flow, shells=shells)
            assert [x[i, j] for x in got] == list(one)  # the same doubles


def same_bits(a, b):
    return np.array_equal(np.asarray(a, np.float64).view(np.uint64),
                          np.asarray(b, np.float64).view(np.uint64))


# Inputs (h1, c1, ua, ch, cc) at the edges: no rating (NaN, infinities, 0, below 0, beyond the
# double range), equal inlets, equal capacity rates, an NTU that underflows or is huge.
RATING_EDGES = [
    (NAN, 20, 500, 1000, 2000), (100, INF, 500, 1000, 2000), (100, 20, 0, 1000, 2000),
    (100, 20, -5, 1000, 2000), (100, 20, 500, 0, 2000), (100, 20, 500, 1000, NAN),
    (1e308, -1e308, 1, 1, 1), (1e10, -1e10, 1e300, 1e300, 1e300), (1, 0, 5e-324, 1e10, 1e10),
    (1, 0, 1e308, 1e-308, 1), (5, 5, 1, 1, 1), (0, 5, 1, 2, 3), (100, 20, 1e6, 10, 10),
    (100, 20, 1e-3, 1e5, 1e-300), (-1e300, 1e300, 1e10, 1e-10, 1e-10),
]


def random_exchangers(rng, n):
    c1 = rng.uniform(-50, 50, n)
    h1 = c1 + rng.choice([-1, 1], n) * 10 ** rng.uniform(-3, 3, n)
    ch = 10 ** rng.uniform(-3, 6, n)
    cc = np.where(rng.uniform(size=n) < 0.1, ch, 10 ** rng.uniform(-3, 6, n))
    ua = np.minimum(ch, cc) * 10 ** rng.uniform(-8, 2.5, n)
    columns = [h1, c1, ua, ch, cc]
    spots = rng.choice(n, len(RATING_EDGES), replace=False)
    for spot, row in zip(spots, RATING_EDGES):
        for column, x in zip(columns, row):
            column[spot] = x
    return columns


def scalar_ratings(columns, flow="counter", shells=1):
    rows = [kestrine.rate(*(float(x) for x in row), flow=flow, shells=shells)
            for row in zip(*columns)]
    return [np.array(field) for field in zip(*rows)]


@pytest.mark.parametrize("flow", FLOWS)
def test_rating_arrays_give_the_doubles_of_one_exchanger(flow):
    columns = random_exchangers(np.random.default_rng(17), 3001)
    got = kestrine.rate(*columns, flow=flow)
    expected = scalar_ratings(columns, flow)
    assert np.count_nonzero(np.isnan(expected[2])) >= 9  # the edges without a rating
    assert np.count_nonzero(~np.isnan(expected[2])) > 2500
    for name, a, b in zip(RATING_FIELDS, got, expected):
        assert same_bits(a, b), name


def test_counter_flow_rating_in_any_layout_gives_the_doubles_of_one_exchanger():
    # Past the length split among threads, not a whole number of vectors.
    n = 150_001
    columns = random_exchangers(np.random.default_rng(29), n)
    expected = scalar_ratings(columns)
    h1, c1, ua, ch, cc = columns
    layouts = {
        "contiguous": columns,
        "unaligned, reversed, big-endian": [
            np.frombuffer(b"\0" + h1.tobytes(), offset=1), c1[::-1].copy()[::-1], ua.astype(">f8"),
            ch, cc],
    }
    for label, args in layouts.items():
        for name, a, b in zip(RATING_FIELDS, kestrine.rate(*args), expected):
            assert same_bits(a, b), f"{label}: {name}"
    # Written into columns of a table, every other element.
    table = np.full((n, 16), -1.0)
    out = tuple(table[:, 2 * k] for k in range(8))
    got = kestrine.rate(*columns, out=out)
    assert all(a is b for a, b in zip(got, out))
    for name, a, b in zip(RATING_FIELDS, got, expected):
        assert same_bits(a, b), f"out=: {name}"
    assert (table[:, 1::2] == -1.0).all()
    # Written over the inputs, element for element (numpy copies no operand for that).
    inputs = [column.copy() for column in columns]
    h1, c1, ua, ch, cc = inputs
    got = kestrine.rate(*inputs, out=(np.empty(n), c1, h1, np.empty(n), cc, ch, ua, np.empty(n)))
    for name, a, b in zip(RATING_FIELDS, got, expected):
        assert same_bits(a, b), f"out= the inputs: {name}"
    h1, c1, ua, ch, cc = columns
    # A scalar broadcast along the rows.
    got = kestrine.rate(h1[:999], 15.0, ua[:999], ch[:999], cc[:999])
    expected = scalar_ratings([h1[:999], np.full(999, 15.0), ua[:999], ch[:999], cc[:999]])
    for name, a, b in zip(RATING_FIELDS, got, expected):
        assert same_bits(a, b), f"broadcast: {name}"


# (what the row shows, flow, h1, c1, ua, ch, cc): no rating at all.
NO_RATING = [
    ("NaN hot inlet", "counter", NAN, 20, 500, 1000, 2000),
    ("infinite cold inlet", "parallel", 100, INF, 500, 1000, 2000),
    ("minus infinity", "cross", -INF, 20, 500, 1000, 2000),
    ("UA 0", "counter", 100, 20, 0, 1000, 2000),
    ("UA below 0", "cross-mixed", 100, 20, -500, 1000, 2000),
    ("NaN UA", "counter", 100, 20, NAN, 1000, 2000),
    ("hot capacity rate 0", "cross-hot-mixed", 100, 20, 500, 0, 2000),
    ("cold capacity rate below 0", "counter", 100, 20, 500, 1000, -2000),
    ("infinite capacity rate", "cross-cold-mixed", 100, 20, 500, INF, 2000),
    ("both unmixed beyond NTU 1e5", "cross-unmixed", 100, 20, 2.0000001e8, 2000, 1000),
    ("inlet difference overflows", "counter", 1e308, -1e308, 500, 1000, 2000),
    ("duty overflows", "cross", 1e10, -1e10, 1e300, 1e300, 1e300),
    ("NTU overflows", "counter", 100, 20, 1e308, 1e-308, 1),
    ("NTU underflows to 0", "parallel", 100, 20, 5e-324, 1e10, 1e10),
    ("UA below the normal doubles", "counter", 90, 20, 1e-320, 800, 1200),
    ("least subnormal UA", "cross", 90, 20, 4.9e-324, 800, 1200),
    ("capacity rate below the normal doubles", "counter", 90, 20, 1e-300, 800, 1e-310),
]


@pytest.mark.parametrize("flow,h1,c1,ua,ch,cc", [c[1:] for c in NO_RATING],
                         ids=[c[0] for c in NO_RATING])
def test_no_rating_is_nan_in_every_field(flow, h1, c1, ua, ch, cc):
    assert np.isnan(kestrine.rate(h1, c1, ua, ch, cc, flow=flow)).all()
    # Only that element: its neighbours keep their values.
    got = kestrine.rate([100, h1, 100], [20, c1, 20], [500, ua, 500], [1000, ch, 1000],
                        [2000, cc, 2000], flow=flow)
    for field in got:
        assert np.isnan(field[1]) and not np.isnan(field[[0, 2]]).any()


def test_rating_below_the_limits_is_given():
    # Both unmixed at NTU 1e5 exactly, beside the NaN just beyond. The effectiveness rounds to
    # 1, but ft comes from 1 - eps = 3.8e-3733: the Skellam sum of Bessel functions,
    # E[(N_y - N_x)^+] / y for Poisson counts of means 1e5 and 5e4, mpmath at 40 digits.
    r = kestrine.rate(100, 20, 1e8, 2000, 1000, flow="cross-unmixed")
    assert r.ntu == 1e5 and r.effectiveness == 1.0 and (r.h2, r.c2) == (60.0, 100.0)
    assert r.ft == pytest.approx(0.1718701987711873061480, rel=1e-12)
    # Shells as an operand of the ufunc: NaN where it is no whole number from 1.
    got = kestrine.rate_cross(180, 40, 5000, 1800, 1000, [2, 1, 0, 2.5, NAN, -1])
    assert [x[0] for x in got] == list(kestrine.rate(180, 40, 5000, 1800, 1000, "cross", 2))
    assert [x[1] for x in got] == list(kestrine.rate(180, 40, 5000, 1800, 1000, "cross"))
    assert all(np.isnan(x[2:]).all() for x in got)


@pytest.mark.parametrize("flow,mirror", [("counter", "counter"), ("parallel", "parallel"),
                                         ("cross-unmixed", "cross-unmixed"),
                                         ("cross-hot-mixed", "cross-cold-mixed")])
def test_hot_inlet_below_the_cold_heats_the_hot_stream(flow, mirror):
    # The numbers of the exchanger with the streams' roles exchanged, the duty below 0.
    r = kestrine.rate(20, 100, 500, 1000, 2000, flow=flow)
    s = kestrine.rate(100, 20, 500, 2000, 1000, flow=mirror)
    assert r.duty < 0 and r.lmtd < 0 and r.h2 > 20 and r.c2 < 100
    for mine, theirs in ((r.h2, s.c2), (r.c2, s.h2), (r.duty, -s.duty), (r.lmtd, -s.lmtd),
                         (r.effectiveness, s.effectiveness), (r.ft, s.ft)):
        assert abs(mine - theirs) <= 1e-13 * abs(theirs)


@pytest.mark.parametrize("case", [c for c in RATING_CASES if c[3] > c[4]],
                         ids=[c[0] for c in RATING_CASES if c[3] > c[4]])
def test_solve_sizes_the_rated_outlets_back_to_the_duty(case):
    _, flow, shells, h1, c1, ua, ch, cc = case
    r = kestrine.rate(h1, c1, ua, ch, cc, flow=flow, shells=shells)
    s = kestrine.solve(h1, float(r.h2), c1, float(r.c2), flow=flow, shells=shells, ua=ua)
    assert s.status == "Solved..."
    assert abs(s.duty - r.duty) <= 1e-12 * r.duty
    assert abs(s.lmtd - r.lmtd) <= 1e-12 * r.lmtd


# (what the row shows, flow, h1, c1, ua, ch, cc, lmtd, duty, ft): mpmath at 40 digits and
# more. Where 1 - eps is far below eps's last digit ft comes from 1 - eps (both unmixed: the
# series at 450 digits, 1 - eps 5.8e-356; co-current flow: (cr + e^-NTU(1+cr)) / (1 + cr) with
# cr 1e-400, which underflows). An NTU below the normal doubles: eps / NTU = 1 to the last
# digit, the LMTD is h1 - c1, in the arrays' counter-flow vectors as in one exchanger.
RATINGS_OF_FEW_DIGITS = [
    ("co-current, cr underflows", "parallel", 100.0, 0.0, 1e-195, 1e200, 1e-200, 1e-3, 1e-198,
     0.009210340371976181708279354697),
    ("both unmixed, 1 - eps 6e-356", "cross-unmixed", 90, 20, 1e5, 100, 1e4, 0.07, 7000.0,
     0.8262184053475274540924867),
    ("counter, NTU 1.25e-309", "counter", 90, 20, 1e-306, 800, 1200, 70.0, 7e-305, 1.0),
    ("shell and tube, NTU 1.25e-309", "cross", 90, 20, 1e-306, 800, 1200, 70.0, 7e-305, 1.0),
    ("co-current, NTU 1e-9", "parallel", 90, 20, 1e-9, 1, 3.1, 69.99999995370967743976,
     6.999999995370967743976e-8, 1.0),
]


@pytest.mark.parametrize("case", RATINGS_OF_FEW_DIGITS, ids=[case[0] for case in RATINGS_OF_FEW_DIGITS])
def test_rating_where_digits_run_out(case):
    _, flow, h1, c1, ua, ch, cc, lmtd, duty, ft = case
    r = kestrine.rate(h1, c1, ua, ch, cc, flow=flow)
    assert r.lmtd == pytest.approx(lmtd, rel=1e-12) and r.duty == pytest.approx(duty, rel=1e-12)
    assert r.ft == pytest.approx(ft, rel=1e-12)
    # An array of them gives the same doubles.
    got = kestrine.rate(np.full(5, float(h1)), c1, ua, ch, cc, flow=flow)
    for field, one in zip(got, r):
        assert (field == one).all()


def test_rating_numpy_keywords_out_where_dtype():
    h1 = np.array([100.0, 150.0, 120.0])
    out = tuple(np.full(3, -1.0) for _ in range(8))
    got = kestrine.rate(h1, 20, 500, 1000, 2000, out=out, where=[True, False, True])
    assert type(got) is kestrine.Rating and all(a is b for a, b in zip(got, out))
    for field, name in zip(out, RATING_FIELDS):
        assert field[1] == -1.0, name  # left alone where where= is False
        assert field[2] == getattr(kestrine.rate(120.0, 20, 500, 1000, 2000), name)
    with pytest.raises(ValueError, match="'out' tuple must have exactly one entry per ufunc output"):
        kestrine.rate(h1, 20, 500, 1000, 2000, out=out[:2])
    single = kestrine.rate(h1, 20, 500, 1000, [2000.0], flow="cross-mixed", dtype=np.float32)
    double = kestrine.rate(h1.astype(np.float32), 20, 500, 1000, 2000, flow="cross-mixed")
    for a, b in zip(single, double):
        assert a.dtype == np.float32 and b.dtype == np.float64
        np.testing.assert_array_equal(a, b.astype(np.float32))
    with pytest.raises(TypeError, match="casting rule 'no'"):
        kestrine.rate(h1, 20, 500, 1000, 2000, casting="no")
    # The ufuncs themselves: a tuple of the eight fields.
    assert (kestrine.rate_counter.nin, kestrine.rate_counter.nout) == (5, 8)
    assert (kestrine.rate_cross.nin, kestrine.rate_cross_mixed.nout) == (6, 8)
    assert kestrine.rate_cross_hot_mixed(140, 25, 1100, 700, 1500) == \
        tuple(kestrine.rate(140, 25, 1100, 700, 1500, flow="cross-hot-mixed"))
    assert pickle.loads(pickle.dumps(kestrine.rate_cross_unmixed)) is kestrine.rate_cross_unmixed


def test_rating_of_pandas_series_by_label():
    pd = pytest.importorskip("pandas")
    h1 = pd.Series([100.0, 150.0, 120.0], index=["a", "b", "c"], name="h1")
    ch = pd.Series([1100.0, 1000.0], index=["c", "a"], name="ch")
    got = kestrine.rate(h1, 20, 500, ch, 2000, flow="cross", shells=2)
    assert type(got) is kestrine.Rating
    for field, name in zip(got, RATING_FIELDS):
        # Paired by label; a label one of them lacks has no value; named after the field.
        assert isinstance(field, pd.Series) and list(field.index) == ["a", "b", "c"]
        assert field.name == name and np.isnan(field["b"])
        assert field["a"] == getattr(kestrine.rate(100, 20, 500, 1000, 2000, "cross", 2), name)
        assert field["c"] == getattr(kestrine.rate(120, 20, 500, 1100, 2000, "cross", 2), name)
    # Nullable columns: a missing value gives a missing result.
    for dtype in ("Float64", "Int64"):
        hot = pd.Series([100, None, 150], dtype=dtype)
        got = kestrine.rate(hot, pd.Series([20, 20, 20], dtype=dtype), 500, 1000, 2000)
        for field, name in zip(got, RATING_FIELDS):
            assert field.dtype == "Float64" and field.isna().tolist() == [False, True, False]
            assert field[2] == getattr(kestrine.rate(150, 20, 500, 1000, 2000), name)


def test_rating_of_dask_arrays_stays_lazy():
    da = pytest.importorskip("dask.array")
    rng = np.random.default_rng(5)
    h1 = rng.uniform(100.0, 200.0, 10_000)
    ua = rng.uniform(100.0, 3000.0, 10_000)
    for flow, shells in (("counter", 1), ("cross", 2), ("cross-unmixed", 1)):
        got = kestrine.rate(da.from_array(h1, chunks=3_000), 20.0, ua, 1000.0, 1500.0, flow=flow,
                            shells=shells)
        assert type(got) is kestrine.Rating
        assert all(isinstance(field, da.Array) for field in got), flow
        expected = kestrine.rate(h1, 20.0, ua, 1000.0, 1500.0, flow=flow, shells=shells)
        for name, field, want in zip(RATING_FIELDS, got, expected):
            np.testing.assert_array_equal(field.compute(), want, err_msg=f"{flow} {name}")
    lazy = da.from_array(h1, chunks=3_000)
    single = kestrine.rate(lazy, 20.0, 500.0, 1000.0, 1500.0, dtype=np.float32)
    assert single.duty.dtype == np.float32
    with pytest.raises(TypeError, match="^rate takes no out= with dask arrays"):
        kestrine.rate(lazy, 20.0, 500.0, 1000.0, 1500.0, out=tuple(np.empty(10_000)
                                                                   for _ in range(8)))
    with pytest.raises(TypeError, match="^rate takes no where= with dask arrays"):
        kestrine.rate(lazy, 20.0, 500.0, 1000.0, 1500.0, where=h1 > 150)


def test_rating_pickles_as_a_named_tuple():
    pd = pytest.importorskip("pandas")
    ratings = [
        kestrine.rate(100, 20, 500, 1000, 2000),
        kestrine.rate([100, 150], 20, 500, 1000, 2000, flow="parallel"),
        kestrine.rate(pd.Series([100.0, 150.0], index=["x", "y"]), 20, 500, 1000, 2000),
        kestrine.rate(100, 20, 0, 1000, 2000),
    ]
    for r in ratings:
        for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
            back = pickle.loads(pickle.dumps(r, protocol))
            assert type(back) is kestrine.Rating and back._fields == RATING_FIELDS
            for a, b in zip(back, r):
                assert type(a) is type(b)
                if isinstance(b, pd.Series):
                    assert a.equals(b) and a.name == b.name
                else:
                    assert same_bits(a, b)
    r = ratings[0]
    assert r == kestrine.rate(100.0, 20.0, 500.0, 1000.0, 2000.0)
    assert r._asdict()["duty"] == r.duty == r[2]
    assert repr(r).startswith("Rating(h2=71.018754173796")


RATING_ERRORS = [
    (lambda: kestrine.rate("100", 20, 500, 1000, 2000), TypeError,
     "^h1 must be a real number or an array of real numbers, not str$"),
    (lambda: kestrine.rate(100, 20, None, 1000, 2000), TypeError, "^ua must be .*, not NoneType$"),
    (lambda: kestrine.rate(100, 20, 500, 1000, [2000, 1j]), TypeError, "^cc must be .*complex"),
    (lambda: kestrine.rate(100, 20, 500, [1000, 2000, 3000], np.zeros(2)), ValueError,
     r"^h1, c1, ua, ch and cc cannot be broadcast together: shapes \(\), \(\), \(\), \(3,\), "
     r"\(2,\)$"),
    (lambda: kestrine.rate(100, 20, 500, 1000, 2000, flow="counterflow"), ValueError,
     "^flow must be 'counter', 'parallel', 'cross', 'cross-unmixed', 'cross-hot-mixed', "
     "'cross-cold-mixed' or 'cross-mixed', not 'counterflow'$"),
    (lambda: kestrine.rate(100, 20, 500, 1000, 2000, flow=1), TypeError,
     "^flow must be a str, not int$"),
    (lambda: kestrine.rate(100, 20, 500, 1000, 2000, flow="cross", shells=0), ValueError,
     "^shells must be a whole number from 1 to 2147483647, not 0$"),
    (lambda: kestrine.rate(100, 20, 500, 1000, 2000, flow="cross", shells=2.0), TypeError,
     "^shells must be an int, not float$"),
    (lambda: kestrine.rate(100, 20, 500, 1000, 2000, flow="Cross-Mixed", shells=2), ValueError,
     "^shells 2 needs flow cross, not cross-mixed$"),
    (lambda: kestrine.rate(100, 20, 500, 1000), TypeError,
     r"^rate\(\) missing required argument 'cc'$"),
    (lambda: kestrine.rate(100, 20, 500, 1000, 2000, "cross", 1, None), TypeError,
     r"^rate\(\) takes at most 7 positional arguments \(8 given\)$"),
    (lambda: kestrine.rate(100, 20, 500, 1000, 2000, UA=1), TypeError,
     r"^rate\(\) got an unexpected keyword argument 'UA'$"),
]


@pytest.mark.parametrize("call,error,message", RATING_ERRORS, ids=[e[2][:40] for e in RATING_ERRORS])
def test_bad_rating_arguments_raise_clear_errors(call, error, message):
    with pytest.raises(error, match=message):
        call()

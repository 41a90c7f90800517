"""pint quantities through kestrine's functions: units.py over the compiled module."""

import os
import subprocess
import sys

import mpmath
import numpy as np
import pint
import pytest

import kestrine
from kestrine import _core as core
from kestrine import units as ku

ureg = pint.UnitRegistry()
Q = ureg.Quantity

mpmath.mp.dps = 40
# The oil cooler, 120 -> 70 against 25 -> 45 degC in counter-flow: 30 / ln(75/45).
OIL_LMTD_K = float(30 / mpmath.log(mpmath.mpf(75) / 45))
OIL_LMTD_F = float(30 / mpmath.log(mpmath.mpf(75) / 45) * mpmath.mpf("1.8"))


def F(t):
    return Q(t, "degF")


def temperatures(unit, values):
    return [Q(v, unit) for v in values]


@pytest.mark.parametrize("unit, values, lmtd, difference", [
    ("degC", (120, 70, 25, 45), OIL_LMTD_K, "delta_degC"),
    ("degF", (248, 158, 77, 113), OIL_LMTD_F, "delta_degF"),
    ("kelvin", (393.15, 343.15, 298.15, 318.15), OIL_LMTD_K, "kelvin"),
    ("degR", (707.67, 617.67, 536.67, 572.67), OIL_LMTD_F, "degR"),
], ids=["degC", "degF", "kelvin", "rankine"])
def test_the_oil_cooler_lmtd_is_a_difference_in_the_inputs_unit(unit, values, lmtd, difference):
    result = ku.lmtd(*temperatures(unit, values))
    assert result.units == ureg.Unit(difference)
    assert result.magnitude == pytest.approx(lmtd, rel=1e-12)
    # The same LMTD in K, and times 1.8 in degF, whatever the inputs' unit.
    assert result.to("kelvin").magnitude == pytest.approx(OIL_LMTD_K, rel=1e-12)
    assert result.to("delta_degF").magnitude == pytest.approx(OIL_LMTD_F, rel=1e-12)


def test_the_package_functions_take_quantities():
    # The compiled functions hand a call with quantities to kestrine.units; every function,
    # by position and by keyword.
    assert kestrine.lmtd is core.lmtd
    assert kestrine.lmtd(*temperatures("degF", (248, 158, 77, 113))).units == \
        ureg.Unit("delta_degF")
    h1, h2, c1, c2 = temperatures("degC", (150, 90, 30, 92))
    assert kestrine.correction_factor(h1=h1, h2=h2, c1=c1, c2=c2) == \
        core.correction_factor(150, 90, 30, 92)
    assert kestrine.solve(h1, h2, c1, c2).lmtd.units == ureg.Unit("delta_degC")
    rated = kestrine.rate(ureg.Quantity(90, "degC"), ureg.Quantity(20, "degC"),
                          ureg.Quantity(1000, "W/K"), ureg.Quantity(800, "W/K"),
                          ureg.Quantity(1200, "W/K"))
    assert rated.duty.to("W").magnitude == core.rate(90, 20, 1000, 800, 1200).duty


def test_plain_numbers_are_the_compiled_functions():
    assert ku.lmtd(120, 70, 25, 45) == core.lmtd(120, 70, 25, 45)
    assert ku.rate(90, 20, 1000, 800, 1200) == core.rate(90, 20, 1000, 800, 1200)
    assert ku.solve(35, 12, 5, 11, duty=1000) == core.solve(35, 12, 5, 11, duty=1000)
    assert ku.correction_factor(150, 90, 30, 92) == core.correction_factor(150, 90, 30, 92)


def test_pint_is_imported_only_for_a_quantity():
    code = ("import sys, kestrine as u\n"
            "u.lmtd(120, 70, 25, 45); u.rate(90, 20, 1000, 800, 1200); u.solve(35, 12, 5, 11)\n"
            "u.lmtd([120.0, 100.0], 70, 25, 45)\n"
            "print('pint' in sys.modules)\n")
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                         env=os.environ, check=True).stdout
    assert out == "False\n"


def test_a_difference_of_temperatures_has_no_offset():
    # 10 degC - 5 degC is 5 K = 9 degF, never -450.67 degF; as 50 degF - 41 degF the same.
    si = ku.solve(*temperatures("degC", (10, 5, 0, 2)))
    us = ku.solve(*temperatures("degF", (50, 41, 32, 35.6)))
    assert si.dth.to("delta_degF").magnitude == pytest.approx(9, rel=1e-12)
    assert si.dth.to("kelvin").magnitude == pytest.approx(5, rel=1e-12)
    assert us.dth.units == ureg.Unit("delta_degF")
    assert us.dth.magnitude == pytest.approx(9, rel=1e-12)
    assert us.approach.to("kelvin").magnitude == pytest.approx(si.approach.magnitude, rel=1e-12)


def test_arrays_of_quantities():
    h1 = Q(np.array([248.0, 212.0, 302.0]), "degF")
    result = ku.lmtd(h1, Q(158, "degF"), Q(77, "degF"), Q(113, "degF"))
    expected = core.lmtd(h1.to("degC").magnitude, 70, 25, 45) * 1.8
    assert result.units == ureg.Unit("delta_degF")
    np.testing.assert_allclose(result.magnitude, expected, rtol=1e-12)
    factor = ku.correction_factor(Q(np.array([150.0, 160.0]), "degC"), Q(90, "degC"),
                                  Q(30, "degC"), Q(92, "degC"))
    np.testing.assert_allclose(factor, core.correction_factor([150.0, 160.0], 90, 30, 92))


def test_one_watt_per_degree_celsius_is_one_watt_per_kelvin():
    inlets = temperatures("degC", (90, 20))
    a = ku.rate(*inlets, Q(1000, "W/delta_degC"), Q(800, "W/K"), Q(1.2, "kW/K"))
    b = ku.rate(*inlets, Q(1, "kW/K"), Q(0.8, "kW/K"), Q(1200, "W/delta_degC"))
    plain = core.rate(90, 20, 1000, 800, 1200)
    for rating in (a, b):
        assert rating.duty.to("W").magnitude == pytest.approx(plain.duty, rel=1e-12)
        assert rating.h2.to("degC").magnitude == pytest.approx(plain.h2, rel=1e-12)
        assert rating.ntu == pytest.approx(plain.ntu, rel=1e-12)


def test_a_rating_in_us_units_is_the_si_rating_converted():
    si = core.rate(90, 20, 1000, 800, 1200, flow="cross", shells=2)
    conductance = "Btu/hr/delta_degF"
    us = ku.rate(Q(194, "degF"), Q(68, "degF"), Q(1000, "W/K").to(conductance),
                 Q(800, "W/K").to(conductance), Q(1200, "W/K").to(conductance),
                 flow="cross", shells=2)
    assert us.h2.units == ureg.Unit("degF")
    assert us.duty.units == ureg.Unit("Btu/hr")
    assert us.lmtd.units == ureg.Unit("delta_degF")
    assert us.h2.to("degC").magnitude == pytest.approx(si.h2, rel=1e-12)
    assert us.c2.to("degC").magnitude == pytest.approx(si.c2, rel=1e-12)
    assert us.duty.to("W").magnitude == pytest.approx(si.duty, rel=1e-12)
    assert us.lmtd.to("kelvin").magnitude == pytest.approx(si.lmtd, rel=1e-12)
    assert us.effectiveness == pytest.approx(si.effectiveness, rel=1e-12)
    assert us.ft == pytest.approx(si.ft, rel=1e-12)


def test_sizing_in_us_units_is_the_si_sizing_converted():
    si = core.solve(120, 70, 25, 45, duty=50000, u=300)
    us = ku.solve(*temperatures("degF", (248, 158, 77, 113)),
                  duty=Q(50000, "W").to("Btu/hr"),
                  u=Q(300, "W/m**2/K").to("Btu/hr/ft**2/delta_degF"))
    assert us.lmtd.magnitude == pytest.approx(OIL_LMTD_F, rel=1e-12)
    assert us.duty.units == ureg.Unit("Btu/hr")
    assert us.ua.to("W/K").magnitude == pytest.approx(si.ua, rel=1e-12)
    assert us.area.units == ureg.Unit("ft**2")
    assert us.area.to("m**2").magnitude == pytest.approx(si.area, rel=1e-12)
    # UA given instead of the duty: the duty comes back in the UA's unit times the difference.
    by_ua = ku.solve(*temperatures("degF", (248, 158, 77, 113)),
                     ua=Q(si.ua, "W/K").to("Btu/hr/delta_degF"))
    assert by_ua.duty.units == ureg.Unit("Btu/hr")
    assert by_ua.duty.to("W").magnitude == pytest.approx(50000, rel=1e-12)


def test_a_temperature_solved_for_an_lmtd_given_as_a_difference():
    solved = ku.solve(None, *temperatures("degF", (158, 77, 113)), Q(OIL_LMTD_F, "delta_degF"))
    assert solved.h1.units == ureg.Unit("degF")
    assert solved.h1.magnitude == pytest.approx(248, rel=1e-12)
    assert solved.status == "Solved..."
    # By keyword, h1 left out is the one sought, as in kestrine.solve.
    by_name = ku.solve(h2=F(158), c1=F(77), c2=F(113), lmtd=Q(OIL_LMTD_F, "delta_degF"))
    assert by_name.h1.magnitude == pytest.approx(248, rel=1e-12)


@pytest.mark.parametrize("call", [
    lambda: ku.lmtd(Q(248, "m"), *temperatures("degF", (158, 77, 113))),
    lambda: ku.lmtd(248, *temperatures("degF", (158, 77, 113))),
    lambda: ku.lmtd(Q(248, "delta_degF"), *temperatures("degF", (158, 77, 113))),
    lambda: ku.solve(None, *temperatures("degF", (158, 77, 113)), Q(105.7, "degF")),
    lambda: ku.solve(*temperatures("degC", (120, 70, 25, 45)), duty=Q(5, "W/K")),
    lambda: ku.solve(*temperatures("degC", (120, 70, 25, 45)), duty=5000),
    lambda: ku.solve(*temperatures("degC", (120, 70, 25, 45)), duty=Q(5, "kW"), u=Q(3, "W/m**2")),
    lambda: ku.rate(*temperatures("degC", (90, 20)), Q(1, "kW"), Q(800, "W/K"), Q(1, "kW/K")),
    lambda: ku.rate(*temperatures("degC", (90, 20)), Q(1, "kW/K"), 800, Q(1, "kW/K")),
], ids=["a length for a temperature", "a plain number among temperatures",
        "a difference for a temperature", "a temperature for the lmtd", "a UA for the duty",
        "a plain duty among quantities", "a heat flux for U", "a power for the UA",
        "a plain capacity rate"])
def test_a_quantity_of_the_wrong_kind_is_a_dimensionality_error(call):
    with pytest.raises(pint.DimensionalityError):
        call()

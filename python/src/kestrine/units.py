"""pint quantities for kestrine's functions.

lmtd, correction_factor, rate and solve as the compiled core has them, taking pint
quantities (scalars or arrays) wherever they take a number. Temperatures are temperatures,
in any unit pint has (degC, degF, kelvin, degR); the LMTD and every difference are
temperature differences (delta_degF; kelvin serves as both); duty, UA, the capacity rates,
U and the area are in any consistent unit of their dimension (Btu/hr, Btu/hr/delta_degF,
W/m**2/K, ft**2). Results are quantities in the units of the inputs: the outlets in the unit
of h1, the LMTD in its difference, the duty in the unit of the UA times that difference.

kestrine.lmtd, kestrine.rate, ... hand a call here when a quantity is among its arguments;
with plain numbers they never come here, and pint is not imported. Once a
quantity is given, every number of those calls must be one: a plain number there, or a
quantity of the wrong dimension, raises pint's DimensionalityError, as does a temperature
difference given as a temperature (delta_degF for h1) or a temperature given as a difference
(degF for lmtd), where pint itself would add or drop the offset.

The quantities are converted with pint's own factors into degC, W, W/K, W/m**2/K and m**2,
the core computes in those, and the results are converted back with pint: whatever units
the inputs come in, the numbers are those of the same case in SI. (kestrine-cli --units uses
the units catalogue instead; its Btu is pint's, 1055.056 J, and only its factor for U
differs, 1/5.678 against pint's 1/5.678264.)
"""

import sys

from . import _core as _kestrine

__all__ = ["lmtd", "correction_factor", "rate", "solve", "is_quantity"]

# The unit each quantity is handed to the core in.
_BASE = {
    "temperature": "degC",
    "temperature_difference": "delta_degC",
    "duty": "W",
    "ua": "W/K",
    "u": "W/(m**2*K)",
    "area": "m**2",
}

_SOLUTION_QUANTITIES, _RATING_QUANTITIES = _kestrine._field_quantities()


def is_quantity(x):
    """Whether x is a pint quantity; never imports pint (none exists before it is)."""
    pint = sys.modules.get("pint")
    return pint is not None and isinstance(x, pint.Quantity)


def _registry(values):
    """The registry of the first quantity among values, or None for plain numbers only."""
    for x in values:
        if is_quantity(x):
            return x._REGISTRY
    return None


def _is_difference_unit(q):
    return any(name.startswith("delta_") for name in q._units)


def _magnitude(registry, x, quantity, name):
    """x as a number (or array) in the base unit of its quantity; None stays None."""
    import pint

    if x is None:
        return None
    if not is_quantity(x):
        # A plain number among quantities has no unit to convert from.
        x = registry.Quantity(x, "dimensionless")
    if quantity == "temperature" and _is_difference_unit(x):
        raise pint.DimensionalityError(
            x.units, _BASE[quantity],
            extra_msg=f": {name} is a temperature, not a temperature difference")
    if quantity == "temperature_difference" and not x._is_multiplicative:
        raise pint.DimensionalityError(
            x.units, _BASE[quantity],
            extra_msg=f": {name} is a temperature difference; give it in delta_degC, "
                      "delta_degF or kelvin, not as a temperature")
    return x.to(_BASE[quantity]).magnitude


def _difference_unit(registry, temperature):
    """The temperature difference of a temperature's unit: delta_degF for degF."""
    zero = registry.Quantity(0, temperature.units)
    return (zero - zero).units


def _reduced(registry, units):
    """The simplest unit of the same quantity: Btu/hr for Btu/hr/delta_degF x delta_degF."""
    return registry.Quantity(1, units).to_reduced_units().units


def _convert_temperatures(registry, names, values):
    return [_magnitude(registry, x, "temperature", n) for n, x in zip(names, values)]


def _result(registry, value, quantity, units):
    """A result of the core in base units as a quantity in units (None: stays None)."""
    if value is None or quantity is None or units is None:
        return value
    return registry.Quantity(value, _BASE[quantity]).to(units)


def _split(names, args, kwargs):
    """The values of names, given by position or by keyword, and the rest of the call; None
    where one is missing or given twice, which the core reports in its own words."""
    values = list(args[:len(names)])
    rest = dict(kwargs)
    for name in names[len(values):]:
        if name not in rest:
            return None
        values.append(rest.pop(name))
    if any(name in rest for name in names[:len(args)]):
        return None
    return values, args[len(names):], rest


def _temperature_call(core, name, args, kwargs):
    """A call of a function of the four temperatures: its numbers, converted where quantities
    are given, and the registry (None for plain numbers)."""
    split = _split(("h1", "h2", "c1", "c2"), args, kwargs)
    registry = _registry(split[0]) if split else None
    if registry is None:
        return None, core(*args, **kwargs)
    values, rest, keywords = split
    if "out" in keywords:
        raise TypeError(f"{name}: out= takes no quantities")
    magnitudes = _convert_temperatures(registry, ("h1", "h2", "c1", "c2"), values)
    return (registry, values), core(*magnitudes, *rest, **keywords)


def lmtd(*args, **kwargs):
    """kestrine.lmtd, with quantities: the LMTD as a difference of the first temperature's
    unit."""
    given, value = _temperature_call(_kestrine.lmtd, "lmtd", args, kwargs)
    if given is None:
        return value
    registry, temperatures = given
    return _result(registry, value, "temperature_difference",
                   _difference_unit(registry, _first_quantity(temperatures)))


def correction_factor(*args, **kwargs):
    """kestrine.correction_factor, with quantities: a plain number, as always."""
    return _temperature_call(_kestrine.correction_factor, "correction_factor", args, kwargs)[1]


def _first_quantity(values):
    return next(x for x in values if is_quantity(x))


class QuantityRating(tuple):
    """kestrine.Rating with quantities: h2, c2, duty, effectiveness, ntu, cr, lmtd, ft."""

    __slots__ = ()
    _fields = tuple(_RATING_QUANTITIES)

    def __new__(cls, values):
        return super().__new__(cls, values)

    def __getattr__(self, name):
        try:
            return self[self._fields.index(name)]
        except ValueError:
            raise AttributeError(name) from None

    def __repr__(self):
        inner = ", ".join(f"{n}={v!r}" for n, v in zip(self._fields, self))
        return f"QuantityRating({inner})"


def rate(*args, **kwargs):
    """kestrine.rate, with quantities: the outlets in h1's unit, the LMTD in its difference,
    the duty in the UA's unit times that difference."""
    names = ("h1", "c1", "ua", "ch", "cc")
    split = _split(names, args, kwargs)
    registry = _registry(split[0]) if split else None
    if registry is None:
        return _kestrine.rate(*args, **kwargs)
    inputs, rest, keywords = split
    if "out" in keywords:
        raise TypeError("rate: out= takes no quantities")
    kinds = ("temperature", "temperature", "ua", "ua", "ua")
    magnitudes = [_magnitude(registry, x, k, n) for x, k, n in zip(inputs, kinds, names)]
    rating = _kestrine.rate(*magnitudes, *rest, **keywords)
    ua = inputs[2]
    temperature = _first_quantity(inputs[:2]).units
    difference = _difference_unit(registry, registry.Quantity(0, temperature))
    units = {
        "temperature": temperature,
        "temperature_difference": difference,
        "duty": _reduced(registry, registry.Quantity(1, ua.units).units * difference),
    }
    return QuantityRating(
        _result(registry, value, q, units.get(q))
        for value, q in zip(rating, _RATING_QUANTITIES.values()))


class QuantitySolution:
    """kestrine.Solution with quantities: each field as an attribute; as_dict()."""

    def __init__(self, fields):
        self._values = dict(fields)
        for name, value in self._values.items():
            object.__setattr__(self, name, value)

    def as_dict(self):
        return dict(self._values)

    def __eq__(self, other):
        return isinstance(other, QuantitySolution) and self._values == other._values

    def __repr__(self):
        inner = ", ".join(f"{n}={v!r}" for n, v in self._values.items())
        return f"QuantitySolution({inner})"


_SOLVE_POSITIONAL = ("h1", "h2", "c1", "c2", "lmtd", "flow", "shells")
_SOLVE_QUANTITIES = {"h1": "temperature", "h2": "temperature", "c1": "temperature",
                     "c2": "temperature", "lmtd": "temperature_difference", "duty": "duty",
                     "ua": "ua", "u": "u"}


def solve(*args, **kwargs):
    """kestrine.solve, with quantities: temperatures in h1's unit (of the first temperature
    given), differences in its difference, duty and UA in their given units (the one not
    given in the other's over or times the difference), U as given, the area in UA / U."""
    if len(args) > len(_SOLVE_POSITIONAL):
        return _kestrine.solve(*args, **kwargs)  # the core says what is wrong
    named = dict(zip(_SOLVE_POSITIONAL, args))
    for name, value in kwargs.items():
        if name in named:
            return _kestrine.solve(*args, **kwargs)
        named[name] = value
    registry = _registry(named.get(n) for n in _SOLVE_QUANTITIES)
    if registry is None:
        return _kestrine.solve(*args, **kwargs)
    temperatures = [named.get(n) for n in ("h1", "h2", "c1", "c2")]
    if not any(is_quantity(t) for t in temperatures):
        import pint
        raise pint.DimensionalityError("dimensionless", "degC",
                                       extra_msg=": the temperatures are plain numbers")
    converted = dict(named)
    for name, quantity in _SOLVE_QUANTITIES.items():
        if name in named:
            converted[name] = _magnitude(registry, named[name], quantity, name)
    solution = _kestrine.solve(**converted)

    temperature = _first_quantity(temperatures).units
    difference = _difference_unit(registry, registry.Quantity(0, temperature))
    duty, ua, u = named.get("duty"), named.get("ua"), named.get("u")
    if duty is not None:
        duty_units = duty.units
        ua_units = _reduced(registry, duty_units / difference)
    elif ua is not None:
        ua_units = ua.units
        duty_units = _reduced(registry, ua_units * difference)
    else:
        duty_units = ua_units = None
    units = {"temperature": temperature, "temperature_difference": difference,
             "duty": duty_units, "ua": ua_units,
             "u": u.units if u is not None else None,
             "area": _reduced(registry, ua_units / u.units) if u is not None and ua_units
             else None}
    fields = solution.as_dict()
    return QuantitySolution(
        (name, value if isinstance(value, str) else _result(
            registry, value, _SOLUTION_QUANTITIES.get(name),
            units.get(_SOLUTION_QUANTITIES.get(name))))
        for name, value in fields.items())


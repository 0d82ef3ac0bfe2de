"""The settings of one call as the library's grelt_settings: each argument
checked against the library's rules, with a message that names it."""

import fractions
import numbers
import re

import numpy as np

from ._errors import GreltError
from ._library import Settings
from ._rules import rules

# A plain decimal number in ASCII digits (the plug-in, grelt and the preview
# read no others): optional sign, digits with at most one full stop,
# optional exponent.
_DECIMAL = re.compile(r"[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE]([+-]?[0-9]+))?\Z", re.ASCII)
_EXPONENT_LIMIT = 400  # beyond it no text is a persistence; the check stays cheap
_PERSISTENCE_STATUS = 10  # GRELT_ERROR_PERSISTENCE


def _rounded(value, bits):
    """value (a positive Fraction) rounded to bits significant bits, to
    nearest, ties to even."""
    exponent = value.numerator.bit_length() - value.denominator.bit_length()
    if fractions.Fraction(2) ** exponent > value:
        exponent -= 1
    unit = fractions.Fraction(2) ** (exponent - bits + 1)
    return round(value / unit) * unit


def read_decimal(text):
    """The double the plug-in makes of a decimal text in its settings file:
    the number rounded to the x87's extended format (64 bits), then to
    double; None when the text is no plain decimal number."""
    match = _DECIMAL.match(text)
    if not match or (match.group(1) and abs(int(match.group(1))) > _EXPONENT_LIMIT):
        return None
    value = fractions.Fraction(text)
    if value == 0:
        return 0.0
    magnitude = _rounded(_rounded(abs(value), 64), 53)
    return float(magnitude) if value > 0 else -float(magnitude)


def _integer(value, name, low, high):
    if isinstance(value, bool) or not isinstance(value, numbers.Integral):
        raise GreltError(f"{name} must be an integer from {low} to {high}, not {value!r}")
    if not low <= value <= high:
        raise GreltError(f"{name} must be from {low} to {high}, not {value}")
    return int(value)


def _persistence(value, library):
    """The persistence as a double: a real number as it is, a text as the
    plug-in reads it from its file; the library rounds it to single precision
    and refuses it outside 0.1 to 0.9."""
    if isinstance(value, str):
        number = read_decimal(value)
    elif isinstance(value, numbers.Real) and not isinstance(value, bool):
        number = float(value)
    else:
        number = None
    if number is None:
        raise GreltError(f"{library.message(_PERSISTENCE_STATUS)}, not {value!r}")
    return number


def call_settings(library, height=None, offset=None, scale=None, persistence=None, seed=None, seamless=False):
    """A grelt_settings of the arguments; None leaves a setting at the
    library's default (without a seed every call draws a fresh relief).
    GreltError naming the argument when one is not in its range."""
    limits = rules(library)
    settings = Settings()
    library.grelt_settings_defaults(settings)
    for name, value, low, high in (("height", height, limits.height_min, limits.height_max),
                                   ("offset", offset, limits.offset_min, limits.offset_max),
                                   ("scale", scale, limits.scale_min, limits.scale_max)):
        if value is not None:
            setattr(settings, name, _integer(value, name, low, high))
    if persistence is not None:
        settings.persistence = _persistence(persistence, library)
    if seed is not None:
        settings.seeded = 1
        settings.seed = _integer(seed, "seed", limits.seed_min, limits.seed_max) & 0xFFFFFFFF
    if not isinstance(seamless, (bool, np.bool_, numbers.Integral)) or seamless not in (0, 1):
        raise GreltError(f"seamless must be True or False, not {seamless!r}")
    settings.seamless = int(seamless)
    status = library.grelt_settings_check(settings)
    if status == _PERSISTENCE_STATUS:
        raise GreltError(f"{library.message(status)}, not {persistence!r}")
    if status != 0:
        raise GreltError(library.message(status))
    return settings

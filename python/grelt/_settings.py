"""The settings file of one call, written as grelt writes it.

Section [Setup] and one line per value given, in the order height, offset,
scale, persistence, seed, seamless; a value left out is not written, so the
plug-in takes its default. The plug-in reads reals with the decimal separator
of the user's locale, so the persistence goes without one (digits and a
decimal exponent: 0.65 is written 65E-2), and a seed above 2147483647 goes in
hexadecimal ($FFFFFFFF), which the plug-in reads as the same 32 bits.
"""

import numbers
import re
import struct

import numpy as np

from . import _rules
from ._errors import GreltError

# (key, minimum, maximum) of the integer settings
HEIGHT = (_rules.HEIGHT[0], *_rules.HEIGHT[2:])
OFFSET = (_rules.OFFSET[0], *_rules.OFFSET[2:])
SCALE = (_rules.SCALE[0], *_rules.SCALE[2:])
PERSISTENCE_KEY = _rules.PERSISTENCE[0]
SEED_KEY = _rules.SEED_KEY
SEAMLESS_KEY = _rules.SEAMLESS[0]
SEED_MIN = _rules.SEED_MIN
SEED_MAX = _rules.SEED_MAX
SECTION = _rules.SETUP_SECTION

# ASCII digits only: the plug-in, grelt and the preview read no others.
_DECIMAL = re.compile(r"([+-]?)([0-9]*)(?:\.([0-9]*))?(?:[eE]([+-]?[0-9]+))?\Z", re.ASCII)


def _single(value):
    """value rounded to single precision; an infinity beyond its range."""
    try:
        return struct.unpack("<f", struct.pack("<f", value))[0]
    except OverflowError:
        return float("inf") if value > 0 else float("-inf")


# The plug-in clamps to the singles nearest the decimal bounds 0.1 and 0.9.
PERSISTENCE_MIN = _rules.PERSISTENCE[2]
PERSISTENCE_MAX = _rules.PERSISTENCE[3]


def separator_free(decimal):
    """"0.65" -> "65E-2", "+1.5e3" -> "15E2"; None when the text is no plain
    decimal number (optional sign, digits with at most one full stop,
    optional exponent)."""
    match = _DECIMAL.match(decimal)
    if not match:
        return None
    sign, whole, fraction, exponent = match.groups()
    fraction = fraction or ""
    digits = whole + fraction
    if not digits:
        return None
    shift = -len(fraction)
    if exponent is not None:
        written = int(exponent)
        if not -400 <= written <= 400:
            return None
        shift += written
    # Zeros in front change nothing; zeros behind move into the exponent.
    stripped = digits.strip("0")
    if not stripped:
        digits, shift = "0", 0
    else:
        shift += len(digits) - len(digits.rstrip("0"))
        digits = stripped
    if not -400 <= shift <= 400:
        return None
    text = ("-" if sign == "-" else "") + digits
    return text + (f"E{shift}" if shift else "")


def _integer(value, name, low, high):
    if isinstance(value, bool) or not isinstance(value, numbers.Integral):
        raise GreltError(f"{name} must be an integer from {low} to {high}, not {value!r}")
    if not low <= value <= high:
        raise GreltError(f"{name} must be from {low} to {high}, not {value}")
    return int(value)


def persistence_text(value):
    """The persistence as decimal text with a full stop: a str is taken as
    written, a real number in its shortest form (repr). GreltError unless it
    is a plain decimal number whose single-precision value lies in 0.1 to
    0.9."""
    bad = f"persistence must be a number from 0.1 to 0.9, not {value!r}"
    if isinstance(value, str):
        text = value
    elif isinstance(value, numbers.Real) and not isinstance(value, bool):
        text = repr(float(value))
    else:
        raise GreltError(bad)
    if not text or separator_free(text) is None:
        raise GreltError(bad)
    stored = _single(float(text))
    if not PERSISTENCE_MIN <= stored <= PERSISTENCE_MAX:
        raise GreltError(bad)
    return text


def seed_bits(seed):
    """The 32 bits of a seed from -2147483648 to 4294967295."""
    return _integer(seed, "seed", SEED_MIN, SEED_MAX) & 0xFFFFFFFF


def _seed_text(bits):
    return str(bits) if bits <= 0x7FFFFFFF else f"${bits:08X}"


def settings_text(height=None, offset=None, scale=None, persistence=None, seed=None, seamless=False):
    """The settings file's content for one call, as grelt apply writes it for
    the same options. None leaves a setting out (the plug-in's default; for
    the seed, a fresh relief from the clock on every call)."""
    lines = [f"[{SECTION}]"]
    for value, (key, low, high) in ((height, HEIGHT), (offset, OFFSET), (scale, SCALE)):
        if value is not None:
            lines.append(f"{key}={_integer(value, key, low, high)}")
    if persistence is not None:
        lines.append(f"{PERSISTENCE_KEY}={separator_free(persistence_text(persistence))}")
    if seed is not None:
        lines.append(f"{SEED_KEY}={_seed_text(seed_bits(seed))}")
    if not isinstance(seamless, (bool, np.bool_, numbers.Integral)) or seamless not in (0, 1):
        raise GreltError(f"seamless must be True or False, not {seamless!r}")
    if seamless:
        lines.append(f"{SEAMLESS_KEY}=1")
    return "\n".join(lines) + "\n"

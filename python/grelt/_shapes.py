"""The stand-in host's four test surfaces, point for point.

The numbers are formed as grelt forms them: one double-precision operation at
a time, in the same order, with the C library's sin and cos (Python's math
module calls them; NumPy's own vectorised sin and cos may differ in the last
bit). Seam twins and pole points are bitwise copies of the point they repeat.
"""

import math

import numpy as np

from ._errors import GreltError
from ._grid import KINDS, GRID_MAX, GRID_MIN, kind_number, seam_originals

# Smallest U x V that still forms each shape: three distinct points around a
# joined direction (plus its seam copy), one ring between a sphere's poles.
MIN_SIZE = {"sphere": (4, 3), "torus": (4, 4), "sheet": (2, 2), "tube": (4, 2)}
DEFAULT_SIZE = {"sphere": (97, 49), "torus": (129, 49), "sheet": (97, 97), "tube": (97, 49)}

TORUS_MAJOR = 1.0
TORUS_MINOR = 0.4
TUBE_RADIUS = 0.6


def _turn(index, count):
    return 2.0 * math.pi * index / (count - 1)


def _sphere(u, v, nu, nv):
    if v == 0:
        return (0.0, 0.0, -1.0)
    if v == nv - 1:
        return (0.0, 0.0, 1.0)
    theta = _turn(u, nu)
    phi = math.pi * v / (nv - 1)
    return (math.sin(phi) * math.cos(theta), math.sin(phi) * math.sin(theta), -math.cos(phi))


def _torus(u, v, nu, nv):
    theta = _turn(u, nu)
    phi = _turn(v, nv)
    ring = TORUS_MAJOR + TORUS_MINOR * math.cos(phi)
    return (ring * math.cos(theta), ring * math.sin(theta), TORUS_MINOR * math.sin(phi))


def _sheet(u, v, nu, nv):
    step = 2.0 / (max(nu, nv) - 1)
    return ((u - (nu - 1) / 2.0) * step, (v - (nv - 1) / 2.0) * step, 0.0)


def _tube(u, v, nu, nv):
    theta = _turn(u, nu)
    return (TUBE_RADIUS * math.cos(theta), TUBE_RADIUS * math.sin(theta), -1.0 + 2.0 * v / (nv - 1))


_POINT = {"sphere": _sphere, "torus": _torus, "sheet": _sheet, "tube": _tube}


def check_shape_size(kind, nu, nv):
    """The kind's name; GreltError when nu x nv is no grid of that shape."""
    name = KINDS[kind_number(kind)]
    for count in (nu, nv):
        if isinstance(count, bool) or not isinstance(count, (int, np.integer)):
            raise GreltError(f"grid size must be integers, not {count!r}")
        if not GRID_MIN <= count <= GRID_MAX:
            raise GreltError(f"grid size {nu} x {nv} is outside {GRID_MIN} to {GRID_MAX} points each way")
    least_u, least_v = MIN_SIZE[name]
    if nu < least_u or nv < least_v:
        raise GreltError(f"a {name} needs at least {least_u} x {least_v} points, not {nu} x {nv}")
    return name


def shape(kind, nu, nv):
    """Points of grelt's built-in shape: a float64 array of shape (nu, nv, 3).

    kind is "sphere", "torus", "sheet" or "tube" (or 0 to 3); point [u][v] is
    the one grelt puts at Points[u][v].
    """
    name = check_shape_size(kind, nu, nv)
    nu, nv = int(nu), int(nv)
    point = _POINT[name]
    number = KINDS.index(name)
    originals = seam_originals(number, nu, nv)
    points = np.empty((nu, nv, 3), dtype=np.float64)
    for u in range(nu):
        for v in range(nv):
            if originals[u, v, 0] == u and originals[u, v, 1] == v:
                points[u, v] = point(u, v, nu, nv)
    # Then every twin as a copy of its original.
    points[:] = points[originals[..., 0], originals[..., 1]]
    return points

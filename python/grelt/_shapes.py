"""The stand-in host's four test surfaces, point for point, in NumPy.

Every number is formed as grelt forms it: one double-precision operation at
a time, in the same order. Only sin and cos need care: NumPy's vectorised
ones may differ from the C library's in the last bit, so the few distinct
angles (one per U and one per V) go through Python's math module, which
calls the C library, and NumPy only multiplies and adds them. Seam twins and
pole points are bitwise copies of the point they repeat.
"""

import math

import numpy as np

from . import _rules
from ._grid import KINDS, grid_counts, joined_u, joined_v, kind_number
from ._memory import grid_array

# Smallest and default U x V of each shape, as grelt has them.
MIN_SIZE = {name: least for name, (_, _, least) in _rules.SHAPES.items()}
DEFAULT_SIZE = {name: default for name, (_, default, _) in _rules.SHAPES.items()}

SPHERE_RADIUS = _rules.SPHERE_RADIUS
TORUS_MAJOR = _rules.TORUS_MAJOR
TORUS_MINOR = _rules.TORUS_MINOR
TUBE_RADIUS = _rules.TUBE_RADIUS


def _turns(count):
    """2 pi i / (count - 1) for i from 0 to count - 1, as grelt's Turn."""
    return 2.0 * math.pi * np.arange(count, dtype=np.float64) / (count - 1)


def _sin_cos(angles):
    return (np.fromiter(map(math.sin, angles.tolist()), np.float64, angles.size),
            np.fromiter(map(math.cos, angles.tolist()), np.float64, angles.size))


def _sphere(nu, nv):
    sin_theta, cos_theta = _sin_cos(_turns(nu))
    phi = math.pi * np.arange(nv, dtype=np.float64) / (nv - 1)
    sin_phi, cos_phi = _sin_cos(phi)
    points = grid_array(nu, nv)
    np.multiply(sin_phi[None, :], cos_theta[:, None], out=points[..., 0])
    np.multiply(sin_phi[None, :], sin_theta[:, None], out=points[..., 1])
    points[..., 2] = -cos_phi[None, :]
    points[:, 0] = (0.0, 0.0, -1.0)
    points[:, nv - 1] = (0.0, 0.0, 1.0)
    return points


def _torus(nu, nv):
    sin_theta, cos_theta = _sin_cos(_turns(nu))
    sin_phi, cos_phi = _sin_cos(_turns(nv))
    ring = TORUS_MAJOR + TORUS_MINOR * cos_phi
    points = grid_array(nu, nv)
    np.multiply(ring[None, :], cos_theta[:, None], out=points[..., 0])
    np.multiply(ring[None, :], sin_theta[:, None], out=points[..., 1])
    points[..., 2] = (TORUS_MINOR * sin_phi)[None, :]
    return points


def _sheet(nu, nv):
    step = 2.0 / (max(nu, nv) - 1)
    points = grid_array(nu, nv)
    points[..., 0] = ((np.arange(nu, dtype=np.float64) - (nu - 1) / 2.0) * step)[:, None]
    points[..., 1] = ((np.arange(nv, dtype=np.float64) - (nv - 1) / 2.0) * step)[None, :]
    points[..., 2] = 0.0
    return points


def _tube(nu, nv):
    sin_theta, cos_theta = _sin_cos(_turns(nu))
    points = grid_array(nu, nv)
    points[..., 0] = (TUBE_RADIUS * cos_theta)[:, None]
    points[..., 1] = (TUBE_RADIUS * sin_theta)[:, None]
    points[..., 2] = (-1.0 + 2.0 * np.arange(nv, dtype=np.float64) / (nv - 1))[None, :]
    return points


_POINTS = {"sphere": _sphere, "torus": _torus, "sheet": _sheet, "tube": _tube}


def check_shape_size(kind, nu, nv):
    """The kind's name; GreltError when nu x nv is no grid of that shape."""
    name = KINDS[kind_number(kind)]
    grid_counts(name, nu, nv)
    return name


def shape(kind, nu, nv):
    """Points of grelt's built-in shape: a float64 array of shape (nu, nv, 3).

    kind is "sphere", "torus", "sheet" or "tube" (or 0 to 3); point [u][v] is
    the one grelt puts at Points[u][v].
    """
    name = check_shape_size(kind, nu, nv)
    nu, nv = int(nu), int(nv)
    points = _POINTS[name](nu, nv)
    # Every twin as a copy of its original, as grelt copies them (the rule
    # of seam_originals, row by row).
    number = KINDS.index(name)
    if joined_u(number):
        points[nu - 1] = points[0]
    if joined_v(number):
        points[:, nv - 1] = points[:, 0]
    if number == 0:
        points[:, 0] = points[0, 0]
        points[:, nv - 1] = points[0, nv - 1]
    return points

"""Topology kinds, grid limits, and where a joined grid repeats its points."""

import numpy as np

from . import _rules
from ._errors import GreltError

# The record's Kind, 0 to 3, by name.
KINDS = tuple(name for name, _ in sorted(_rules.SHAPES.items(), key=lambda item: item[1][0]))
GRID_MIN = _rules.GRID_MIN
GRID_MAX = _rules.GRID_MAX


def kind_number(kind):
    """0 to 3 for a kind's name (any letter case) or number; GreltError else."""
    if isinstance(kind, str):
        if kind.lower() in KINDS:
            return KINDS.index(kind.lower())
    elif isinstance(kind, (int, np.integer)) and not isinstance(kind, bool) and 0 <= kind < len(KINDS):
        return int(kind)
    raise GreltError(f"kind must be one of {', '.join(KINDS)} (or 0 to 3), not {kind!r}")


def joined_u(kind):
    return kind in (0, 1, 3)


def joined_v(kind):
    return kind == 1


def seam_originals(kind, nu, nv):
    """For every grid point, the [u, v] of the point it repeats (int array
    (nu, nv, 2)): the first row for the last row of a joined direction, the
    pole point [0, v] for every point of a sphere's pole row, itself else."""
    u = np.repeat(np.arange(nu)[:, None], nv, axis=1)
    v = np.repeat(np.arange(nv)[None, :], nu, axis=0)
    if joined_u(kind):
        u = np.where(u == nu - 1, 0, u)
    if joined_v(kind):
        v = np.where(v == nv - 1, 0, v)
    if kind == 0:
        u = np.where((v == 0) | (v == nv - 1), 0, u)
    return np.stack([u, v], axis=-1)


def grid_counts(name, nu, nv):
    """nu, nv as ints; GreltError unless they are integers from GRID_MIN to
    GRID_MAX and at least the fewest points that form the kind named."""
    for count in (nu, nv):
        if isinstance(count, bool) or not isinstance(count, (int, np.integer)):
            raise GreltError(f"grid size must be integers, not {count!r}")
    if not (GRID_MIN <= nu <= GRID_MAX and GRID_MIN <= nv <= GRID_MAX):
        raise GreltError(f"grid size {nu} x {nv} is outside {GRID_MIN} to {GRID_MAX} points each way")
    least_u, least_v = _rules.SHAPES[name][2]
    if nu < least_u or nv < least_v:
        raise GreltError(f"a {name} needs at least {least_u} x {least_v} points, not {nu} x {nv}")
    return int(nu), int(nv)

"""Topology kinds, grid limits, and where a joined grid repeats its points."""

import numpy as np

from ._errors import GreltError

KINDS = ("sphere", "torus", "sheet", "tube")  # the record's Kind, 0 to 3
GRID_MIN = 2
GRID_MAX = 257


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

"""grelt's four test surfaces, one of each kind, as the library makes them."""

import numpy as np

from ._errors import GreltError
from ._library import current
from ._rules import grid_counts, kind_number


def shape(kind, nu, nv, library=None):
    """The points of grelt's shape of kind ("sphere", "torus", "sheet" or
    "tube", or 0 to 3) at nu x nv: a new float64 array (nu, nv, 3), point
    [u][v] the one grelt puts at Points[u][v], every seam twin and pole point
    a bitwise copy of the point it repeats."""
    number = kind_number(kind, library)
    nu, nv = grid_counts(number, nu, nv, library)
    points = np.empty((nu, nv, 3))
    lib = current(library)
    status = lib.grelt_shape_points(number, nu, nv, points.ctypes.data, *points.strides)
    if status != 0:
        raise GreltError(lib.message(status))
    return points

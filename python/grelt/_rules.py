"""What the library says a front end offers and accepts: the kinds and their
shapes' sizes, the grid limits, each setting's default and range, the seeds
and the start height; and the checks of a kind and a grid size made from
them, with messages that name the argument."""

import ctypes
import functools

import numpy as np

from ._errors import GreltError
from ._library import Rules, ShapeInfo, current


class Shape:
    """One kind's shape as the library describes it."""

    def __init__(self, info):
        self.name = info.name.decode()
        self.kind = info.kind
        self.default_size = (info.default_nu, info.default_nv)
        self.min_size = (info.min_nu, info.min_nv)
        self.radius, self.minor_radius = info.radius, info.minor_radius


@functools.lru_cache(maxsize=None)
def _rules_of(library):
    rules = Rules()
    library.grelt_rules_get(ctypes.byref(rules))
    shapes = []
    for kind in range(4):
        info = ShapeInfo()
        if library.grelt_shape_info_get(kind, ctypes.byref(info)) != 0:
            break
        shapes.append(Shape(info))
    return rules, tuple(shapes)


def rules(library=None):
    """The library's rules as a ctypes structure: grid_min, grid_max; the
    default, min and max of height, offset and scale; seamless_default;
    seed_min, seed_max, seed_drawn_max; start_height; persistence_default,
    persistence_min, persistence_max (the singles the relief uses, widened).
    Read it, do not change it: it is shared."""
    return _rules_of(current(library))[0]


def shapes(library=None):
    """The four shapes, by kind number: name, kind, default_size, min_size,
    radius, minor_radius."""
    return _rules_of(current(library))[1]


def kinds(library=None):
    """The kinds' names by number: ("sphere", "torus", "sheet", "tube")."""
    return tuple(shape.name for shape in shapes(library))


def kind_number(kind, library=None):
    """0 to 3 for a kind's name (any letter case) or number; GreltError else."""
    names = kinds(library)
    if isinstance(kind, str):
        if kind.lower() in names:
            return names.index(kind.lower())
    elif isinstance(kind, (int, np.integer)) and not isinstance(kind, bool) and 0 <= kind < len(names):
        return int(kind)
    raise GreltError(f"kind must be one of {', '.join(names)} (or 0 to {len(names) - 1}), not {kind!r}")


def grid_counts(kind, nu, nv, library=None):
    """nu, nv as ints; GreltError unless they are integers within the grid
    limits and at least the fewest points that form the kind (a number)."""
    for count in (nu, nv):
        if isinstance(count, bool) or not isinstance(count, (int, np.integer)):
            raise GreltError(f"grid size must be integers, not {count!r}")
    limits = rules(library)
    low, high = limits.grid_min, limits.grid_max
    if not (low <= nu <= high and low <= nv <= high):
        raise GreltError(f"grid size {nu} x {nv} is outside {low} to {high} points each way")
    shape = shapes(library)[kind]
    least_u, least_v = shape.min_size
    if nu < least_u or nv < least_v:
        raise GreltError(f"a {shape.name} needs at least {least_u} x {least_v} points, not {nu} x {nv}")
    return int(nu), int(nv)

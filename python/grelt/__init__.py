"""The grelt relief from Python, on the C library libgrelt-relief: grelt's
shapes, their meshes, and the relief of a grid of points made in the
caller's own arrays, on every core.

    import grelt
    points = grelt.shape("sphere", 97, 49)
    moved = grelt.apply(points, "sphere", height=24, scale=4, persistence=0.5, seed=7)
    grid = grelt.mesh("sphere", 97, 49)        # faces, triangles, UVs, vertex map
    vertices = grid.vertex_positions(moved)

shape and apply give the same bits as grelt apply ... --save-record for the
same call. The kinds, sizes and settings' ranges are the library's: KINDS,
GRID_MIN, GRID_MAX, MIN_SIZE, DEFAULT_SIZE and START_HEIGHT are read from it
when first asked for.
"""

from ._apply import apply
from ._errors import GreltError, LibraryError
from ._library import find_library, library_places, load_library
from ._mesh import GridMesh, mesh, seam_originals
from ._rules import kinds as _kinds, rules, shapes as _shape_values
from ._shapes import shape

try:
    from ._build import VERSION as __version__
except ImportError:  # the sources themselves, not a build's or an install's copy
    __version__ = "unknown"

# The name of earlier versions, which called the plug-in.
PluginError = LibraryError


def __getattr__(name):
    # The constants come from the library, loaded at the first that is asked.
    if name == "KINDS":
        return _kinds()
    if name in ("GRID_MIN", "GRID_MAX", "START_HEIGHT"):
        return getattr(rules(), {"START_HEIGHT": "start_height"}.get(name, name.lower()))
    if name in ("MIN_SIZE", "DEFAULT_SIZE"):
        return {shape.name: getattr(shape, name.lower()) for shape in _shape_values()}
    raise AttributeError(f"module 'grelt' has no attribute {name!r}")


__all__ = [
    "apply", "shape", "mesh", "GridMesh", "seam_originals", "rules", "find_library", "library_places", "load_library",
    "GreltError", "LibraryError", "PluginError", "KINDS", "GRID_MIN", "GRID_MAX", "MIN_SIZE", "DEFAULT_SIZE",
    "START_HEIGHT", "__version__",
]

"""The grelt plug-in from Python: the stand-in host's shapes, their meshes,
and the relief applied to a grid of points through the very library a host
loads.

    import grelt
    points = grelt.shape("sphere", 97, 49)
    moved = grelt.apply(points, "sphere", height=24, scale=4, persistence=0.5, seed=7)
    grid = grelt.mesh("sphere", 97, 49)        # faces, triangles, UVs, vertex map
    vertices = grid.vertex_positions(moved)

shape and apply give the same bits as grelt apply ... --save-record for the
same call.
"""

from ._apply import apply
from ._errors import GreltError, PluginError
from ._grid import GRID_MAX, GRID_MIN, KINDS, seam_originals
from ._mesh import GridMesh, mesh
from ._plugin import find_plugin, load_plugin
from ._rules import VERSION as __version__
from ._settings import settings_text
from ._shapes import DEFAULT_SIZE, MIN_SIZE, shape

__all__ = [
    "apply", "shape", "mesh", "GridMesh", "settings_text", "find_plugin", "load_plugin", "seam_originals",
    "GreltError", "PluginError", "KINDS", "GRID_MIN", "GRID_MAX", "MIN_SIZE", "DEFAULT_SIZE", "__version__",
]

"""One call of the plug-in on a grid of points, made as grelt makes it."""

import ctypes

import numpy as np

from ._call import channel
from ._errors import GreltError
from ._grid import GRID_MAX, GRID_MIN, KINDS, grid_counts, kind_number
from ._plugin import CALL_LOCK, load_plugin
from ._record import build_record, read_points
from ._settings import settings_text


def _not_masked(array, name):
    if isinstance(array, np.ma.MaskedArray):
        raise GreltError(f"{name} must not be a masked array: fill it (np.ma.filled) and leave the masked "
                         "points out with enabled=")


def _checked_points(points, name):
    _not_masked(points, "points")
    if not isinstance(points, np.ndarray):
        try:
            points = np.asarray(points, dtype=np.float64)
        except (TypeError, ValueError) as error:
            raise GreltError(f"points must be an array of shape (nu, nv, 3): {error}") from None
    if points.dtype not in (np.float64, np.float32):
        raise GreltError(f"points must be float64 or float32, not {points.dtype}")
    if points.ndim != 3 or points.shape[2] != 3:
        raise GreltError(f"points must have shape (nu, nv, 3), not {points.shape}")
    nu, nv = points.shape[:2]
    if not (GRID_MIN <= nu <= GRID_MAX and GRID_MIN <= nv <= GRID_MAX):
        raise GreltError(f"grid size {nu} x {nv} is outside {GRID_MIN} to {GRID_MAX} points each way")
    grid_counts(name, nu, nv)
    # One test over the whole array; the point-by-point look only to say where.
    if not (np.isfinite(points.min()) and np.isfinite(points.max())):
        finite = np.isfinite(points).all(axis=2)
        u, v = np.argwhere(~finite)[0]
        raise GreltError(
            f"points must be finite: {np.count_nonzero(~finite)} are not, the first at [{u}, {v}]"
        )
    return points


def _checked_flags(flags, name, shape, default):
    if flags is None:
        return default
    _not_masked(flags, name)
    flags = np.asarray(flags)
    if flags.dtype != np.bool_ and not np.issubdtype(flags.dtype, np.integer):
        raise GreltError(f"{name} must be an array of booleans or integers, not {flags.dtype}")
    if flags.shape != shape:
        raise GreltError(f"{name} must have shape {shape}, as the points, not {flags.shape}")
    return flags != 0


def apply(points, kind, enabled=None, height=None, offset=None, scale=None, persistence=None, seed=None,
          seamless=False, plugin=None, locked=None):
    """The points moved by one call of the plug-in, as a new float64 array.

    points: array (nu, nv, 3) of float64 or float32, nu and nv from 2 to 257
        and at least the kind's fewest (MIN_SIZE), all finite; point [u][v]
        goes to the record's Points[u][v]. Masked arrays are refused.
    kind: "sphere", "torus", "sheet" or "tube" (or 0 to 3): which grid edges
        are joined.
    enabled, locked: arrays (nu, nv) of flags (booleans or integers; non-zero
        sets the flag); a point moves when it is enabled and not locked.
        By default every point is enabled and none locked. The flags go to the
        record exactly as given: on a closed shape, flag a seam twin or pole
        point as its original (see seam_originals) to keep the shape closed.
    height: 0 to 128 (plug-in default 2), offset: -128 to 128 (default 0), in
        1/128 of a coordinate unit; scale: 1 to 20 (default 2), the noise
        period in grid steps; persistence: 0.1 to 0.9 (default 0.65), a number
        or its decimal text with a full stop and ASCII digits. None leaves a
        setting to the plug-in's default.
    seed: -2147483648 to 4294967295; the same seed, settings and grid give the
        same relief, bit for bit. None: a fresh relief from the clock.
    seamless: the noise wraps around the seams and settles at a sphere's poles.
    plugin: the library's path; by default GRELT_PLUGIN, then beside this
        package, then the installed library folder.

    Raises GreltError (a ValueError) for bad input, PluginError when the
    plug-in cannot be found or loaded.
    """
    number = kind_number(kind)
    points = _checked_points(points, KINDS[number])
    shape = points.shape[:2]
    enabled = _checked_flags(enabled, "enabled", shape, True)
    locked = _checked_flags(locked, "locked", shape, False)
    text = settings_text(height, offset, scale, persistence, seed, seamless)
    loaded = load_plugin(plugin)

    with CALL_LOCK:
        call = channel()
        call.write_settings(text)
        build_record(number, points, enabled, locked, call.record)
        loaded.exec_entry(ctypes.byref(call.context), ctypes.addressof(call.record))
        return read_points(call.record)

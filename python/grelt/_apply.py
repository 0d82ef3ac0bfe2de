"""The relief of a grid of points: one call of the library on the caller's
arrays where they lie, nothing copied that the library can read as it is."""

import ctypes
import numbers

import numpy as np

from . import _library
from ._errors import GreltError
from ._library import Grid, Output, current
from ._rules import grid_counts, kind_number
from ._settings import call_settings

_THREADS_MAX = 2 ** 31 - 1


def _not_masked(array, name):
    if isinstance(array, np.ma.MaskedArray):
        raise GreltError(f"{name} must not be a masked array: fill it (np.ma.filled) and leave the masked "
                         "points out with enabled=")


def _points(points):
    """points as a float64 array the library reads where it lies (float32 or
    another byte order as a float64 copy)."""
    _not_masked(points, "points")
    if not isinstance(points, np.ndarray):
        try:
            points = np.asarray(points, dtype=np.float64)
        except (TypeError, ValueError) as error:
            raise GreltError(f"points must be an array of shape (nu, nv, 3): {error}") from None
    if points.dtype.type not in (np.float64, np.float32):
        raise GreltError(f"points must be float64 or float32, not {points.dtype}")
    if points.ndim != 3 or points.shape[2] != 3:
        raise GreltError(f"points must have shape (nu, nv, 3), not {points.shape}")
    if points.dtype != np.float64 or not points.dtype.isnative:
        points = points.astype(np.float64)
    return points


def _flags(flags, name, shape):
    """flags as an array of one byte per point (non-zero sets the flag), or
    None when not given."""
    if flags is None:
        return None
    _not_masked(flags, name)
    flags = np.asarray(flags)
    if flags.dtype != np.bool_ and not np.issubdtype(flags.dtype, np.integer):
        raise GreltError(f"{name} must be an array of booleans or integers, not {flags.dtype}")
    if flags.shape != shape:
        raise GreltError(f"{name} must have shape {shape}, as the points, not {flags.shape}")
    return flags if flags.itemsize == 1 else flags != 0


def _out(out, shape):
    if out is None:
        return np.empty(shape)
    if not isinstance(out, np.ndarray) or out.dtype != np.float64 or not out.dtype.isnative \
            or out.shape != shape or not out.flags.writeable:
        described = (f"a {'writable' if out.flags.writeable else 'read-only'} {out.dtype} array of shape "
                     f"{out.shape}" if isinstance(out, np.ndarray) else repr(type(out)))
        raise GreltError(f"out must be a writable float64 array of shape {shape}, as the points, not {described}")
    return out


def _threads(threads):
    if isinstance(threads, bool) or not isinstance(threads, numbers.Integral) or not 0 <= threads <= _THREADS_MAX:
        raise GreltError(f"threads must be 0 (every core) or a count from 1, not {threads!r}")
    return int(threads)


def _refused(lib, status, points, out):
    """The GreltError for a status grelt_relief returned."""
    if status == _library.ERROR_POINT_NOT_FINITE:
        finite = np.isfinite(points).all(axis=2)
        u, v = np.argwhere(~finite)[0]
        return GreltError(f"points must be finite: {np.count_nonzero(~finite)} are not, the first at [{u}, {v}]")
    if status == _library.ERROR_OVERLAP:
        return GreltError("out shares memory with points or a flag array without being points itself: pass "
                          "out=points for the relief in place, or an array of its own")
    if status == _library.ERROR_STRIDE:
        return GreltError(f"{lib.message(status)} (strides: points {points.strides}, out {out.strides})")
    return GreltError(lib.message(status))


def apply(points, kind, enabled=None, height=None, offset=None, scale=None, persistence=None, seed=None,
          seamless=False, library=None, locked=None, *, out=None, threads=0):
    """The points given the relief: float64 (nu, nv, 3), in out when given.

    points: array (nu, nv, 3) of float64 (read where it lies, any layout) or
        float32, nu and nv from 2 to 257 and at least the kind's fewest
        (MIN_SIZE), all finite. Masked arrays are refused.
    kind: "sphere", "torus", "sheet" or "tube" (or 0 to 3): which grid edges
        are joined.
    enabled, locked: arrays (nu, nv) of flags (booleans or integers; non-zero
        sets the flag); a point moves when it is enabled and not locked.
        By default every point is enabled and none locked. The flags are
        taken as given: on a closed shape, flag a seam twin or pole point as
        its original (see seam_originals) to keep the shape closed.
    height: 0 to 128 (default 2), offset: -128 to 128 (default 0), in 1/128
        of a coordinate unit; scale: 1 to 20 (default 2), the noise period in
        grid steps; persistence: 0.1 to 0.9 (default 0.65), a number, or its
        decimal text with a full stop and ASCII digits, read as the plug-in
        reads its settings file. None leaves a setting at its default.
    seed: -2147483648 to 4294967295; the same seed, settings and grid give the
        same relief, bit for bit. None: a fresh relief from the clock.
    seamless: the noise wraps around the seams and settles at a sphere's poles.
    library: the library's path; by default the one load_library loaded, or
        GRELT_LIBRARY, then the places library_places() lists.
    out: a writable float64 array (nu, nv, 3) to write the result to, any
        layout; out=points makes the relief in place (points that do not move
        are then not written). Any other overlap with points or a flag array
        is refused. Without it a new array is returned.
    threads: 0 (the default) uses every core the process may run on, 1 the
        calling thread alone, n at most n threads; the bits are the same.

    Raises GreltError (a ValueError) for bad input, with nothing written;
    LibraryError when the library cannot be found or loaded.
    """
    lib = current(library)
    number = kind_number(kind, lib)
    points = _points(points)
    nu, nv = grid_counts(number, *points.shape[:2], lib)
    settings = call_settings(lib, height, offset, scale, persistence, seed, seamless)
    count = _threads(threads)
    enabled = _flags(enabled, "enabled", (nu, nv))
    locked = _flags(locked, "locked", (nu, nv))
    out = _out(out, points.shape)

    grid = Grid(number, nu, nv, 0, points.ctypes.data, *points.strides)
    if enabled is not None:
        grid.enabled, (grid.enabled_stride_u, grid.enabled_stride_v) = enabled.ctypes.data, enabled.strides
    if locked is not None:
        grid.locked, (grid.locked_stride_u, grid.locked_stride_v) = locked.ctypes.data, locked.strides
    written = Output(out.ctypes.data, *out.strides)
    status = lib.grelt_relief(ctypes.byref(grid), ctypes.byref(settings), count, ctypes.byref(written))
    if status != _library.OK:
        raise _refused(lib, status, points, out)
    return out

"""The host's surface-grid record, laid out to the byte.

3302882 bytes, little-endian: Kind at 0, NumU at 4, NumV at 8, the points
(257 x 257 x three doubles, [u][v] at 432 + 6168 u + 24 v), then, after the
host's own bytes, Enabled and Locked (257 x 257 bytes each, [u][v] at
3170784 + 257 u + v and 3236833 + 257 u + v). Only the NumU x NumV corner of
each array is used; the rest stays zero, as grelt leaves it.
"""

import struct

import numpy as np

from ._grid import GRID_MAX

RECORD_SIZE = 3302882
POINTS_AT = 432
ENABLED_AT = 3170784
LOCKED_AT = 3236833


def _views(record):
    points = np.frombuffer(record, dtype="<f8", count=GRID_MAX * GRID_MAX * 3, offset=POINTS_AT)
    enabled = np.frombuffer(record, dtype=np.uint8, count=GRID_MAX * GRID_MAX, offset=ENABLED_AT)
    locked = np.frombuffer(record, dtype=np.uint8, count=GRID_MAX * GRID_MAX, offset=LOCKED_AT)
    return (points.reshape(GRID_MAX, GRID_MAX, 3), enabled.reshape(GRID_MAX, GRID_MAX),
            locked.reshape(GRID_MAX, GRID_MAX))


def build_record(kind, points, enabled, locked, record=None):
    """A zero-filled record (or record, a writable buffer of RECORD_SIZE bytes,
    zero-filled by the caller) holding kind (0 to 3), points (nu, nv, 3) and
    the two flag grids (nu, nv), each as 0 or 1."""
    nu, nv = points.shape[:2]
    if record is None:
        record = bytearray(RECORD_SIZE)
    struct.pack_into("<Bxxxii", record, 0, kind, nu, nv)
    all_points, all_enabled, all_locked = _views(record)
    all_points[:nu, :nv] = points
    all_enabled[:nu, :nv] = enabled
    all_locked[:nu, :nv] = locked
    return record


def read_points(record):
    """The corner of the record's points, as a new float64 array (nu, nv, 3)."""
    _, nu, nv = struct.unpack_from("<Bxxxii", record, 0)
    return _views(record)[0][:nu, :nv].astype(np.float64, copy=True)

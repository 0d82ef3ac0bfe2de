"""The host's surface-grid record, laid out to the byte as the generated
rules give it: Kind, NumU and NumV, the points (GRID_MAX x GRID_MAX x three
doubles, [u][v] at POINTS_AT + 24 (GRID_MAX u + v)), then, after the host's
own bytes, Enabled and Locked (GRID_MAX x GRID_MAX bytes each). Only the
NumU x NumV corner of each array is used.
"""

import struct

import numpy as np

from . import _rules
from ._grid import GRID_MAX
from ._memory import grid_array

RECORD_SIZE = _rules.RECORD_SIZE
POINTS_AT = _rules.POINTS_AT
ENABLED_AT = _rules.ENABLED_AT
LOCKED_AT = _rules.LOCKED_AT
_HEADER = struct.Struct("<B")
_COUNTS = struct.Struct("<ii")


def _views(record):
    points = np.frombuffer(record, dtype="<f8", count=GRID_MAX * GRID_MAX * 3, offset=POINTS_AT)
    enabled = np.frombuffer(record, dtype=np.uint8, count=GRID_MAX * GRID_MAX, offset=ENABLED_AT)
    locked = np.frombuffer(record, dtype=np.uint8, count=GRID_MAX * GRID_MAX, offset=LOCKED_AT)
    return (points.reshape(GRID_MAX, GRID_MAX, 3), enabled.reshape(GRID_MAX, GRID_MAX),
            locked.reshape(GRID_MAX, GRID_MAX))


def _write_header(record, kind, nu, nv):
    _HEADER.pack_into(record, _rules.KIND_AT, kind)
    _COUNTS.pack_into(record, _rules.NUMU_AT, nu, nv)
    assert _rules.NUMV_AT == _rules.NUMU_AT + 4


def build_record(kind, points, enabled, locked, record=None):
    """A zero-filled record (or record, a writable buffer of RECORD_SIZE bytes)
    holding kind (0 to 3), points (nu, nv, 3) and the two flag grids (nu, nv),
    each as 0 or 1. Of a given record only Kind, NumU, NumV and the corners
    are written: the plug-in reads nothing else."""
    nu, nv = points.shape[:2]
    if record is None:
        record = bytearray(RECORD_SIZE)
    _write_header(record, kind, nu, nv)
    all_points, all_enabled, all_locked = _views(record)
    all_points[:nu, :nv] = points
    all_enabled[:nu, :nv] = enabled
    all_locked[:nu, :nv] = locked
    return record


def read_points(record):
    """The corner of the record's points, as a new float64 array (nu, nv, 3)."""
    nu, nv = _COUNTS.unpack_from(record, _rules.NUMU_AT)
    points = grid_array(nu, nv)
    points[...] = _views(record)[0][:nu, :nv]
    return points

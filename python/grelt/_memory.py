"""Memory for the arrays shape and apply hand back, recycled.

A fresh array of a whole grid is 1.5 MB; where the C library hands such
blocks back to the system on free, every call meets its pages again as page
faults, which on a virtual machine can cost the plug-in's whole call twice
over. So the arrays come from a few buffers kept for the process: a buffer is
handed out again only when nothing but this pool refers to it (every array
and view made from it holds a reference), else a new array is made."""

import sys
import threading

import numpy as np

from ._grid import GRID_MAX

_BUFFER_SIZE = GRID_MAX * GRID_MAX * 3 * 8
_KEPT = 4
_buffers = []
_lock = threading.Lock()


# The references to a buffer nothing else holds, seen from the loop below:
# the pool's list, the loop's variable and getrefcount's argument.
_UNUSED = 3


def grid_array(nu, nv):
    """An uninitialised float64 array (nu, nv, 3), C-ordered and writable."""
    count = nu * nv * 3
    if count * 8 > _BUFFER_SIZE:
        return np.empty((nu, nv, 3))
    with _lock:
        for buffer in _buffers:
            if sys.getrefcount(buffer) == _UNUSED:
                return np.frombuffer(buffer, dtype=np.float64, count=count).reshape(nu, nv, 3)
        if len(_buffers) < _KEPT:
            _buffers.append(bytearray(_BUFFER_SIZE))
            return np.frombuffer(_buffers[-1], dtype=np.float64, count=count).reshape(nu, nv, 3)
    return np.empty((nu, nv, 3))

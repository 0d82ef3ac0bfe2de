"""What the module's tests share: the built stand-in host and plug-in (named
by CTest through the environment), grelt's own saved records read through
the library's layout of the host's record, and a bitwise comparison."""

import ctypes
import os
import subprocess

import numpy as np
import pytest

import grelt
from grelt import _library


def _built(variable):
    path = os.environ.get(variable, "")
    if not path:
        pytest.fail(f"{variable} is not set: run these tests through CTest")
    return path


@pytest.fixture(scope="session")
def host():
    return _built("GRELT_TEST_HOST")


@pytest.fixture(scope="session")
def plugin():
    return _built("GRELT_TEST_PLUGIN")


@pytest.fixture(scope="session")
def library():
    return _built("GRELT_TEST_LIBRARY")


@pytest.fixture(autouse=True)
def no_library_variable(monkeypatch):
    # The lookup order is under test: nothing from the caller's environment.
    monkeypatch.delenv("GRELT_LIBRARY", raising=False)
    monkeypatch.delenv("GRELT_PLUGIN", raising=False)


def host_env():
    env = dict(os.environ)
    env.pop("GRELT_PLUGIN", None)
    return env


class Record:
    """A host's record as bytes, its arrays laid out as the library reads
    them (grelt_grid_record): kind, nu, nv, points (nu, nv, 3), enabled and
    locked (nu, nv)."""

    def __init__(self, data):
        self.data = ctypes.create_string_buffer(bytes(data), len(data))
        grid = _library.Grid()
        grelt.load_library().grelt_grid_record(ctypes.byref(grid), self.data)
        base = ctypes.addressof(self.data)
        self.kind, self.nu, self.nv = grid.kind, grid.nu, grid.nv

        def view(address, dtype, shape, strides):
            return np.ndarray(shape, dtype, buffer=self.data, offset=address - base, strides=strides)

        self.points = view(grid.points, np.float64, (self.nu, self.nv, 3),
                           (grid.points_stride_u, grid.points_stride_v, grid.points_stride_xyz))
        self.enabled = view(grid.enabled, np.uint8, (self.nu, self.nv), (grid.enabled_stride_u, grid.enabled_stride_v))
        self.locked = view(grid.locked, np.uint8, (self.nu, self.nv), (grid.locked_stride_u, grid.locked_stride_v))


@pytest.fixture
def saved_record(host, plugin, tmp_path):
    """grelt apply SHAPE --size UxV WORDS... --save-record: the saved Record."""

    def run(shape, nu, nv, *words):
        path = tmp_path / f"{shape}-{nu}x{nv}.rec"
        if path.exists():
            path.unlink()
        command = [host, "apply", shape, "--size", f"{nu}x{nv}", "--plugin", plugin, *words,
                   "--save-record", str(path)]
        done = subprocess.run(command, capture_output=True, text=True, env=host_env(), check=False)
        assert done.returncode == 0, done.stderr
        return Record(path.read_bytes())

    return run


def same_bits(a, b):
    """Equal bit for bit: -0.0 differs from 0.0, a NaN equals only itself."""
    a = np.ascontiguousarray(a, dtype=np.float64)
    b = np.ascontiguousarray(b, dtype=np.float64)
    return a.shape == b.shape and bool((a.view(np.uint64) == b.view(np.uint64)).all())


def rect_mask(nu, nv, rects, kind=None):
    """Flags set on the inclusive rectangles (u0, u1, v0, v1); with a kind,
    also on every seam twin and pole copy of each point covered, as grelt
    flags its built-in shapes."""
    mask = np.zeros((nu, nv), dtype=bool)
    for u0, u1, v0, v1 in rects:
        mask[u0:u1 + 1, v0:v1 + 1] = True
    if kind is not None:
        originals = grelt.seam_originals(kind, nu, nv)
        covered = np.zeros((nu, nv), dtype=bool)
        covered[originals[mask][:, 0], originals[mask][:, 1]] = True
        mask |= covered[originals[..., 0], originals[..., 1]]
    return mask

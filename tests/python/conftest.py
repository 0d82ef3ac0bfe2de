"""What the module's tests share: the built stand-in host and plug-in (named
by CTest through the environment), grelt's own saved records, and a bitwise
comparison."""

import os
import subprocess

import numpy as np
import pytest

import grelt
from grelt import _record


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


@pytest.fixture(autouse=True)
def no_plugin_variable(monkeypatch):
    # The lookup order is under test: nothing from the caller's environment.
    monkeypatch.delenv("GRELT_PLUGIN", raising=False)


def host_env():
    env = dict(os.environ)
    env.pop("GRELT_PLUGIN", None)
    return env


@pytest.fixture
def saved_record(host, plugin, tmp_path):
    """grelt apply SHAPE --size UxV WORDS... --save-record: the record's bytes."""

    def run(shape, nu, nv, *words):
        path = tmp_path / f"{shape}-{nu}x{nv}.rec"
        if path.exists():
            path.unlink()
        command = [host, "apply", shape, "--size", f"{nu}x{nv}", "--plugin", plugin, *words,
                   "--save-record", str(path)]
        done = subprocess.run(command, capture_output=True, text=True, env=host_env(), check=False)
        assert done.returncode == 0, done.stderr
        record = path.read_bytes()
        assert len(record) == _record.RECORD_SIZE
        return record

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
        originals = grelt.seam_originals(grelt.KINDS.index(kind), nu, nv)
        covered = np.zeros((nu, nv), dtype=bool)
        covered[originals[mask][:, 0], originals[mask][:, 1]] = True
        mask |= covered[originals[..., 0], originals[..., 1]]
    return mask

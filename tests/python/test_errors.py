"""Bad input gets a clear exception that names the argument, with nothing
written, and a library that cannot be found or loaded gets one too; nothing
crashes."""

import os
import shutil
import subprocess
import sys

import numpy as np
import pytest

import grelt
from conftest import same_bits

SPHERE = grelt.shape("sphere", 9, 5)
NAN_AT = SPHERE.copy()
NAN_AT[3, 2, 1] = np.nan
INF_AT = SPHERE.copy()
INF_AT[0, 0, 2] = -np.inf

# (what is passed to apply, the message expected in part)
BAD_APPLY = [
    (dict(points=np.zeros((1, 5, 3)), kind="sheet"), "grid size 1 x 5 is outside 2 to 257"),
    (dict(points=np.zeros((258, 2, 3)), kind="sheet"), "grid size 258 x 2 is outside 2 to 257"),
    (dict(points=np.zeros((4, 4)), kind="sheet"), "shape (nu, nv, 3), not (4, 4)"),
    (dict(points=np.zeros((4, 4, 2)), kind="sheet"), "shape (nu, nv, 3), not (4, 4, 2)"),
    (dict(points=np.zeros((4, 4, 3), dtype=np.int32), kind="sheet"), "float64 or float32, not int32"),
    (dict(points=np.zeros((4, 4, 3), dtype=np.longdouble), kind="sheet"), "float64 or float32, not float128"),
    (dict(points=[[1, 2], [3]], kind="sheet"), "points must be an array of shape (nu, nv, 3)"),
    (dict(points=NAN_AT, kind="sphere"), "points must be finite: 1 are not, the first at [3, 2]"),
    (dict(points=INF_AT, kind="sphere"), "the first at [0, 0]"),
    (dict(points=SPHERE, kind="cube"), "kind must be one of sphere, torus, sheet, tube"),
    (dict(points=SPHERE, kind=4), "kind must be one of"),
    (dict(points=SPHERE, kind="sphere", enabled=np.ones((5, 9), dtype=bool)), "enabled must have shape (9, 5)"),
    (dict(points=SPHERE, kind="sphere", locked=np.ones((9, 5), dtype=float)), "locked must be an array of booleans or integers"),
    (dict(points=SPHERE, kind="sphere", height=129), "height must be from 0 to 128, not 129"),
    (dict(points=SPHERE, kind="sphere", height=2.0), "height must be an integer from 0 to 128, not 2.0"),
    (dict(points=SPHERE, kind="sphere", offset=-129), "offset must be from -128 to 128, not -129"),
    (dict(points=SPHERE, kind="sphere", scale=0), "scale must be from 1 to 20, not 0"),
    (dict(points=SPHERE, kind="sphere", scale=True), "scale must be an integer from 1 to 20, not True"),
    (dict(points=SPHERE, kind="sphere", persistence=0.95), "persistence must be a number from 0.1 to 0.9, not 0.95"),
    (dict(points=SPHERE, kind="sphere", persistence=float("nan")), "persistence must be"),
    (dict(points=SPHERE, kind="sphere", persistence="1e-999999999"), "persistence must be"),
    (dict(points=SPHERE, kind="sphere", persistence=0.0999), "persistence must be"),
    (dict(points=SPHERE, kind="sphere", persistence="0,5"), "persistence must be"),
    (dict(points=SPHERE, kind="sphere", persistence="nan"), "persistence must be"),
    (dict(points=SPHERE, kind="sphere", persistence=float("inf")), "persistence must be"),
    (dict(points=SPHERE, kind="sphere", persistence=1e300), "persistence must be"),
    (dict(points=SPHERE, kind="sphere", seed=4294967296), "seed must be from -2147483648 to 4294967295"),
    (dict(points=SPHERE, kind="sphere", seed=-2147483649), "seed must be from"),
    (dict(points=SPHERE, kind="sphere", seed="7"), "seed must be an integer"),
    (dict(points=SPHERE, kind="sphere", seamless=2), "seamless must be True or False"),
    (dict(points=SPHERE, kind="sphere", threads=-1), "threads must be 0 (every core) or a count from 1, not -1"),
    (dict(points=SPHERE, kind="sphere", threads=1.5), "threads must be"),
    # Outputs: the shape and type of the points, writable, no partial overlap.
    (dict(points=SPHERE, kind="sphere", out=np.empty((9, 5, 3), dtype=np.float32)),
     "out must be a writable float64 array of shape (9, 5, 3)"),
    (dict(points=SPHERE, kind="sphere", out=np.empty((5, 9, 3))), "out must be a writable float64 array"),
    (dict(points=SPHERE, kind="sphere", out=[0.0]), "out must be a writable float64 array"),
    (dict(points=SPHERE, kind="sphere", out=np.broadcast_to(0.0, (9, 5, 3))), "not a read-only float64 array"),
    (dict(points=SPHERE, kind="sphere", out=SPHERE[::-1]), "out shares memory with points"),
    (dict(points=SPHERE.copy(), kind="sphere", out=np.lib.stride_tricks.as_strided(
        np.empty(3), (9, 5, 3), (0, 0, 8))), "strides: points"),
    # Digits of other scripts: the plug-in, grelt and the preview read ASCII alone.
    (dict(points=SPHERE, kind="sphere", persistence="\u0660.\u0665"), "persistence must be"),
    (dict(points=SPHERE, kind="sphere", persistence="0.\uff15"), "persistence must be"),
    (dict(points=SPHERE, kind="sphere", persistence="5e-\u0661"), "persistence must be"),
    # Points that cannot be the kind asked.
    (dict(points=grelt.shape("sheet", 3, 3), kind="sphere"), "a sphere needs at least 4 x 3 points, not 3 x 3"),
    (dict(points=grelt.shape("sheet", 4, 3), kind="torus"), "a torus needs at least 4 x 4 points"),
    # A masked array: its masked values are no points.
    (dict(points=np.ma.masked_invalid(NAN_AT), kind="sphere"), "points must not be a masked array"),
    (dict(points=SPHERE, kind="sphere", enabled=np.ma.masked_equal(np.ones((9, 5)), 0)),
     "enabled must not be a masked array"),
]


@pytest.mark.parametrize("arguments,message", BAD_APPLY, ids=[m for _, m in BAD_APPLY])
def test_bad_apply_input_is_refused_with_nothing_written(arguments, message):
    out = arguments.get("out")
    before = out.copy() if isinstance(out, np.ndarray) else None
    with pytest.raises(grelt.GreltError) as caught:
        grelt.apply(**arguments)
    assert message in str(caught.value)
    assert isinstance(caught.value, ValueError)
    if before is not None:
        assert same_bits(out, before)


BAD_SHAPES = [
    ("sphere", 1, 5, "grid size 1 x 5 is outside 2 to 257"),
    ("sheet", 2, 258, "grid size 2 x 258 is outside 2 to 257"),
    ("sphere", 3, 3, "a sphere needs at least 4 x 3 points, not 3 x 3"),
    ("torus", 4, 3, "a torus needs at least 4 x 4 points"),
    ("tube", 3, 2, "a tube needs at least 4 x 2 points"),
    ("sheet", 2.5, 3, "grid size must be integers"),
    ("cone", 5, 5, "kind must be one of"),
]


@pytest.mark.parametrize("kind,nu,nv,message", BAD_SHAPES)
def test_bad_shape_is_refused(kind, nu, nv, message):
    with pytest.raises(grelt.GreltError) as caught:
        grelt.shape(kind, nu, nv)
    assert message in str(caught.value)


@pytest.fixture
def unloadable(tmp_path, plugin):
    """Files that are no loadable 64-bit library, by what is wrong with them."""
    text = tmp_path / "notes.txt"
    text.write_text("not a library\n")
    narrow = tmp_path / "libgrelt-relief32.so"
    narrow.write_bytes(b"\x7fELF\x01\x01\x01" + bytes(57))  # the header of a 32-bit ELF file
    broken = tmp_path / "libBroken.so"
    broken.write_bytes(b"\x7fELF\x02\x01\x01" + bytes(57))
    sanitized = tmp_path / "libgrelt-reliefAsan.so"
    sanitized.write_bytes(b"\x7fELF\x02\x01\x01" + bytes(57) + b"libasan.so.8\0")
    return {"text": str(text), "narrow": str(narrow), "broken": str(broken), "sanitized": str(sanitized),
            "plug-in": plugin}


def asan_runtime_loaded():
    with open("/proc/self/maps", "rb") as maps:
        return b"libasan.so" in maps.read()


LOAD_FAILURES = [
    ("text", "not a shared library"),
    ("narrow", "a 32-bit library; this module calls the 64-bit build"),
    ("broken", "cannot load library"),
    # The plug-in is a library, but not this one.
    ("plug-in", "lacks grelt_status_message, grelt_version"),
    # Loading it would end the process: the ASan runtime must come first.
    ("sanitized", "built with AddressSanitizer, whose runtime this process did not start with"),
    ("folder", "library not found"),
]


@pytest.mark.parametrize("which,message", LOAD_FAILURES)
def test_library_that_cannot_be_loaded(unloadable, tmp_path, which, message):
    path = str(tmp_path) if which == "folder" else unloadable[which]
    if which == "sanitized" and asan_runtime_loaded():
        pytest.skip("this Python runs with the ASan runtime preloaded")
    with pytest.raises(grelt.LibraryError) as caught:
        grelt.apply(SPHERE, "sphere", seed=1, library=path)
    assert message in str(caught.value)
    assert isinstance(caught.value, OSError) and isinstance(caught.value, grelt.GreltError)
    assert grelt.PluginError is grelt.LibraryError


def test_library_given_beats_the_variable_and_a_variable_naming_nothing_is_an_error(library, monkeypatch,
                                                                                     tmp_path):
    monkeypatch.setenv("GRELT_LIBRARY", "/nowhere/libgrelt-relief.so.1")
    assert grelt.find_library(library) == library
    with pytest.raises(grelt.LibraryError,
                       match=r"library not found: /nowhere/libgrelt-relief.so.1 \(from GRELT_LIBRARY\)"):
        grelt.find_library()
    monkeypatch.setenv("GRELT_LIBRARY", library)
    assert grelt.find_library() == library
    monkeypatch.chdir(tmp_path)
    relative = os.path.relpath(library, tmp_path)
    assert grelt.find_library(relative) == os.path.normpath(os.path.join(str(tmp_path), relative))


def lookup(package_dir, build_file=None, with_library=None):
    """Where a copy of the package at package_dir/grelt finds the library on
    its own: its _build.py as given (none when None), the library copied
    beside it when with_library names it. The finished process."""
    source = os.path.dirname(grelt.__file__)
    shutil.copytree(source, package_dir / "grelt", ignore=shutil.ignore_patterns("__pycache__", "_build.py"))
    if build_file is not None:
        (package_dir / "grelt" / "_build.py").write_text(build_file)
    if with_library:
        shutil.copy(with_library, package_dir / "grelt" / "libgrelt-relief.so.1")
    script = "import grelt; print(grelt.load_library().path); print(grelt.apply(grelt.shape('sheet', 5, 5), 'sheet', seed=1).shape)"
    env = {k: v for k, v in os.environ.items() if k not in ("GRELT_LIBRARY", "PYTHONPATH", "LD_LIBRARY_PATH")}
    env["GRELT_LIBRARY"] = ""  # empty counts as unset
    return subprocess.run([sys.executable, "-c", script], cwd=package_dir, env=env, capture_output=True, text=True,
                          check=False)


def test_beside_the_package_first_then_the_folders_the_build_names(library, tmp_path):
    beside = lookup(tmp_path / "beside", 'LIBRARY_DIRS = ["/nowhere"]\n', with_library=library)
    assert beside.returncode == 0, beside.stderr
    assert beside.stdout.split("\n")[0] == str(tmp_path / "beside" / "grelt" / "libgrelt-relief.so.1")
    # A build tree: the library in bin/ beside the staged python/ folder.
    build = tmp_path / "build"
    (build / "bin").mkdir(parents=True)
    shutil.copy(library, build / "bin" / "libgrelt-relief.so.1")
    staged = lookup(build / "python", 'VERSION = "1.0"\nLIBRARY_DIRS = ["../../bin"]\n')
    assert staged.returncode == 0, staged.stderr
    assert staged.stdout.split("\n")[:2] == [str(build / "bin" / "libgrelt-relief.so.1"), "(5, 5, 3)"]


def test_where_none_is_found_the_places_tried_are_named(tmp_path):
    missing = lookup(tmp_path / "none", 'LIBRARY_DIRS = ["../lib"]\n')
    assert missing.returncode == 1
    places = [str(tmp_path / "none" / "grelt" / "libgrelt-relief.so.1"), str(tmp_path / "none" / "lib" / "libgrelt-relief.so.1"),
              "/usr/local/lib/libgrelt-relief.so.1"]
    assert ("grelt._errors.LibraryError: library not found: looked for " + ", ".join(places)
            + " and libgrelt-relief.so.1 on the system's library path (give library=PATH or set GRELT_LIBRARY)") \
        in missing.stderr

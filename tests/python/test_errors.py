"""Bad input gets a clear exception before anything reaches the plug-in, and
a plug-in that cannot be loaded gets one too; nothing crashes."""

import os
import shutil
import subprocess
import sys

import numpy as np
import pytest

import grelt

SPHERE = grelt.shape("sphere", 9, 5)
NAN_AT = SPHERE.copy()
NAN_AT[3, 2, 1] = np.nan
INF_AT = SPHERE.copy()
INF_AT[0, 0, 2] = -np.inf

# (what is passed to apply besides plugin=, the message expected in part)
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
    (dict(points=SPHERE, kind="sphere", height=129), "GreltHeight must be from 0 to 128, not 129"),
    (dict(points=SPHERE, kind="sphere", height=2.0), "GreltHeight must be an integer"),
    (dict(points=SPHERE, kind="sphere", offset=-129), "GreltOffset must be from -128 to 128"),
    (dict(points=SPHERE, kind="sphere", scale=0), "GreltScale must be from 1 to 20"),
    (dict(points=SPHERE, kind="sphere", scale=True), "GreltScale must be an integer"),
    (dict(points=SPHERE, kind="sphere", persistence=0.95), "persistence must be a number from 0.1 to 0.9"),
    (dict(points=SPHERE, kind="sphere", persistence=0.0999), "persistence must be"),
    (dict(points=SPHERE, kind="sphere", persistence="0,5"), "persistence must be"),
    (dict(points=SPHERE, kind="sphere", persistence="nan"), "persistence must be"),
    (dict(points=SPHERE, kind="sphere", persistence=float("inf")), "persistence must be"),
    (dict(points=SPHERE, kind="sphere", persistence=1e300), "persistence must be"),
    (dict(points=SPHERE, kind="sphere", seed=4294967296), "seed must be from -2147483648 to 4294967295"),
    (dict(points=SPHERE, kind="sphere", seed=-2147483649), "seed must be from"),
    (dict(points=SPHERE, kind="sphere", seed="7"), "seed must be an integer"),
    (dict(points=SPHERE, kind="sphere", seamless=2), "seamless must be True or False"),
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
def test_bad_apply_input_is_refused(plugin, arguments, message):
    with pytest.raises(grelt.GreltError) as caught:
        grelt.apply(plugin=plugin, **arguments)
    assert message in str(caught.value)
    assert isinstance(caught.value, ValueError)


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
    """Files that are no loadable 64-bit plug-in, by what is wrong with them."""
    text = tmp_path / "notes.txt"
    text.write_text("not a library\n")
    narrow = tmp_path / "libGrelt32.so"
    narrow.write_bytes(b"\x7fELF\x01\x01\x01" + bytes(57))  # the header of a 32-bit ELF file
    broken = tmp_path / "libBroken.so"
    broken.write_bytes(b"\x7fELF\x02\x01\x01" + bytes(57))
    sanitized = tmp_path / "libGreltAsan.so"
    sanitized.write_bytes(b"\x7fELF\x02\x01\x01" + bytes(57) + b"libasan.so.8\0")
    stub = os.path.join(os.path.dirname(plugin), "libGreltStubNoExec.so")
    return {"text": str(text), "narrow": str(narrow), "broken": str(broken), "sanitized": str(sanitized),
            "stub": stub}


def asan_runtime_loaded():
    with open("/proc/self/maps", "rb") as maps:
        return b"libasan.so" in maps.read()


LOAD_FAILURES = [
    ("text", "not a shared library"),
    ("narrow", "a 32-bit library; this module calls the 64-bit build"),
    ("broken", "cannot load plug-in"),
    ("stub", "lacks the entry point PluginExecVQ7"),
    # Loading it would end the process: the ASan runtime must come first.
    ("sanitized", "built with AddressSanitizer, whose runtime this process did not start with"),
    ("folder", "plug-in not found"),
]


@pytest.mark.parametrize("which,message", LOAD_FAILURES)
def test_plugin_that_cannot_be_loaded(unloadable, tmp_path, which, message):
    path = str(tmp_path) if which == "folder" else unloadable[which]
    if which == "stub" and not os.path.isfile(path):
        pytest.skip("the stub plug-in is built with the stand-in host's tests")
    if which == "sanitized" and asan_runtime_loaded():
        pytest.skip("this Python runs with the ASan runtime preloaded")
    with pytest.raises(grelt.PluginError) as caught:
        grelt.apply(SPHERE, "sphere", seed=1, plugin=path)
    assert message in str(caught.value)
    assert isinstance(caught.value, OSError) and isinstance(caught.value, grelt.GreltError)


def test_plugin_given_beats_the_variable_and_a_variable_naming_nothing_is_an_error(plugin, monkeypatch, tmp_path):
    monkeypatch.setenv("GRELT_PLUGIN", "/nowhere/libGrelt.so")
    assert grelt.find_plugin(plugin) == plugin
    with pytest.raises(grelt.PluginError, match=r"plug-in not found: /nowhere/libGrelt.so \(from GRELT_PLUGIN\)"):
        grelt.find_plugin()
    monkeypatch.setenv("GRELT_PLUGIN", plugin)
    assert grelt.find_plugin() == plugin
    monkeypatch.chdir(tmp_path)
    relative = os.path.relpath(plugin, tmp_path)
    assert grelt.find_plugin(relative) == os.path.normpath(os.path.join(str(tmp_path), relative))


def test_beside_the_package_when_nothing_names_it(plugin, tmp_path):
    # A copy of the package with the library beside its modules, and one
    # without: the second names the files it looked for.
    package = os.path.dirname(grelt.__file__)
    for name in ("with", "without"):
        shutil.copytree(package, tmp_path / name / "grelt", ignore=shutil.ignore_patterns("__pycache__"))
    shutil.copy(plugin, tmp_path / "with" / "grelt" / "libGrelt.so")
    script = "import grelt; print(grelt.load_plugin().path)"
    env = {k: v for k, v in os.environ.items() if k not in ("GRELT_PLUGIN", "PYTHONPATH")}
    env["GRELT_PLUGIN"] = ""  # empty counts as unset
    found = subprocess.run([sys.executable, "-c", script], cwd=tmp_path / "with", env=env,
                           capture_output=True, text=True, check=False)
    assert found.returncode == 0, found.stderr
    assert found.stdout.strip() == str(tmp_path / "with" / "grelt" / "libGrelt.so")
    missing = subprocess.run([sys.executable, "-c", script], cwd=tmp_path / "without", env=env,
                             capture_output=True, text=True, check=False)
    assert missing.returncode == 1
    assert ("grelt._errors.PluginError: plug-in not found: looked for "
            + str(tmp_path / "without" / "grelt" / "libGrelt.so")) in missing.stderr

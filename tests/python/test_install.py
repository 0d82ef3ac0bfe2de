"""cmake --install puts the module where Python reads it for the prefix
(Debian's dist-packages for /usr, the user site's site-packages for
~/.local), and the installed module finds the installed library by itself,
also in a staged or moved prefix; the add-on's zip goes beside the
documentation."""

import os
import shutil
import subprocess
import sys
import zipfile

import pytest


@pytest.fixture(scope="module")
def staged(tmp_path_factory):
    stage = tmp_path_factory.mktemp("stage")
    installed(["--prefix", "/usr"], DESTDIR=str(stage))
    return stage / "usr"


def installed(command, **env):
    # cmake needs no ASan runtime, and packing the add-on's zip stalls with it preloaded.
    env = {**{k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "ASAN_OPTIONS")}, **env}
    done = subprocess.run([os.environ["GRELT_CMAKE"], "--install", os.environ["GRELT_BUILD_DIR"], *command],
                          env=env, capture_output=True, text=True, check=False)
    assert done.returncode == 0, done.stdout + done.stderr


def run_installed(prefix, script, cwd, module_dir="lib/python3/dist-packages"):
    env = {k: v for k, v in os.environ.items() if k not in ("GRELT_LIBRARY", "PYTHONPATH", "LD_LIBRARY_PATH")}
    env["PYTHONPATH"] = str(prefix / module_dir)
    return subprocess.run([sys.executable, "-c", script], env=env, cwd=cwd, capture_output=True, text=True,
                          check=False)


SCRIPT = """
import grelt
print(grelt.load_library().path, grelt.__version__)
moved = grelt.apply(grelt.shape("torus", 9, 7), "torus", height=30, seed=5)
print(moved.shape)
"""


def test_installed_module_finds_the_installed_library(staged, tmp_path):
    # Under /usr, where Debian's python3 reads it (and where docs/blender.md says).
    package = staged / "lib/python3/dist-packages/grelt"
    assert (package / "__init__.py").is_file() and (package / "_build.py").is_file()
    assert not list(package.glob("**/__pycache__"))
    done = run_installed(staged, SCRIPT, tmp_path)
    assert done.returncode == 0, done.stderr
    found, shape = done.stdout.split("\n")[:2]
    path, version = found.split(" ")
    assert path.startswith(str(staged / "lib")) and path.endswith("/libgrelt-relief.so.1")
    assert version == os.environ["GRELT_VERSION"]
    assert shape == "(9, 7, 3)"

    moved = tmp_path / "moved" / "opt"
    moved.parent.mkdir()
    shutil.copytree(staged, moved)
    done = run_installed(moved, SCRIPT, tmp_path)
    assert done.returncode == 0, done.stderr
    assert done.stdout.startswith(str(moved / "lib"))


def test_a_user_prefix_puts_the_module_in_the_user_site(tmp_path):
    # cmake --install --prefix ~/.local, with the user base elsewhere here.
    user = tmp_path / ".local"
    installed(["--prefix", str(user)])
    site = user / f"lib/python{os.environ['GRELT_PYTHON_VERSION']}/site-packages"
    assert (site / "grelt" / "__init__.py").is_file()
    env = {k: v for k, v in os.environ.items() if k not in ("GRELT_LIBRARY", "PYTHONPATH", "LD_LIBRARY_PATH")}
    env["PYTHONUSERBASE"] = str(user)
    done = subprocess.run([sys.executable, "-c", SCRIPT], env=env, cwd=tmp_path, capture_output=True, text=True,
                          check=False)
    assert done.returncode == 0, done.stderr
    assert done.stdout.startswith(str(user / "lib" / "libgrelt-relief.so.1"))


def test_the_build_trees_module_finds_the_builds_library(tmp_path):
    # PYTHONPATH=build/<preset>/python alone.
    build = os.environ["GRELT_BUILD_DIR"]
    env = {k: v for k, v in os.environ.items() if k not in ("GRELT_LIBRARY", "PYTHONPATH", "LD_LIBRARY_PATH")}
    env["PYTHONPATH"] = os.path.join(build, "python")
    done = subprocess.run([sys.executable, "-c", SCRIPT], env=env, cwd=tmp_path, capture_output=True, text=True,
                          check=False)
    assert done.returncode == 0, done.stderr
    assert done.stdout.startswith(os.path.join(build, "bin", "libgrelt-relief.so.1"))


def test_addon_zip_beside_the_docs_with_the_module_inside(staged):
    name = os.path.basename(os.environ["GRELT_ADDON_ZIP"])
    assert name.startswith("grelt") and name.endswith(".zip")
    with zipfile.ZipFile(staged / "share/doc/grelt" / name) as packed:
        names = packed.namelist()
        built = packed.read("grelt_relief/grelt/_build.py").decode()
    assert "grelt_relief/__init__.py" in names and "grelt_relief/grelt/_apply.py" in names
    assert not any("__pycache__" in n for n in names)
    # Where the add-on's module looks: the library folder of the prefix installed to.
    assert 'LIBRARY_DIRS = ["/usr/lib"]' in built and f'VERSION = "{os.environ["GRELT_VERSION"]}"' in built


def test_addon_manifest_for_blender_4_2(staged):
    # Blender 3.4 reads bl_info and ignores the manifest; what can be checked
    # here is that it is there, parses, and agrees with bl_info.
    import ast
    import tomllib
    name = os.path.basename(os.environ["GRELT_ADDON_ZIP"])
    with zipfile.ZipFile(staged / "share/doc/grelt" / name) as packed:
        manifest = tomllib.loads(packed.read("grelt_relief/blender_manifest.toml").decode())
        source = packed.read("grelt_relief/__init__.py").decode()
    info = next(ast.literal_eval(node.value) for node in ast.parse(source).body
                if isinstance(node, ast.Assign) and getattr(node.targets[0], "id", "") == "bl_info")
    assert manifest["id"] == "grelt_relief" and manifest["type"] == "add-on"
    assert manifest["version"] == ".".join(map(str, info["version"]))
    assert manifest["blender_version_min"] == ".".join(map(str, info["blender"]))
    assert manifest["name"] == info["name"] and manifest["license"] == ["SPDX:MIT"]

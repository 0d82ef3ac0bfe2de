"""grelt.apply gives the bits of grelt apply ... --save-record: the whole
record, laid out by the module, equals the one grelt saved."""

import numpy as np
import pytest

import grelt
from grelt import _record
from conftest import rect_mask, same_bits

# (kind, nu, nv, keyword arguments, the same call's grelt options)
CASES = [
    ("sphere", 97, 49, dict(seed=7), ["--seed", "7"]),
    ("torus", 129, 49, dict(height=24, scale=4, persistence=0.5, seed=7),
     ["--height", "24", "--scale", "4", "--persistence", "0.5", "--seed", "7"]),
    ("sheet", 97, 97, dict(height=128, offset=-128, scale=20, persistence=0.9, seed=0),
     ["--height", "128", "--offset", "-128", "--scale", "20", "--persistence", "0.9", "--seed", "0"]),
    ("tube", 97, 49, dict(height=0, offset=128, scale=1, persistence=0.1, seed=2147483647),
     ["--height", "0", "--offset", "128", "--scale", "1", "--persistence", "0.1", "--seed", "2147483647"]),
    # Seeds beyond the signed range go as hexadecimal, negative ones as their 32 bits.
    ("sphere", 4, 3, dict(height=40, seed=4294967295), ["--height", "40", "--seed", "4294967295"]),
    ("sphere", 33, 17, dict(height=40, seed=-1), ["--height", "40", "--seed", "-1"]),
    ("torus", 4, 4, dict(height=64, seed=-2147483648), ["--height", "64", "--seed", "-2147483648"]),
    ("sheet", 2, 2, dict(height=64, offset=3, seed=3000000000), ["--height", "64", "--offset", "3", "--seed", "3000000000"]),
    ("tube", 4, 2, dict(height=64, seed=11), ["--height", "64", "--seed", "11"]),
    ("sheet", 257, 257, dict(height=30, scale=7, persistence=0.35, seed=99),
     ["--height", "30", "--scale", "7", "--persistence", "0.35", "--seed", "99"]),
    ("sheet", 3, 200, dict(height=30, seed=5), ["--height", "30", "--seed", "5"]),
    # The persistence as a number or as decimal text: the text grelt is given.
    ("sphere", 41, 21, dict(height=30, persistence=0.65, seed=12), ["--height", "30", "--persistence", "0.65", "--seed", "12"]),
    ("sphere", 41, 21, dict(height=30, persistence=".5", seed=12), ["--height", "30", "--persistence", ".5", "--seed", "12"]),
    ("sphere", 41, 21, dict(height=30, persistence="2.5e-1", seed=12), ["--height", "30", "--persistence", "2.5e-1", "--seed", "12"]),
    ("torus", 50, 30, dict(height=30, persistence=np.float32(0.75), seed=12),
     ["--height", "30", "--persistence", "0.75", "--seed", "12"]),
    # The seamless mode on every closed kind and the sheet.
    ("sphere", 65, 33, dict(height=24, scale=4, seed=7, seamless=True), ["--height", "24", "--scale", "4", "--seed", "7", "--seamless"]),
    ("torus", 65, 33, dict(height=24, scale=5, seed=7, seamless=True), ["--height", "24", "--scale", "5", "--seed", "7", "--seamless"]),
    ("tube", 64, 20, dict(height=24, scale=3, seed=7, seamless=True), ["--height", "24", "--scale", "3", "--seed", "7", "--seamless"]),
    ("sheet", 20, 30, dict(height=24, seed=7, seamless=True), ["--height", "24", "--seed", "7", "--seamless"]),
]


def ids(case):
    return f"{case[0]}-{case[1]}x{case[2]}-" + "-".join(f"{k}={v}" for k, v in case[3].items())


@pytest.mark.parametrize("kind,nu,nv,settings,options", CASES, ids=[ids(c) for c in CASES])
def test_apply_equals_grelts_record(saved_record, plugin, kind, nu, nv, settings, options):
    record = saved_record(kind, nu, nv, *options)
    points = grelt.shape(kind, nu, nv)
    moved = grelt.apply(points, kind, plugin=plugin, **settings)
    assert moved.dtype == np.float64 and moved.shape == (nu, nv, 3)
    assert not same_bits(moved, points) or settings.get("height") == 0
    mine = _record.build_record(grelt.KINDS.index(kind), moved, np.ones((nu, nv)), np.zeros((nu, nv)))
    assert bytes(mine) == record


# Locks and disabled points: grelt flags a built-in shape's rectangle and
# every copy of the points it covers; the module takes flags as given, so
# the caller flags the copies (rect_mask does as grelt does).
FLAG_CASES = [
    ("sphere", 33, 17, [(0, 0, 0, 16)], []),                      # a meridian at the seam, both poles
    ("sphere", 33, 17, [(5, 20, 3, 9), (30, 32, 0, 2)], [(1, 3, 10, 16)]),
    ("torus", 40, 24, [(0, 39, 0, 0)], [(10, 12, 0, 23)]),        # the V seam locked, a band disabled
    ("sheet", 30, 20, [(0, 29, 0, 0), (0, 0, 0, 19)], [(10, 19, 5, 14)]),
    ("tube", 36, 10, [], [(35, 35, 0, 9)]),                       # the U seam twin's column disabled
]


@pytest.mark.parametrize("kind,nu,nv,locks,disables", FLAG_CASES)
def test_locked_and_disabled_points_as_grelt_flags_them(saved_record, plugin, kind, nu, nv, locks, disables):
    words = ["--height", "50", "--scale", "3", "--seed", "21"]
    for flag, rects in (("--lock", locks), ("--disable", disables)):
        for u0, u1, v0, v1 in rects:
            words += [flag, f"{u0}:{u1},{v0}:{v1}"]
    record = saved_record(kind, nu, nv, *words)
    locked = rect_mask(nu, nv, locks, kind)
    enabled = ~rect_mask(nu, nv, disables, kind)
    points = grelt.shape(kind, nu, nv)
    moved = grelt.apply(points, kind, enabled=enabled, locked=locked, height=50, scale=3, seed=21, plugin=plugin)
    mine = _record.build_record(grelt.KINDS.index(kind), moved, enabled, locked)
    assert bytes(mine) == record
    still = ~enabled | locked
    assert same_bits(moved[still], points[still])
    assert not same_bits(moved[~still], points[~still])


def test_flags_take_any_non_zero_value(plugin):
    points = grelt.shape("sheet", 9, 9)
    as_bool = np.zeros((9, 9), dtype=bool)
    as_bool[2:5, 3:7] = True
    as_bytes = as_bool.astype(np.uint8) * 255
    first = grelt.apply(points, "sheet", enabled=as_bool, height=20, seed=3, plugin=plugin)
    second = grelt.apply(points, "sheet", enabled=as_bytes, height=20, seed=3, plugin=plugin)
    assert same_bits(first, second)


def test_float32_points_are_taken_exactly(plugin):
    points = grelt.shape("torus", 20, 12).astype(np.float32)
    from_single = grelt.apply(points, "torus", height=20, seed=3, plugin=plugin)
    from_double = grelt.apply(points.astype(np.float64), "torus", height=20, seed=3, plugin=plugin)
    assert same_bits(from_single, from_double)


def test_input_is_left_alone_and_strided_input_is_laid_out(plugin):
    wide = grelt.shape("sheet", 20, 20)
    points = wide[::2, ::2]  # not contiguous
    before = wide.copy()
    moved = grelt.apply(points, "sheet", height=20, seed=3, plugin=plugin)
    assert same_bits(wide, before)
    assert same_bits(moved, grelt.apply(np.ascontiguousarray(points), "sheet", height=20, seed=3, plugin=plugin))


def test_without_a_seed_the_clock_draws_the_relief(plugin):
    points = grelt.shape("sphere", 17, 9)
    moved = grelt.apply(points, "sphere", height=20, plugin=plugin)
    assert np.isfinite(moved).all() and not same_bits(moved, points)


def test_settings_text_as_grelt_writes_it():
    assert grelt.settings_text() == "[Setup]\n"
    assert grelt.settings_text(height=24, offset=-3, scale=4, persistence=0.65, seed=-1, seamless=True) == (
        "[Setup]\nGreltHeight=24\nGreltOffset=-3\nGreltScale=4\nGreltPers=65E-2\nGreltSeed=$FFFFFFFF\n"
        "GreltSeamless=1\n"
    )


def test_arrays_handed_out_are_never_written_again(plugin):
    # Shapes and results come from recycled memory: none that is still
    # referred to, the array itself or any view of it, is handed out again.
    kept = [grelt.shape("torus", 40, 20)]
    view = grelt.apply(grelt.shape("sheet", 30, 30), "sheet", height=20, seed=1, plugin=plugin)[3:9]
    copies = [kept[0].copy(), view.copy()]
    for seed in range(12):
        grelt.apply(grelt.shape("sphere", 257, 257), "sphere", height=40, seed=seed, plugin=plugin)
        kept.append(grelt.shape("tube", 30, 10))
    assert same_bits(kept[0], copies[0]) and same_bits(view, copies[1])
    assert all(same_bits(tube, kept[1]) for tube in kept[1:])


def test_no_file_is_left_and_none_is_made_per_call(plugin, tmp_path, monkeypatch):
    monkeypatch.setenv("TMPDIR", str(tmp_path))
    import tempfile
    monkeypatch.setattr(tempfile, "tempdir", None)
    for seed in range(3):
        grelt.apply(grelt.shape("sheet", 9, 9), "sheet", height=20, seed=seed, plugin=plugin)
    assert list(tmp_path.iterdir()) == []


def test_calls_from_threads_and_a_forked_child_give_the_same_bits(plugin):
    import os
    import threading
    points = grelt.shape("torus", 60, 30)
    alone = {seed: grelt.apply(points, "torus", height=30, seed=seed, plugin=plugin) for seed in range(6)}
    together = {}
    threads = [threading.Thread(target=lambda s=seed: together.__setitem__(
        s, grelt.apply(points, "torus", height=30, seed=s, plugin=plugin))) for seed in range(6)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert all(same_bits(together[seed], alone[seed]) for seed in alone)
    reader, writer = os.pipe()
    child = os.fork()
    if child == 0:
        moved = grelt.apply(points, "torus", height=30, seed=4, plugin=plugin)
        os.write(writer, b"1" if same_bits(moved, alone[4]) else b"0")
        os._exit(0)
    os.close(writer)
    answer = os.read(reader, 1)
    os.waitpid(child, 0)
    assert answer == b"1"
    assert same_bits(grelt.apply(points, "torus", height=30, seed=5, plugin=plugin), alone[5])

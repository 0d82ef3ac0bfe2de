"""grelt.apply gives the bits of grelt apply ... --save-record: the library
called by the module moves every point as the plug-in called by grelt does,
whatever the arrays' layout, the output asked for and the thread count."""

import numpy as np
import pytest

import grelt
from conftest import rect_mask, same_bits

# A text on which reading it as Python's float() does, then rounding to
# single precision, gives another persistence than the plug-in's reader
# (to the x87's 64 bits, then to double, then to single): a hair above the
# midpoint of two doubles that straddle the midpoint of two singles.
DOUBLE_ROUNDED = "0.6000000536441803533635607642050813215206517270416952669620513916015625"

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
    ("sheet", 40, 40, dict(height=90, persistence=DOUBLE_ROUNDED, seed=12),
     ["--height", "90", "--persistence", DOUBLE_ROUNDED, "--seed", "12"]),
    # The seamless mode on every closed kind and the sheet.
    ("sphere", 65, 33, dict(height=24, scale=4, seed=7, seamless=True), ["--height", "24", "--scale", "4", "--seed", "7", "--seamless"]),
    ("torus", 65, 33, dict(height=24, scale=5, seed=7, seamless=True), ["--height", "24", "--scale", "5", "--seed", "7", "--seamless"]),
    ("tube", 64, 20, dict(height=24, scale=3, seed=7, seamless=True), ["--height", "24", "--scale", "3", "--seed", "7", "--seamless"]),
    ("sheet", 20, 30, dict(height=24, seed=7, seamless=True), ["--height", "24", "--seed", "7", "--seamless"]),
]


def ids(case):
    return f"{case[0]}-{case[1]}x{case[2]}-" + "-".join(f"{k}={v}"[:40] for k, v in case[3].items())


@pytest.mark.parametrize("kind,nu,nv,settings,options", CASES, ids=[ids(c) for c in CASES])
def test_apply_equals_grelts_record(saved_record, kind, nu, nv, settings, options):
    record = saved_record(kind, nu, nv, *options)
    points = grelt.shape(kind, nu, nv)
    moved = grelt.apply(points, kind, **settings)
    assert moved.dtype == np.float64 and moved.shape == (nu, nv, 3)
    assert not same_bits(moved, points) or settings.get("height") == 0
    assert (record.kind, record.nu, record.nv) == (grelt.KINDS.index(kind), nu, nv)
    assert same_bits(moved, record.points)


def test_the_persistences_text_is_read_as_the_plugin_reads_it():
    # The case above holds it to grelt; this one shows it matters.
    points = grelt.shape("sheet", 40, 40)
    as_text = grelt.apply(points, "sheet", height=90, persistence=DOUBLE_ROUNDED, seed=12)
    as_float = grelt.apply(points, "sheet", height=90, persistence=float(DOUBLE_ROUNDED), seed=12)
    assert not same_bits(as_text, as_float)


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
def test_locked_and_disabled_points_as_grelt_flags_them(saved_record, kind, nu, nv, locks, disables):
    words = ["--height", "50", "--scale", "3", "--seed", "21"]
    for flag, rects in (("--lock", locks), ("--disable", disables)):
        for u0, u1, v0, v1 in rects:
            words += [flag, f"{u0}:{u1},{v0}:{v1}"]
    record = saved_record(kind, nu, nv, *words)
    locked = rect_mask(nu, nv, locks, kind)
    enabled = ~rect_mask(nu, nv, disables, kind)
    assert ((record.locked != 0) == locked).all() and ((record.enabled != 0) == enabled).all()
    points = grelt.shape(kind, nu, nv)
    moved = grelt.apply(points, kind, enabled=enabled, locked=locked, height=50, scale=3, seed=21)
    assert same_bits(moved, record.points)
    still = ~enabled | locked
    assert same_bits(moved[still], points[still])
    assert not same_bits(moved[~still], points[~still])


def test_flags_take_any_non_zero_value():
    points = grelt.shape("sheet", 9, 9)
    as_bool = np.zeros((9, 9), dtype=bool)
    as_bool[2:5, 3:7] = True
    first = grelt.apply(points, "sheet", enabled=as_bool, height=20, seed=3)
    for flags in (as_bool.astype(np.uint8) * 255, as_bool.astype(np.int64) * -7, np.asfortranarray(as_bool),
                  np.repeat(as_bool, 2, axis=1)[:, ::2]):
        assert same_bits(grelt.apply(points, "sheet", enabled=flags, height=20, seed=3), first)


def test_float32_points_are_taken_exactly():
    points = grelt.shape("torus", 20, 12).astype(np.float32)
    from_single = grelt.apply(points, "torus", height=20, seed=3)
    from_double = grelt.apply(points.astype(np.float64), "torus", height=20, seed=3)
    assert same_bits(from_single, from_double)


def layouts(points):
    """The same points in other layouts: Fortran order, a slice of a larger
    array, reversed along U, big-endian."""
    wide = np.zeros((points.shape[0] * 2, points.shape[1] + 3, 4))
    wide[::2, 1:-2, :3] = points
    reversed_u = np.ascontiguousarray(points[::-1])[::-1]
    return {"fortran": np.asfortranarray(points), "slice": wide[::2, 1:-2, :3], "reversed": reversed_u,
            "big-endian": points.astype(">f8")}


@pytest.mark.parametrize("layout", ["fortran", "slice", "reversed", "big-endian"])
def test_any_layout_of_points_and_out_gives_the_same_bits(layout):
    points = grelt.shape("sphere", 33, 17)
    expected = grelt.apply(points, "sphere", height=30, seed=4)
    given = layouts(points)[layout]
    before = given.copy()
    assert same_bits(grelt.apply(given, "sphere", height=30, seed=4), expected)
    assert same_bits(given, before)
    if layout != "big-endian":
        out = layouts(np.zeros_like(points))[layout]
        assert grelt.apply(points, "sphere", height=30, seed=4, out=out) is out
        assert same_bits(out, expected)
        # In place: the points themselves, in their own layout.
        assert grelt.apply(given, "sphere", height=30, seed=4, out=given) is given
        assert same_bits(given, expected)


@pytest.mark.parametrize("threads", [1, 2, 3, 8, 0])
def test_every_thread_count_gives_the_same_bits(saved_record, threads):
    record = saved_record("torus", 257, 257, "--height", "60", "--scale", "5", "--seed", "17", "--seamless")
    moved = grelt.apply(grelt.shape("torus", 257, 257), "torus", height=60, scale=5, seed=17, seamless=True,
                        threads=threads)
    assert same_bits(moved, record.points)


def test_without_a_seed_the_clock_draws_the_relief():
    points = grelt.shape("sphere", 17, 9)
    moved = grelt.apply(points, "sphere", height=20)
    assert np.isfinite(moved).all() and not same_bits(moved, points)


def test_calls_from_threads_give_the_same_bits():
    import threading
    points = grelt.shape("torus", 60, 30)
    alone = {seed: grelt.apply(points, "torus", height=30, seed=seed) for seed in range(6)}
    together = {}
    threads = [threading.Thread(target=lambda s=seed: together.__setitem__(
        s, grelt.apply(points, "torus", height=30, seed=s))) for seed in range(6)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert all(same_bits(together[seed], alone[seed]) for seed in alone)

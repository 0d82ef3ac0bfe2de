"""grelt.apply of a 257 x 257 sheet, on every core and on one thread, against
the plug-in's own single call on a fresh record (the record copied afresh
and the settings file written once, outside the timing; only the entry point
timed), in one process, interleaved rounds; prints the medians, the page
faults per call and the ratios; and a call after the C heap was trimmed
(malloc_trim before it, outside the timing, as a program whose heap was
handed back meets it), with a new array and with out= (the goals: at most 0.35 on every core of an
8-core machine, at most 1.1 on one thread).

    PYTHONPATH=build/release/python /usr/bin/python3 bench/python_apply.py build/release/bin/libGrelt.so [ROUNDS]
"""

import ctypes
import os
import resource
import statistics
import sys
import tempfile
import time

import numpy as np

import grelt
from grelt import _library

SIZE = 257
SETTINGS = dict(height=24, scale=4, persistence=0.5, seed=7)
SETTINGS_FILE = "[Setup]\nGreltHeight=24\nGreltScale=4\nGreltPers=5E-1\nGreltSeed=7\n"
RECORD_SIZE = 3302882  # the host's TSurfaceGrid: Locked ends it, 257 x 257 bytes from 3236833


class PluginCall:
    """The plug-in called as a host calls it: a record and a settings file."""

    def __init__(self, path, points, folder):
        self.entry = ctypes.CDLL(path).PluginExecVQ7
        self.entry.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.entry.restype = None
        settings = os.path.join(folder, "settings.ini")
        with open(settings, "w", encoding="utf-8") as file:
            file.write(SETTINGS_FILE)
        self.wide = ctypes.create_string_buffer(settings.encode("utf-16-le") + b"\0\0")
        self.context = ctypes.c_void_p(ctypes.addressof(self.wide))
        self.pristine = ctypes.create_string_buffer(RECORD_SIZE)
        grid = _library.Grid()
        grelt.load_library().grelt_grid_record(ctypes.byref(grid), self.pristine)
        base = ctypes.addressof(self.pristine)
        header = np.ndarray(3, np.int32, buffer=self.pristine)
        header[0], header[1], header[2] = 2, SIZE, SIZE  # Kind (its first byte) 2: a sheet
        np.ndarray((SIZE, SIZE, 3), np.float64, buffer=self.pristine, offset=grid.points - base,
                   strides=(grid.points_stride_u, grid.points_stride_v, grid.points_stride_xyz))[...] = points
        np.ndarray((SIZE, SIZE), np.uint8, buffer=self.pristine, offset=grid.enabled - base,
                   strides=(grid.enabled_stride_u, grid.enabled_stride_v))[...] = 1
        self.record = ctypes.create_string_buffer(RECORD_SIZE)

    def fresh(self):
        ctypes.memmove(self.record, self.pristine, RECORD_SIZE)

    def __call__(self):
        self.entry(ctypes.byref(self.context), ctypes.addressof(self.record))


def main():
    plugin = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 201
    points = grelt.shape("sheet", SIZE, SIZE)
    kept = np.empty_like(points)
    trim = ctypes.CDLL(None).malloc_trim
    with tempfile.TemporaryDirectory(prefix="grelt-bench.") as folder:
        call = PluginCall(plugin, points, folder)
        warm = {
            "plug-in call": call,
            "apply, every core": lambda: grelt.apply(points, "sheet", **SETTINGS),
            "apply, 1 thread": lambda: grelt.apply(points, "sheet", threads=1, **SETTINGS),
            "apply, every core, out=": lambda: grelt.apply(points, "sheet", out=kept, **SETTINGS),
        }
        # Apart, so that the trimming leaves the rounds above alone.
        trimmed = {
            "trimmed: plug-in call": call,
            "trimmed: new array": lambda: grelt.apply(points, "sheet", **SETTINGS),
            "trimmed: out=": lambda: grelt.apply(points, "sheet", out=kept, **SETTINGS),
        }
        timings, faults = {}, {}
        for jobs, before_each in ((warm, call.fresh), (trimmed, lambda: (call.fresh(), trim(0)))):
            for job in jobs.values():  # one warm-up each
                before_each()
                job()
            for name in jobs:
                timings[name], faults[name] = [], 0
            for _ in range(rounds):
                for name, job in jobs.items():
                    before_each()
                    before = resource.getrusage(resource.RUSAGE_SELF).ru_minflt
                    start = time.perf_counter()
                    job()
                    timings[name].append(time.perf_counter() - start)
                    faults[name] += resource.getrusage(resource.RUSAGE_SELF).ru_minflt - before

    medians = {name: statistics.median(values) * 1e3 for name, values in timings.items()}
    print(f"{SIZE} x {SIZE} sheet, {rounds} interleaved rounds, {os.cpu_count()} cores, medians:")
    for name, value in medians.items():
        print(f"  {name:26s} {value:7.3f} ms  {faults[name] / rounds:6.1f} page faults per call")
    for name in medians:
        base = medians["trimmed: plug-in call" if name.startswith("trimmed") else "plug-in call"]
        if "plug-in" not in name:
            print(f"{name} / plug-in call = {medians[name] / base:.2f}")
    print("goals: every core at most 0.35, 1 thread at most 1.1")


if __name__ == "__main__":
    main()

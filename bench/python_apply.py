"""grelt.shape + grelt.apply of a 257 x 257 sheet against the plug-in's own
call on a prepared record (the record and settings file built once, only
the entry point called), in one process, interleaved rounds; prints the
medians and their ratio (the goal: at most 2).

    PYTHONPATH=build/release/python /usr/bin/python3 bench/python_apply.py build/release/bin/libGrelt.so [ROUNDS]
"""

import ctypes
import os
import statistics
import sys
import tempfile
import time

import grelt
from grelt import _record

SIZE = 257
SETTINGS = dict(height=24, scale=4, persistence=0.5, seed=7)


def main():
    plugin = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 101
    loaded = grelt.load_plugin(plugin)

    # The plug-in's own call: a record and a settings file made once.
    points = grelt.shape("sheet", SIZE, SIZE)
    record = ctypes.create_string_buffer(_record.RECORD_SIZE)
    _record.build_record(2, points, 1, 0, record)
    folder = tempfile.mkdtemp(prefix="grelt-bench.")
    path = os.path.join(folder, "settings.ini")
    with open(path, "w", encoding="utf-8") as file:
        file.write(grelt.settings_text(**SETTINGS))
    wide = ctypes.create_string_buffer(path.encode("utf-16-le") + b"\0\0")
    context = ctypes.c_void_p(ctypes.addressof(wide))

    def own_call():
        loaded.exec_entry(ctypes.byref(context), ctypes.addressof(record))

    def module_call():
        grelt.apply(grelt.shape("sheet", SIZE, SIZE), "sheet", plugin=plugin, **SETTINGS)

    def shape_only():
        grelt.shape("sheet", SIZE, SIZE)

    timings = {"plug-in call": [], "shape + apply": [], "shape": []}
    jobs = [("plug-in call", own_call), ("shape + apply", module_call), ("shape", shape_only)]
    for job in jobs:  # one warm-up each
        job[1]()
    for _ in range(rounds):
        for name, job in jobs:
            start = time.perf_counter()
            job()
            timings[name].append(time.perf_counter() - start)
    os.remove(path)
    os.rmdir(folder)

    medians = {name: statistics.median(values) * 1e3 for name, values in timings.items()}
    print(f"{SIZE} x {SIZE} sheet, {rounds} interleaved rounds, medians:")
    for name, value in medians.items():
        print(f"  {name:14s} {value:7.3f} ms")
    ratio = medians["shape + apply"] / medians["plug-in call"]
    print(f"shape + apply / plug-in call = {ratio:.2f} (goal: at most 2)")


if __name__ == "__main__":
    main()

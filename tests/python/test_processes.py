"""The module inside processes as programs run it: with every descriptor
taken, after a daemon's closerange, forked while another thread is inside a
call, and in a fork-based multiprocessing pool. Each case runs in a Python
of its own, so what it does to descriptors and threads stays there."""

import subprocess
import sys
import textwrap

# What every script can call: takes the process's every free descriptor
# (kept open till it ends), with its limit lowered to keep that short.
TAKE_EVERY_DESCRIPTOR = """
import os, resource

def take_every_descriptor():
    resource.setrlimit(resource.RLIMIT_NOFILE, (64, resource.getrlimit(resource.RLIMIT_NOFILE)[1]))
    global held
    held = []
    while True:
        try:
            held.append(os.open(os.devnull, os.O_RDONLY))
        except OSError:
            break
"""

# What each script starts with: the relief the cases expect, made before
# anything is done to the process.
PROLOGUE = TAKE_EVERY_DESCRIPTOR + """
import sys
import numpy as np
import grelt

def same_bits(a, b):
    return a.shape == b.shape and bool((a.view(np.uint64) == b.view(np.uint64)).all())

POINTS = grelt.shape("sheet", 65, 65)
SETTINGS = dict(height=128, offset=-50, seed=5)
EXPECTED = grelt.apply(POINTS, "sheet", **SETTINGS)
"""


def run(script, timeout=120, prologue=PROLOGUE):
    done = subprocess.run([sys.executable, "-c", prologue + textwrap.dedent(script)], capture_output=True,
                          text=True, timeout=timeout, check=False)
    assert done.returncode == 0, done.stdout + done.stderr
    return done.stdout


def test_with_no_free_descriptor_the_call_gives_its_relief():
    # Once loaded, the library needs no descriptor: the call gives the relief
    # asked for, never a default one.
    said = run("""
        take_every_descriptor()
        for threads in (0, 1):
            moved = grelt.apply(POINTS, "sheet", threads=threads, **SETTINGS)
            assert same_bits(moved, EXPECTED), threads
        print("largest move", np.abs(moved - POINTS).max())
    """)
    assert "largest move 0.6" in said


def test_with_no_free_descriptor_before_loading_a_clear_error():
    # Loading the library takes a descriptor: without one, the error says so.
    run("""
        import numpy as np
        import grelt
        take_every_descriptor()
        try:
            grelt.apply(np.zeros((9, 9, 3)), "sheet", height=128, offset=-50, seed=5)
        except grelt.LibraryError as error:
            assert "cannot load library" in str(error) or "library not found" in str(error), error
        else:
            raise AssertionError("a call without its library")
    """, prologue=TAKE_EVERY_DESCRIPTOR)


def test_after_closerange_a_users_file_on_descriptor_3_is_left_alone(tmp_path):
    mine = tmp_path / "mine.txt"
    run(f"""
        os.closerange(3, 1000)
        descriptor = os.open({str(mine)!r}, os.O_RDWR | os.O_CREAT, 0o600)
        assert descriptor == 3, descriptor
        os.write(descriptor, b"the user's own line\\n")
        for seed in range(3):
            moved = grelt.apply(POINTS, "sheet", height=128, offset=-50, seed=5)
            assert same_bits(moved, EXPECTED)
        os.lseek(descriptor, 0, os.SEEK_SET)
        assert os.read(descriptor, 100) == b"the user's own line\\n"
    """)
    assert mine.read_bytes() == b"the user's own line\n"


def test_children_forked_while_another_thread_is_inside_a_call_finish():
    # A thread loops over calls on every core; the main thread forks 30
    # children at random moments, each of which calls on every core and
    # must finish with the right bits.
    said = run("""
        import random, threading, time
        big = grelt.shape("torus", 257, 257)
        stop = threading.Event()

        def loop():
            while not stop.is_set():
                grelt.apply(big, "torus", height=40, seed=1)

        worker = threading.Thread(target=loop)
        worker.start()
        finished = 0
        for child in range(30):
            time.sleep(random.uniform(0, 0.004))
            pid = os.fork()
            if pid == 0:
                moved = grelt.apply(POINTS, "sheet", **SETTINGS)
                os._exit(0 if same_bits(moved, EXPECTED) else 3)
            deadline = time.monotonic() + 20
            while True:
                done, status = os.waitpid(pid, os.WNOHANG)
                if done:
                    assert os.waitstatus_to_exitcode(status) == 0, status
                    finished += 1
                    break
                if time.monotonic() > deadline:
                    os.kill(pid, 9)
                    os.waitpid(pid, 0)
                    break
                time.sleep(0.001)
        stop.set()
        worker.join()
        print(f"{finished} of 30 children finished")
    """, timeout=300)
    assert "30 of 30 children finished" in said


def test_a_fork_based_pool_gives_its_results():
    # The parent's calls started the library's threads before the pool
    # forked its workers.
    run("""
        import multiprocessing

        def relief(seed):
            return grelt.apply(POINTS, "sheet", height=40, seed=seed)

        alone = [relief(seed) for seed in range(8)]
        with multiprocessing.get_context("fork").Pool(4) as pool:
            pooled = pool.map_async(relief, range(8)).get(timeout=60)
        assert all(same_bits(a, b) for a, b in zip(alone, pooled))
    """)

"""Runs undo_checks.py in Blender with a window on a virtual display
(xvfb-run), with a scratch user folder.

Exit 77 (CTest's skip) with the reason where it cannot run here."""

import os
import subprocess
import sys
import tempfile

from scratch_blender import SKIP, runner_arguments, scratch_env


def main():
    args = runner_arguments("undo", ["zip", "plugin"],
                            tools={"xvfb-run": "(Debian package xvfb) undo needs Blender with a window"})
    if args is None:
        return SKIP
    checks = os.path.join(os.path.dirname(os.path.abspath(__file__)), "undo_checks.py")
    with tempfile.TemporaryDirectory(prefix="grelt-blender-undo.") as scratch:
        env = scratch_env(scratch)
        result = os.path.join(scratch, "result.txt")
        command = ["xvfb-run", "-a", "-s", "-screen 0 1280x800x24", args.blender, "--factory-startup",
                   "--python-exit-code", "1", "--python", checks, "--", args.zip, args.plugin, result]
        done = subprocess.run(command, env=env, cwd=scratch, timeout=300, check=False)
        if not os.path.isfile(result):
            print(f"Blender ended ({done.returncode}) without a result")
            return 1
        with open(result, encoding="utf-8") as file:
            said = file.read()
        print(said)
        return 0 if said == "passed" else 1


if __name__ == "__main__":
    sys.exit(main())

"""Runs one of the add-on's check scripts in Blender, headless, with a
scratch user folder so the add-on is installed from the built zip as an
artist would install it, and nothing of the machine's own Blender set-up is
read or changed. The check script gets ZIP PLUGIN HOST SCRATCH.

Exit 77 (CTest's skip) with the reason where it cannot run here."""

import os
import sys
import tempfile

from scratch_blender import SKIP, runner_arguments, run_checks


def main():
    args = runner_arguments("add-on", ["zip", "plugin", "host"], {"checks": "addon_checks.py"})
    if args is None:
        return SKIP
    checks = os.path.join(os.path.dirname(os.path.abspath(__file__)), args.checks)
    with tempfile.TemporaryDirectory(prefix="grelt-blender.") as scratch:
        return run_checks(args.blender, checks, scratch, [args.zip, args.plugin, args.host, scratch])


if __name__ == "__main__":
    sys.exit(main())

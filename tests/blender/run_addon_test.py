"""Runs one of the add-on's check scripts in Blender, headless, with a
scratch user folder so the add-on is installed from the built zip as an
artist would install it, and nothing of the machine's own Blender set-up is
read or changed. The check script gets ZIP PLUGIN HOST SCRATCH.

Exit 77 (CTest's skip) with the reason where it cannot run here."""

import argparse
import os
import sys
import tempfile

from scratch_blender import SKIP, missing, sanitized, run_checks


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--blender", default="")
    parser.add_argument("--sanitized", default="OFF")
    parser.add_argument("--checks", default="addon_checks.py")
    parser.add_argument("--zip", required=True)
    parser.add_argument("--plugin", required=True)
    parser.add_argument("--host", required=True)
    args = parser.parse_args()
    if missing(args.blender, "add-on"):
        return SKIP
    if sanitized(args.sanitized, "add-on"):
        return SKIP
    checks = os.path.join(os.path.dirname(os.path.abspath(__file__)), args.checks)
    with tempfile.TemporaryDirectory(prefix="grelt-blender.") as scratch:
        return run_checks(args.blender, checks, scratch, [args.zip, args.plugin, args.host, scratch])


if __name__ == "__main__":
    sys.exit(main())

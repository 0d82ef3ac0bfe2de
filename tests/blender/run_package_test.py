"""Builds the .deb from the build tree with CPack, unpacks it with dpkg -x
and runs package_checks.py in headless Blender on what it holds, with a
scratch user folder and GRELT_LIBRARY unset.

Exit 77 (CTest's skip) with the reason where it cannot run here."""

import glob
import os
import subprocess
import sys
import tempfile

from scratch_blender import SKIP, runner_arguments, run_checks


def main():
    args = runner_arguments("package", ["cpack", "build"],
                            tools={"dpkg-deb": "the package test unpacks the .deb with it"})
    if args is None:
        return SKIP
    checks = os.path.join(os.path.dirname(os.path.abspath(__file__)), "package_checks.py")
    with tempfile.TemporaryDirectory(prefix="grelt-package.") as scratch:
        made = subprocess.run([args.cpack, "-G", "DEB", "-B", os.path.join(scratch, "packages"),
                               "--config", os.path.join(args.build, "CPackConfig.cmake")],
                              capture_output=True, text=True, timeout=300, check=False)
        packages = glob.glob(os.path.join(scratch, "packages", "*.deb"))
        if made.returncode != 0 or len(packages) != 1:
            print("cpack failed:", made.stdout, made.stderr)
            return 1
        root = os.path.join(scratch, "root")
        subprocess.run(["dpkg-deb", "-x", packages[0], root], check=True)
        return run_checks(args.blender, checks, scratch, [root, scratch], drop=("GRELT_PLUGIN", "GRELT_LIBRARY", "PYTHONPATH"))


if __name__ == "__main__":
    sys.exit(main())

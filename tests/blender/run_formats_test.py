"""grelt writes a default sheet (no --up) in every mesh format, then
formats_checks.py imports each in headless Blender with a scratch user
folder, so nothing of the machine's own Blender set-up is read or changed.

Exit 77 (CTest's skip) with the reason where Blender is not installed."""

import os
import subprocess
import sys
import tempfile

from scratch_blender import SKIP, runner_arguments, run_checks


def main():
    args = runner_arguments("import", ["host", "plugin"])
    if args is None:
        return SKIP
    checks = os.path.join(os.path.dirname(os.path.abspath(__file__)), "formats_checks.py")
    with tempfile.TemporaryDirectory(prefix="grelt-blender-formats.") as scratch:
        files = [os.path.join(scratch, "sheet." + kind) for kind in ("obj", "ply", "stl", "glb")]
        record = os.path.join(scratch, "sheet.rec")
        words = [args.host, "apply", "sheet", "--seed", "3",
                 "--plugin", args.plugin, "--save-record", record]
        for path in files:
            words += ["--" + path.rsplit(".", 1)[-1], path]
        made = subprocess.run(words, capture_output=True, text=True, timeout=120, check=False)
        if made.returncode != 0:
            print("grelt apply failed:", made.stderr)
            return 1
        return run_checks(args.blender, checks, scratch, [record, *files], drop=("GRELT_PLUGIN", "LD_PRELOAD"))


if __name__ == "__main__":
    sys.exit(main())

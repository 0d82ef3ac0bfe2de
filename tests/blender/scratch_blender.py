"""Runs a check script in headless Blender with a scratch user folder, so
nothing of the machine's own Blender set-up is read or changed."""

import argparse
import os
import shutil
import subprocess

# CTest's exit code for a skipped test.
SKIP = 77


def missing(blender, test):
    """Whether Blender (the path CMake found) is absent; if so, says so for
    the named test."""
    if blender and not blender.endswith("-NOTFOUND"):
        return False
    print(f"skipped: Blender is not installed (Debian package blender); the {test} test needs it")
    return True


def sanitized(flag, test):
    """Whether the plug-in is built with AddressSanitizer (CMake's flag as
    text); if so, says why the named test is skipped."""
    if flag.upper() not in ("ON", "TRUE", "1"):
        return False
    print("skipped: this plug-in is built with AddressSanitizer, whose runtime Blender does not load "
          f"first; the {test} test runs in the release configuration")
    return True


def runner_arguments(test, required, optional=None, tools=None):
    """The runner's command line: --blender and --sanitized as CMake passes
    them, the options named in required, and those in optional (a dict) with
    their defaults. None, with the reason said, when the named test cannot
    run here: no Blender, a plug-in built with AddressSanitizer, or a program
    named in tools (a dict: program, then what it is for) not installed."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--blender", default="")
    parser.add_argument("--sanitized", default="OFF")
    for name in required:
        parser.add_argument("--" + name, required=True)
    for name, default in (optional or {}).items():
        parser.add_argument("--" + name, default=default)
    args = parser.parse_args()
    if missing(args.blender, test) or sanitized(args.sanitized, test):
        return None
    for program, why in (tools or {}).items():
        if not shutil.which(program):
            print(f"skipped: {program} is not installed; {why}")
            return None
    return args


def scratch_env(scratch, drop=("GRELT_PLUGIN", "GRELT_LIBRARY")):
    """This process's environment with the variables in drop unset and
    Blender's user folders made under scratch."""
    env = {k: v for k, v in os.environ.items() if k not in drop}
    for name in ("CONFIG", "SCRIPTS", "DATAFILES"):
        folder = os.path.join(scratch, name.lower())
        os.mkdir(folder)
        env[f"BLENDER_USER_{name}"] = folder
    return env


def run_checks(blender, checks, scratch, arguments, drop=("GRELT_PLUGIN", "GRELT_LIBRARY")):
    """Blender's exit code after running checks (a path) with arguments after
    "--", its user folders under scratch and the variables in drop unset."""
    env = scratch_env(scratch, drop)
    command = [blender, "-b", "--factory-startup", "--python-exit-code", "1", "--python", checks, "--", *arguments]
    return subprocess.run(command, env=env, cwd=scratch, timeout=540, check=False).returncode

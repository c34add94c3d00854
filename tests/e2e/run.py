#!/usr/bin/python3
"""Runs the window's end-to-end rows (scenarios.py) on a desktop of their own.

    run.py --varnel build/app/varnel [--row NAME]...

Each row starts the real program, acts on it only through real X input and a screen reader's
actions, and reads back only what a user or a screen reader can. It ends with the count of rows
passed and failed, and exits 1 when one failed."""

import argparse
import os
import subprocess
import sys

from desktop import Desktop


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--varnel", required=True)
    parser.add_argument("--row", action="append", default=[])
    options = parser.parse_args()
    with Desktop() as desktop:
        env = dict(desktop.env)
        env["VARNEL_E2E_PROGRAM"] = os.path.abspath(options.varnel)
        # The accessibility library connects when it is imported, so the rows run in a process
        # started once the buses are up.
        rows = os.path.join(os.path.dirname(os.path.abspath(__file__)), "scenarios.py")
        result = subprocess.run([sys.executable, rows, *options.row], env=env,
                                stdin=subprocess.DEVNULL)
    return result.returncode


if __name__ == "__main__":
    sys.exit(main())

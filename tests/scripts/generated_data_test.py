#!/usr/bin/env python3
"""Regenerates the generated data files into a temporary folder and compares them with the
committed ones: data/track/ (every file in it) and data/scenes/board_*.json.

gen_track.py and model_board.py write them; a change to a script that is not followed by
running it (or a hand edit of its output) fails here, naming the files. Fix by running the
scripts again (gen_track.py first) and committing what they write.
"""
import filecmp
import os
import subprocess
import sys
import tempfile

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DATA = os.path.join(REPO, "data")
SCRIPTS = ["gen_track.py", "model_board.py"]


def generated_files(data):
    """Paths relative to `data` of the files the scripts own there."""
    files = set()
    track = os.path.join(data, "track")
    for dirpath, _, names in os.walk(track):
        for n in names:
            files.add(os.path.relpath(os.path.join(dirpath, n), data))
    scenes = os.path.join(data, "scenes")
    if os.path.isdir(scenes):
        files.update(os.path.join("scenes", n) for n in os.listdir(scenes)
                     if n.startswith("board_") and n.endswith(".json"))
    return files


def main():
    with tempfile.TemporaryDirectory(prefix="velmora-gen-") as out:
        for script in SCRIPTS:
            # -B: no __pycache__ left behind in scripts/ by gen_track.py's import.
            run = subprocess.run(
                [sys.executable, "-B", os.path.join(REPO, "scripts", script), "--out", out],
                capture_output=True, text=True)
            if run.returncode != 0:
                print("%s failed (exit %d):\n%s%s" % (script, run.returncode, run.stdout, run.stderr))
                return 1
        made, committed = generated_files(out), generated_files(DATA)
        problems = []
        for rel in sorted(committed - made):
            problems.append("committed but no longer written: data/" + rel)
        for rel in sorted(made - committed):
            problems.append("written but not committed: data/" + rel)
        for rel in sorted(made & committed):
            if not filecmp.cmp(os.path.join(out, rel), os.path.join(DATA, rel), shallow=False):
                problems.append("differs from what the scripts write: data/" + rel)
    if problems:
        print("\n".join(problems))
        print("run scripts/gen_track.py, then scripts/model_board.py, and commit data/")
        return 1
    print("%d generated files match the committed ones" % len(made))
    return 0


if __name__ == "__main__":
    sys.exit(main())

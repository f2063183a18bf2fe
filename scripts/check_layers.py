#!/usr/bin/env python3
"""Refuses an include from a game folder to a folder above it.

The game folders form a chain, lowest first; a folder may include its own headers and
those of any folder below it, never one above it or one beside it:

    check_layers.py --root src/game state localization track runner online flow \
        progression,services

Folders joined by a comma stand side by side: each may use everything below them, and
neither may include the other. Files directly in the root (Game.cpp) wire every folder
together and may include any of them. Each offending line is printed as
"file:line: rule" and the exit status is 1; 0 when the chain holds.
"""

import argparse
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"game/([^"]+)"')
SOURCES = {".cpp", ".hpp", ".h", ".inl"}


def parse_chain(levels):
    rank = {}
    for i, level in enumerate(levels):
        for folder in level.split(","):
            folder = folder.strip()
            if not folder:
                continue
            if folder in rank:
                raise ValueError(f"folder '{folder}' is named twice in the chain")
            rank[folder] = i
    return rank


def check(root, rank):
    """Every broken rule as (path, line number, message), in file order."""
    problems = []
    root = pathlib.Path(root)
    for folder in sorted(p for p in root.iterdir() if p.is_dir()):
        if folder.name not in rank:
            problems.append((folder, 0, f"folder '{folder.name}' has no place in the chain"))
            continue
        for path in sorted(folder.rglob("*")):
            if path.suffix not in SOURCES or not path.is_file():
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for number, line in enumerate(text.splitlines(), start=1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target, _, rest = m.group(1).partition("/")
                if target == folder.name:
                    continue
                if not rest:
                    problems.append((path, number, f"{folder.name} may not include "
                                     f"game/{target}: the files that wire the game sit "
                                     "above every folder"))
                elif target not in rank:
                    problems.append((path, number, f"{folder.name} includes '{target}', "
                                     "a folder that has no place in the chain"))
                elif rank[target] > rank[folder.name]:
                    problems.append((path, number, f"{folder.name} may not include "
                                     f"{target}: {target} sits above {folder.name}"))
                elif rank[target] == rank[folder.name]:
                    problems.append((path, number, f"{folder.name} may not include "
                                     f"{target}: the two stand side by side"))
    return problems


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True, help="the folder holding the game folders")
    parser.add_argument("--stamp", help="file touched when the chain holds")
    parser.add_argument("levels", nargs="+", help="the chain, lowest folder first")
    args = parser.parse_args(argv)
    try:
        rank = parse_chain(args.levels)
    except ValueError as e:
        print(f"check_layers: {e}", file=sys.stderr)
        return 2
    if not pathlib.Path(args.root).is_dir():
        print(f"check_layers: {args.root} is not a folder", file=sys.stderr)
        return 2
    problems = check(args.root, rank)
    for path, number, message in problems:
        print(f"{path}:{number}: {message}", file=sys.stderr)
    if problems:
        chain = " -> ".join(args.levels)
        print(f"check_layers: {len(problems)} include(s) break the chain {chain}",
              file=sys.stderr)
        return 1
    if args.stamp:
        pathlib.Path(args.stamp).touch()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/env python3
"""The include check of the game folders' chain, on small trees and on the game itself.

    check_layers_test.py GAME_ROOT FOLDER...   (the chain as src/game/CMakeLists.txt has it)
"""

import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECKER = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check_layers.py"
CHAIN = ["state", "localization", "runner", "flow", "progression,services"]
# The game's own tree and chain, when given on the command line.
GAME_ROOT = pathlib.Path(sys.argv[1]) if len(sys.argv) > 2 else None
GAME_CHAIN = sys.argv[2:]


def run(root, chain, stamp=None):
    args = [sys.executable, str(CHECKER), "--root", str(root)]
    if stamp:
        args += ["--stamp", str(stamp)]
    return subprocess.run(args + chain, capture_output=True, text=True)


def tree(root, files):
    for name, text in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)


BASE = {
    "state/Modules.hpp": '#pragma once\n#include "platform/core/Transform.hpp"\n',
    "localization/Texts.hpp": '#include "game/state/Modules.hpp"\n',
    "runner/Hero.cpp": ('#include "game/runner/Hero.hpp"\n\n#include "game/localization/Texts.hpp"\n'
                        '#include "game/state/Modules.hpp"\n'),
    "runner/Hero.hpp": "#pragma once\n",
    "flow/Page.cpp": '#include "game/runner/Hero.hpp"\n// #include "game/services/Ads.hpp"\n',
    "progression/Shop.cpp": '#include "game/flow/Page.hpp"\n',
    "services/Ads.cpp": '#include "game/flow/Page.hpp"\n',
    "Game.cpp": '#include "game/services/Ads.hpp"\n#include "game/progression/Shop.hpp"\n',
}


class ChainTest(unittest.TestCase):
    def test_includes_down_the_chain_pass_and_stamp(self):
        with tempfile.TemporaryDirectory() as d:
            root = pathlib.Path(d) / "game"
            tree(root, BASE)
            stamp = pathlib.Path(d) / "layers.stamp"
            r = run(root, CHAIN, stamp)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertEqual(r.stderr, "")
            self.assertTrue(stamp.exists())

    def test_each_broken_rule_names_file_line_and_rule(self):
        cases = [
            # (file, text, line, rule)
            ("state/Modules.cpp", '#include "game/state/Modules.hpp"\n\n  #  include "game/runner/Hero.hpp"\n',
             3, "state may not include runner: runner sits above state"),
            ("runner/Skis.hpp", '#pragma once\n#include "game/flow/Page.hpp"\n',
             2, "runner may not include flow: flow sits above runner"),
            ("progression/Box.cpp", '#include "game/services/Ads.hpp"\n',
             1, "progression may not include services: the two stand side by side"),
            ("flow/Run.cpp", '#include "game/Game.hpp"\n',
             1, "flow may not include game/Game.hpp"),
            ("localization/Flags.cpp", '#include "game/track/Road.hpp"\n',
             1, "localization includes 'track', a folder that has no place in the chain"),
            ("track/Road.cpp", "\n", 0, "folder 'track' has no place in the chain"),
        ]
        for name, text, line, rule in cases:
            with self.subTest(name=name), tempfile.TemporaryDirectory() as d:
                root = pathlib.Path(d) / "game"
                tree(root, {**BASE, name: text})
                stamp = pathlib.Path(d) / "layers.stamp"
                r = run(root, CHAIN, stamp)
                self.assertEqual(r.returncode, 1, r.stderr)
                where = root / name if line else root / name.split("/")[0]
                self.assertIn(f"{where}:{line}: {rule}", r.stderr)
                self.assertEqual(r.stderr.count(str(root)), 1, r.stderr)
                self.assertFalse(stamp.exists(), "a broken chain must not look checked")

    def test_every_back_edge_is_reported(self):
        with tempfile.TemporaryDirectory() as d:
            root = pathlib.Path(d) / "game"
            tree(root, {**BASE,
                        "state/A.cpp": '#include "game/flow/Page.hpp"\n',
                        "state/B.cpp": '#include "game/localization/Texts.hpp"\n'})
            r = run(root, CHAIN)
            self.assertEqual(r.returncode, 1)
            self.assertIn(f"{root / 'state/A.cpp'}:1:", r.stderr)
            self.assertIn(f"{root / 'state/B.cpp'}:1:", r.stderr)
            self.assertIn("2 include(s) break the chain", r.stderr)

    def test_bad_arguments_are_not_a_pass(self):
        with tempfile.TemporaryDirectory() as d:
            root = pathlib.Path(d) / "game"
            tree(root, BASE)
            self.assertEqual(run(root, CHAIN + ["state"]).returncode, 2)
            self.assertEqual(run(pathlib.Path(d) / "missing", CHAIN).returncode, 2)

    @unittest.skipUnless(GAME_ROOT, "no game tree given")
    def test_the_game_keeps_its_chain(self):
        r = run(GAME_ROOT, GAME_CHAIN)
        self.assertEqual(r.returncode, 0, r.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)

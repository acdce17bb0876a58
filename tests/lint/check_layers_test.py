"""The layer check on copies of the tree: a copy as it is passes, and every
kind of forbidden dependence planted in a copy fails it, on the line where
it was planted.

Usage: python3 check_layers_test.py <scripts/check-layers> <tree>
"""

import os
import runpy
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = ""
TREE = ""

# (file, line to append, what the report says about it)
PLANTS = [
    ("core/state.cpp", '#include "game/driver.h"', "upwards"),
    ("shapes/shapes.cpp", "#include <balloon/balloon.h>", "upwards"),
    ("balloon/balloon.cpp", '#include "board/cells.h"', "upwards"),
    ("core/rules.cpp", '#include "../shell/shell.h"', "upwards"),
    ("board/cells.cpp", '#include "scores/scores.h"', "across"),
    ("scores/scores.cpp", '  #  include "board/cells.h"', "across"),
    ("shell/menu.cpp", '#include "platform/headless/headless.h"',
     "a backend's own header"),
    ("game/driver.cpp", '#include "tests/support/fixture.h"',
     "above every layer"),
    ("platform/common/regions.cpp", '#include "platform/qt/internal.h"',
     "upwards"),
    ("platform/headless/input.cpp", '#include "platform/win32/win32.h"',
     "across"),
    ("core/CMakeLists.txt", "target_link_libraries(pmk_core PRIVATE pmk_board)",
     "upwards"),
    ("board/CMakeLists.txt",
     "target_link_libraries(pmk_board PRIVATE\n  pmk_scores)", "across"),
    ("shell/CMakeLists.txt", "target_link_libraries(pmk_shell PRIVATE pmk_scores)",
     "upwards"),
    ("core/CMakeLists.txt", "add_library(pmk_more STATIC ../board/cells.cpp)",
     "a source of another folder"),
    ("shapes/CMakeLists.txt",
     "target_link_libraries(pmk_shapes PRIVATE platform_headless)",
     "the backend"),
]


def layered_folders():
    # The script's own table of layers, read without running its main.
    layers = runpy.run_path(SCRIPT, run_name="check_layers")["LAYERS"]
    return [folder for layer in layers for folder in layer]


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        self.copy = tempfile.mkdtemp(prefix="pmk-layers-")
        for folder in layered_folders():
            shutil.copytree(os.path.join(TREE, folder),
                            os.path.join(self.copy, folder))

    def tearDown(self):
        shutil.rmtree(self.copy, ignore_errors=True)

    def run_check(self):
        done = subprocess.run([sys.executable, SCRIPT, self.copy],
                              capture_output=True, text=True)
        return done.returncode, done.stdout

    def test_the_tree_as_it_is_passes(self):
        code, out = self.run_check()
        self.assertEqual((code, out), (0, ""))

    def test_every_planted_dependence_fails_where_it_was_planted(self):
        for path, line, says in PLANTS:
            with self.subTest(path=path, line=line):
                target = os.path.join(self.copy, path)
                with open(target, encoding="utf-8") as f:
                    before = f.read()
                if not before.endswith("\n"):
                    before += "\n"
                number = before.count("\n") + 1
                with open(target, "w", encoding="utf-8") as f:
                    f.write(before + line + "\n")
                try:
                    code, out = self.run_check()
                finally:
                    with open(target, "w", encoding="utf-8") as f:
                        f.write(before)
                self.assertEqual(code, 1, out)
                offences = [l for l in out.splitlines()
                            if not l.startswith("check-layers:")]
                self.assertEqual(len(offences), 1, out)
                self.assertTrue(offences[0].startswith(f"{path}:{number}: "),
                                out)
                self.assertIn(says, offences[0])

    def test_a_folder_named_in_the_layers_but_missing_fails(self):
        shutil.rmtree(os.path.join(self.copy, "core"))
        code, out = self.run_check()
        self.assertEqual(code, 1)
        self.assertIn("core/: missing", out)


if __name__ == "__main__":
    SCRIPT, TREE = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)

#!/usr/bin/env python3
"""The layer check run on small trees: testdata/layers/, whose arrow table
lets app/ use base/, and app/'s tests use tools/ as well; and
testdata/layers_inside/, whose top folder lib/ has layered folders of its
own (ui/ over core/, a nested core/deep/, ids/ under all of them)."""
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "..", "check_layers.py")
FIXTURE = os.path.join(HERE, "..", "..", "testdata", "layers")
INSIDE_FIXTURE = os.path.join(HERE, "..", "..", "testdata", "layers_inside")


def run_check(root, *options):
    result = subprocess.run([sys.executable, CHECK, *options, root], capture_output=True, text=True)
    return result.returncode, result.stdout.splitlines(), result.stderr


class CheckLayersTest(unittest.TestCase):
    def test_reports_each_forbidden_include_by_file_and_line_and_nothing_else(self):
        # Allowed and not reported: app/ and tools/ including base/, a header
        # beside its source, a system header, app/tests/ including tools/.
        code, lines, _ = run_check(FIXTURE)
        self.assertEqual(code, 1)
        self.assertEqual(lines, [
            'app/window.cpp:3: includes "tools/probe.h", but app/ may not use tools/ (ARCHITECTURE.md, Layers)',
            'base/bad.cpp:3: includes "app/window.h", but base/ may not use app/ (ARCHITECTURE.md, Layers)',
            "loose/: the layer table of ARCHITECTURE.md has no row for this folder",
        ])

    def test_a_tree_without_the_table_is_an_error_not_a_pass(self):
        code, lines, error = run_check(os.path.join(FIXTURE, "base"))
        self.assertEqual(code, 2)
        self.assertEqual(lines, [])
        self.assertIn("ARCHITECTURE.md", error)


class LayersInsideAFolderTest(unittest.TestCase):
    def test_reports_includes_and_links_that_break_the_folders_own_table(self):
        # Not reported: a header beside its source, ids/ from every folder,
        # core/deep/ using core/, a library of another folder (platform_text),
        # and anything lib/tests/ includes. A nested row is a folder of its
        # own: ui/ may use core/ but not core/deep/.
        code, lines, _ = run_check(INSIDE_FIXTURE)
        self.assertEqual(code, 1)
        where = "(ARCHITECTURE.md, Layers inside lib/)"
        self.assertEqual(lines, [
            f'lib/core/bad.cpp:3: includes "lib/ui/window.h", but lib/core/ may not use lib/ui/ {where}',
            f'lib/core/deep/shape.cpp:3: includes "lib/ui/window.h", but lib/core/deep/ may not use lib/ui/ {where}',
            f'lib/ui/window.cpp:2: includes "lib/core/deep/shape.h", but lib/ui/ may not use lib/core/deep/ {where}',
            "lib/stray/: the layer table inside lib/ in ARCHITECTURE.md has no row for this folder",
            f"lib/core/CMakeLists.txt:4: lib_core links lib_ui, but lib/core/ may not use lib/ui/ {where}",
        ])

    def test_cycles_names_the_folders_that_include_one_another_whatever_the_table_says(self):
        code, lines, _ = run_check(INSIDE_FIXTURE, "--cycles")
        self.assertEqual(code, 0)
        self.assertEqual(lines, [
            "lib/: 3 of its 5 folders include one another in 1 cycle(s)",
            "lib/: cycle of 3: lib/core/ lib/core/deep/ lib/ui/",
        ])

    def test_the_tables_can_come_from_another_file_to_measure_an_older_tree(self):
        # The other file's top table has no row for lib/ and no table inside
        # it: the tree's own tables are not read.
        code, lines, _ = run_check(INSIDE_FIXTURE, "--architecture", os.path.join(FIXTURE, "ARCHITECTURE.md"))
        self.assertEqual(code, 1)
        self.assertEqual(lines, ["lib/: the layer table of ARCHITECTURE.md has no row for this folder"])

if __name__ == "__main__":
    unittest.main()

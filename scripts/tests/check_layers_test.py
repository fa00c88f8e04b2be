#!/usr/bin/env python3
"""The layer check run on a small tree (testdata/layers/) whose arrow table
lets app/ use base/, and app/'s tests use tools/ as well."""
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "..", "check_layers.py")
FIXTURE = os.path.join(HERE, "..", "..", "testdata", "layers")


def run_check(root):
    result = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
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


if __name__ == "__main__":
    unittest.main()

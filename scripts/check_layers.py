#!/usr/bin/env python3
"""Fails when a source file includes a header of a top folder its layer may not use.

One include path serves the whole tree, so the compiler lets any file include
any header; the layers hold only if something looks. The arrows allowed are
the table between the layer-arrow markers of ARCHITECTURE.md, the same page
that draws the layers, so the drawing and the check cannot drift apart.

Each row names a top folder, the folders its code may include from, and the
folders its test code (anything under a tests/ or testing/ folder) may
include from besides. A folder may always include from itself. "every
folder" in a cell allows them all.

    check_layers.py [ROOT]    ROOT defaults to the tree this script is in

Prints one line per include that breaks an arrow, as FILE:LINE, and exits 1
when there is any.
"""
import os
import re
import sys

BEGIN_MARK = "<!-- layer arrows: begin -->"
END_MARK = "<!-- layer arrows: end -->"
EVERY_FOLDER = "every folder"
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".inc")
TEST_FOLDERS = {"tests", "testing"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
FOLDER_NAME = re.compile(r"`([^`/]+)/`")


class Arrows:
    """Which top folders a folder's code, and its test code, may include from."""

    def __init__(self):
        self.code = {}  # folder -> set of folders, or None for every folder
        self.tests = {}

    def allows(self, source_folder, header_folder, is_test):
        if source_folder == header_folder:
            return True
        for table in (self.code, self.tests) if is_test else (self.code,):
            allowed = table.get(source_folder, set())
            if allowed is None or header_folder in allowed:
                return True
        return False


def _cell_folders(cell):
    if EVERY_FOLDER in cell:
        return None
    return set(FOLDER_NAME.findall(cell))


def read_arrows(architecture_path):
    """Reads the arrow table: | folder(s) | includes from | its tests also from |."""
    with open(architecture_path, encoding="utf-8") as f:
        text = f.read()
    begin, end = text.find(BEGIN_MARK), text.find(END_MARK)
    if begin < 0 or end < begin:
        raise ValueError(f"{architecture_path}: no table between {BEGIN_MARK} and {END_MARK}")
    arrows = Arrows()
    for line in text[begin + len(BEGIN_MARK):end].splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) != 3 or not FOLDER_NAME.search(cells[0]):
            continue  # header, rule or prose
        for folder in FOLDER_NAME.findall(cells[0]):
            arrows.code[folder] = _cell_folders(cells[1])
            arrows.tests[folder] = _cell_folders(cells[2])
    if not arrows.code:
        raise ValueError(f"{architecture_path}: the arrow table has no rows")
    return arrows


def code_folders(root, arrows):
    """The folders to check: every row of the table and every top folder that builds."""
    folders = set(arrows.code)
    for name in os.listdir(root):
        if os.path.isfile(os.path.join(root, name, "CMakeLists.txt")):
            folders.add(name)
    return sorted(f for f in folders if os.path.isdir(os.path.join(root, f)))


def header_folder(root, source_path, name):
    """The top folder of an included header: beside the source first, as the compiler looks."""
    beside = os.path.normpath(os.path.join(os.path.dirname(source_path), name))
    if os.path.isfile(os.path.join(root, beside)):
        return beside.split(os.sep)[0]
    return name.split("/")[0] if "/" in name else None


def violations(root):
    arrows = read_arrows(os.path.join(root, "ARCHITECTURE.md"))
    found = []
    for folder in code_folders(root, arrows):
        if folder not in arrows.code:
            found.append(f"{folder}/: the layer table of ARCHITECTURE.md has no row for this folder")
            continue
        for directory, subdirs, files in os.walk(os.path.join(root, folder)):
            subdirs.sort()
            relative_dir = os.path.relpath(directory, root)
            is_test = bool(TEST_FOLDERS & set(relative_dir.split(os.sep)))
            for file_name in sorted(files):
                if not file_name.endswith(SOURCE_SUFFIXES):
                    continue
                source = os.path.join(relative_dir, file_name)
                with open(os.path.join(root, source), encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = header_folder(root, source, match.group(1))
                        if target is None or arrows.allows(folder, target, is_test):
                            continue
                        kind = "test code of " if is_test else ""
                        found.append(f'{source}:{number}: includes "{match.group(1)}", but {kind}'
                                     f"{folder}/ may not use {target}/ (ARCHITECTURE.md, Layers)")
    return found


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    try:
        found = violations(os.path.abspath(root))
    except (OSError, ValueError) as error:
        print(error, file=sys.stderr)
        return 2
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

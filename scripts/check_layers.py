#!/usr/bin/env python3
"""Fails when a source file includes a header of a folder its layer may not use.

One include path serves the whole tree, so the compiler lets any file include
any header; the layers hold only if something looks. The arrows allowed are
the tables of ARCHITECTURE.md, the same page that draws the layers, so the
drawing and the check cannot drift apart.

The table between the layer-arrow markers holds the top folders. Each row
names a top folder, the folders its code may include from, and the folders
its test code (anything under a tests/ or testing/ folder) may include from
besides. A folder may always include from itself. "every folder" in a cell
allows them all.

A top folder whose own folders are layered has a second table, between the
markers "layer arrows inside NAME/": a row per folder inside it (a row may
name a folder nested deeper, such as `frame/pick/`; a file belongs to the
deepest row above it) and the folders inside NAME/ its code may include
from; a row "every folder" names those all of them may include from. Its
code, outside the tests/ and testing/ folders, is held to that table
besides the top one, and so are the link lines of its CMake libraries: a
library may link only the libraries of the folders its folder may use.

    check_layers.py [--architecture FILE] [--cycles] [ROOT]

ROOT defaults to the tree this script is in; FILE to ROOT/ARCHITECTURE.md.
Prints one line per include or link that breaks an arrow, as FILE:LINE, and
exits 1 when there is any. With --cycles it prints instead, for each layered
top folder, the groups of its folders that include one another in a circle
(the arrows the code draws, whatever the table says), and exits 0.
"""
import os
import re
import sys

BEGIN_MARK = "<!-- layer arrows: begin -->"
END_MARK = "<!-- layer arrows: end -->"
INSIDE_BEGIN = re.compile(r"<!-- layer arrows inside ([^/ ]+)/: begin -->")
INSIDE_END = "<!-- layer arrows inside {}/: end -->"
EVERY_FOLDER = "every folder"
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".inc")
TEST_FOLDERS = {"tests", "testing"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
FOLDER_NAME = re.compile(r"`([^`/]+)/`")
NESTED_FOLDER_NAME = re.compile(r"`([^`]+?)/`")
ADD_LIBRARY = re.compile(r"\badd_library\s*\(\s*([\w.+-]+)")
LINK_LIBRARIES = re.compile(r"\btarget_link_libraries\s*\(([^)]*)\)")
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE"}


class Arrows:
    """Which folders a folder's code, and its test code, may include from."""

    def __init__(self):
        self.code = {}  # folder -> set of folders, or None for every folder
        self.tests = {}
        self.everywhere = set()  # folders every folder may include from

    def allows(self, source_folder, header_folder, is_test):
        if source_folder == header_folder or header_folder in self.everywhere:
            return True
        for table in (self.code, self.tests) if is_test else (self.code,):
            allowed = table.get(source_folder, set())
            if allowed is None or header_folder in allowed:
                return True
        return False


def _cell_folders(cell, pattern):
    if EVERY_FOLDER in cell:
        return None
    return set(pattern.findall(cell))


def _table_rows(text, columns):
    for line in text.splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) == columns and (NESTED_FOLDER_NAME.search(cells[0]) or cells[0] == EVERY_FOLDER):
            yield cells  # header, rule and prose have no folder in the first cell


def _between(text, begin_mark, end_mark, path):
    begin = text.find(begin_mark)
    end = text.find(end_mark, begin + 1) if begin >= 0 else -1
    if begin < 0 or end < 0:
        raise ValueError(f"{path}: no table between {begin_mark} and {end_mark}")
    return text[begin + len(begin_mark):end]


def read_arrows(architecture_path):
    """Reads the top table, | folder(s) | includes from | its tests also from |,
    and the tables inside top folders, | folder(s) | includes from |."""
    with open(architecture_path, encoding="utf-8") as f:
        text = f.read()
    arrows = Arrows()
    for cells in _table_rows(_between(text, BEGIN_MARK, END_MARK, architecture_path), 3):
        for folder in FOLDER_NAME.findall(cells[0]):
            arrows.code[folder] = _cell_folders(cells[1], FOLDER_NAME)
            arrows.tests[folder] = _cell_folders(cells[2], FOLDER_NAME)
    if not arrows.code:
        raise ValueError(f"{architecture_path}: the arrow table has no rows")
    inside = {}
    for match in INSIDE_BEGIN.finditer(text):
        top = match.group(1)
        table = _between(text[match.start():], match.group(0), INSIDE_END.format(top), architecture_path)
        rows = Arrows()
        for cells in _table_rows(table, 2):
            if cells[0] == EVERY_FOLDER:
                rows.everywhere |= _cell_folders(cells[1], NESTED_FOLDER_NAME) or set()
                continue
            for folder in NESTED_FOLDER_NAME.findall(cells[0]):
                rows.code[folder] = _cell_folders(cells[1], NESTED_FOLDER_NAME)
        if not rows.code:
            raise ValueError(f"{architecture_path}: the arrow table inside {top}/ has no rows")
        inside[top] = rows
    return arrows, inside


def code_folders(root, arrows):
    """The folders to check: every row of the table and every top folder that builds."""
    folders = set(arrows.code)
    for name in os.listdir(root):
        if os.path.isfile(os.path.join(root, name, "CMakeLists.txt")):
            folders.add(name)
    return sorted(f for f in folders if os.path.isdir(os.path.join(root, f)))


def header_path(root, source_path, name):
    """The path of an included header from the root: beside the source first, as the compiler looks."""
    beside = os.path.normpath(os.path.join(os.path.dirname(source_path), name))
    if os.path.isfile(os.path.join(root, beside)):
        return beside.replace(os.sep, "/")
    return name


def header_folder(root, source_path, name):
    """The top folder of an included header."""
    path = header_path(root, source_path, name)
    return path.split("/")[0] if "/" in path else None


def is_test_path(path):
    return bool(TEST_FOLDERS & set(path.split("/")[:-1]))


def inner_folder(rows, path):
    """The deepest folder with a row that holds a file; path is from the top folder."""
    parts = path.split("/")[:-1]
    for count in range(len(parts), 0, -1):
        folder = "/".join(parts[:count])
        if folder in rows.code:
            return folder
    return None


def source_files(root, folder):
    """Every source file under a top folder, by its path from the root, in a steady order."""
    for directory, subdirs, files in os.walk(os.path.join(root, folder)):
        subdirs.sort()
        relative_dir = os.path.relpath(directory, root).replace(os.sep, "/")
        for file_name in sorted(files):
            if file_name.endswith(SOURCE_SUFFIXES):
                yield f"{relative_dir}/{file_name}"


def includes(root, source):
    """Each quoted include of a source file: line number, name as written, path from the root."""
    with open(os.path.join(root, source), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1), header_path(root, source, match.group(1))


class Inside:
    """The folders inside one layered top folder and the arrows between them."""

    def __init__(self, top, rows):
        self.top = top
        self.rows = rows

    def folder_of(self, path):
        """The folder inside the top folder that a path from the root lies in, or None
        when it lies outside the top folder, directly in it, or in its test code."""
        parts = path.split("/")
        if len(parts) < 3 or parts[0] != self.top or is_test_path(path):
            return None
        return inner_folder(self.rows, "/".join(parts[1:])) or "/".join(parts[1:-1])

    def name(self, folder):
        return f"{self.top}/{folder}/"

    def where(self):
        return f"(ARCHITECTURE.md, Layers inside {self.top}/)"


def inside_violations(root, inside):
    found = []
    unlisted = set()
    for source in source_files(root, inside.top):
        folder = inside.folder_of(source)
        if folder is None:
            continue
        if folder not in inside.rows.code:
            unlisted.add(folder)
            continue
        for number, name, path in includes(root, source):
            target = inside.folder_of(path)
            if target is None or inside.rows.allows(folder, target, False):
                continue
            found.append(f'{source}:{number}: includes "{name}", but {inside.name(folder)} may not use '
                         f"{inside.name(target)} {inside.where()}")
    for folder in sorted(unlisted):
        found.append(f"{inside.name(folder)}: the layer table inside {inside.top}/ in ARCHITECTURE.md "
                     "has no row for this folder")
    return found + link_violations(root, inside)


def _cmake_files(root, top):
    for directory, subdirs, files in os.walk(os.path.join(root, top)):
        subdirs.sort()
        if "CMakeLists.txt" in files:
            path = os.path.relpath(os.path.join(directory, "CMakeLists.txt"), root).replace(os.sep, "/")
            if not is_test_path(path):
                with open(os.path.join(root, path), encoding="utf-8") as f:
                    text = re.sub(r"#[^\n]*", "", f.read())
                yield path, text


def link_violations(root, inside):
    """Link lines of the top folder's libraries that break the arrows between its folders."""
    library_folder = {}
    cmake_files = list(_cmake_files(root, inside.top))
    for path, text in cmake_files:
        for match in ADD_LIBRARY.finditer(text):
            library_folder[match.group(1)] = inside.folder_of(path)
    found = []
    for path, text in cmake_files:
        for match in LINK_LIBRARIES.finditer(text):
            target, *linked = match.group(1).split()
            folder = library_folder.get(target)
            if folder is None:
                continue
            for library in linked:
                other = library_folder.get(library)
                if library in LINK_KEYWORDS or other is None or inside.rows.allows(folder, other, False):
                    continue
                number = text.count("\n", 0, match.start() + match.group(0).find(library)) + 1
                found.append(f"{path}:{number}: {target} links {library}, but {inside.name(folder)} may not use "
                             f"{inside.name(other)} {inside.where()}")
    return found


def violations(root, architecture_path=None):
    arrows, inside = read_arrows(architecture_path or os.path.join(root, "ARCHITECTURE.md"))
    found = []
    for folder in code_folders(root, arrows):
        if folder not in arrows.code:
            found.append(f"{folder}/: the layer table of ARCHITECTURE.md has no row for this folder")
            continue
        for source in source_files(root, folder):
            is_test = is_test_path(source)
            for number, name, path in includes(root, source):
                target = path.split("/")[0] if "/" in path else None
                if target is None or arrows.allows(folder, target, is_test):
                    continue
                kind = "test code of " if is_test else ""
                found.append(f'{source}:{number}: includes "{name}", but {kind}'
                             f"{folder}/ may not use {target}/ (ARCHITECTURE.md, Layers)")
    for top in sorted(inside):
        if os.path.isdir(os.path.join(root, top)):
            found += inside_violations(root, Inside(top, inside[top]))
    return found


def strongly_connected(graph):
    """The groups of nodes that reach one another (Tarjan), each sorted, in a steady order."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for other in sorted(graph.get(node, ())):
            if other not in index:
                visit(other)
                low[node] = min(low[node], low[other])
            elif other in on_stack:
                low[node] = min(low[node], index[other])
        if low[node] == index[node]:
            group = []
            while True:
                other = stack.pop()
                on_stack.discard(other)
                group.append(other)
                if other == node:
                    break
            groups.append(sorted(group))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return sorted(groups)


def cycles(root, architecture_path=None):
    """One line per layered top folder: its folders, and those that include one another."""
    _, inside = read_arrows(architecture_path or os.path.join(root, "ARCHITECTURE.md"))
    lines = []
    for top in sorted(inside):
        if not os.path.isdir(os.path.join(root, top)):
            continue
        layered = Inside(top, inside[top])
        graph = {}
        for source in source_files(root, top):
            folder = layered.folder_of(source)
            if folder is None:
                continue
            arrows = graph.setdefault(folder, set())
            for _, _, path in includes(root, source):
                target = layered.folder_of(path)
                if target is not None and target != folder:
                    arrows.add(target)
        circles = [group for group in strongly_connected(graph) if len(group) > 1]
        in_circles = sum(len(group) for group in circles)
        lines.append(f"{top}/: {in_circles} of its {len(graph)} folders include one another "
                     f"in {len(circles)} cycle(s)")
        for group in circles:
            lines.append(f"{top}/: cycle of {len(group)}: " + " ".join(layered.name(f) for f in group))
    return lines


def main(argv):
    args = argv[1:]
    architecture_path = None
    if "--architecture" in args:
        at = args.index("--architecture")
        if at + 1 >= len(args):
            print("--architecture needs a file", file=sys.stderr)
            return 2
        architecture_path = os.path.abspath(args[at + 1])
        del args[at:at + 2]
    show_cycles = "--cycles" in args
    args = [a for a in args if a != "--cycles"]
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    try:
        if show_cycles:
            for line in cycles(os.path.abspath(root), architecture_path):
                print(line)
            return 0
        found = violations(os.path.abspath(root), architecture_path)
    except (OSError, ValueError) as error:
        print(error, file=sys.stderr)
        return 2
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""Fails on a raw command, control or string identifier, a check box read by hand, or a clock read outside the clock.

The rules every product source file (.h, .cpp, .c) is held to; test code,
anything under a tests/ or testing/ folder and the harnesses of desktop/,
e2e/ and fuzz/, is not checked. Comments and the text of string and
character literals are blanked first, so a number or a call named there
counts for nothing.

Raw identifiers. A command identifier (the WM_COMMAND value of a menu item,
accelerator, toolbar or status-line button) or a dialog control identifier
is written by its name wherever code uses it; the number is written once,
where the name is defined: common/resource_ids/ (command_ids.h,
dialog_ids.h, message_ids.h) for what the resource library's templates and
menus, the plug-ins and both CAD programs share, otherwise a header or file
beside the one dialog procedure that uses it (`inline constexpr int
kAboutVersionField = 254;`). A raw identifier is a number (or an
expression that begins with one, as `1270 + row`) other than 0 and -1,
which stand for "none", found where only an identifier can stand:

  - the identifier argument of a call that takes one: the control
    functions (GetDlgItem, SetDlgItemText, CheckDlgButton, ...,
    ControlIdAsMenu), the menu functions by command (EnableMenuItem,
    CheckMenuItem, ..., unless the call passes MF_BYPOSITION), the
    WM_COMMAND value given to SendMessage or PostMessage (or the first
    half of MAKEWPARAM there), and every function of our own declared
    with an integer parameter named command, commandId, control or
    controlId, or named id or item after an HWND or HMENU parameter;
  - a case label of a switch on an identifier: one on LOWORD(wParam) or
    wParam, or on a name such as id, command, currentCommand, controlId;
  - the other side of == or != from such a name or from LOWORD(wParam).

A number in a table or an initialiser list (`{1201, text}`, `for (int
entry : {50, 100})`) is not found; write the name there too. The dialog
templates and string tables of the resource libraries are where their
controls and strings are defined, so their rows give numbers.

Raw string identifiers. A string of the resource libraries (a prompt, an
error, a menu item's text) is named too, in common/resource_ids/ where
more than one place or a plug-in shows it, otherwise beside the code that
shows it; the same numbers as above are found where only a string
identifier can stand:

  - the string argument of the platform's and the status line's calls
    that take one (LoadString, ShowPrompt, ShowError, ...), and of every
    function of our own declared with an integer parameter named
    stringId, prompt or promptId;
  - the member of a row, in a table or an initialiser of a struct of our
    own that holds an integer member of one of those names (the
    plug-ins' MenuItemSpec rows).

Check boxes. A dialog's check box or radio button is read and set as a
bool through IsChecked and SetChecked (platform/win/check_box.h); outside
platform/, IsDlgButtonChecked and CheckDlgButton are reported.

Clock reads. Every read of the time goes through platform/clock
(SteadyNowMs, LocalNow, or RealSteadyMs for a wait that must end in real
time whatever test clock is installed), so a test can install a stepped
clock and pin every time the programs show. A read is: ...::now() of any
clock (std::chrono or an alias of one), time(), clock(), clock_gettime,
gettimeofday, timespec_get, localtime, gmtime (and their _r forms), and
Qt's QDateTime::current..., QDate::currentDate, QTime and QElapsedTimer.
Only platform/clock/ may read them.

    check_sources.py [ROOT]

ROOT defaults to the tree this script is in. Prints one line per finding
as FILE:LINE: what, and exits 1 when there is any.
"""
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".inc")
TEST_FOLDERS = {"tests", "testing"}
# Top folders not checked: the harnesses that drive the programs from
# outside, the build trees and the test data.
SKIPPED_TOPS = {"desktop", "e2e", "fuzz", "build", "testdata", "scripts"}
CLOCK_FOLDER = "platform/clock/"

# The platform's calls that take an identifier, and which arguments (from 0)
# are identifiers.
CONTROL_CALLS = {
    "GetDlgItem": (1,), "SetDlgItemText": (1,), "GetDlgItemText": (1,), "GetDlgItemTextBytes": (1,),
    "GetDlgItemInt": (1,), "SetDlgItemInt": (1,), "CheckDlgButton": (1,), "IsDlgButtonChecked": (1,),
    "SendDlgItemMessage": (1,), "CheckRadioButton": (1, 2, 3), "ControlIdAsMenu": (0,),
}
MENU_CALLS = {
    "EnableMenuItem": (1,), "CheckMenuItem": (1,), "GetMenuState": (1,), "GetMenuString": (1,),
    "GetMenuStringBytes": (1,), "DeleteMenu": (1,), "RemoveMenu": (1,), "ModifyMenu": (1, 3),
    "InsertMenu": (1, 3), "AppendMenu": (2,), "CheckMenuRadioItem": (1, 2, 3),
}
# The calls that take a string identifier, and which arguments are one.
STRING_CALLS = {
    "LoadString": (1,), "LoadStringBytes": (1,), "LoadItemText": (1,), "ShowPrompt": (0,), "ShowError": (0,),
    "ShowStringMessage": (0,), "ShowStatusPrompt": (1,), "ShowStatusError": (1,),
}
STRING_ID_PARAMETERS = {"stringId", "prompt", "promptId"}
STRUCT = re.compile(r"\bstruct\s+([A-Za-z_]\w*)\s*\{([^{}]*)\}")
# The item a menu call names: an identifier unless the call passes
# MF_BYPOSITION. The identifier a call adds is a pop-up's handle with
# MF_POPUP.
ITEM_ARGUMENT = 1
MESSAGE_CALLS = {"SendMessage", "PostMessage", "SendNotifyMessage", "CallWindowProc"}
ID_PARAMETERS = {"command", "commandId", "control", "controlId"}
ID_PARAMETERS_AFTER_HANDLE = {"id", "item"}
INTEGER_TYPE = re.compile(r"\b(int|UINT|unsigned|WORD|DWORD|WPARAM|std::u?int(16|32|64)_t|u?int(16|32)_t)\b")
HANDLE_TYPE = re.compile(r"\b(HWND|HMENU)\b")
ID_NAME = re.compile(r"^(id|item|itemId|command|commandId|currentCommand|control|controlId|menuId|buttonId)$")

NUMBER = r"(?:0[xX][0-9a-fA-F]+|\d+)[uUlL]*"
LEADING_NUMBER = re.compile(
    r"^\s*(?:(?:static_cast\s*<[^<>]*>|\w+)?\s*\(\s*)*(-?\s*" + NUMBER + r")(?![\w.])")
CALL = re.compile(r"\b([A-Za-z_]\w*)\s*\(")
DECLARATION = re.compile(r"\b([A-Za-z_]\w*)\s*\(([^;{}()]*)\)\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?[;{]")
SWITCH_OR_BRACE_OR_CASE = re.compile(r"\bswitch\s*\(|[{}]|\bcase\s+([^:;]+?)\s*:(?!:)")
ID_EXPRESSION = r"(?:LOWORD\s*\(\s*wParam\s*\)|(?:[\w\]\)]+\s*(?:\.|->)\s*)*[A-Za-z_]\w*)"
EQUALITY = re.compile(r"[=!]=")
ID_BEFORE = re.compile(r"(" + ID_EXPRESSION + r")\s*$")
NUMBER_AFTER = re.compile(r"^\s*(" + NUMBER + r")(?![\w.])")
NUMBER_BEFORE = re.compile(r"(?<![\w.])(" + NUMBER + r")\s*$")
ID_AFTER = re.compile(r"^\s*(" + ID_EXPRESSION + r")(?![\w(])")

CHECK_BOX_CALL = re.compile(r"\b(IsDlgButtonChecked|CheckDlgButton)\s*\(")
PLATFORM_FOLDER = "platform/"

CLOCK_READ = re.compile(
    r"\b(?:\w*[cC]lock\s*::\s*(now)\s*\(|(?<![.>])(time|clock)\s*\("
    r"|(clock_gettime|gettimeofday|timespec_get|localtime(?:_[rs])?|gmtime(?:_[rs])?)\s*\("
    r"|(QDateTime\s*::\s*current\w*|QDate\s*::\s*currentDate|QTime|QElapsedTimer)\b)")


LEXEME = re.compile(r"""//[^\n]*|/\*.*?(?:\*/|\Z)|R"([^(\s]*)\(.*?(?:\)\1"|\Z)|"(?:\\.|[^"\\\n])*"?|(?<![\w])'(?:\\.|[^'\\\n])*'?""",
                    re.S)


def blank(text):
    """The text with comments and the insides of literals made spaces, lines kept."""
    def spaces(match):
        lexeme = match.group(0)
        inside = re.sub(r"[^\n]", " ", lexeme)
        if lexeme.startswith(("//", "/*")):
            return inside
        return lexeme[0] + inside[1:-1] + lexeme[-1] if len(lexeme) > 1 else lexeme
    return LEXEME.sub(spaces, text)


def arguments(text, open_paren):
    """The top-level arguments of the call whose "(" is at open_paren."""
    depth = 0
    start = open_paren + 1
    found = []
    for i in range(open_paren, len(text)):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                found.append(text[start:i])
                return found
        elif c == "," and depth == 1:
            found.append(text[start:i])
            start = i + 1
    return found


def raw_number(argument):
    """The number an argument is or begins with, unless it is 0 or -1 ("none")."""
    match = LEADING_NUMBER.match(argument)
    if not match:
        return None
    number = re.sub(r"\s+", "", match.group(1))
    digits = number.lstrip("-").rstrip("uUlL")
    none = digits.strip("0") == "" or (number.startswith("-") and digits == "1")
    return None if none else number


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def is_test_path(relative):
    parts = relative.split("/")
    return parts[0] in SKIPPED_TOPS or any(p in TEST_FOLDERS for p in parts[:-1])


def source_files(root):
    for folder, subfolders, files in os.walk(root):
        top = folder == root
        subfolders[:] = sorted(s for s in subfolders if not s.startswith(".") and not (top and s in SKIPPED_TOPS))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                path = os.path.join(folder, name)
                yield os.path.relpath(path, root).replace(os.sep, "/"), path


def declared_id_parameters(texts):
    """Our functions' identifier parameters: name -> argument positions."""
    found = {}
    for text in texts:
        for match in DECLARATION.finditer(text):
            parameters = [p.strip() for p in match.group(2).split(",")]
            after_handle = False
            for position, parameter in enumerate(parameters):
                name = re.search(r"([A-Za-z_]\w*)\s*(?:=[^=].*)?$", parameter)
                typed = INTEGER_TYPE.search(parameter) and name and name.start() > 0
                if typed and (name.group(1) in ID_PARAMETERS
                              or (after_handle and name.group(1) in ID_PARAMETERS_AFTER_HANDLE)):
                    found.setdefault(match.group(1), set()).add(position)
                if HANDLE_TYPE.search(parameter):
                    after_handle = True
    return found


def declared_string_parameters(texts):
    """Our functions' string identifier parameters: name -> argument positions."""
    found = {}
    for text in texts:
        for match in DECLARATION.finditer(text):
            for position, parameter in enumerate(p.strip() for p in match.group(2).split(",")):
                name = re.search(r"([A-Za-z_]\w*)\s*(?:=[^=].*)?$", parameter)
                if INTEGER_TYPE.search(parameter) and name and name.start() > 0 and name.group(1) in STRING_ID_PARAMETERS:
                    found.setdefault(match.group(1), set()).add(position)
    return found


def string_id_members(texts):
    """Our structs that hold a string identifier: name -> member positions."""
    found = {}
    for text in texts:
        for match in STRUCT.finditer(text):
            members = [m.strip() for m in match.group(2).split(";") if m.strip() and "(" not in m]
            for position, member in enumerate(members):
                name = re.search(r"([A-Za-z_]\w*)\s*(?:=[^=].*)?$", member)
                if INTEGER_TYPE.search(member) and name and name.group(1) in STRING_ID_PARAMETERS:
                    found.setdefault(match.group(1), set()).add(position)
    return found


def raw_string_id_findings(text, string_calls, string_rows):
    findings = []
    for match in CALL.finditer(text):
        name = match.group(1)
        positions = set(STRING_CALLS.get(name, ())) | string_calls.get(name, set())
        if not positions:
            continue
        args = arguments(text, match.end() - 1)
        for position in sorted(positions):
            number = raw_number(args[position]) if position < len(args) else None
            if number:
                findings.append((line_of(text, match.start()), f"{name} is given the string identifier {number}"))
    if string_rows:
        row_type = re.compile(r"\b(" + "|".join(map(re.escape, string_rows)) +
                              r")\s+[A-Za-z_]\w*\s*(\[[^\]]*\])?\s*=?\s*\{")
        for match in row_type.finditer(text):
            rows = arguments(text, match.end() - 1)
            if match.group(2) is None:
                rows = ["{" + ",".join(rows) + "}"]
            for row in rows:
                row = row.strip()
                if not row.startswith("{"):
                    continue
                offset = text.find(row, match.end() - 1)
                members = arguments(row, 0)
                for position in sorted(string_rows[match.group(1)]):
                    number = raw_number(members[position]) if position < len(members) else None
                    if number:
                        findings.append((line_of(text, offset), f"a {match.group(1)} row gives the string identifier {number}"))
    return findings


def raw_id_findings(text, id_calls):
    findings = []
    for match in CALL.finditer(text):
        name = match.group(1)
        positions = set(CONTROL_CALLS.get(name, ())) | set(MENU_CALLS.get(name, ())) | id_calls.get(name, set())
        if not positions and name not in MESSAGE_CALLS:
            continue
        args = arguments(text, match.end() - 1)
        flags = " ".join(args)
        if name in MESSAGE_CALLS:
            if len(args) >= 3 and args[1].strip() == "WM_COMMAND":
                wparam = re.sub(r"^\s*MAKEWPARAM\s*\(", "", args[2])
                number = raw_number(wparam)
                if number:
                    findings.append((line_of(text, match.start()), f"{name} sends WM_COMMAND {number}"))
            continue
        for position in sorted(positions):
            if position >= len(args):
                continue
            if name in MENU_CALLS and position == ITEM_ARGUMENT and "MF_BYPOSITION" in flags:
                continue
            if name in MENU_CALLS and position != ITEM_ARGUMENT and "MF_POPUP" in flags:
                continue
            number = raw_number(args[position])
            if number:
                findings.append((line_of(text, match.start()), f"{name} is given the identifier {number}"))
    findings += raw_case_labels(text)
    for match in EQUALITY.finditer(text):
        before = text[max(0, match.start() - 120):match.start()]
        after = text[match.end():match.end() + 40]
        left, right = ID_BEFORE.search(before), NUMBER_AFTER.match(after)
        if not (left and right):
            left, right = ID_AFTER.match(after), NUMBER_BEFORE.search(before)
        if not (left and right):
            continue
        expression, number = left.group(1).strip(), right.group(1)
        last = re.split(r"\.|->", expression)[-1].strip()
        if (ID_NAME.match(last) or expression.startswith("LOWORD")) and raw_number(number):
            findings.append((line_of(text, match.start()), f"{expression} is compared with {number}"))
    return findings


def raw_case_labels(text):
    findings = []
    switches = []  # the controlling expression of each open brace's switch, or None
    pending = None
    for match in SWITCH_OR_BRACE_OR_CASE.finditer(text):
        token = match.group(0)
        if token.startswith("switch"):
            pending = arguments(text, match.end() - 1)
            pending = pending[0].strip() if pending else ""
        elif token == "{":
            switches.append(pending)
            pending = None
        elif token == "}":
            if switches:
                switches.pop()
        else:
            expression = next((e for e in reversed(switches) if e is not None), None)
            if expression is None:
                continue
            last = re.split(r"\.|->", expression)[-1].strip()
            on_id = re.match(r"^LOWORD\s*\(\s*wParam\s*\)$|^wParam$", expression) or ID_NAME.match(last)
            number = raw_number(match.group(1))
            if on_id and number:
                findings.append((line_of(text, match.start()),
                                 f"case {number} of a switch on {expression}"))
    return findings


def check_box_findings(text):
    return [(line_of(text, m.start()), f"{m.group(1)} where IsChecked or SetChecked belongs")
            for m in CHECK_BOX_CALL.finditer(text)]


def clock_findings(text):
    findings = []
    for match in CLOCK_READ.finditer(text):
        what = "::now()" if match.group(1) else next(g for g in match.groups()[1:] if g)
        findings.append((line_of(text, match.start()), f"reads the clock ({what}) outside {CLOCK_FOLDER}"))
    return findings


def check(root):
    texts = {}
    for relative, path in source_files(root):
        with open(path, encoding="latin-1") as f:
            texts[relative] = blank(f.read())
    product = {r: t for r, t in texts.items() if not is_test_path(r)}
    id_calls = declared_id_parameters(product.values())
    string_calls = declared_string_parameters(product.values())
    string_rows = string_id_members(product.values())
    findings = []
    for relative, text in sorted(product.items()):
        found = raw_id_findings(text, id_calls) + raw_string_id_findings(text, string_calls, string_rows)
        if not relative.startswith(CLOCK_FOLDER):
            found += clock_findings(text)
        if not relative.startswith(PLATFORM_FOLDER):
            found += check_box_findings(text)
        findings += [f"{relative}:{line}: {what}" for line, what in sorted(set(found))]
    return findings


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    findings = check(os.path.abspath(root))
    for finding in findings:
        print(finding)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

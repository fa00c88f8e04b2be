#!/usr/bin/env python3
"""The source check run on small trees written for each case: which lines it
reports as a raw identifier or a clock read, and which it lets pass."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # no cache folder left in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import check_sources  # noqa: E402

# Declarations the cases call: a control function of the platform and two
# of our own functions, one taking a command and one a control.
DECLARATIONS = """
HWND GetDlgItem(HWND dialog, int id);
int OrthoModeForCommand(int command, int buttonState);
void WriteField(HWND dialog, int id, double value);
void ShowPrompt(unsigned id);
"""


def run_check(files):
    with tempfile.TemporaryDirectory() as root:
        for relative, text in files.items():
            path = os.path.join(root, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        output = io.StringIO()
        with contextlib.redirect_stdout(output):
            code = check_sources.main(["check_sources.py", root])
        return code, output.getvalue().splitlines()


class RawIdentifierTest(unittest.TestCase):
    def test_a_number_where_only_an_identifier_can_stand_is_reported(self):
        # The code, the line of it reported (a call's first line) and the finding.
        cases = [
            ("GetDlgItem(dialog, 1201);", 1, "GetDlgItem is given the identifier 1201"),
            ("SetDlgItemText(dialog,\n    1300 + row, text);", 1, "SetDlgItemText is given the identifier 1300"),
            ("EnableMenuItem(menu, static_cast<UINT>(415), MF_BYCOMMAND);", 1,
             "EnableMenuItem is given the identifier 415"),
            ("PostMessage(window, WM_COMMAND, MAKEWPARAM(850, 1), 0);", 1, "PostMessage sends WM_COMMAND 850"),
            ("OrthoModeForCommand(850, 2);", 1, "OrthoModeForCommand is given the identifier 850"),
            ("WriteField(dialog, 1010, 2.5);", 1, "WriteField is given the identifier 1010"),
            ("switch (LOWORD(wParam)) {\n  case 101:\n    break;\n}", 2, "case 101 of a switch on LOWORD(wParam)"),
            ("switch (s.currentCommand) {\n  case 0:\n  case 2050: break;\n}", 3,
             "case 2050 of a switch on s.currentCommand"),
            ("if (id != 131) return 0;", 1, "id is compared with 131"),
            ("if (1 == LOWORD(wParam)) Close();", 1, "LOWORD(wParam) is compared with 1"),
        ]
        for code, line, finding in cases:
            with self.subTest(code=code):
                _, lines = run_check({"app/ids.h": DECLARATIONS, "app/dialog.cpp": "void F() {\n" + code + "\n}\n"})
                self.assertEqual(lines, [f"app/dialog.cpp:{line + 1}: {finding}"])

    def test_names_positions_none_and_other_numbers_pass(self):
        code = "\n".join([
            "inline constexpr int kQueryName = 1201;",
            "void F() {",
            "  GetDlgItem(dialog, kQueryName);",
            "  GetDlgItem(dialog, ids::kQuerySetValueFirst + 3);",
            "  EnableMenuItem(menu, 1, MF_BYPOSITION | MF_GRAYED);",
            "  AppendMenu(bar, MF_POPUP, 12, text);",
            "  CheckMenuItem(menu, 0, MF_BYCOMMAND);",
            "  ControlIdAsMenu(-1);",
            "  switch (position) { case 3: break; }",
            "  if (count == 21) Stop();",
            "  // GetDlgItem(dialog, 1201) in a comment",
            '  Log("GetDlgItem(dialog, 1201) and time(0) in a string");',
            "  const Row rows[] = {{1260, 1220}};",
            "}",
        ])
        code_, lines = run_check({"app/ids.h": DECLARATIONS, "app/dialog.cpp": code})
        self.assertEqual(lines, [])
        self.assertEqual(code_, 0)

    def test_test_code_may_write_numbers(self):
        code, lines = run_check({
            "app/tests/dialog_test.cpp": "void T() { GetDlgItem(dialog, 1201); }\n",
            "desktop/drive.cpp": "void T() { GetDlgItem(dialog, 1201); }\n",
        })
        self.assertEqual((code, lines), (0, []))


# A status-line call, a function of our own taking a prompt, and a table
# row type holding a string identifier.
STRING_DECLARATIONS = """
void ShowPrompt(unsigned id);
void MakeCurrent(int command, int prompt);
struct MenuItemSpec {
  unsigned stringId;
  unsigned command;
  bool separatorBefore = false;
};
"""


class RawStringIdentifierTest(unittest.TestCase):
    def test_a_number_where_only_a_string_identifier_can_stand_is_reported(self):
        cases = [
            ("ShowPrompt(5265);", 1, "ShowPrompt is given the string identifier 5265"),
            ("ShowPrompt(static_cast<unsigned>(6060));", 1, "ShowPrompt is given the string identifier 6060"),
            ("MakeCurrent(kCommandFixEndPoint, 7575);", 1, "MakeCurrent is given the string identifier 7575"),
            ("std::string t = LoadItemText(library,\n    30360);", 1, "LoadItemText is given the string identifier 30360"),
            ("const MenuItemSpec items[] = {\n    {kTextA, kCommandA},\n    {30502, kCommandB}};", 3,
             "a MenuItemSpec row gives the string identifier 30502"),
            ("const MenuItemSpec one{30340, kCommandImportOptions};", 1,
             "a MenuItemSpec row gives the string identifier 30340"),
        ]
        for code, line, finding in cases:
            with self.subTest(code=code):
                _, lines = run_check({"app/ids.h": STRING_DECLARATIONS, "app/menu.cpp": "void F() {\n" + code + "\n}\n"})
                self.assertEqual(lines, [f"app/menu.cpp:{line + 1}: {finding}"])

    def test_names_steps_none_and_other_members_pass(self):
        code = "\n".join([
            "void F() {",
            "  ShowPrompt(kPromptParallelDistance);",
            "  ShowPrompt(static_cast<unsigned>(command + 10));",
            "  ShowPrompt(0);",
            "  MakeCurrent(kCommandProfileNew, kPromptProfileStart);",
            "  MakeCurrent(0, 0);",
            "  const MenuItemSpec items[] = {{kMenuTextHoleSet, 7, true}};",
            "  const Row rows[] = {{30501, 1220}};",
            "}",
        ])
        code_, lines = run_check({"app/ids.h": STRING_DECLARATIONS, "app/menu.cpp": code})
        self.assertEqual((code_, lines), (0, []))


class CheckBoxTest(unittest.TestCase):
    def test_a_check_box_read_or_set_by_hand_is_reported_outside_the_platform(self):
        code, lines = run_check({
            "app/dialog.cpp": "void F() {\n  CheckDlgButton(dialog, kBox, on ? BST_CHECKED : BST_UNCHECKED);\n"
                              "  bool on = IsDlgButtonChecked(dialog, kBox) == BST_CHECKED;\n"
                              "  SetChecked(dialog, kBox, IsChecked(dialog, kOther));\n}\n",
            "platform/win/dialog.cpp": "bool IsChecked(HWND d, int id) { return IsDlgButtonChecked(d, id) == 1; }\n",
            "app/tests/dialog_test.cpp": "void T() { CheckDlgButton(dialog, kBox, BST_CHECKED); }\n",
        })
        self.assertEqual(code, 1)
        self.assertEqual(lines, ["app/dialog.cpp:2: CheckDlgButton where IsChecked or SetChecked belongs",
                                 "app/dialog.cpp:3: IsDlgButtonChecked where IsChecked or SetChecked belongs"])


class ClockReadTest(unittest.TestCase):
    def test_every_way_of_reading_the_clock_is_reported_outside_the_clock(self):
        reads = [
            ("auto t = std::chrono::steady_clock::now();", "::now()"),
            ("using Clock = std::chrono::system_clock;\nauto t = Clock::now();", "::now()"),
            ("std::time_t t = time(nullptr);", "time"),
            ("std::time_t t = std::time(nullptr);", "time"),
            ("clock_gettime(CLOCK_MONOTONIC, &ts);", "clock_gettime"),
            ("gettimeofday(&tv, nullptr);", "gettimeofday"),
            ("localtime_r(&seconds, &local);", "localtime_r"),
            ("QElapsedTimer timer;", "QElapsedTimer"),
            ("auto d = QDateTime::currentDateTime();", "QDateTime::currentDateTime"),
        ]
        for code, what in reads:
            with self.subTest(code=code):
                _, lines = run_check({"app/timing.cpp": code + "\n"})
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith("app/timing.cpp:"), lines)
                self.assertTrue(lines[0].endswith(f"reads the clock ({what}) outside platform/clock/"), lines)

    def test_the_clock_itself_tests_and_look_alikes_pass(self):
        code, lines = run_check({
            "platform/clock/clock.cpp": "auto t = std::chrono::steady_clock::now();\nlocaltime_r(&s, &l);\n",
            "app/tests/timing_test.cpp": "auto t = std::chrono::steady_clock::now();\n",
            "app/uses.cpp": "auto t = SteadyNowMs();\nint x = record.time(3);\nLocalNow();\n"
                            'const char* k = "Pierce time(secs)";\n',
        })
        self.assertEqual((code, lines), (0, []))


if __name__ == "__main__":
    unittest.main()

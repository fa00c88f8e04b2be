#include "platform/win/dialog.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/testing/heap_in_use.h"
#include "platform/testing/test_files.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace korv {
namespace {

HINSTANCE Module() {
  static void* library = dlopen((korv::testing::BinDir() / "libwin_test_module.so").c_str(), RTLD_NOW);
  return InstanceForLibrary(library);
}

// A superclass of the edit control with room for its own data, like the
// programs' calculating field: it counts its focus losses in its extra
// bytes, turns a typed comma into Tab, and keeps Enter while it holds "bad".
WNDPROC gEditProc = nullptr;
int gEditExtra = 0;

LRESULT TestCalcEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KILLFOCUS:
      SetWindowLongPtr(window, gEditExtra, GetWindowLongPtr(window, gEditExtra) + 1);
      if (GetWindowTextBytes(window) == "bad" && GetDlgCtrlID(reinterpret_cast<HWND>(wParam)) != IDCANCEL) {
        // A faulty entry keeps the focus (the calculating field does this).
        MessageBeep(0);
        SetFocus(window);
        return 0;
      }
      break;
    case WM_GETDLGCODE: {
      LRESULT code = CallWindowProc(gEditProc, window, message, wParam, lParam);
      auto* msg = reinterpret_cast<MSG*>(lParam);
      if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_OEM_COMMA) {
        msg->wParam = VK_TAB;
      } else if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN &&
                 GetWindowTextBytes(window) == "bad") {
        code |= DLGC_WANTMESSAGE;
      }
      return code;
    }
    case WM_CHAR:
      if (wParam == ',') return 0;
      break;
    default:
      break;
  }
  return CallWindowProc(gEditProc, window, message, wParam, lParam);
}

void RegisterTestCalcEdit() {
  static bool done = false;
  if (done) return;
  WNDCLASS wc;
  ASSERT_TRUE(GetClassInfo(nullptr, "EDIT", &wc));
  gEditProc = wc.lpfnWndProc;
  gEditExtra = wc.cbWndExtra;
  wc.cbWndExtra += 8;
  wc.lpfnWndProc = TestCalcEditProc;
  wc.lpszClassName = "TestCalcEdit";
  wc.hInstance = Module();
  ASSERT_TRUE(RegisterClass(wc));
  done = true;
}

struct Seen {
  std::vector<int> commands;
  std::string length, width;
  int initFocusId = 0;
  LPARAM initParam = 0;
} gSeen;

LRESULT CalcDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      gSeen.initParam = lParam;
      gSeen.initFocusId = GetDlgCtrlID(reinterpret_cast<HWND>(wParam));
      SetDlgItemText(dialog, 102, "7");
      return 1;
    case WM_COMMAND: {
      int id = static_cast<int>(LOWORD(wParam));
      if (HIWORD(wParam) != BN_CLICKED) return 0;
      gSeen.commands.push_back(id);
      if (id == IDOK) {
        gSeen.length = GetDlgItemTextBytes(dialog, 101);
        gSeen.width = GetDlgItemTextBytes(dialog, 102);
        EndDialog(dialog, 77);
      } else if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
      }
      return 1;
    }
    default:
      return 0;
  }
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestCalcEdit();
    gSeen = Seen{};
    BeginUiScript();
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "TestOwner";
    RegisterClass(wc);
    owner_ = CreateWindow("TestOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr,
                          nullptr, nullptr);
    PumpMessages();
  }
  void TearDown() override {
    EXPECT_TRUE(UiScriptFailures().empty()) << UiScriptFailures().front();
    EXPECT_EQ(UnusedScriptEntries(), 0);
    EndUiScript();
    DestroyWindow(owner_);
    PumpMessages();
  }
  HWND owner_ = nullptr;
};

TEST_F(DialogTest, ModalDialogTypesTabsAndEndsOnEnter) {
  bool ownerDisabled = false;
  ScriptDialog("CalcDlg", [&](HWND dialog) {
    ownerDisabled = !IsWindowEnabled(owner_);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 101));
    SendCharInput("10/4");
    SendKeyInput(VK_TAB);
    PumpMessages();
    // Tab moved on and selected the whole preset text, so typing replaces it.
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 102));
    EXPECT_EQ(GetWindowLongPtr(GetDlgItem(dialog, 101), gEditExtra), 1);
    SendCharInput("25");
    SendKeyInput(VK_RETURN);
    PumpMessages();
  });
  std::intptr_t result = DialogBoxParam(Module(), "CALCDLG", owner_, CalcDialogProc, 1234);
  EXPECT_EQ(result, 77);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(IsWindowEnabled(owner_));
  EXPECT_EQ(gSeen.initParam, 1234);
  EXPECT_EQ(gSeen.initFocusId, 101);
  EXPECT_EQ(gSeen.length, "10/4");
  EXPECT_EQ(gSeen.width, "25");
  EXPECT_EQ(gSeen.commands, std::vector<int>{IDOK});
  // The test hooks' way: set an item, press a button.
  ScriptDialog("CALCDLG", [](HWND dialog) {
    SetDialogItemText(dialog, 101, "3");
    PressDialogButton(dialog, IDOK);
  });
  EXPECT_EQ(DialogBoxParam(Module(), "CALCDLG", owner_, CalcDialogProc, 0), 77);
  EXPECT_EQ(gSeen.length, "3");
}

// A field of several lines takes Enter as a new line and Tab as the way out
// to the next control, from which Enter presses the button: the dialog is
// ended from the keyboard alone.
TEST_F(DialogTest, AFieldOfSeveralLinesKeepsItsReturnsAndLetsTabOut) {
  std::string text;
  ScriptDialog("TEXTDLG", [&](HWND dialog) {
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 401));
    SendCharInput("AB");
    SendKeyInput(VK_RETURN);
    SendCharInput("C");
    SendKeyInput(VK_TAB);
    PumpMessages();
    text = GetDlgItemTextBytes(dialog, 401);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDOK));
    SendKeyInput(VK_RETURN);
    PumpMessages();
  });
  EXPECT_EQ(DialogBoxParam(Module(), "TEXTDLG", owner_, CalcDialogProc, 0), 77);
  EXPECT_EQ(text, "AB\r\nC");
  EXPECT_EQ(gSeen.commands, std::vector<int>{IDOK});
}

// A modal dialog gives its owner back as it ends, before it is hidden: the
// window the focus goes to next takes input at once.
TEST_F(DialogTest, EndingAModalDialogEnablesItsOwnerBeforeItGoes) {
  bool disabledWhileOpen = false;
  bool enabledOnEnd = false;
  ScriptDialog("CALCDLG", [&](HWND dialog) {
    disabledWhileOpen = !IsWindowEnabled(owner_);
    EndDialog(dialog, IDCANCEL);
    enabledOnEnd = IsWindowEnabled(owner_);
  });
  EXPECT_EQ(DialogBoxParam(Module(), "CALCDLG", owner_, CalcDialogProc, 0), IDCANCEL);
  EXPECT_TRUE(disabledWhileOpen);
  EXPECT_TRUE(enabledOnEnd);
}

// Ctrl+A, X, V and Z reach an edit field as control characters: the field
// still selects all, cuts, pastes and undoes.
TEST_F(DialogTest, EditFieldKeepsItsShortcutsForSelectCutPasteAndUndo) {
  ScriptDialog("CalcDlg", [&](HWND dialog) {
    SendCharInput("10/4");
    SendKeyInput('A', MK_CONTROL);
    SendCharInput("3");
    PumpMessages();
    EXPECT_EQ(GetDlgItemTextBytes(dialog, 101), "3") << "typing after Ctrl+A replaces the whole text";
    SendKeyInput('Z', MK_CONTROL);
    PumpMessages();
    EXPECT_EQ(GetDlgItemTextBytes(dialog, 101), "10/4") << "Ctrl+Z undoes the typing";
    SendKeyInput('A', MK_CONTROL);
    SendKeyInput('X', MK_CONTROL);
    PumpMessages();
    EXPECT_EQ(GetDlgItemTextBytes(dialog, 101), "");
    SendKeyInput('V', MK_CONTROL);
    SendKeyInput('V', MK_CONTROL);
    SendKeyInput(VK_RETURN);
    PumpMessages();
  });
  EXPECT_EQ(DialogBoxParam(Module(), "CALCDLG", owner_, CalcDialogProc, 0), 77);
  EXPECT_EQ(gSeen.length, "10/410/4");
}

TEST_F(DialogTest, EscapeCloseAndCommaGoToTheRightPlaces) {
  struct Case {
    const char* name;
    std::function<void(HWND)> act;
    std::intptr_t result;
  } cases[] = {
      {"Esc is Cancel", [](HWND) { SendKeyInput(VK_ESCAPE); }, IDCANCEL},
      {"closing is Cancel", [](HWND d) { PostMessage(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
      {"Alt+F4 closes", [](HWND) { SendKeyInput(VK_F4, kAltModifier); }, IDCANCEL},
      {"Enter on a focused push button presses it",
       [](HWND d) {
         SetFocus(GetDlgItem(d, IDCANCEL));
         SendKeyInput(VK_RETURN);
       },
       IDCANCEL},
      {"a field can keep Enter",
       [](HWND d) {
         SetDlgItemText(d, 101, "bad");
         SendKeyInput(VK_RETURN);
         PumpMessages();
         EXPECT_TRUE(gSeen.commands.empty());
         SendKeyInput(VK_ESCAPE);
       },
       IDCANCEL},
      {"a label's mnemonic moves to its field, a button's presses it",
       [](HWND d) {
         SendKeyInput('W', kAltModifier);
         PumpMessages();
         EXPECT_EQ(GetFocus(), GetDlgItem(d, 102));
         SetFocus(GetDlgItem(d, 104));
         SendKeyInput('I');  // "Imperial" has no mnemonic: nothing happens
         SendKeyInput('M', kAltModifier);
         PumpMessages();
         EXPECT_EQ(GetFocus(), GetDlgItem(d, 103));
         EXPECT_EQ(IsDlgButtonChecked(d, 103), BST_CHECKED);
         SendKeyInput(VK_ESCAPE);
       },
       IDCANCEL},
      {"comma moves to the next field",
       [](HWND d) {
         SendCharInput("5");
         SendKeyInput(VK_OEM_COMMA);
         PumpMessages();
         EXPECT_EQ(GetFocus(), GetDlgItem(d, 102));
         EXPECT_EQ(GetDlgItemTextBytes(d, 101), "5");
         SendKeyInput(VK_RETURN);
       },
       77},
  };
  for (const Case& c : cases) {
    gSeen = Seen{};
    ScriptDialog("CALCDLG", [&](HWND d) {
      c.act(d);
      PumpMessages();
    });
    EXPECT_EQ(DialogBoxParam(Module(), "CALCDLG", owner_, CalcDialogProc, 0), c.result) << c.name;
  }
}

TEST_F(DialogTest, AFieldThatRefusesToLoseTheFocusKeepsIt) {
  HWND dialog = CreateDialogParam(Module(), "CALCDLG", owner_, CalcDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  ShowWindow(dialog, SW_SHOW);
  HWND field = GetDlgItem(dialog, 101);
  HWND other = GetDlgItem(dialog, 102);
  SetDlgItemText(dialog, 101, "bad");
  SetFocus(field);
  unsigned beeps = BeepCount();
  struct Case {
    const char* how;
    std::function<void()> act;
  } cases[] = {
      {"click", [&] { SendMouseInput(other, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON); }},
      {"Tab", [] { SendKeyInput(VK_TAB); }},
      {"SetFocus", [&] { SetFocus(other); }},
  };
  for (const Case& c : cases) {
    c.act();
    PumpMessages();
    EXPECT_EQ(GetFocus(), field) << c.how;
  }
  EXPECT_EQ(BeepCount(), beeps + 3);
  // Cancel may always take the focus.
  SendMouseInput(GetDlgItem(dialog, IDCANCEL), WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
  SendMouseInput(GetDlgItem(dialog, IDCANCEL), WM_LBUTTONUP, 5, 5, 0);
  PumpMessages();
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDCANCEL));
  SetDlgItemText(dialog, 101, "7");
  SetFocus(field);
  SendMouseInput(other, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
  PumpMessages();
  EXPECT_EQ(GetFocus(), other);
  DestroyWindow(dialog);
}

// A control made after the template's controls goes last in the Tab order
// until SetWindowPos gives it a place: after a sibling, or first.
TEST_F(DialogTest, SetWindowPosGivesAControlMadeLaterItsPlaceInTheTabOrder) {
  HWND dialog = CreateDialogParam(Module(), "CALCDLG", owner_, CalcDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  HWND length = GetDlgItem(dialog, 101);
  auto makeEdit = [&](int id) {
    return CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 10, 10, 40, 16, dialog,
                          ControlIdAsMenu(id), nullptr, nullptr);
  };
  HWND depth = makeEdit(105);
  HWND height = makeEdit(106);
  auto tabOrder = [&] {
    std::vector<int> ids;
    HWND control = length;
    do {
      ids.push_back(GetDlgCtrlID(control));
      control = GetNextDlgTabItem(dialog, control, false);
    } while (control != nullptr && control != length && ids.size() < 10);
    return ids;
  };
  EXPECT_EQ(tabOrder(), (std::vector<int>{101, 102, 103, IDOK, IDCANCEL, 105, 106}));
  const UINT orderOnly = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  ASSERT_TRUE(SetWindowPos(depth, GetDlgItem(dialog, 102), 0, 0, 0, 0, orderOnly));
  EXPECT_EQ(tabOrder(), (std::vector<int>{101, 102, 105, 103, IDOK, IDCANCEL, 106}));
  ASSERT_TRUE(SetWindowPos(height, HWND_TOP, 0, 0, 0, 0, orderOnly));
  EXPECT_EQ(tabOrder(), (std::vector<int>{101, 102, 105, 103, IDOK, IDCANCEL, 106}));
  EXPECT_EQ(GetNextDlgTabItem(dialog, height, false), length);
  // Only the order changed; a sibling of another window is refused.
  RECT r{};
  GetWindowRect(depth, &r);
  POINT origin{r.left, r.top};
  ScreenToClient(dialog, &origin);
  EXPECT_EQ(origin.x, 10);
  EXPECT_EQ(origin.y, 10);
  EXPECT_FALSE(SetWindowPos(depth, owner_, 0, 0, 0, 0, orderOnly));
  DestroyWindow(dialog);
}

TEST_F(DialogTest, ModelessDialogGetsItsKeysThroughIsDialogMessage) {
  HWND dialog = CreateDialogParam(Module(), "CALCDLG", owner_, CalcDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(IsWindowEnabled(owner_));
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 101));
  SendKeyInput(VK_TAB, MK_SHIFT);  // backwards from the first field wraps to Cancel
  SendKeyInput(VK_ESCAPE);
  MSG msg;
  int handled = 0;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (IsDialogMessage(dialog, &msg)) {
      ++handled;
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  EXPECT_GT(handled, 0);
  EXPECT_EQ(gSeen.commands, std::vector<int>{IDCANCEL});
  // A modeless dialog ended by its procedure stays until destroyed.
  EXPECT_TRUE(IsWindow(dialog));
  DestroyWindow(dialog);
  EXPECT_FALSE(IsWindow(dialog));
}

TEST_F(DialogTest, MissingTemplateOrUnknownControlClassFails) {
  EXPECT_EQ(DialogBoxParam(Module(), "NOSUCH", owner_, CalcDialogProc, 0), -1);
  EXPECT_EQ(DialogBoxParam(Module(), "BADDLG", owner_, CalcDialogProc, 0), -1);
  EXPECT_EQ(CreateDialogParam(Module(), "BADDLG", owner_, CalcDialogProc, 0), nullptr);
  EXPECT_TRUE(IsWindowEnabled(owner_));
}

TEST_F(DialogTest, UnexpectedOrUnendedDialogIsAFailureWhileScripted) {
  EXPECT_EQ(DialogBoxParam(Module(), "CALCDLG", owner_, CalcDialogProc, 0), IDCANCEL);
  // A driver that leaves the dialog open does not hang the test; keys it
  // sent are still handled first.
  ScriptDialog("CALCDLG", [](HWND) { SendCharInput("12"); });
  EXPECT_EQ(DialogBoxParam(Module(), "CALCDLG", owner_, CalcDialogProc, 0), IDCANCEL);
  ScriptDialog("CALCDLG", [](HWND) { SendKeyInput(VK_RETURN); });
  EXPECT_EQ(DialogBoxParam(Module(), "CALCDLG", owner_, CalcDialogProc, 0), 77);
  EXPECT_EQ(UiScriptFailures(),
            (std::vector<std::string>{"unexpected dialog CALCDLG", "dialog CALCDLG left open by its driver"}));
  BeginUiScript();  // clears the recorded failures
}

struct ListSeen {
  std::vector<std::pair<int, int>> notifications;
} gList;

LRESULT ListDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return 1;
  if (message == WM_COMMAND) {
    gList.notifications.push_back({static_cast<int>(LOWORD(wParam)), static_cast<int>(HIWORD(wParam))});
    if (LOWORD(wParam) == IDOK) EndDialog(dialog, IDOK);
    return 1;
  }
  return 0;
}

TEST_F(DialogTest, ListBoxComboBoxAndCheckBox) {
  gList = ListSeen{};
  HWND dialog = CreateDialogParam(Module(), "LISTDLG", owner_, ListDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  HWND list = GetDlgItem(dialog, 201);
  for (const char* name : {"plate", "Bracket", "angle", "Gusset"}) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 4);
  char text[64];
  const char* sorted[] = {"angle", "Bracket", "Gusset", "plate"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text)),
              static_cast<LRESULT>(std::strlen(sorted[i])));
    EXPECT_STREQ(text, sorted[i]);
  }
  EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("GUSSET")), 2);
  EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Gus")), LB_ERR);
  EXPECT_EQ(SendMessage(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("gus")), 2);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 9, 0), LB_ERR);
  EXPECT_TRUE(gList.notifications.empty()) << "programs changing the selection get no notification";
  // The user double-clicks the first row: selection change, then double click.
  SendMouseInput(list, WM_LBUTTONDOWN, 10, 5, MK_LBUTTON);
  SendMouseInput(list, WM_LBUTTONUP, 10, 5, 0);
  SendMouseInput(list, WM_LBUTTONDBLCLK, 10, 5, MK_LBUTTON);
  SendMouseInput(list, WM_LBUTTONUP, 10, 5, 0);
  PumpMessages();
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 0);
  std::vector<std::pair<int, int>> expected = {{201, LBN_SELCHANGE}, {201, LBN_DBLCLK}};
  EXPECT_EQ(gList.notifications, expected);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 0);

  HWND combo = GetDlgItem(dialog, 202);
  SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("[-c-]"));
  SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("[data]"));
  EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(GetWindowTextBytes(combo), "[data]");
  EXPECT_EQ(SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("[-C-]")), 0);
  // The user moves the selection with the keyboard: a selection change.
  gList.notifications.clear();
  SetFocus(combo);
  SendKeyInput(VK_UP);
  PumpMessages();
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(gList.notifications, (std::vector<std::pair<int, int>>{{202, CBN_SELCHANGE}}));

  EXPECT_EQ(IsDlgButtonChecked(dialog, 203), BST_UNCHECKED);
  SendMessage(GetDlgItem(dialog, 203), BM_CLICK, 0, 0);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 203), BST_CHECKED);
  EXPECT_EQ(gList.notifications.back(), (std::pair<int, int>{203, BN_CLICKED}));
  CheckDlgButton(dialog, 203, BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 203), BST_UNCHECKED);

  // The icon static takes the icon's size.
  RECT iconRect;
  GetWindowRect(GetDlgItem(dialog, 204), &iconRect);
  EXPECT_EQ(iconRect.right - iconRect.left, 32);
  DestroyWindow(dialog);
}

TEST_F(DialogTest, RadioGroupsAndItemIntegers) {
  HWND dialog = CreateDialogParam(Module(), "CALCDLG", owner_, CalcDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  SendMessage(GetDlgItem(dialog, 103), BM_CLICK, 0, 0);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 103), BST_CHECKED);
  SetFocus(GetDlgItem(dialog, 103));
  SendKeyInput(VK_RIGHT);
  PumpMessages();
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 104));
  EXPECT_EQ(IsDlgButtonChecked(dialog, 104), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 103), BST_UNCHECKED);
  CheckRadioButton(dialog, 103, 104, 103);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 103), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 104), BST_UNCHECKED);

  struct Case {
    const char* text;
    bool isSigned;
    UINT value;
    BOOL translated;
  } cases[] = {
      {"42", false, 42, 1}, {" -17", true, static_cast<UINT>(-17), 1}, {"-17", false, 0, 0},
      {"12x", false, 0, 0}, {"", false, 0, 0},                         {"4294967296", false, 0, 0},
  };
  for (const Case& c : cases) {
    SetDlgItemText(dialog, 102, c.text);
    BOOL translated = 2;
    EXPECT_EQ(GetDlgItemInt(dialog, 102, &translated, c.isSigned), c.value) << c.text;
    EXPECT_EQ(translated, c.translated) << c.text;
  }
  RECT units{0, 0, 4, 8};
  MapDialogRect(dialog, &units);
  EXPECT_EQ(units.right, 6);
  EXPECT_EQ(units.bottom, 13);
  DestroyWindow(dialog);
}

}  // namespace
}  // namespace korv

namespace korv {
namespace {

struct Progress {
  int cancelled = 0;
  HWND activeModeless = nullptr;
} gProgress;

LRESULT ProgressProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return 1;
    case WM_ACTIVATE:
      gProgress.activeModeless = LOWORD(wParam) ? dialog : nullptr;
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) gProgress.cancelled = 1;
      return 1;
    default:
      return 0;
  }
}

TEST_F(DialogTest, NestedPumpOfALongOperationSeesTheCancelButtonClicked) {
  gProgress = Progress{};
  HWND box = CreateDialogParam(Module(), "CALCDLG", owner_, ProgressProc, 0);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(gProgress.activeModeless, nullptr) << "not shown yet: the template is not visible";
  ShowWindow(box, SW_SHOW);
  EXPECT_EQ(gProgress.activeModeless, box);
  EnableWindow(owner_, false);
  HWND cancel = GetDlgItem(box, IDCANCEL);
  int steps = 0;
  for (; steps < 100 && !gProgress.cancelled; ++steps) {
    if (steps == 5) {
      // The user clicks Cancel with the mouse.
      SendMouseInput(cancel, WM_LBUTTONDOWN, 10, 5, MK_LBUTTON);
      SendMouseInput(cancel, WM_LBUTTONUP, 10, 5, 0);
    }
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  EXPECT_EQ(gProgress.cancelled, 1);
  EXPECT_EQ(steps, 6);
  EXPECT_EQ(GetFocus(), cancel) << "a clicked button takes the focus";
  EnableWindow(owner_, true);
  DestroyWindow(box);
  EXPECT_EQ(GetActiveWindow(), owner_);
  EXPECT_EQ(gProgress.activeModeless, nullptr);
}

}  // namespace
}  // namespace korv

namespace korv {
namespace {

std::vector<std::pair<unsigned, unsigned>> gScrolls;

LRESULT ScrollParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_VSCROLL) {
    gScrolls.push_back({LOWORD(wParam), HIWORD(wParam)});
    if (LOWORD(wParam) == SB_LINEDOWN) {
      // The program moves the thumb itself, as the places field's arrows do.
      HWND bar = reinterpret_cast<HWND>(lParam);
      SendMessage(bar, SBM_SETPOS, static_cast<WPARAM>(SendMessage(bar, SBM_GETPOS, 0, 0) + 1), 1);
    }
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(DialogTest, ScrollBarArrowsReportToTheParentWhichMovesTheThumb) {
  WNDCLASS wc;
  wc.lpfnWndProc = ScrollParentProc;
  wc.lpszClassName = "TestScrollParent";
  RegisterClass(wc);
  HWND parent = CreateWindow("TestScrollParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                             nullptr, nullptr);
  HWND bar = CreateWindow("SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 10, 10, 16, 60, parent,
                          ControlIdAsMenu(1059), nullptr, nullptr);
  ASSERT_NE(bar, nullptr);
  SendMessage(bar, SBM_SETRANGE, 2, 20);
  SendMessage(bar, SBM_SETPOS, 5, 1);
  EXPECT_EQ(SendMessage(bar, SBM_GETPOS, 0, 0), 5);
  EXPECT_EQ(SendMessage(bar, SBM_SETPOS, 50, 1), 5);
  EXPECT_EQ(SendMessage(bar, SBM_GETPOS, 0, 0), 20) << "kept inside the range";
  SendMessage(bar, SBM_SETPOS, 5, 1);
  gScrolls.clear();
  SendMouseInput(bar, WM_LBUTTONDOWN, 8, 55, MK_LBUTTON);  // the down arrow
  SendMouseInput(bar, WM_LBUTTONUP, 8, 55, 0);
  PumpMessages();
  ASSERT_FALSE(gScrolls.empty());
  EXPECT_EQ(gScrolls.front().first, SB_LINEDOWN);
  EXPECT_EQ(gScrolls.back().first, SB_ENDSCROLL);
  EXPECT_EQ(SendMessage(bar, SBM_GETPOS, 0, 0), 6);
  DestroyWindow(parent);
}

// A dialog whose template leaves some controls hidden (the programs show
// them only when they apply), with black rectangles that are easy to find
// in a grab, and a disabled radio group.
const DialogControl kVisibilityControls[] = {
    {"STATIC", "", 401, SS_BLACKRECT | WS_CHILD, 8, 8, 30, 20},
    {"STATIC", "", 402, SS_BLACKRECT | WS_CHILD | WS_VISIBLE, 48, 8, 30, 20},
    {"BUTTON", "Confirm", 403, BS_PUSHBUTTON | WS_CHILD | WS_TABSTOP, 8, 36, 50, 14},
    {"BUTTON", "&mm", 404, BS_AUTORADIOBUTTON | WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_GROUP, 8, 56, 24, 10},
    {"BUTTON", "&inches", 405, BS_AUTORADIOBUTTON | WS_CHILD | WS_VISIBLE | WS_DISABLED, 8, 68, 40, 10},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_CHILD | WS_VISIBLE | WS_TABSTOP, 60, 56, 40, 14},
};
const DialogTemplate kVisibilityDialogs[] = {
    {{"VISDLG", 0}, "Visibility", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, "Helv", 8, 0, 0, 110, 86,
     kVisibilityControls, std::size(kVisibilityControls)},
};

LRESULT PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? 1 : 0; }

class GrabbedDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    table_.dialogs = kVisibilityDialogs;
    table_.dialogCount = std::size(kVisibilityDialogs);
    instance_ = CreateResourceInstance(&table_, "visibility");
    dialog_ = CreateDialogParam(instance_, "VISDLG", owner_, PlainDialogProc, 0);
    ASSERT_NE(dialog_, nullptr);
    ShowWindow(dialog_, SW_SHOW);
    PumpMessages();
  }
  void TearDown() override {
    if (IsWindow(dialog_)) DestroyWindow(dialog_);
    ReleaseResourceInstance(instance_);
    DialogTest::TearDown();
  }
  QImage Grab() {
    std::string path = (dir_.path() / "dialog.png").string();
    EXPECT_TRUE(GrabWindowToPng(dialog_, path));
    return QImage(QString::fromStdString(path));
  }
  // The control's rectangle in the dialog's client area.
  QRect Place(int id) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog_, id), &r);
    POINT topLeft{r.left, r.top};
    ScreenToClient(dialog_, &topLeft);
    return QRect(topLeft.x, topLeft.y, r.right - r.left, r.bottom - r.top);
  }
  // Pixels inside the control's place that are darker than the dialog face.
  int DarkPixels(const QImage& image, const QRect& place) {
    int dark = 0;
    for (int y = place.top(); y <= place.bottom(); ++y) {
      for (int x = place.left(); x <= place.right(); ++x) {
        if (image.valid(x, y) && qGray(image.pixel(x, y)) < 140) ++dark;
      }
    }
    return dark;
  }
  bool BlackAtCentre(int id) {
    QImage image = Grab();
    QPoint centre = Place(id).center();
    return image.valid(centre) && (image.pixel(centre) & 0xFFFFFFu) == 0;
  }
  korv::testing::TempDir dir_;
  ResourceTable table_{};
  HINSTANCE instance_ = nullptr;
  HWND dialog_ = nullptr;
};

// A control the template leaves hidden is hidden until shown, and hiding
// one that was shown (or made visible) hides it again; a grab shows only
// what the user would see.
TEST_F(GrabbedDialogTest, HiddenControlsStayHiddenUntilShown) {
  HWND loose = CreateWindow("STATIC", "", SS_BLACKRECT | WS_CHILD, 150, 8, 20, 20, dialog_, ControlIdAsMenu(406),
                            nullptr, nullptr);
  ASSERT_NE(loose, nullptr);
  struct Step {
    const char* what;
    int id;
    int command;  // -1: look only
    bool shown;
  };
  const Step steps[] = {
      {"left hidden by the template", 401, -1, false},
      {"made visible by the template", 402, -1, true},
      {"created hidden in code on a shown dialog", 406, -1, false},
      {"shown", 401, SW_SHOW, true},
      {"hidden again", 401, SW_HIDE, false},
      {"visible one hidden", 402, SW_HIDE, false},
      {"and shown again", 402, SW_SHOWNORMAL, true},
      {"shown in code", 406, SW_SHOW, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    HWND control = GetDlgItem(dialog_, step.id);
    if (step.command >= 0) ShowWindow(control, step.command);
    PumpMessages();
    EXPECT_EQ(IsWindowVisible(control), step.shown);
    EXPECT_EQ(BlackAtCentre(step.id), step.shown);
  }
  // A hidden push button draws nothing: no frame, no label.
  QImage image = Grab();
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog_, 403)));
  EXPECT_EQ(DarkPixels(image, Place(403)), 0);
  ShowWindow(GetDlgItem(dialog_, 403), SW_SHOW);
  EXPECT_GT(DarkPixels(Grab(), Place(403)), 20);
  image.save(QString::fromStdString((dir_.path() / "seen.png").string()));
}

// A dialog opened, drawn and closed again and again leaves nothing behind:
// its controls are drawn from the pictures the toolkit kept for the ones
// before (a control of its own palette would add pictures of its own to
// the toolkit's cache each time, megabytes before the cache lets any go).
TEST_F(GrabbedDialogTest, ADialogOpenedDrawnAndClosedAgainAndAgainLeavesNothing) {
  const std::string picture = (dir_.path() / "again.png").string();
  constexpr double kKeptPerDialog = 512;
  const korv::testing::HeapGrowth growth = korv::testing::HeapGrowthPerOperation(5, 100, kKeptPerDialog, [&] {
    HWND dialog = CreateDialogParam(instance_, "VISDLG", owner_, PlainDialogProc, 0);
    ShowWindow(dialog, SW_SHOW);
    PumpMessages();
    EXPECT_TRUE(GrabWindowToPng(dialog, picture));
    DestroyWindow(dialog);
    PumpMessages();
  });
  EXPECT_LT(growth.perOperation, kKeptPerDialog) << growth.Describe();
}

// Disabled radio buttons still show their labels (greyed, not gone).
TEST_F(GrabbedDialogTest, DisabledRadioButtonsShowTheirLabels) {
  QImage image = Grab();
  for (int id : {404, 405}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog_, id)));
    QRect place = Place(id);
    // The label: right of the round indicator.
    QRect label(place.left() + place.height() + 2, place.top(), place.width() - place.height() - 2, place.height());
    int shade = 0;
    for (int y = label.top(); y <= label.bottom(); ++y) {
      for (int x = label.left(); x <= label.right(); ++x) {
        if (image.valid(x, y) && qGray(image.pixel(x, y)) < 170) ++shade;
      }
    }
    EXPECT_GT(shade, 8) << "the label is drawn";
  }
}

// The first line shown is what the program set last, whether or not the
// list has been laid out on screen yet.
TEST_F(DialogTest, ListBoxTopIndexReadsBackWhatWasSet) {
  HWND dialog = CreateDialogParam(Module(), "LISTDLG", owner_, PlainDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  HWND list = GetDlgItem(dialog, 201);
  for (int i = 0; i < 40; ++i) {
    std::string text = "item " + std::to_string(100 + i);
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 0);
  struct Case {
    const char* what;
    bool showFirst;
    WPARAM set;
    LRESULT setResult;
    LRESULT top;
  };
  const Case cases[] = {
      {"before the dialog shows", false, 12, 0, 12},
      {"past the end is refused", false, 40, LB_ERR, 12},
      {"kept when shown", true, 12, 0, 12},
      {"once shown", true, 20, 0, 20},
      {"back to the start", true, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.showFirst) {
      ShowWindow(dialog, SW_SHOW);
      PumpMessages();
    }
    EXPECT_EQ(SendMessage(list, LB_SETTOPINDEX, c.set, 0), c.setResult);
    PumpMessages();
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), c.top);
  }
  // The user walks down to the last line: the list scrolls, and the first
  // line shown is what is read now.
  SetFocus(list);
  for (int i = 0; i < 40; ++i) SendKeyInput(VK_DOWN);
  PumpMessages();
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 39);
  EXPECT_GT(SendMessage(list, LB_GETTOPINDEX, 0, 0), 20);
  SendMessage(list, LB_SETTOPINDEX, 30, 0);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 0) << "an emptied list starts at the top";
  DestroyWindow(dialog);
}

// A list box with tab stops draws each field of a line at the next stop
// after the text before it (stops in quarters of the average width of the
// letters the list draws, A to Z and a to z; one stop set is a stop every so
// many, none a stop every 32), and draws it where it says: the grabbed list
// has ink in each field's place and none between fields. The average is of
// the font drawn, not of the face the dialog's units are nominally made of:
// a time of eight characters fits in the 32 quarters after its stop.
TEST_F(DialogTest, ListBoxDrawsEachFieldAtTheNextTabStop) {
  HWND dialog = CreateDialogParam(Module(), "LISTDLG", owner_, PlainDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  struct Case {
    const char* what;
    std::vector<int> stops;
    const char* line;
    std::vector<int> fieldStops;  // dialog units from the text's origin
  };
  const Case cases[] = {
      {"a line without tabs", {10}, "Comp 7 12.50", {0}},
      {"no stops set", {}, "a\tb\tc", {0, 32, 64}},
      {"one stop set", {20}, "a\tb\tc", {0, 20, 40}},
      {"a field past a stop goes on to the next", {10, 40, 60}, "Comp\t7\t12.50", {0, 40, 60}},
      {"a field past the next stop skips it", {20, 30, 40, 60}, "a\tsix mm\tx", {0, 20, 60}},
      {"a time fits the 32 quarters after its stop", {10, 42}, "a\t00:06:48\tb", {0, 10, 42}},
  };
  constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  korv::testing::TempDir dir;
  const std::string png = (dir.path() / "list.png").string();
  ShowWindow(dialog, SW_SHOW);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND list = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_USETABSTOPS, 0, 0, 160, 40,
                             dialog, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(302)), nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    SendMessage(list, LB_SETTABSTOPS, c.stops.size(), reinterpret_cast<LPARAM>(c.stops.data()));
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c.line));
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kAlphabet));
    PumpMessages();
    const std::vector<ListLineField> alphabet = ListLineFields(list, 1);
    ASSERT_EQ(alphabet.size(), 1u);
    const int averageChar = ((alphabet[0].rect.right - alphabet[0].rect.left) / 26 + 1) / 2;
    auto pixels = [averageChar](int quarters) { return quarters * averageChar / 4; };
    const std::vector<ListLineField> fields = ListLineFields(list, 0);
    ASSERT_EQ(fields.size(), c.fieldStops.size());
    ASSERT_TRUE(GrabWindowToPng(list, png));
    const QImage image(QString::fromStdString(png));
    auto ink = [&image](int left, int right, const RECT& row) {
      int n = 0;
      for (int y = row.top; y < row.bottom; ++y) {
        for (int x = left; x < right; ++x) n += image.valid(x, y) && qGray(image.pixel(x, y)) < 128;
      }
      return n;
    };
    const int origin = fields[0].rect.left;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const RECT& r = fields[i].rect;
      EXPECT_EQ(r.left - origin, pixels(c.fieldStops[i])) << fields[i].text;
      EXPECT_GT(ink(r.left, r.right, r), 0) << fields[i].text << " is drawn in its place";
      if (i + 1 < fields.size()) {
        EXPECT_EQ(ink(r.right, fields[i + 1].rect.left, r), 0) << "nothing after " << fields[i].text;
      }
    }
    const RECT area = ListLinesArea(list);
    EXPECT_LE(area.left, origin);
    EXPECT_GE(area.right, fields.back().rect.right);
    DestroyWindow(list);
  }
  DestroyWindow(dialog);
}

// A list of several selected lines: lines are selected and read back in
// order, all at once or one by one; a plain list refuses.
TEST_F(DialogTest, ExtendedSelectionListsKeepSeveralLines) {
  HWND dialog = CreateDialogParam(Module(), "LISTDLG", owner_, PlainDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  HWND list = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_EXTENDEDSEL, 0, 0, 100, 80, dialog,
                           reinterpret_cast<HMENU>(static_cast<std::intptr_t>(301)), nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  for (const char* text : {"a", "b", "c", "d"}) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessage(list, LB_SETSEL, 1, 3), 0);
  EXPECT_EQ(SendMessage(list, LB_SETSEL, 1, 1), 0);
  EXPECT_EQ(SendMessage(list, LB_SETSEL, 1, 9), LB_ERR);
  int lines[4] = {-1, -1, -1, -1};
  ASSERT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 2);
  ASSERT_EQ(SendMessage(list, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(lines)), 2);
  EXPECT_EQ(lines[0], 1);
  EXPECT_EQ(lines[1], 3);
  EXPECT_EQ(SendMessage(list, LB_GETSEL, 3, 0), 1);
  EXPECT_EQ(SendMessage(list, LB_GETSEL, 0, 0), 0);
  SendMessage(list, LB_SETSEL, 1, -1);
  EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 4);
  SendMessage(list, LB_SETSEL, 0, -1);
  EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 0);
  HWND plain = GetDlgItem(dialog, 201);
  EXPECT_EQ(SendMessage(plain, LB_SETSEL, 1, 0), LB_ERR);
  EXPECT_EQ(SendMessage(plain, LB_GETSELCOUNT, 0, 0), LB_ERR);
  DestroyWindow(dialog);
}

// A dialog destroyed while its activation requests are still on their way
// (no messages pumped in between) and the next one shown at once: the two
// requests must not chase each other for ever, and the new dialog ends up
// active with the focus where it put it.
TEST_F(DialogTest, ADialogDestroyedUnpumpedDoesNotFightTheNextForActivation) {
  HWND first = CreateDialogParam(Module(), "LISTDLG", owner_, PlainDialogProc, 0);
  ASSERT_NE(first, nullptr);
  ShowWindow(first, SW_SHOW);
  PumpMessages();
  DestroyWindow(first);
  HWND second = CreateDialogParam(Module(), "LISTDLG", owner_, PlainDialogProc, 0);
  ASSERT_NE(second, nullptr);
  HWND list = GetDlgItem(second, 201);
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("plate"));
  SendMessage(list, LB_SETCURSEL, 0, 0);
  ShowWindow(second, SW_SHOW);
  PumpMessages();
  EXPECT_EQ(GetActiveWindow(), second);
  EXPECT_EQ(GetFocus(), list);
  DestroyWindow(second);
  PumpMessages();
  EXPECT_EQ(GetActiveWindow(), owner_);
}

}  // namespace
}  // namespace korv

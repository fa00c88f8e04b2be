/*
 * Drives the calculating edit fields the way a user and a calling program do: a real dialog is
 * opened from a resource template, keys and focus changes are sent to it, and the text shown is
 * compared with the text a program reads. The fixture loads the library before creating the
 * dialog, because the template's field class exists only while the library is loaded. Further
 * tests open the templates of both resource libraries, check where picture buttons will land in
 * two dialogs, and call the exported calculator and centring functions by name. Input helpers pump
 * the message queue before returning, so a test can check the outcome at once.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "platform/module/module.h"
#include "platform/win/dialog.h"
#include "platform/win/resources.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"
#include "resources/kelvane/kelvane_api.h"
#include "resources/kelvane/tables/kelvane_tables.h"
#include "resources/ostrel/ostrel_tables.h"

namespace korv {
namespace {

// COPYGRID: two calculating fields (184, 187), then OK and Cancel.
constexpr int kFirst = 184;
constexpr int kSecond = 187;

// The button the dialog procedure saw pressed last.
int pressed = 0;

// A press of OK or Cancel is recorded but the dialog is not closed, so tests can still read its
// fields afterwards.
LRESULT TestDialogProc(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return 1;
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    pressed = static_cast<int>(LOWORD(wParam));
    return 1;
  }
  return 0;
}

class CalcEditTest : public ::testing::Test {
 protected:
  // The order matters: library, then templates, then dialog. The last press is cleared at the end
  // so that nothing that happens during set-up counts as a button press in the test.
  void SetUp() override {
    std::string error;
    library_ = LoadLibrary("Kelvane.DLL", &error);
    ASSERT_NE(library_, nullptr) << error;
    templates_ = CreateResourceInstance(&kelvane::Table(), "kelvane");
    dialog_ = CreateDialogParam(templates_, "COPYGRID", nullptr, TestDialogProc, 0);
    ASSERT_NE(dialog_, nullptr);
    ShowWindow(dialog_, SW_SHOW);
    WNDCLASS edit;
    ASSERT_TRUE(GetClassInfo(nullptr, "edit", &edit));
    // The system edit class's own procedure is kept so that a field's raw text can be read without
    // passing through the calculating control.
    editProc_ = edit.lpfnWndProc;
    Focus(kFirst);
    pressed = 0;
  }
  // This runs even when an assertion in SetUp failed, hence the null checks. The dialog goes
  // before the library, since its fields depend on a window class the library provides.
  void TearDown() override {
    if (dialog_) DestroyWindow(dialog_);
    PumpMessages();
    ReleaseResourceInstance(templates_);
    if (library_) FreeLibrary(library_);
  }

  HWND Field(int id) { return GetDlgItem(dialog_, id); }
  // What the field shows, past the control's own text handling.
  std::string Shown(int id) {
    // A plain WM_GETTEXT sent to the field would return the evaluated result, so the message goes
    // directly to the edit procedure. The buffer has room for the 79 characters a field holds.
    char buffer[100] = {};
    CallWindowProc(editProc_, Field(id), WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
    return buffer;
  }
  std::pair<int, int> Selection(int id) {
    std::uint32_t start = 0, end = 0;
    SendMessage(Field(id), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {static_cast<int>(start), static_cast<int>(end)};
  }
  // The queue is pumped because leaving a field can end with the focus going back to it; tests
  // look at the focus only after that has settled.
  void Focus(int id) {
    SetFocus(Field(id));
    PumpMessages();
  }
  // No window is named, so the text goes to the control that has the focus. A test must put the
  // focus in the right field first.
  void Type(const std::string& text) {
    SendCharInput(text);
    PumpMessages();
  }
  void Key(unsigned key, unsigned modifiers = 0) {
    SendKeyInput(key, modifiers);
    PumpMessages();
  }

  ModuleHandle library_ = nullptr;
  HINSTANCE templates_ = nullptr;
  HWND dialog_ = nullptr;
  WNDPROC editProc_ = nullptr;
};

TEST_F(CalcEditTest, TabShowsTheResultAndTabbingBackShowsTheExpression) {
  Type("10/4");
  Key(VK_TAB);
  EXPECT_EQ(GetFocus(), Field(kSecond));
  EXPECT_EQ(Shown(kFirst), "2.5");

  Key(VK_TAB, MK_SHIFT);
  EXPECT_EQ(GetFocus(), Field(kFirst));
  EXPECT_EQ(Shown(kFirst), "10/4");
  // All four characters of "10/4" are selected on return, so typing would replace the expression.
  EXPECT_EQ(Selection(kFirst), std::make_pair(0, 4));
  // A program reading the field gets the result of what is shown.
  EXPECT_EQ(GetDlgItemTextBytes(dialog_, kFirst), "2.5");
}

// The evaluator reports position 1 for 1/0, and the field turns that into an empty selection at
// index 1, just before the slash. Beeps are compared with a count taken beforehand, since the
// counter is not reset between tests.
TEST_F(CalcEditTest, LeavingAFaultyFieldBeepsAndKeepsTheFocusAtTheFault) {
  Type("1/0");
  unsigned beeps = BeepCount();
  Focus(kSecond);
  EXPECT_EQ(BeepCount(), beeps + 1);
  EXPECT_EQ(GetFocus(), Field(kFirst));
  EXPECT_EQ(Shown(kFirst), "1/0");
  EXPECT_EQ(Selection(kFirst), std::make_pair(1, 1));
  // A program reading it gets nothing.
  EXPECT_EQ(GetDlgItemTextBytes(dialog_, kFirst), "");
}

// The same text that is refused on the way to another field must not trap the user on the way to
// Cancel: no beep, the focus moves, and the text is dropped.
TEST_F(CalcEditTest, MovingToCancelEvaluatesNothing) {
  Type("1/0");
  unsigned beeps = BeepCount();
  Focus(IDCANCEL);
  EXPECT_EQ(BeepCount(), beeps);
  EXPECT_EQ(GetFocus(), Field(IDCANCEL));
  EXPECT_EQ(Shown(kFirst), "");
}

TEST_F(CalcEditTest, ResultsAreShownWithPercentGAndEmptyFieldsStayValid) {
  struct Case {
    const char* typed;
    const char* shown;
  };
  // %g keeps six significant digits, so 157.079633 shows as 157.08 and 1234567 switches to an
  // exponent. SIN works in degrees, giving 40 + 0.5. Empty text is an error to the evaluator
  // itself, yet an empty field may be left without a beep.
  for (const Case& c : {Case{"1234567", "1.23457e+06"}, Case{"2*PI*25", "157.08"}, Case{"120/3+SIN30", "40.5"},
                        Case{"", ""}}) {
    SCOPED_TRACE(c.typed);
    Focus(kFirst);
    // Returning to the field brings back the previous round's expression. Without clearing it, the
    // last case, which types nothing, would test the old text.
    SetDlgItemText(dialog_, kFirst, "");
    Type(c.typed);
    unsigned beeps = BeepCount();
    Focus(kSecond);
    EXPECT_EQ(BeepCount(), beeps);
    EXPECT_EQ(GetFocus(), Field(kSecond));
    EXPECT_EQ(Shown(kFirst), c.shown);
  }
}

// The shown result 8.88889e+07 is not a valid expression, so the field has to tell a result it
// produced itself from typed text. Reading the result must return it unchanged, and entering and
// leaving the field again must not report a fault.
TEST_F(CalcEditTest, AResultShownWithAnExponentReadsAsItsValue) {
  Type("88888888");
  Focus(kSecond);
  ASSERT_EQ(Shown(kFirst), "8.88889e+07");
  EXPECT_EQ(GetDlgItemTextBytes(dialog_, kFirst), "8.88889e+07");
  unsigned beeps = BeepCount();
  Focus(kFirst);
  Focus(kSecond);
  EXPECT_EQ(BeepCount(), beeps) << "leaving it again is no fault";
  EXPECT_EQ(GetDlgItemTextBytes(dialog_, kFirst), "8.88889e+07");
  // Typed by the user, an exponent is still no expression.
  SetDlgItemText(dialog_, kSecond, "1e+07");
  EXPECT_EQ(GetDlgItemTextBytes(dialog_, kSecond), "");
}

TEST_F(CalcEditTest, SettingTheTextSetsTheExpression) {
  // The second field does not have the focus here, so the expression stays visible: setting text
  // alone evaluates nothing, while reading it gives 9.
  SetDlgItemText(dialog_, kSecond, "3*3");
  EXPECT_EQ(Shown(kSecond), "3*3");
  EXPECT_EQ(GetDlgItemTextBytes(dialog_, kSecond), "9");
  // A text longer than the field's 79 characters is cut.
  SetDlgItemText(dialog_, kSecond, std::string(100, '1').c_str());
  EXPECT_EQ(Shown(kSecond), std::string(79, '1'));
}

// Two effects are checked for one key: the dialog procedure gets IDCANCEL, and the field is
// already empty when read afterwards.
TEST_F(CalcEditTest, EscapeEmptiesTheFieldAndCancels) {
  Type("12");
  Key(VK_ESCAPE);
  EXPECT_EQ(pressed, IDCANCEL);
  EXPECT_EQ(Shown(kFirst), "");
}

TEST_F(CalcEditTest, CommaActsAsTabOnlyInAValidField) {
  // "5/" lacks its right operand, so the comma must not move on. With "50" it does, and the field
  // then shows "50", which proves that the comma was not entered as text.
  Type("5/");
  Key(VK_OEM_COMMA);
  EXPECT_EQ(GetFocus(), Field(kFirst));

  SetDlgItemText(dialog_, kFirst, "");
  Focus(kFirst);
  Type("50");
  Key(VK_OEM_COMMA);
  EXPECT_EQ(GetFocus(), Field(kSecond));
  EXPECT_EQ(Shown(kFirst), "50");
}

TEST_F(CalcEditTest, EnterOnAFaultyFieldDoesNotPressTheDefaultButton) {
  Type("2+");
  Key(VK_RETURN);
  EXPECT_EQ(pressed, 0);
  EXPECT_EQ(GetFocus(), Field(kFirst));

  // Once the field is right, Enter presses OK and the dialog reads 4.
  SendMessage(Field(kFirst), EM_SETSEL, 3, 3);
  Type("2");
  Key(VK_RETURN);
  EXPECT_EQ(pressed, IDOK);
  EXPECT_EQ(GetDlgItemTextBytes(dialog_, kFirst), "4");
}

// Creating the template instance needs no library; opening a dialog from it does. The same
// template opens while the library is loaded and gives null after it has been freed. The first
// dialog is destroyed before that, so no window of the class is left.
TEST(CalcEditLibraryTest, TemplatesNeedTheLoadedLibrary) {
  HINSTANCE templates = CreateResourceInstance(&kelvane::Table(), "kelvane");
  ModuleHandle library = LoadLibrary("Kelvane.DLL");
  ASSERT_NE(library, nullptr);
  HWND dialog = CreateDialogParam(templates, "DIMEN", nullptr, TestDialogProc, 0);
  EXPECT_NE(dialog, nullptr);
  if (dialog) DestroyWindow(dialog);
  PumpMessages();
  ASSERT_TRUE(FreeLibrary(library));
  EXPECT_EQ(CreateDialogParam(templates, "DIMEN", nullptr, TestDialogProc, 0), nullptr);
  ReleaseResourceInstance(templates);
}

// With the common library loaded, every template of both libraries opens,
// the second library's calculating fields and the nesting options' scroll
// bar included: every control class a template names exists.
TEST(CalcEditLibraryTest, EveryTemplateOpensOnceTheLibraryIsLoaded) {
  ModuleHandle library = LoadLibrary("Kelvane.DLL");
  ASSERT_NE(library, nullptr);
  HINSTANCE common = CreateResourceInstance(&kelvane::Table(), "kelvane");
  HINSTANCE second = CreateResourceInstance(&ostrel::Table(), "ostrel");
  std::size_t templates = 0;
  std::size_t opened = 0;
  // Each instance is paired with its own template list, so the same checks run over both
  // libraries.
  for (auto [instance, dialogs] : {std::pair{common, kelvane::Dialogs()}, std::pair{second, ostrel::Dialogs()}}) {
    for (const DialogTemplate& d : dialogs) {
      SCOPED_TRACE(d.key.name);
      ++templates;
      // The classes are checked before the dialog is created, so that a failure names the missing
      // class instead of just reporting a dialog that did not open.
      for (size_t i = 0; i < d.controlCount; ++i) {
        WNDCLASS info;
        EXPECT_TRUE(GetClassInfo(nullptr, d.controls[i].className, &info)) << "no window class "
                                                                            << d.controls[i].className;
      }
      HWND dialog = CreateDialogParam(instance, d.key.name, nullptr, TestDialogProc, 0);
      if (dialog == nullptr) {
        // The failure is recorded and the loop goes on, so one bad template does not hide others.
        // The count of opened dialogs then falls behind the count of templates.
        ADD_FAILURE() << "does not open";
        continue;
      }
      EXPECT_EQ(DialogTemplateName(dialog), d.key.name);
      for (size_t i = 0; i < d.controlCount; ++i) {
        // Controls with id -1 cannot be looked up individually, so they are left out.
        if (d.controls[i].id != -1) {
          EXPECT_NE(GetDlgItem(dialog, d.controls[i].id), nullptr) << d.controls[i].id;
        }
      }
      DestroyWindow(dialog);
      PumpMessages();
      ++opened;
    }
  }
  EXPECT_EQ(opened, templates);
  // The lower bound keeps the test from passing on empty or badly shortened tables, where the two
  // counts would still agree.
  EXPECT_GE(templates, 79u);
  HWND options = CreateDialogParam(common, "NOPTIONS", nullptr, TestDialogProc, 0);
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(GetClassName(GetDlgItem(options, 1059)), "SCROLLBAR");
  DestroyWindow(options);
  PumpMessages();
  ReleaseResourceInstance(common);
  ReleaseResourceInstance(second);
  FreeLibrary(library);
}

// The corner dialogs get a row of 30-pixel picture buttons 52 pixels above
// the top of their Remove button: the row must sit inside the black frame
// at the top and cover no other control.
TEST(CornerDialogLayoutTest, PictureButtonsLandInsideTheFrame) {
  ModuleHandle library = LoadLibrary("Kelvane.DLL");
  ASSERT_NE(library, nullptr);
  HINSTANCE common = CreateResourceInstance(&kelvane::Table(), "kelvane");
  struct Case {
    const char* templateName;
    int count;
    int firstOffset;
    int spacing;
  };
  // Offsets and spacing are in pixels from the left edge of Remove. For FILLET the buttons start
  // at 12, 62 and 112 and the last ends at 142; for CHAMFER they start at 25 and 90 and the last
  // ends at 120.
  const Case cases[] = {{"FILLET", 3, 12, 50}, {"CHAMFER", 2, 25, 65}};
  constexpr int kRemove = 1153;
  constexpr int kSize = 30;
  constexpr int kRise = 52;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templateName);
    HWND dialog = CreateDialogParam(common, c.templateName, nullptr, TestDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    // Each control's place in pixels, as the dialog laid it out.
    const DialogTemplate* t = FindDialogTemplate(common, c.templateName);
    ASSERT_NE(t, nullptr);
    auto place = [dialog](const DialogControl& control) {
      // Template coordinates are dialog units. They are turned into edges before mapping, because
      // MapDialogRect converts a rectangle's four edges to pixels.
      RECT r{control.x, control.y, control.x + control.cx, control.y + control.cy};
      MapDialogRect(dialog, &r);
      return r;
    };
    // The rest of the test takes control 0 to be the frame, so this is checked first. The overlap
    // loop below starts at 1 because the buttons are meant to lie inside the frame.
    ASSERT_EQ(t->controls[0].style & SS_TYPEMASK, static_cast<std::uint32_t>(SS_BLACKFRAME));
    const RECT frame = place(t->controls[0]);
    RECT remove{};
    for (std::size_t k = 0; k < t->controlCount; ++k) {
      if (t->controls[k].id == kRemove) remove = place(t->controls[k]);
    }
    for (int i = 0; i < c.count; ++i) {
      SCOPED_TRACE(i);
      // A button covers the rows from 52 to 22 pixels above Remove, which leaves 22 pixels free
      // between them.
      const RECT b{remove.left + c.firstOffset + i * c.spacing, remove.top - kRise,
                   remove.left + c.firstOffset + i * c.spacing + kSize, remove.top - kRise + kSize};
      EXPECT_GT(b.left, frame.left);
      EXPECT_LT(b.right, frame.right);
      EXPECT_GT(b.top, frame.top);
      EXPECT_LT(b.bottom, frame.bottom);
      for (std::size_t k = 1; k < t->controlCount; ++k) {
        if (!(t->controls[k].style & WS_VISIBLE)) continue;
        const RECT o = place(t->controls[k]);
        // The comparisons are strict, so rectangles that merely share an edge do not count as
        // overlapping.
        const bool overlaps = o.left < b.right && b.left < o.right && o.top < b.bottom && b.top < o.bottom;
        EXPECT_FALSE(overlaps) << "covers \"" << t->controls[k].text << "\"";
      }
    }
    DestroyWindow(dialog);
    PumpMessages();
  }
  ReleaseResourceInstance(common);
  FreeLibrary(library);
}

TEST(CalcEditLibraryTest, StrcalcIsExportedByName) {
  ModuleHandle library = LoadLibrary("Kelvane.DLL");
  ASSERT_NE(library, nullptr);
  auto strcalc = reinterpret_cast<kelvane::StrCalcFunction>(GetProcAddress(library, kelvane::kStrCalcExport));
  ASSERT_NE(strcalc, nullptr);
  ASSERT_NE(GetProcAddress(library, kelvane::kCalcEditProcExport), nullptr);
  // The outputs start at -1, a value none of the checks expects, so an output the function fails
  // to write is noticed.
  double value = -1;
  int error = -1, position = -1;
  // Ten decimals are asked for, so the value is rounded to 157.0796326795 rather than to the six
  // decimals used in the next call.
  strcalc("2*PI*25", 10, &value, &error, &position);
  EXPECT_EQ(error, 0);
  EXPECT_DOUBLE_EQ(value, 157.0796326795);
  strcalc("1/0", 6, &value, &error, &position);
  EXPECT_EQ(error, 10);
  EXPECT_EQ(position, 1);
  strcalc(nullptr, 6, &value, &error, &position);
  EXPECT_EQ(error, 5);
  strcalc("1+1", 6, nullptr, nullptr, nullptr);  // callers may leave outputs out
  FreeLibrary(library);
}

TEST(CwCenterTest, CentresOverTheOwnerAndStaysOnTheDesktop) {
  ModuleHandle library = LoadLibrary("Kelvane.DLL");
  ASSERT_NE(library, nullptr);
  auto cwCenter = reinterpret_cast<kelvane::CwCenterFunction>(GetProcAddress(library, kelvane::kCwCenterExport));
  ASSERT_NE(cwCenter, nullptr);

  RECT desktop{};
  // The desktop's size is read at run time, and the edge cases are built from it, so they hold for
  // any desktop large enough for the boxes.
  GetWindowRect(GetDesktopWindow(), &desktop);
  struct Case {
    int ownerX, ownerY, ownerW, ownerH, top;
    int expectX, expectY;  // -1: flush with the right or bottom edge
  };
  const int w = 200, h = 100;
  // The first owner is centred at 300, 250, so a 200 by 100 box goes to 200, 200, and a top of 20
  // lowers it to 220. The third owner's centre lies on the right edge, where the box would stick
  // out by 100 and is pushed back. The fourth would put it at -250, -200 and the fifth 50 pixels
  // below the desktop's bottom edge minus nothing of its height; both are moved inside.
  const Case cases[] = {
      {100, 100, 400, 300, 0, 100 + (200 - 100), 100 + (150 - 50)},
      {100, 100, 400, 300, 20, 200, 220},
      {desktop.right - 150, 100, 300, 300, 0, desktop.right - w, 100 + (150 - 50)},
      {-200, -200, 100, 100, 0, desktop.left, desktop.top},
      {100, desktop.bottom - 50, 400, 300, 0, 100 + 100, desktop.bottom - h},
  };
  for (const Case& c : cases) {
    HWND owner = CreateWindow("STATIC", "owner", WS_POPUP, c.ownerX, c.ownerY, c.ownerW, c.ownerH, nullptr, nullptr,
                              nullptr, nullptr);
    // Both windows are popups, so their positions are desktop coordinates. The box starts at 0, 0,
    // and the owner passed here is what it is centred over.
    HWND window = CreateWindow("STATIC", "box", WS_POPUP, 0, 0, w, h, owner, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    cwCenter(window, c.top);
    RECT placed{};
    GetWindowRect(window, &placed);
    EXPECT_EQ(placed.left, c.expectX) << c.ownerX;
    EXPECT_EQ(placed.top, c.expectY) << c.ownerY;
    EXPECT_EQ(placed.right - placed.left, w);
    // The box goes first, because destroying an owner also destroys the windows it owns and would
    // leave this handle stale.
    DestroyWindow(window);
    DestroyWindow(owner);
  }
  FreeLibrary(library);
}

}  // namespace
}  // namespace korv

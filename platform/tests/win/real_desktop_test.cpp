// What a person at a real desktop meets, offscreen: toolkit dialogs opened
// for a window of ours, and input that the toolkit delivers itself.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/testing/scratch_install.h"
#include "platform/testing/test_files.h"
#include "platform/win/dialog.h"
#include "platform/win/file_dialog.h"
#include "platform/win/print.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"
#include "platform/win/window_impl.h"

namespace korv {
namespace {

HINSTANCE Module() {
  static void* library = dlopen((korv::testing::BinDir() / "libwin_test_module.so").c_str(), RTLD_NOW);
  return InstanceForLibrary(library);
}

// Mouse events as the toolkit delivers them from a real mouse: to the
// widget under the pointer, at a point of it.
void ToolkitMouse(QWidget* widget, QEvent::Type type, QPoint at) {
  Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

void ToolkitClick(QWidget* widget, QPoint at) {
  ToolkitMouse(widget, QEvent::MouseButtonPress, at);
  ToolkitMouse(widget, QEvent::MouseButtonRelease, at);
}

// A double click as the toolkit delivers it: the second press comes as a
// press and a double click.
void ToolkitDoubleClick(QWidget* widget, QPoint at) {
  ToolkitClick(widget, at);
  ToolkitMouse(widget, QEvent::MouseButtonPress, at);
  ToolkitMouse(widget, QEvent::MouseButtonDblClick, at);
  ToolkitMouse(widget, QEvent::MouseButtonRelease, at);
}

// Lets the toolkit and the queue run for a while, as the time between a
// person's clicks.
void Wait(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) PumpMessages();
}

// The notifications of the list dialog, each with the selected line's text
// as the parent reads it when the notification comes.
struct Notified {
  int id;
  int code;
  std::string selected;
  bool operator==(const Notified&) const = default;
};
void PrintTo(const Notified& n, std::ostream* out) { *out << n.id << " code " << n.code << " " << n.selected; }
std::vector<Notified> gNotified;

std::string SelectedText(HWND control, UINT getSelection, UINT getText) {
  LRESULT index = SendMessage(control, getSelection, 0, 0);
  if (index < 0) return "(none)";
  char text[64] = "";
  SendMessage(control, getText, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}

LRESULT ListDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return 1;
  if (message != WM_COMMAND) return 0;
  int id = LOWORD(wParam);
  HWND control = reinterpret_cast<HWND>(lParam);
  std::string selected = id == 201   ? SelectedText(control, LB_GETCURSEL, LB_GETTEXT)
                         : id == 202 ? SelectedText(control, CB_GETCURSEL, CB_GETLBTEXT)
                                     : "";
  gNotified.push_back({id, static_cast<int>(HIWORD(wParam)), selected});
  (void)dialog;
  return 1;
}

class RealDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "RealDesktopOwner";
    RegisterClass(wc);
    owner_ = CreateWindow("RealDesktopOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 600, 400, nullptr,
                          nullptr, nullptr, nullptr);
    PumpMessages();
  }
  void TearDown() override {
    DestroyWindow(owner_);
    PumpMessages();
  }
  // A modeless dialog with a list and a drop-down list.
  HWND ShowListDialog() {
    HWND dialog = CreateDialogParam(Module(), "LISTDLG", owner_, ListDialogProc, 0);
    if (dialog) ShowWindow(dialog, SW_SHOW);
    return dialog;
  }
  template <class Widget>
  static Widget* ToolkitControl(HWND control) {
    return IsWindow(control) ? qobject_cast<Widget*>(control->control.data()) : nullptr;
  }
  testing::ScratchInstall dir_{""};
  HWND owner_ = nullptr;
};

// What a toolkit dialog was like while it was up.
struct SeenDialog {
  bool shown = false;
  bool enabled = false;
  bool transientForOwner = false;
  bool ownerEnabled = true;
};

// Looks at the modal toolkit dialog once it is up, then closes it.
void InspectModalDialog(HWND owner, SeenDialog* seen) {
  QTimer::singleShot(20, [owner, seen] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog) {
      InspectModalDialog(owner, seen);
      return;
    }
    seen->shown = true;
    seen->enabled = dialog->isEnabled();
    seen->transientForOwner = dialog->windowHandle() &&
                              dialog->windowHandle()->transientParent() == owner->frame->windowHandle();
    seen->ownerEnabled = IsWindowEnabled(owner);
    if (auto* box = qobject_cast<QDialog*>(dialog)) box->reject();
  });
}

bool RunFileDialog(HWND owner, bool save) {
  char file[260] = "";
  OPENFILENAME ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrFilter = "Designs (*.des)|*.des|";
  return save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
}

TEST_F(RealDesktopTest, CommonDialogsAndMessageBoxesOpenEnabledOverTheirDisabledOwner) {
  struct Case {
    const char* name;
    std::function<void(HWND)> open;
  } cases[] = {
      {"open", [](HWND owner) { EXPECT_FALSE(RunFileDialog(owner, false)); }},
      {"save as", [](HWND owner) { EXPECT_FALSE(RunFileDialog(owner, true)); }},
      {"print",
       [](HWND owner) {
         PRINTDLG pd;
         pd.hwndOwner = owner;
         EXPECT_FALSE(PrintDlg(&pd));
       }},
      {"message box", [](HWND owner) { MessageBox(owner, "Saved.", "Design", MB_OK); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeenDialog seen;
    InspectModalDialog(owner_, &seen);
    c.open(owner_);
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(seen.enabled) << "the dialog was disabled with its owner";
    EXPECT_TRUE(seen.transientForOwner);
    EXPECT_FALSE(seen.ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(owner_));
  }
}

TEST_F(RealDesktopTest, AClickedLineIsSelectedWhenTheListNotifiesAndADoubleClickFollows) {
  HWND dialog = ShowListDialog();
  HWND list = GetDlgItem(dialog, 201);
  auto* view = ToolkitControl<QListWidget>(list);
  ASSERT_NE(view, nullptr);
  auto lineCentre = [view](int row) { return view->visualItemRect(view->item(row)).center(); };
  for (const char* name : {"angle.des", "bracket.des", "gusset.des"}) {
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  PumpMessages();
  gNotified.clear();
  ToolkitClick(view->viewport(), lineCentre(1));
  PumpMessages();
  ToolkitClick(view->viewport(), lineCentre(2));
  PumpMessages();
  EXPECT_EQ(gNotified, (std::vector<Notified>{{201, static_cast<int>(LBN_SELCHANGE), "bracket.des"},
                                              {201, static_cast<int>(LBN_SELCHANGE), "gusset.des"}}));

  // A list of one line: a click selects it, a double click then follows.
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("hanger.des"));
  PumpMessages();
  gNotified.clear();
  ToolkitDoubleClick(view->viewport(), lineCentre(0));
  PumpMessages();
  EXPECT_EQ(gNotified, (std::vector<Notified>{{201, static_cast<int>(LBN_SELCHANGE), "hanger.des"},
                                              {201, static_cast<int>(LBN_DBLCLK), "hanger.des"}}));
  DestroyWindow(dialog);
}

TEST_F(RealDesktopTest, ALineClickedInADroppedComboListIsChosenAndTheListCloses) {
  HWND dialog = ShowListDialog();
  HWND combo = GetDlgItem(dialog, 202);
  auto* box = ToolkitControl<QComboBox>(combo);
  ASSERT_NE(box, nullptr);
  for (const char* name : {"MS Mild steel", "SS Stainless", "AL Aluminium"}) {
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  SendMessage(combo, CB_SETCURSEL, 0, 0);
  PumpMessages();
  gNotified.clear();
  // A click on the combo box drops its list.
  ToolkitClick(box, box->rect().center());
  PumpMessages();
  QAbstractItemView* dropped = box->view();
  ASSERT_TRUE(dropped->isVisible()) << "the click did not drop the list";
  // A moment later, the user clicks the second line of the list.
  Wait(QApplication::doubleClickInterval() + 100);
  QPoint second = dropped->visualRect(dropped->model()->index(1, 0)).center();
  ToolkitMouse(dropped->viewport(), QEvent::MouseMove, second);
  ToolkitClick(dropped->viewport(), second);
  PumpMessages();
  EXPECT_FALSE(dropped->isVisible()) << "the list stayed open";
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(gNotified, (std::vector<Notified>{{202, static_cast<int>(CBN_SELCHANGE), "SS Stainless"}}));
  DestroyWindow(dialog);
}

TEST_F(RealDesktopTest, AModalDialogIsADialogOfItsOwnerWithoutMinimiseOrMaximiseBox) {
  BeginUiScript();
  bool seen = false;
  ScriptDialog("LISTDLG", [&](HWND dialog) {
    seen = true;
    QWidget* frame = dialog->frame;
    EXPECT_EQ(frame->windowType(), Qt::Dialog);
    ASSERT_NE(frame->windowHandle(), nullptr);
    EXPECT_EQ(frame->windowHandle()->transientParent(), owner_->frame->windowHandle());
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(frame->minimumSize(), frame->maximumSize()) << "a dialog frame is not sized by the user";
    PressDialogButton(dialog, IDCANCEL);
  });
  DialogBoxParam(Module(), "LISTDLG", owner_, [](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
    return message == WM_INITDIALOG ? 1 : 0;
  }, 0);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(UiScriptFailures().empty());
  EndUiScript();
  // The owner, an overlapped window, keeps its boxes.
  EXPECT_EQ(owner_->frame->windowType(), Qt::Window);
  EXPECT_TRUE(owner_->frame->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(owner_->frame->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_NE(owner_->frame->minimumSize(), owner_->frame->maximumSize());
}

}  // namespace
}  // namespace korv

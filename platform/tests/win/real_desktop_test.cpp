// What a person at a real desktop meets, offscreen: toolkit dialogs opened
// for a window of ours, and input that the toolkit delivers itself.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <string>

#include "platform/testing/test_files.h"
#include "platform/win/dialog.h"
#include "platform/win/file_dialog.h"
#include "platform/win/print.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"
#include "platform/win/window_impl.h"

namespace korv {
namespace {

class RealDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KORVALINE_WINDIR", dir_.path().c_str(), 1);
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
  testing::TempDir dir_;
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

}  // namespace
}  // namespace korv

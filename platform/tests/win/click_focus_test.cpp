// A click moves the focus in its turn among the input queued before it:
// keys typed into one field and a click on the next one, all read from the
// toolkit before the program takes any of them, leave the keys in the
// first field. The toolkit gives a clicked widget its focus at once, as it
// reads the press; the layer waits for the press to be taken.
#include <QApplication>
#include <QLineEdit>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/test_hooks.h"
#include "platform/win/window.h"
#include "platform/win/window_impl.h"

namespace korv {
namespace {

std::vector<std::string> gSeen;

LRESULT FieldsProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) gSeen.push_back("click, focus " + std::to_string(GetFocus() == window));
  return DefWindowProc(window, message, wParam, lParam);
}

class ClickFocusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASS wc;
    wc.lpfnWndProc = FieldsProc;
    wc.lpszClassName = "TestClickFocus";
    ASSERT_TRUE(RegisterClass(wc));
    main_ = CreateWindow("TestClickFocus", "Fields", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                         nullptr, nullptr, nullptr);
    for (int i = 0; i < 2; ++i) {
      fields_[i] = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 10, 10 + 30 * i, 100,
                                20, main_, ControlIdAsMenu(5 + i), nullptr, nullptr);
      ASSERT_NE(fields_[i], nullptr);
    }
    pane_ = CreateWindow("TestClickFocus", "", WS_CHILD | WS_VISIBLE, 150, 10, 100, 100, main_, nullptr, nullptr,
                         nullptr);
    button_ = CreateWindow("BUTTON", "OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 80, 80, 25, main_,
                           ControlIdAsMenu(IDOK), nullptr, nullptr);
    PumpMessages();
    SetFocus(fields_[0]);
    PumpMessages();
    gSeen.clear();
  }
  void TearDown() override {
    DestroyWindow(main_);
    PumpMessages();
    UnregisterClass("TestClickFocus", nullptr);
  }
  // Keys and a click as the toolkit reads them from the window system: to
  // the widget that has its focus, and to the widget under the pointer.
  static void Type(const char* text) { QTest::keyClicks(QApplication::focusWidget(), text); }
  static void Click(HWND window) { QTest::mouseClick(window->control ? window->control.data() : window->widget,
                                                     Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); }

  HWND main_ = nullptr;
  HWND fields_[2] = {};
  HWND pane_ = nullptr;
  HWND button_ = nullptr;
};

TEST_F(ClickFocusTest, KeysTypedBeforeAClickOnAnotherFieldStayInTheirField) {
  ASSERT_EQ(QApplication::focusWidget(), fields_[0]->control.data());
  Type("2000");
  Click(fields_[1]);
  Type("1000");
  Click(button_);
  PumpMessages();
  EXPECT_EQ(GetWindowTextBytes(fields_[0]), "2000") << GetWindowTextBytes(fields_[1]);
  EXPECT_EQ(GetWindowTextBytes(fields_[1]), "1000");
  EXPECT_EQ(GetFocus(), button_);
  EXPECT_EQ(QApplication::focusWidget(), button_->control.data());
}

TEST_F(ClickFocusTest, TheFocusMovesWhenTheClickIsTaken) {
  Click(pane_);
  EXPECT_EQ(GetFocus(), fields_[0]) << "the click is still queued";
  EXPECT_EQ(QApplication::focusWidget(), fields_[0]->control.data()) << "the toolkit's focus stays with the layer's";
  PumpMessages();
  EXPECT_EQ(gSeen, std::vector<std::string>{"click, focus 1"});
  EXPECT_EQ(GetFocus(), pane_);
}

// A check box whose press the program has taken, and whose release is
// still queued, when the user presses a button: the toolkit moves its focus
// to the button as it reads that press, which must not take the check box's
// press back, or the click on it would come to nothing.
TEST_F(ClickFocusTest, AClickHalfTakenIsNotUndoneByTheNextPress) {
  HWND box = CreateWindow("BUTTON", "Box", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 10, 120, 100, 20,
                          main_, ControlIdAsMenu(7), nullptr, nullptr);
  ASSERT_NE(box, nullptr);
  PumpMessages();
  QTest::mousePress(box->control.data(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseRelease(box->control.data(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  MSG msg;
  do {
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    DispatchMessage(&msg);
  } while (msg.message != WM_LBUTTONDOWN);
  Click(button_);
  PumpMessages();
  EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(GetFocus(), button_);
}

}  // namespace
}  // namespace korv

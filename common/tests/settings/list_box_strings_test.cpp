/*
 * Checks the copying of list box lines into a string list and back, using a LISTBOX window made
 * anew for each test. Capturing drops empty lines and cuts long ones to 259 characters; filling
 * replaces what the box held, unless there is nothing to fill in.
 */
#include "common/settings/list_box_strings.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win/window.h"

// Leaks of the toolkit's system libraries are none of ours.
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer looks for this function by its plain C name, so it stays extern C and outside
  // the namespace.
  return "leak:libfontconfig\nleak:libQt6\nleak:libdbus\nleak:libglib\n";
}

namespace korv {
namespace {

class ListBoxStrings : public ::testing::Test {
 protected:
  void SetUp() override {
    listBox = CreateWindow("LISTBOX", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(listBox, nullptr);
  }
  void TearDown() override { DestroyWindow(listBox); }

  void Add(const std::string& text) { SendMessage(listBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())); }
  std::string Item(int i) {
    // LB_GETTEXTLEN does not count the closing NUL that LB_GETTEXT writes, hence the extra byte,
    // which the resize then takes off again.
    std::string text(static_cast<size_t>(SendMessage(listBox, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0)) + 1, '\0');
    text.resize(static_cast<size_t>(SendMessage(listBox, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()))));
    return text;
  }

  HWND listBox = nullptr;
};

TEST_F(ListBoxStrings, CapturedAndRefilled) {
  Add("[root]");
  Add("");
  Add(std::string(300, 'n'));
  Add("[job7]");
  StringListPtr list;
  CaptureListBoxStrings(listBox, list);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(*list, (StringList{"[root]", std::string(259, 'n'), "[job7]"}));

  SendMessage(listBox, LB_RESETCONTENT, 0, 0);
  Add("stale");
  EXPECT_EQ(FillListBoxFromList(listBox, list), 1);
  // Three, not four: the stale line went before the list was written.
  ASSERT_EQ(SendMessage(listBox, LB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(Item(0), "[root]");
  EXPECT_EQ(Item(2), "[job7]");

  // An empty or missing list leaves the list box alone.
  StringListPtr empty;
  EXPECT_EQ(FillListBoxFromList(listBox, empty), 0);
  NewStringList(empty);
  EXPECT_EQ(FillListBoxFromList(listBox, empty), 0);
  EXPECT_EQ(SendMessage(listBox, LB_GETCOUNT, 0, 0), 3);
}

}  // namespace
}  // namespace korv

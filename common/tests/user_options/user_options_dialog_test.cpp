/*
 * Drives the user options dialog through scripted input and checks what it shows, what it accepts
 * and what it writes into UserSettings. Each test queues a driver function, and
 * RunUserOptionsDialog then runs the dialog modally, calls the driver inside it and returns 1 for
 * OK or 0 for leaving without it. The drivers copy what they see into local variables, because the
 * controls are gone once the dialog has closed. Two further tests follow the dialog's remembered
 * place across openings and the path from OK to the settings file.
 */
#include "common/user_options/user_options_dialog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/settings/settings.h"
#include "common/tests/settings/test_install.h"
#include "common/ui/ui_resources.h"
#include "platform/testing/test_files.h"
#include "platform/win/dialog.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace korv {
namespace {

using korv::testing::ReadFileBytes;
using korv::testing::TestDataPath;

// The common resource library loaded as the programs load it, message boxes
// scripted (none is expected) and the dialog's remembered place cleared.
class UserOptionsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UiResources() = UiResourceSet{};
    UserOptionsDialogProgramPlace() = {};
    BeginUiScript();
    LoadUiResources(2, 1, "Kelvane.DLL", "Ostrel.DLL", UiHost::Design);
  }
  void TearDown() override {
    // Failures noted by the script and entries left unused become test failures here. An unused
    // entry means that a dialog the test expected never opened, so its driver and the checks in it
    // never ran. Both are read before EndUiScript closes the script.
    for (const std::string& failure : UiScriptFailures()) ADD_FAILURE() << failure;
    EXPECT_EQ(UnusedScriptEntries(), 0);
    EndUiScript();
    // The owner windows go before the resources are freed, so no window outlives the libraries it
    // was opened with.
    for (HWND window : windows_) DestroyWindow(window);
    FreeUiResources();
  }

  // Opens the dialog on `user`, runs `driver` inside it and returns the
  // dialog's result.
  std::intptr_t Run(UserSettings& user, const std::function<void(HWND)>& driver, HWND owner = nullptr) {
    // The driver must be queued first: RunUserOptionsDialog does not return until the dialog has
    // been left, so nothing after it could still operate the controls. A driver therefore has to
    // end the dialog itself.
    ScriptDialog(kUserOptionsTemplate, driver);
    return RunUserOptionsDialog(owner, user);
  }

  HWND Owner(int x, int y, int width, int height) {
    HWND window = CreateWindow("STATIC", "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, width, height, nullptr,
                               nullptr, nullptr, nullptr);
    // Windows are recorded here so that TearDown destroys them even when a check ends the test
    // early.
    windows_.push_back(window);
    return window;
  }

  // SendMessage returns after the click has been handled, so a driver can look at the outcome on
  // its next line.
  static void Press(HWND dialog, int id) { SendMessage(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
  static void SetCheck(HWND dialog, int id, bool on) {
    // Clicks only when the state differs, so the box changes by the same path as a user's click
    // and a box already in the wanted state is left alone.
    if ((IsDlgButtonChecked(dialog, id) == BST_CHECKED) != on) Press(dialog, id);
  }

  std::vector<HWND> windows_;
};

// Fills the four settings that the dialog edits; the rest of UserSettings keeps its defaults.
UserSettings Settings(double gravity, int delay, int bold, bool hold) {
  UserSettings user;
  user.GravityField = gravity;
  user.DelayForMove = delay;
  user.BoldPrinting = bold;
  user.Nest.HoldDragRestrict = hold;
  return user;
}

TEST_F(UserOptionsDialogTest, OpensWithTheSettingsAndOkTakesTheCorrectedEntries) {
  struct Case {
    double gravity;
    int delay;
    bool on;  // both check boxes
    const char* shownGravity;
    const char* shownDelay;
    const char* typedGravity;
    const char* typedDelay;
    bool confirmWithEnter;
    double expectedGravity;
    int expectedDelay;
  };
  // Entries are calculated and then corrected. Gravity has a lower limit of 1, so "0.2" becomes
  // 1.0, and the delay has one of 0, so "-5" becomes 0. The delay is cut to a whole number, so
  // "2.9" gives 2 and is not rounded to 3, while gravity keeps its fraction: "3.5+0.25" gives
  // 3.75.
  const Case cases[] = {
      {5, 1, false, "5", "1", "0.2", "-5", false, 1.0, 0},
      {2.5, 250, true, "2.5", "250", "1", "0", true, 1.0, 0},
      {1, 0, false, "1", "0", "3.5+0.25", "2.9", false, 3.75, 2},
      // The calculator shows a million as "1e+06": still a million.
      {12.125, 40000, true, "12.125", "40000", "7.5", "1000*1000", true, 7.5, 1000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typedGravity);
    UserSettings user = Settings(c.gravity, c.delay, c.on ? 1 : 0, c.on);
    std::string gravityText, delayText;
    bool bold = false, hold = false, gravityFocused = false;
    // The start value 99 cannot pass for the expected 0, so a selection query that writes nothing
    // is noticed.
    std::uint32_t selStart = 99, selEnd = 0;
    std::intptr_t result = Run(user, [&](HWND dialog) {
      gravityText = GetDlgItemTextBytes(dialog, kUserOptionsGravityField);
      delayText = GetDlgItemTextBytes(dialog, kUserOptionsDelayField);
      bold = IsDlgButtonChecked(dialog, kUserOptionsBoldPrinting) == BST_CHECKED;
      hold = IsDlgButtonChecked(dialog, kUserOptionsHoldDragRestrict) == BST_CHECKED;
      HWND gravity = GetDlgItem(dialog, kUserOptionsGravityField);
      gravityFocused = GetFocus() == gravity;
      SendMessage(gravity, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));

      // The opening state has been captured above; from here on the driver acts as the user and
      // overwrites it.
      SetDlgItemText(dialog, kUserOptionsGravityField, c.typedGravity);
      SetDlgItemText(dialog, kUserOptionsDelayField, c.typedDelay);
      // Each box is clicked once, so both must end opposite to how they opened, whichever way that
      // was.
      Press(dialog, kUserOptionsBoldPrinting);
      Press(dialog, kUserOptionsHoldDragRestrict);
      if (c.confirmWithEnter) {
        // Enter is pressed from the delay field, not from the OK button, so it has to reach OK as
        // the dialog's default action. The messages are pumped to let the key arrive before the
        // driver returns.
        SetFocus(GetDlgItem(dialog, kUserOptionsDelayField));
        SendKeyInput(VK_RETURN);
        PumpMessages();
      } else {
        Press(dialog, IDOK);
      }
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(gravityText, c.shownGravity);
    EXPECT_EQ(delayText, c.shownDelay);
    EXPECT_EQ(bold, c.on);
    EXPECT_EQ(hold, c.on);
    EXPECT_TRUE(gravityFocused);
    // The gravity field opens with its whole text selected, from 0 to its length, so the first
    // typed character replaces the old value.
    EXPECT_EQ(selStart, 0u);
    EXPECT_EQ(selEnd, std::string(c.shownGravity).size());

    EXPECT_EQ(user.GravityField, c.expectedGravity);
    EXPECT_EQ(user.DelayForMove, c.expectedDelay);
    EXPECT_EQ(user.BoldPrinting, c.on ? 0 : 1);
    EXPECT_EQ(user.Nest.HoldDragRestrict, !c.on);
  }
}

TEST_F(UserOptionsDialogTest, CancelCloseAndEscapeChangeNothing) {
  // The three ways out must behave alike. Each entry of the table is run after the same edits, so
  // a way that stored anything would show up in the settings.
  const std::vector<std::pair<const char*, std::function<void(HWND)>>> ways = {
      {"Cancel", [](HWND dialog) { Press(dialog, IDCANCEL); }},
      {"Close", [](HWND dialog) { SendMessage(dialog, WM_CLOSE, 0, 0); }},
      {"Escape",
       [](HWND dialog) {
         SetFocus(GetDlgItem(dialog, kUserOptionsBoldPrinting));
         SendKeyInput(VK_ESCAPE);
         PumpMessages();
       }},
  };
  for (const auto& [name, leave] : ways) {
    SCOPED_TRACE(name);
    UserSettings user = Settings(7.5, 250, 1, true);
    std::intptr_t result = Run(user, [&](HWND dialog) {
      // All four controls are changed to valid values before leaving; if they were unchanged or
      // faulty, the test could not tell a discarded entry from a refused one.
      SetDlgItemText(dialog, kUserOptionsGravityField, "3");
      SetDlgItemText(dialog, kUserOptionsDelayField, "40");
      SetCheck(dialog, kUserOptionsBoldPrinting, false);
      SetCheck(dialog, kUserOptionsHoldDragRestrict, false);
      leave(dialog);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(user.GravityField, 7.5);
    EXPECT_EQ(user.DelayForMove, 250);
    EXPECT_EQ(user.BoldPrinting, 1);
    EXPECT_TRUE(user.Nest.HoldDragRestrict);
  }
}

TEST_F(UserOptionsDialogTest, AFieldWithoutANumberKeepsTheDialogOpenOnThatField) {
  struct Case {
    const char* gravity;
    const char* delay;
    int faultyField;
  };
  // In each case one field is good and the other is not, either an unfinished or unreadable
  // expression or an empty text. The focus must land on the faulty one, so the dialog has to judge
  // the fields separately.
  const Case cases[] = {
      {"2*(", "5", kUserOptionsGravityField},
      {"", "5", kUserOptionsGravityField},
      {"4", "abc", kUserOptionsDelayField},
      {"4", "", kUserOptionsDelayField},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.gravity) + " / " + c.delay);
    UserSettings user = Settings(7.5, 250, 0, false);
    HWND focused = nullptr, faulty = nullptr;
    unsigned beeps = 0;
    bool stillOpen = false;
    std::intptr_t result = Run(user, [&](HWND dialog) {
      SetDlgItemText(dialog, kUserOptionsGravityField, c.gravity);
      SetDlgItemText(dialog, kUserOptionsDelayField, c.delay);
      // The check box is changed as well, to show that a refused OK stores nothing at all, not
      // even the entries that are in order.
      Press(dialog, kUserOptionsBoldPrinting);
      // BeepCount is a running total, so the beeps caused by this OK are the difference between
      // two readings.
      const unsigned before = BeepCount();
      Press(dialog, IDOK);
      beeps = BeepCount() - before;
      // Focus and visibility are read while the dialog is still up, since the Cancel below takes
      // both away.
      focused = GetFocus();
      faulty = GetDlgItem(dialog, c.faultyField);
      stillOpen = IsWindowVisible(dialog);
      // Had OK been taken, leaving now would still report OK.
      Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(stillOpen);
    EXPECT_GE(beeps, 1u);
    EXPECT_EQ(focused, faulty);
    EXPECT_EQ(user.GravityField, 7.5);
    EXPECT_EQ(user.DelayForMove, 250);
    EXPECT_EQ(user.BoldPrinting, 0);
  }

  // Put right, the same dialog takes the values.
  UserSettings user = Settings(7.5, 250, 0, false);
  EXPECT_EQ(Run(user,
                [](HWND dialog) {
                  SetDlgItemText(dialog, kUserOptionsGravityField, "2*(");
                  Press(dialog, IDOK);
                  // The corrected text is calculated as 2*(1+2) = 6. The earlier refusal must
                  // leave the dialog fully working, because this happens in the same opening.
                  SetDlgItemText(dialog, kUserOptionsGravityField, "2*(1+2)");
                  Press(dialog, IDOK);
                }),
            1);
  EXPECT_EQ(user.GravityField, 6);
}

TEST_F(UserOptionsDialogTest, OpensCentredUntilMovedThenWhereItWasLeft) {
  HWND left = Owner(20, 30, 300, 260);
  HWND right = Owner(380, 120, 340, 300);
  auto centreOf = [](const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
  auto expectCentredOver = [&](HWND owner, const RECT& dialogRect) {
    RECT ownerRect{};
    GetWindowRect(owner, &ownerRect);
    POINT want = centreOf(ownerRect), got = centreOf(dialogRect);
    // One pixel of difference is allowed, because halving an odd width or height in whole pixels
    // drops the remainder.
    EXPECT_NEAR(got.x, want.x, 1);
    EXPECT_NEAR(got.y, want.y, 1);
  };
  // Opens the dialog over the owner and returns the rectangle it had on opening. The rectangle is
  // taken before whileOpen runs, so a move made there shows up in the next opening and not in this
  // result.
  auto openOver = [&](HWND owner, const std::function<void(HWND)>& whileOpen) {
    RECT rect{};
    UserSettings user;
    Run(
        user,
        [&](HWND dialog) {
          GetWindowRect(dialog, &rect);
          whileOpen(dialog);
          Press(dialog, IDCANCEL);
        },
        owner);
    return rect;
  };

  // Placing it centred is not a move: the next opening centres again.
  RECT first = openOver(left, [](HWND) {});
  expectCentredOver(left, first);
  RECT second = openOver(right, [](HWND) {});
  expectCentredOver(right, second);
  EXPECT_FALSE(UserOptionsDialogProgramPlace().moved);

  // Moved by the user (and left with Cancel), it reopens there.
  const int width = first.right - first.left, height = first.bottom - first.top;
  // The size is passed on unchanged, so this is purely a move. Leaving with Cancel discards the
  // entries but must still keep the place.
  openOver(left, [&](HWND dialog) { MoveWindow(dialog, 41, 52, width, height, true); });
  ASSERT_TRUE(UserOptionsDialogProgramPlace().moved);
  // The other owner is used on purpose: its centre is at (550, 270), so opening at (41, 52) can
  // only come from the remembered place.
  RECT moved = openOver(right, [](HWND) {});
  EXPECT_EQ(moved.left, 41);
  EXPECT_EQ(moved.top, 52);
  EXPECT_EQ(moved.right - moved.left, width);
  EXPECT_EQ(moved.bottom - moved.top, height);
}

TEST_F(UserOptionsDialogTest, ChoicesReachTheUserFileOnlyAtExit) {
  korv::testing::TestInstall install;
  const auto from = TestDataPath("common/settings/install");
  std::filesystem::copy(from / "windows", install.windowsDir(), std::filesystem::copy_options::recursive);
  // Without overwrite_existing the copy would stop with an error at a file that is already there.
  std::filesystem::copy(from / "c", install.driveC(),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  const auto userIni = install.driveC() / "netroot" / "network" / "user2" / "nestuser.ini";
  const std::string original = ReadFileBytes(userIni);
  // The configuration is read after the files are in place, since the values the dialog shows
  // further down come from this installation.
  ReadConfiguration();

  std::string shownGravity, shownDelay;
  ScriptDialog(kUserOptionsTemplate, [&](HWND dialog) {
    shownGravity = GetDlgItemTextBytes(dialog, kUserOptionsGravityField);
    shownDelay = GetDlgItemTextBytes(dialog, kUserOptionsDelayField);
    SetDlgItemText(dialog, kUserOptionsGravityField, "3*2");
    SetDlgItemText(dialog, kUserOptionsDelayField, "40");
    SetCheck(dialog, kUserOptionsBoldPrinting, false);
    SetCheck(dialog, kUserOptionsHoldDragRestrict, false);
    Press(dialog, IDOK);
  });
  // Without a settings argument the dialog works directly on the user part of
  // ProgramConfiguration().
  ASSERT_EQ(RunUserOptionsDialog(nullptr), 1);
  EXPECT_EQ(shownGravity, "7.5");
  EXPECT_EQ(shownDelay, "250");
  const UserSettings& user = ProgramConfiguration().user;
  EXPECT_EQ(user.GravityField, 6);
  EXPECT_EQ(user.DelayForMove, 40);
  // OK has changed the settings in memory while the file still has its old bytes; writing is left
  // to WriteConfiguration.
  EXPECT_EQ(ReadFileBytes(userIni), original);

  std::string error;
  ASSERT_TRUE(WriteConfiguration(&error)) << error;
  // The expected file is the original with four values replaced, so the comparison also proves
  // that the other lines, their order and their line ends survive the write.
  std::string expected = original;
  // Inside this loop `from` is the old text and hides the source folder of the same name above.
  for (auto [from, to] : {std::pair{"GravityField=7.5", "GravityField=6"}, {"DelayForMove=250", "DelayForMove=40"},
                          {"BoldPrinting=1", "BoldPrinting=0"}, {"HoldDragRestrict=1", "HoldDragRestrict=0"}}) {
    const size_t at = expected.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    expected.replace(at, std::string(from).size(), to);
  }
  EXPECT_EQ(ReadFileBytes(userIni), expected);
}

}  // namespace
}  // namespace korv

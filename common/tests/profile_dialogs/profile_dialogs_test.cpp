/*
 * Runs the profile and import option dialogs and the automatic profiling command against real
 * windows. A command does not return until its dialog has ended, so each test first registers a
 * script with ScriptDialog and then calls the command; the script reads the controls, clicks and
 * ends the dialog from inside. Values seen there are copied to locals and checked after the
 * command has returned. Options are stored by OK, while window positions and clicked import
 * buttons outlive a Cancel, so SetUp clears both kinds of state.
 */
#include "common/profile_dialogs/profile_dialogs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "common/model/active_set.h"
#include "common/frame/window/progress.h"
#include "common/profile/profile_options.h"
#include "common/tests/profile/profile_fixtures.h"
#include "common/tests/ui/ui_fixture.h"
#include "platform/text/c_locale.h"
#include "platform/win/check_box.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"
#include "common/resource_ids/dialog_ids.h"

namespace korv {
namespace {

namespace ids = kelvane::ids;

class ProfileDialogsTest : public testing::UiFixture {
 protected:
  void SetUp() override {
    testing::UiFixture::SetUp();
    LoadUiResources(2, 1, "Kelvane.DLL", "Ostrel.DLL", UiHost::Design);
    GetProfileOptions() = ProfileOptions{};
    GetImportOptions() = ImportOptions{};
    // Each case starts as a fresh run: what an earlier one clicked or moved
    // is not kept.
    ForgetProfileDialogsRunState();
  }
  static void Click(HWND dialog, int id) {
    // BM_CLICK makes the button act as if clicked by the mouse, so the dialog gets its usual
    // notification, which setting the check state alone would not send.
    SendMessage(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
    PumpMessages();
  }
};

TEST_F(ProfileDialogsTest, ProfileOptionsShowAndStoreOnlyOnOk) {
  GetProfileOptions() = {1, 0.25, 7.5, 0};
  struct Case {
    const char* name;
    std::function<void(HWND)> end;
    int result;
    ProfileOptions after;
  };
  auto ok = [](HWND d) { Click(d, IDOK); };
  auto cancel = [](HWND d) { Click(d, IDCANCEL); };
  auto close = [](HWND d) { SendMessage(d, WM_CLOSE, 0, 0); };
  const Case cases[] = {
      // Values are not limited: a negative tolerance is kept as typed.
      {"ok", ok, 1, {0, -2.0, 12.0, 1}},
      {"cancel", cancel, 0, {1, 0.25, 7.5, 0}},
      {"close", close, 0, {1, 0.25, 7.5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The OK case stores its values, so the start values are set again for each case.
    GetProfileOptions() = {1, 0.25, 7.5, 0};
    std::string tolerance, fillet;
    bool erase = false, single = true, toleranceFocused = false;
    // Set to values that differ from the expected 0 and 4, so a message that fills in nothing
    // fails the test.
    std::uint32_t selStart = 1, selEnd = 0;
    ScriptDialog("POPTIONS", [&](HWND d) {
      tolerance = GetDlgItemTextBytes(d, ids::kProfileTolerance);
      fillet = GetDlgItemTextBytes(d, ids::kProfileFilletRadius);
      erase = IsChecked(d, ids::kProfileEraseConstruction);
      single = IsChecked(d, ids::kProfileSingleElement);
      toleranceFocused = GetFocus() == GetDlgItem(d, ids::kProfileTolerance);
      SendMessage(GetDlgItem(d, ids::kProfileTolerance), EM_GETSEL, reinterpret_cast<WPARAM>(&selStart),
                  reinterpret_cast<LPARAM>(&selEnd));
      // All four controls are changed in every case. The ending alone decides whether the changes
      // reach the options.
      Click(d, ids::kProfileEraseConstruction);
      Click(d, ids::kProfileSingleElement);
      SetDlgItemText(d, ids::kProfileTolerance, "-2");
      SetDlgItemText(d, ids::kProfileFilletRadius, "12");
      c.end(d);
    });
    EXPECT_EQ(ProfileOptionsCommand(nullptr), c.result);
    EXPECT_EQ(tolerance, "0.25");
    EXPECT_EQ(fillet, "7.5");
    EXPECT_TRUE(erase);
    EXPECT_FALSE(single);
    EXPECT_TRUE(toleranceFocused);
    EXPECT_EQ(selStart, 0u);
    // The whole text "0.25" is selected, 4 characters, so typing replaces it.
    EXPECT_EQ(selEnd, 4u);
    const ProfileOptions& o = GetProfileOptions();
    EXPECT_EQ(o.eraseConstructionLines, c.after.eraseConstructionLines);
    EXPECT_EQ(o.tolerance, c.after.tolerance);
    EXPECT_EQ(o.filletRadius, c.after.filletRadius);
    EXPECT_EQ(o.singleElementProfile, c.after.singleElementProfile);
  }
}

TEST_F(ProfileDialogsTest, OptionDialogsReopenWhereTheyWereMoved) {
  struct Case {
    const char* templateName;
    int (*command)(HWND);
  };
  for (const Case& c : {Case{"POPTIONS", ProfileOptionsCommand}, Case{"IMPOPTS", ImportOptionsCommand}}) {
    SCOPED_TRACE(c.templateName);
    RECT first{}, second{}, third{};
    ScriptDialog(c.templateName, [&](HWND d) {
      GetWindowRect(d, &first);
      Click(d, IDCANCEL);
    });
    c.command(nullptr);
    ScriptDialog(c.templateName, [&](HWND d) {
      GetWindowRect(d, &second);
      // Moved by 37 and 23 at an unchanged size, then cancelled: the position is kept on every way
      // out, not just on OK.
      MoveWindow(d, first.left + 37, first.top + 23, first.right - first.left, first.bottom - first.top, true);
      PumpMessages();
      Click(d, IDCANCEL);
    });
    c.command(nullptr);
    ScriptDialog(c.templateName, [&](HWND d) {
      GetWindowRect(d, &third);
      Click(d, IDCANCEL);
    });
    c.command(nullptr);
    // The first two openings must agree, which also gives the third a fixed place to measure the
    // move from.
    EXPECT_EQ(second.left, first.left) << "not moved: centred again";
    EXPECT_EQ(second.top, first.top);
    EXPECT_EQ(third.left, first.left + 37);
    EXPECT_EQ(third.top, first.top + 23);
  }
}

TEST_F(ProfileDialogsTest, ImportOptionsKeepTheLastClickedButtonsAndStoreOnOk) {
  // The first field is selectedLayers and the second automatic.
  GetImportOptions() = {0, 1};  // all layers, automatic
  bool automatic = false, allLayers = false;
  ScriptDialog("IMPOPTS", [&](HWND d) {
    // Each pair is tested both ways, as exactly one button of it may be checked.
    automatic = IsChecked(d, ids::kImportAutomatic) && !IsChecked(d, ids::kImportManual);
    allLayers = IsChecked(d, ids::kImportAllLayers) && !IsChecked(d, ids::kImportSelectedLayers);
    Click(d, ids::kImportManual);
    Click(d, ids::kImportSelectedLayers);
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(ImportOptionsCommand(nullptr), 0);
  EXPECT_TRUE(automatic);
  EXPECT_TRUE(allLayers);
  EXPECT_EQ(GetImportOptions().automatic, 1) << "Cancel leaves the flags";
  EXPECT_EQ(GetImportOptions().selectedLayers, 0);

  // The next opening shows the buttons clicked before the Cancel.
  bool manual = false, selected = false;
  ScriptDialog("IMPOPTS", [&](HWND d) {
    manual = IsChecked(d, ids::kImportManual);
    selected = IsChecked(d, ids::kImportSelectedLayers);
    SendMessage(d, WM_CLOSE, 0, 0);
  });
  // The second opening clicks nothing and is closed by WM_CLOSE, which must neither store the
  // options nor forget the remembered buttons.
  EXPECT_EQ(ImportOptionsCommand(nullptr), 0);
  EXPECT_TRUE(manual);
  EXPECT_TRUE(selected);
  // Buttons and options now disagree: the dialog shows manual while the stored flag still says
  // automatic.
  EXPECT_EQ(GetImportOptions().automatic, 1);

  // OK without a click stores what the dialog shows, the buttons remembered from the first
  // opening, and not the flags in force before.
  ScriptDialog("IMPOPTS", [&](HWND d) { Click(d, IDOK); });
  EXPECT_EQ(ImportOptionsCommand(nullptr), 1);
  EXPECT_EQ(GetImportOptions().automatic, 0);
  EXPECT_EQ(GetImportOptions().selectedLayers, 1);
}

class CancellingProgress : public ProgressSink {
 public:
  void Open(const std::string& title) override { titles.push_back(title); }
  // Returns false from call number cancelAt on. With 2, the first step passes (1 < 2) and the
  // second asks for the stop; the default is far beyond any run here.
  bool Step(int) override { return ++steps < cancelAt; }
  void Close() override { ++closes; }
  int cancelAt = 1 << 30;
  int steps = 0;
  int closes = 0;
  std::vector<std::string> titles;
};

TEST_F(ProfileDialogsTest, AutomaticProfilingDropsDuplicatesAndShowsProgressOnlyForLongRuns) {
  struct Case {
    const char* name;
    int squares;
    int cancelAt;
    int result;
    std::size_t titles;
    std::size_t boxes;
  };
  // One square is 4 lines and runs without progress; 13 squares are 52 lines and open it once. A
  // cancelled run returns 0 and shows no summary box.
  const Case cases[] = {
      {"short run", 1, 1 << 30, 1, 0, 1},
      {"long run", 13, 1 << 30, 1, 1, 1},
      {"cancelled", 13, 2, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ProfileDoc doc;
    for (int i = 0; i < c.squares; ++i) {
      // Squares 10 wide at a pitch of 20 do not touch, so each must close into a profile of its
      // own.
      double x = 20.0 * i;
      doc.Line(x, 0, x + 10, 0);
      doc.Line(x + 10, 0, x + 10, 10);
      doc.Line(x + 10, 10, x, 10);
      doc.Line(x, 10, x, 0);
    }
    doc.Line(0, 0, 10, 0);  // the same segment twice: dropped before the run
    // The command works on the active elements, so the whole design is put into the active set.
    for (Element* e = doc.design.first; e != nullptr; e = e->next) AddToActiveSet(nullptr, doc.design, e, false);
    CancellingProgress progress;
    progress.cancelAt = c.cancelAt;
    EXPECT_EQ(AutoProfileCommand(nullptr, nullptr, doc.design, &progress), c.result);
    ASSERT_EQ(progress.titles.size(), c.titles);
    if (c.titles > 0) {
      EXPECT_EQ(progress.titles[0], "Constructing Profiles");
      // The sink is closed exactly once, after a cancelled run as well as a finished one.
      EXPECT_EQ(progress.closes, 1);
    }
    ASSERT_EQ(doc.boxes.Texts().size(), c.boxes);
    if (c.boxes > 0) {
      // The repeated segment must not show up here as an open profile: the closed count equals the
      // squares and both open counts stay 0.
      EXPECT_EQ(doc.boxes.Texts()[0], FormatC("%d closed profile(s) constructed,\n0 open profile(s) (Completed) "
                                            "constructed,\n0 open profile(s) (Incompleted) constructed",
                                            c.squares));
      EXPECT_EQ(doc.boxes.Captions()[0], "Design");
    }
  }
}

TEST_F(ProfileDialogsTest, LongRunsReportToTheProgressWindowWhoseCancelStopsThem) {
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "finished");
    HWND main = MainWindow({"&File"});
    testing::ProfileDoc doc;
    for (int i = 0; i < 13; ++i) {
      double x = 20.0 * i;
      doc.Line(x, 0, x + 10, 0);
      doc.Line(x + 10, 0, x + 10, 10);
      doc.Line(x + 10, 10, x, 10);
      doc.Line(x, 10, x, 0);
    }
    for (Element* e = doc.design.first; e != nullptr; e = e->next) AddToActiveSet(nullptr, doc.design, e, false);
    // Looks at the window as the run reports its first step.
    class Spy : public ProgressSink {
     public:
      explicit Spy(HWND owner) : real(owner), owner(owner) {}
      void Open(const std::string& title) override { real.Open(title); }
      bool Step(int percent) override {
        // The snapshot is taken at the first step that finds a window, and once only, since the
        // dialog pointer is set by then. It has to happen during the run because the window is
        // destroyed by the time the command returns.
        if (dialog == nullptr && Progress().current != nullptr) {
          dialog = Progress().current->dialog;
          caption = GetWindowTextBytes(dialog);
          text = GetDlgItemTextBytes(dialog, kProgressTextField);
          ownerDisabled = !IsWindowEnabled(owner);
        }
        // The answer of the real sink is passed on unchanged, so a Cancel in the window reaches
        // the profiling loop.
        return real.Step(percent);
      }
      void Close() override { real.Close(); }
      // Does the real work; the spy around it just looks on.
      ProgressWindowSink real;
      HWND owner;
      HWND dialog = nullptr;
      std::string caption, text;
      bool ownerDisabled = false;
    } spy(main);
    ScriptDialog("DXFWAIT", [&](HWND d) {
      // Posted and not sent, so the Cancel waits in the queue and is handled when the run lets
      // messages through.
      if (cancel) PostMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(AutoProfileCommand(main, nullptr, doc.design, &spy), cancel ? 0 : 1);
    std::string caption = spy.caption, text = spy.text;
    bool ownerDisabled = spy.ownerDisabled;
    HWND progress = spy.dialog;
    EXPECT_EQ(caption, "Constructing Profiles");
    EXPECT_EQ(text, "Constructing Profiles");
    EXPECT_TRUE(ownerDisabled);
    // The owner is disabled while the run lasts and must be usable again afterwards, after a
    // Cancel too.
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_FALSE(IsWindow(progress));
    // The summary box appears after a finished run and not after a cancelled one.
    EXPECT_EQ(doc.boxes.Texts().size(), cancel ? 0u : 1u);
    if (cancel) {
      // The profiles made before the Cancel stay.
      EXPECT_GT(GetActiveCount(doc.design), 0);
    }
  }
}

}  // namespace
}  // namespace korv

// Forms and the standard controls driven as a user would drive them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "forms_test_form.h"
#include "platform/forms/app.h"
#include "platform/forms/form_driver.h"
#include "platform/testing/scratch_install.h"
#include "platform/text/ansi_case.h"
#include "platform/testing/test_files.h"
#include "platform/win/menu.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace korv {
namespace {

class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static char name[] = "forms_test";
    static char* argv[] = {name, nullptr};
    InitForms(1, argv, "forms_test");
  }
  void Log(TestForm& f, const std::string& what) { f.clicks.push_back(what); }

  testing::ScratchInstall dir_{""};
  FormDriver driver_;
};

TEST_F(FormsTest, LoadShowAndTheEventsAUserCausesInOrder) {
  TestForm f;
  std::vector<std::string>& log = f.clicks;
  f.OnLoad = [&] { log.push_back("Load"); };
  f.OnActivate = [&] { log.push_back("Activate"); };
  f.txtName.OnGotFocus = [&] { log.push_back("txtName.GotFocus"); };
  f.txtName.OnLostFocus = [&] { log.push_back("txtName.LostFocus"); };
  f.txtName.OnChange = [&] { log.push_back("txtName.Change=" + f.txtName.Text()); };
  f.cmdOK.OnClick = [&] { log.push_back("cmdOK.Click"); };
  f.Show();
  ASSERT_TRUE(f.Loaded());
  EXPECT_TRUE(f.Visible());
  EXPECT_EQ(GetWindowTextBytes(f.Window()), "Test Form");
  driver_.SetText(f.txtName, "JOB1");
  driver_.Press(f.cmdOK);
  std::vector<std::string> expected = {"Load",          "Activate", "txtName.GotFocus", "txtName.Change=JOB1",
                                       "txtName.LostFocus", "cmdOK.Click"};
  EXPECT_EQ(log, expected);
  EXPECT_TRUE(driver_.Failures().empty());
}

TEST_F(FormsTest, ValuesSetFromCodeRaiseTheEventsAUserChangeWould) {
  TestForm f;
  int checkClicks = 0, textChanges = 0;
  f.chkLog.OnClick = [&] { ++checkClicks; };
  f.txtName.OnChange = [&] { ++textChanges; };
  f.Load();
  f.chkLog.SetValue(1);
  f.chkLog.SetValue(1);  // no change: no event
  f.txtName.SetText("A");
  f.txtName.SetText("A");
  f.optType[1].SetValue(true);
  EXPECT_EQ(checkClicks, 1);
  EXPECT_EQ(textChanges, 1);
  EXPECT_EQ(f.clicks, std::vector<std::string>{"optType(1)"});
  EXPECT_FALSE(f.optType[0].Value());
  EXPECT_TRUE(f.optType[1].Value());
  EXPECT_EQ(SendMessage(f.optType[1].Window(), BM_GETCHECK, 0, 0), BST_CHECKED);

  // The user's click on another option clears the first.
  f.Show();
  driver_.Choose(f.optType[2]);
  EXPECT_TRUE(f.optType[2].Value());
  EXPECT_FALSE(f.optType[1].Value());
  driver_.Tick(f.chkLog);
  EXPECT_EQ(f.chkLog.Value(), 0);
  EXPECT_EQ(checkClicks, 2);
}

TEST_F(FormsTest, KeysGoThroughThePreviewAndTheControlWhichMayChangeOrCancelThem) {
  TestForm f;
  f.KeyPreview = true;
  std::vector<int> formKeys;
  f.OnKeyDown = [&](int& key, int shift) { formKeys.push_back(key * 10 + shift); };
  f.OnKeyPress = [&](int& ascii) {
    if (ascii == 'x') ascii = 0;  // the form swallows x
  };
  f.txtName.OnKeyPress = [&](int& ascii) {
    if (ascii >= 'a' && ascii <= 'z') ascii -= 32;  // upper case as typed
  };
  f.txtName.SetMaxLength(4);
  f.Show();
  driver_.Focus(f.txtName);
  driver_.Type("abxcde");
  EXPECT_EQ(f.txtName.Text(), "ABCD");
  driver_.PressKey(VK_LEFT, kShiftKey);
  ASSERT_FALSE(formKeys.empty());
  EXPECT_EQ(formKeys.back(), VK_LEFT * 10 + kShiftKey);
  // The selection as the program sets and reads it.
  f.txtName.SetSelStart(1);
  f.txtName.SetSelLength(2);
  EXPECT_EQ(f.txtName.SelText(), "BC");
  driver_.Type("z");
  EXPECT_EQ(f.txtName.Text(), "AZD");
}

TEST_F(FormsTest, TabEnterAndEscapeMoveFocusAndPressTheFormsButtons) {
  TestForm f;
  int ok = 0, cancel = 0;
  bool lostFocus = false;
  f.cmdOK.OnClick = [&] { ++ok; };
  f.cmdCancel.OnClick = [&] { ++cancel; };
  f.txtName.OnLostFocus = [&] { lostFocus = true; };
  f.Show();
  driver_.Focus(f.txtName);
  driver_.PressKey(VK_TAB);
  EXPECT_TRUE(f.txtCount.HasFocus());
  EXPECT_TRUE(lostFocus);
  driver_.PressKey(VK_TAB, kShiftKey);
  EXPECT_TRUE(f.txtName.HasFocus());
  driver_.PressKey(VK_RETURN);
  driver_.PressKey(VK_ESCAPE);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(cancel, 1);
  // Arrows move within the option group and select.
  f.optType[0].SetValue(true);
  driver_.Focus(f.optType[0]);
  driver_.PressKey(VK_DOWN);
  EXPECT_TRUE(f.optType[1].Value());
  // The group is one tab stop, at its chosen button, both ways.
  driver_.PressKey(VK_TAB);
  EXPECT_TRUE(f.lstJobs.HasFocus());
  driver_.PressKey(VK_TAB, kShiftKey);
  EXPECT_TRUE(f.optType[1].HasFocus());
  driver_.PressKey(VK_TAB, kShiftKey);
  EXPECT_TRUE(f.chkLog.HasFocus());
  driver_.PressKey(VK_TAB);
  EXPECT_TRUE(f.optType[1].HasFocus());
}

TEST_F(FormsTest, ModalShowRunsUntilHiddenWithTimersGoingOnUnderIt) {
  TestForm main("frmMain");
  TestForm dialog("frmEdit");
  int ticks = 0;
  main.tmrTick.OnTimer = [&] { ++ticks; };
  main.tmrTick.SetEnabled(true);
  dialog.cmdOK.OnClick = [&] { dialog.Hide(); };
  main.Show();
  driver_.ScriptForm("frmEdit", [&](Form&) {
    EXPECT_FALSE(IsWindowEnabled(main.Window()));
    driver_.StepClock(2500);
    driver_.SetText(dialog.txtName, "42");
    driver_.Press(dialog.cmdOK);
  });
  dialog.Show(kModal);
  EXPECT_EQ(dialog.txtName.Text(), "42");
  EXPECT_TRUE(dialog.Loaded());
  EXPECT_FALSE(dialog.Visible());
  EXPECT_TRUE(IsWindowEnabled(main.Window()));
  EXPECT_EQ(ticks, 2);
  EXPECT_TRUE(driver_.Failures().empty()) << driver_.Failures().front();
}

TEST_F(FormsTest, AFormMayUnloadItselfFromItsOwnButtonAndEndItsModalShow) {
  TestForm main("frmMain");
  TestForm dialog("frmDelete");
  int unloads = 0;
  dialog.OnUnload = [&](int&) { ++unloads; };
  dialog.cmdCancel.OnClick = [&] { dialog.Unload(); };
  main.Show();
  driver_.ScriptForm("frmDelete", [&](Form&) { driver_.Press(dialog.cmdCancel); });
  dialog.Show(kModal);
  EXPECT_FALSE(dialog.Loaded());
  EXPECT_EQ(unloads, 1);
  EXPECT_TRUE(IsWindowEnabled(main.Window()));
  // Loaded again, it works as before.
  driver_.ScriptForm("frmDelete", [&](Form&) { driver_.PressKey(VK_ESCAPE); });
  dialog.Show(kModal);
  EXPECT_EQ(unloads, 2);
  EXPECT_TRUE(driver_.Failures().empty());
}

TEST_F(FormsTest, AModalFormNobodyScriptedIsAFailure) {
  TestForm dialog("frmSurprise");
  dialog.Show(kModal);
  EXPECT_FALSE(dialog.Visible());
  ASSERT_EQ(driver_.Failures().size(), 1u);
  EXPECT_NE(driver_.Failures()[0].find("frmSurprise"), std::string::npos);
}

TEST_F(FormsTest, CloseBoxAsksQueryUnloadWhichMayCancel) {
  TestForm f;
  int cancelNext = 1;
  std::vector<int> modes;
  f.OnQueryUnload = [&](int& cancel, int mode) {
    modes.push_back(mode);
    cancel = cancelNext;
  };
  f.Show();
  driver_.Close(f);
  EXPECT_TRUE(f.Loaded());
  cancelNext = 0;
  driver_.Close(f);
  EXPECT_FALSE(f.Loaded());
  f.Load();
  EXPECT_TRUE(f.Unload());
  EXPECT_EQ(modes, (std::vector<int>{kUnloadByUser, kUnloadByUser, kUnloadByCode}));
  // Properties outlive the windows.
  f.txtName.SetText("kept");
  f.Load();
  EXPECT_EQ(GetWindowTextBytes(f.txtName.Window()), "kept");
}

TEST_F(FormsTest, TimersStepWithTheClockAndReenablingRestartsTheInterval) {
  TestForm f;
  int ticks = 0;
  f.tmrTick.OnTimer = [&] { ++ticks; };
  f.Load();
  f.tmrTick.SetEnabled(true);
  driver_.StepClock(999);
  EXPECT_EQ(ticks, 0);
  driver_.StepClock(1);
  EXPECT_EQ(ticks, 1);
  driver_.StepClock(3000);
  EXPECT_EQ(ticks, 4);
  driver_.StepClock(600);
  f.tmrTick.SetEnabled(false);
  f.tmrTick.SetEnabled(true);
  driver_.StepClock(600);
  EXPECT_EQ(ticks, 4);  // a fresh interval began at the re-enable
  driver_.StepClock(400);
  EXPECT_EQ(ticks, 5);
  f.Unload();
  driver_.StepClock(5000);
  EXPECT_EQ(ticks, 5);
}

TEST_F(FormsTest, SortedListOrdersAsEverySortedList) {
  TestForm f;
  for (const char* text : {"zeta", "~tilde", "Alpha", "\xE9t\xE9", "10", "[..]", "alpha2"}) f.lstJobs.AddItem(text);
  std::vector<std::string> shown;
  for (int i = 0; i < f.lstJobs.ListCount(); ++i) shown.push_back(f.lstJobs.List(i));
  EXPECT_EQ(shown, (std::vector<std::string>{"[..]", "~tilde", "10", "Alpha", "alpha2", "zeta", "\xE9t\xE9"}));
}

// A list filled at once holds what AddItem one text after the other would
// make of it, with the same new index and current item: checked against
// that one-by-one insertion over a seeded run of additions (at once, one by
// one, and at a given place, which may put the list out of order), changed
// texts and removals, in texts that often compare equal.
TEST_F(FormsTest, AListFilledAtOnceMatchesOneByOneAddition) {
  TestForm f;
  ListBox& list = f.lstJobs;
  ASSERT_TRUE(list.Sorted);
  std::vector<std::string> model;
  int modelNew = -1, modelCurrent = -1;
  auto modelAdd = [&](const std::string& text, int index) {
    if (index < 0) {
      index = 0;
      while (index < static_cast<int>(model.size()) && CompareListOrder(model[static_cast<size_t>(index)], text) <= 0) {
        ++index;
      }
    } else if (index > static_cast<int>(model.size())) {
      index = static_cast<int>(model.size());
    }
    model.insert(model.begin() + index, text);
    modelNew = index;
    if (modelCurrent >= index) ++modelCurrent;
  };
  std::mt19937 random(71);
  const char* const pieces[] = {"a", "A", "b", "10", "9", "~", "\xE9", "\xC9", "\xA0"};
  auto text = [&] {
    std::string t;
    for (int n = 1 + static_cast<int>(random() % 3); n > 0; --n) t += pieces[random() % std::size(pieces)];
    return t;
  };
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(step);
    const unsigned what = random() % 10;
    if (what < 4) {
      std::vector<std::string> batch;
      for (int n = static_cast<int>(random() % 12); n > 0; --n) batch.push_back(text());
      list.AddItems(batch);
      for (const std::string& t : batch) modelAdd(t, -1);
    } else if (what < 6) {
      const std::string t = text();
      list.AddItem(t);
      modelAdd(t, -1);
    } else if (what == 6) {
      const std::string t = text();
      const int index = static_cast<int>(random() % (model.size() + 2));
      list.AddItem(t, index);
      modelAdd(t, index);
    } else if (what == 7 && !model.empty()) {
      // Often the first item changed to one that sorts near the end.
      const bool late = random() % 2 == 0;
      const int index = late ? 0 : static_cast<int>(random() % model.size());
      const std::string t = late ? "\xC9\xC9" : text();
      list.SetList(index, t);
      model[static_cast<size_t>(index)] = t;
    } else if (what == 8 && !model.empty()) {
      const int index = static_cast<int>(random() % model.size());
      list.RemoveItem(index);
      model.erase(model.begin() + index);
      if (modelCurrent == index) {
        modelCurrent = -1;
      } else if (modelCurrent > index) {
        --modelCurrent;
      }
    } else if (!model.empty()) {
      modelCurrent = static_cast<int>(random() % model.size());
      list.SetListIndex(modelCurrent);
    }
    if (step % 400 == 399) {
      list.Clear();
      model.clear();
      modelCurrent = modelNew = -1;
    }
    ASSERT_EQ(list.ListCount(), static_cast<int>(model.size()));
    for (int i = 0; i < list.ListCount(); ++i) ASSERT_EQ(list.List(i), model[static_cast<size_t>(i)]) << i;
    ASSERT_EQ(list.ListIndex(), modelCurrent);
    if (what < 7) {
      ASSERT_EQ(list.NewIndex(), modelNew);
    }
  }
}

TEST_F(FormsTest, SortedExtendedListKeepsTextsAsGiven) {
  TestForm f;
  int clicks = 0;
  f.lstJobs.OnClick = [&] { ++clicks; };
  const std::string nbsp = "\xA0";
  f.lstJobs.AddItem(nbsp + "b2" + nbsp + " X");
  f.lstJobs.AddItem(nbsp + "A1" + nbsp);
  f.lstJobs.AddItem(nbsp + "a3" + nbsp);
  f.lstJobs.AddItem(nbsp + "C0" + nbsp);
  EXPECT_EQ(f.lstJobs.List(0), nbsp + "A1" + nbsp);
  EXPECT_EQ(f.lstJobs.List(1), nbsp + "a3" + nbsp);
  EXPECT_EQ(f.lstJobs.List(2), nbsp + "b2" + nbsp + " X");
  EXPECT_EQ(f.lstJobs.NewIndex(), 3);
  f.Show();
  driver_.Choose(f.lstJobs, 1);
  driver_.Choose(f.lstJobs, 3, kCtrlKey);
  EXPECT_EQ(f.lstJobs.SelCount(), 2);
  EXPECT_TRUE(f.lstJobs.Selected(1));
  EXPECT_TRUE(f.lstJobs.Selected(3));
  driver_.Choose(f.lstJobs, 0, kShiftKey);
  // Shift extends from the last plain or Ctrl click (item 3) to item 0.
  EXPECT_EQ(f.lstJobs.SelCount(), 4);
  driver_.Choose(f.lstJobs, 2);
  EXPECT_EQ(f.lstJobs.SelCount(), 1);
  EXPECT_EQ(f.lstJobs.ListIndex(), 2);
  EXPECT_EQ(f.lstJobs.Text(), nbsp + "b2" + nbsp + " X");
  EXPECT_GE(clicks, 4);
  // Deselecting from code.
  for (int i = 0; i < f.lstJobs.ListCount(); ++i) f.lstJobs.SetSelected(i, false);
  EXPECT_EQ(f.lstJobs.SelCount(), 0);
  // A hidden list still sorts.
  f.lstJobs.SetVisible(false);
  f.lstJobs.AddItem(nbsp + "B1" + nbsp);
  EXPECT_EQ(f.lstJobs.List(2), nbsp + "B1" + nbsp);
}

// What is typed into a list finds the item that starts with it as it is
// seen: the no-break spaces that bracket a job's name left aside, letters
// in either case. Characters typed one after the other make one text, a
// pause starts a new one, and one letter typed again steps on through the
// items it starts. The item found is picked as the arrow keys pick it.
TEST_F(FormsTest, TypingInAListFindsTheItemThatStartsWithWhatWasTyped) {
  TestForm f;
  int clicks = 0;
  f.lstJobs.OnClick = [&] { ++clicks; };
  const std::string nbsp = "\xA0";
  for (const char* job : {"00000012", "00000002", "00000005", "Alpha", "alto"}) f.lstJobs.AddItem(nbsp + job + nbsp);
  f.lstJobs.AddItem(" beta");
  f.Show();
  driver_.Focus(f.lstJobs);
  // The list as sorted: " beta", then the bracketed jobs and words.
  auto seen = [&](int index) {
    std::string text = f.lstJobs.List(index);
    std::erase(text, '\xA0');
    return text;
  };
  struct Case {
    int pauseMs;  // before the characters
    const char* typed;
    const char* found;  // the item then current and alone selected
  } cases[] = {
      {0, "00000005", "00000005"}, {3000, "00000012", "00000012"}, {3000, "0", "00000002"},
      {0, "0000002", "00000002"},  {3000, "A", "Alpha"},           {3000, "a", "alto"},
      {3000, "a", "Alpha"},        {3000, "ALT", "alto"},          {3000, "B", " beta"},
      {3000, "x", " beta"},        {3000, "0000001", "00000012"}, {3000, "0000000", "00000002"},
      {1500, "5", "00000005"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pauseMs) + " ms, then " + c.typed);
    const int before = clicks;
    driver_.StepClock(c.pauseMs);
    driver_.Type(c.typed);
    EXPECT_EQ(seen(f.lstJobs.ListIndex()), c.found);
    EXPECT_EQ(f.lstJobs.SelCount(), 1);
    EXPECT_TRUE(f.lstJobs.Selected(f.lstJobs.ListIndex()));
    EXPECT_EQ(clicks > before, std::string(c.typed) != "x") << "picked as a key picks it";
  }
  EXPECT_TRUE(driver_.Failures().empty());
}

// The current item put on a line from code: nothing is selected and no
// Click is raised; the arrow keys go on from there.
TEST_F(FormsTest, TheCurrentItemSetWithoutSelectingIsWhereTheArrowKeysGoOnFrom) {
  TestForm f;
  int clicks = 0;
  f.lstJobs.OnClick = [&] { ++clicks; };
  for (const char* job : {"A", "B", "C", "D"}) f.lstJobs.AddItem(job);
  f.Show();
  driver_.Focus(f.lstJobs);
  f.lstJobs.SetCaretIndex(2);
  EXPECT_EQ(f.lstJobs.ListIndex(), 2);
  EXPECT_EQ(f.lstJobs.SelCount(), 0);
  EXPECT_EQ(clicks, 0);
  driver_.PressKey(VK_DOWN);
  EXPECT_EQ(f.lstJobs.ListIndex(), 3);
  EXPECT_TRUE(f.lstJobs.Selected(3));
  EXPECT_EQ(f.lstJobs.SelCount(), 1);
  f.lstJobs.SetCaretIndex(1);
  EXPECT_TRUE(f.lstJobs.Selected(3)) << "the selection is left as it was";
  driver_.PressKey(VK_UP);
  EXPECT_EQ(f.lstJobs.ListIndex(), 0);
  EXPECT_EQ(f.lstJobs.SelCount(), 1);
  EXPECT_TRUE(driver_.Failures().empty());
}

TEST_F(FormsTest, ComboFillsOnDropDownAndChoosingRaisesClick) {
  TestForm f;
  int fills = 0;
  std::vector<std::string> events;
  f.cboDir.OnDropDown = [&] {
    ++fills;
    f.cboDir.Clear();
    f.cboDir.AddItem("d1");
    f.cboDir.AddItem("d2");
  };
  f.cboDir.OnClick = [&] { events.push_back("Click " + f.cboDir.Text()); };
  f.cboDir.OnChange = [&] { events.push_back("Change " + f.cboDir.Text()); };
  f.cboQueue.AddItem("Burny");
  f.cboQueue.AddItem("Laser");
  f.cboQueue.OnClick = [&] { events.push_back("Queue " + f.cboQueue.Text()); };
  f.Show();
  driver_.Choose(f.cboDir, 1);
  EXPECT_EQ(fills, 1);
  EXPECT_EQ(f.cboDir.Text(), "d2");
  driver_.SetText(f.cboDir, "free text");
  EXPECT_EQ(f.cboDir.ListIndex(), -1);
  f.cboQueue.SetListIndex(1);
  std::vector<std::string> expected = {"Change d2", "Click d2", "Change free text", "Queue Laser"};
  EXPECT_EQ(events, expected);
  // A drop-down list takes only its items.
  f.cboQueue.SetText("burny");
  EXPECT_EQ(f.cboQueue.Text(), "Burny");
  f.cboQueue.SetText("nothing");
  EXPECT_EQ(f.cboQueue.Text(), "Burny");
}

TEST_F(FormsTest, AComboKeepsItsTypedTextWhileItsListIsFilledAgain) {
  // As the job editor fills its tape list when the list drops down.
  TestForm f;
  f.Show();
  f.cboDir.SetText("PLATE.TAP");
  f.cboDir.Clear();
  for (const char* item : {"A.TAP", "B.TAP", "PLATE.TAP", "Z.TAP"}) f.cboDir.AddItem(item);
  EXPECT_EQ(f.cboDir.Text(), "PLATE.TAP");
  EXPECT_EQ(GetWindowTextBytes(f.cboDir.Window()), "PLATE.TAP");
  f.cboDir.SetText("NEW.TAP");
  f.cboDir.Clear();
  f.cboDir.AddItem("A.TAP");
  EXPECT_EQ(GetWindowTextBytes(f.cboDir.Window()), "NEW.TAP");
}

TEST_F(FormsTest, DriveListRefusesUnknownDrives) {
  TestForm f;
  int changes = 0;
  f.drvList.OnChange = [&] { ++changes; };
  f.Load();
  EXPECT_EQ(f.drvList.Drive(), "c:");
  EXPECT_EQ(f.drvList.SetDrive("C:\\data"), 0);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(f.drvList.SetDrive("q:"), 68);
  EXPECT_EQ(f.drvList.Drive(), "c:");
}

TEST_F(FormsTest, MessageBoxesAreScriptedAndCaptionedWithTheApplicationTitle) {
  SetAppTitle("Orvane DNC Server");
  ScriptMessageBoxAnswer(kAnswerNo);
  EXPECT_EQ(MsgBox("Server Currently Active - Are You Sure?", kMsgYesNo | kMsgCritical), kAnswerNo);
  auto shown = ShownMessageBoxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Orvane DNC Server");
  EXPECT_EQ(shown[0].type, static_cast<UINT>(kMsgYesNo | kMsgCritical));
}

// An event whose handler runs out of memory ends with the box, and the
// program goes on: the next event runs.
TEST_F(FormsTest, AnEventThatRunsOutOfMemoryEndsWithABoxAndTheProgramGoesOn) {
  SetAppTitle("Orvane DNC Server");
  TestForm f;
  int ticks = 0;
  f.tmrTick.SetInterval(100);
  f.tmrTick.OnTimer = [&] {
    if (++ticks == 1) throw std::bad_alloc();
  };
  f.tmrTick.SetEnabled(true);
  f.Show();
  ScriptMessageBoxAnswer(kAnswerOk);
  driver_.StepClock(100);
  driver_.StepClock(100);
  EXPECT_EQ(ticks, 2);
  auto shown = ShownMessageBoxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Not enough memory");
  EXPECT_EQ(shown[0].caption, "Orvane DNC Server");
  EXPECT_EQ(shown[0].type, static_cast<UINT>(kMsgOkOnly | kMsgCritical));
}

TEST_F(FormsTest, MenusRunTheirItemsAndPopUpsAreScripted) {
  TestForm f;
  int opens = 0, exits = 0;
  f.mnuOpen.OnClick = [&] { ++opens; };
  f.mnuExit.OnClick = [&] { ++exits; };
  f.Show();
  HMENU bar = GetMenu(f.Window());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(GetMenuStringBytes(bar, 0, MF_BYPOSITION), "&File");
  HMENU file = GetSubMenu(bar, 0);
  EXPECT_EQ(GetMenuItemCount(file), 3);
  EXPECT_TRUE(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR);
  driver_.ChooseMenu(f.mnuOpen);
  PostMessage(f.Window(), WM_COMMAND, f.mnuExit.Command(), 0);
  driver_.Pump();
  f.mnuOpen.SetEnabled(false);
  driver_.ChooseMenu(f.mnuOpen);
  EXPECT_EQ(opens, 1);
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(driver_.Failures().size(), 1u);
  driver_.ScriptPopupChoice(f.mnuExit);
  f.PopupMenu(f.mnuFile);
  EXPECT_EQ(exits, 2);
}

}  // namespace
}  // namespace korv

// Nest Options, Display Options and Transform Nest driven offscreen in the
// running program: the refusals that keep Nest Options open on the field to
// correct, the kerf box that follows AllowKerfProg, the places of the
// direction arrows, the sizes of Display Options and when they ask for a
// redraw, and a quarter turn with its head-spacing question.
#include <gtest/gtest.h>

#include "common/annot/texts.h"
#include "common/settings/settings.h"
#include "common/view/display_switches.h"
#include "nest/shell/nest_options.h"
#include "nest/shell/nest_transform.h"
#include "nest/tests/shell/nest_fixture.h"
#include "nest/tests/shell/test_nest.h"

namespace korv::testing {
namespace {

class OptionsDialogsTest : public NestProgramTest {
 protected:
  void SetUp() override {
    services_ = [this](NestServices& work) {
      work.afterPartsEdited = [this](HWND, DesignDatabase&, int) {
        ++checks_;
        return 0L;
      };
    };
  }
  // Runs Nest Options with the fields set, OK pressed; whether it was
  // refused (a box shown, the dialog left open) and which control had the
  // focus then.
  struct Outcome {
    bool open = false;
    int focus = 0;
  };
  // The script is queued first and plays when the command opens the dialog. It fills the locals by
  // reference, so the outcome is complete only once Command has returned.
  Outcome NestOptions(const std::string& clearance, const std::string& nozzle, bool addKerf) {
    Outcome outcome;
    ScriptDialog("NOPTIONS", [&](HWND dialog) {
      SetDialogItemText(dialog, kOptClearance, clearance);
      // The nozzle is skipped while its field is disabled, so a caller's nozzle text counts only
      // when kerf programming is allowed.
      if (IsWindowEnabled(GetDlgItem(dialog, kOptNozzle))) SetDialogItemText(dialog, kOptNozzle, nozzle);
      // Pressing the box flips it, so it is pressed only when its state differs from the one
      // wanted.
      if (IsWindowEnabled(GetDlgItem(dialog, kOptAddKerf)) &&
          (IsDlgButtonChecked(dialog, kOptAddKerf) == BST_CHECKED) != addKerf) {
        PressDialogButton(dialog, kOptAddKerf);
      }
      // Counted right before OK, so that only a box raised by this press marks the dialog as
      // refused.
      const std::size_t before = ShownMessageBoxes().size();
      PressDialogButton(dialog, IDOK);
      outcome.open = ShownMessageBoxes().size() > before;
      if (outcome.open) {
        // The focus has to be read before Cancel, which closes the dialog left open by the refusal
        // and lets the command return.
        outcome.focus = GetDlgCtrlID(GetFocus());
        PressDialogButton(dialog, IDCANCEL);
      }
    });
    Command(16250);
    return outcome;
  }
  int checks_ = 0;
};

TEST_F(OptionsDialogsTest, NestOptionsRefusesWhatCannotBe) {
  ASSERT_TRUE(Start());
  ProgramConfiguration().user.Nest.AllowKerfProg = true;
  Element* header = MakeTestNest(CurrentDocument());
  struct Case {
    const char* clearance;
    const char* nozzle;
    const char* message;  // none: accepted
    int focus;
  };
  // The last row is the limit case: a nozzle of 10 equal to the clearance of 10 is accepted, while
  // 10.5 is refused.
  const Case cases[] = {
      {"-0.5", "2", kClearanceBelowZeroText, kOptClearance},
      {"10", "10.5", kNozzleAboveClearanceText, kOptNozzle},
      {"10", "-1", kNozzleBelowZeroText, kOptNozzle},
      {"10", "10", nullptr, 0},
  };
  for (const Case& c : cases) {
    const std::size_t before = ShownMessageBoxes().size();
    // The answer is queued only for rows that expect a box; the accepted row should leave none to
    // answer.
    if (c.message != nullptr) ScriptMessageBoxAnswer(IDOK);
    const Outcome outcome = NestOptions(c.clearance, c.nozzle, true);
    EXPECT_EQ(outcome.open, c.message != nullptr) << c.clearance << " " << c.nozzle;
    if (c.message == nullptr) continue;
    const auto boxes = ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), before + 1);
    EXPECT_EQ(boxes.back().text, c.message);
    EXPECT_EQ(boxes.back().caption, kNestOptionErrorCaption);
    EXPECT_EQ(outcome.focus, c.focus);
  }
  // The refused rows were cancelled, so the nest now holds the values of the accepted last row.
  EXPECT_EQ(header->nest.kerfProgrammed, 1);
  EXPECT_DOUBLE_EQ(header->nest.kerf, 10);
  EXPECT_GE(checks_, 1) << "the clearance check runs after OK";
}

TEST_F(OptionsDialogsTest, WithoutKerfProgrammingTheNozzleIsNotRead) {
  ASSERT_TRUE(Start());
  Element* header = MakeTestNest(CurrentDocument());
  header->nest.kerf = 3;
  bool gray = false;
  // This script writes the nozzle directly instead of going through NestOptions, which would skip
  // the disabled field. A nozzle of 50 over a clearance of 5 would be refused if it were read;
  // here OK goes through, the clearance is stored and the kerf stays 3.
  ScriptDialog("NOPTIONS", [&](HWND dialog) {
    gray = !IsWindowEnabled(GetDlgItem(dialog, kOptAddKerf));
    SetDialogItemText(dialog, kOptClearance, "5");
    SetDialogItemText(dialog, kOptNozzle, "50");
    PressDialogButton(dialog, IDOK);
  });
  Command(16250);
  EXPECT_TRUE(gray);
  EXPECT_DOUBLE_EQ(header->nest.kerf, 3);
  EXPECT_DOUBLE_EQ(ProgramConfiguration().user.Nest.Clearance, 5);
}

TEST_F(OptionsDialogsTest, ArrowPlacesStayBetweenTwoAndTwenty) {
  ASSERT_TRUE(Start());
  MakeTestNest(CurrentDocument());
  int top = 0;
  int bottom = 0;
  ScriptDialog("NOPTIONS", [&](HWND dialog) {
    PressDialogButton(dialog, kOptShowDirection);
    PressDialogButton(dialog, kOptUpTo);
    HWND scroll = GetDlgItem(dialog, kOptPlacesScroll);
    // From 2 to 20 there are 18 steps, so 25 line messages pass either end from any start in the
    // range and show that the number stops there. Line up raises the number, line down lowers it.
    for (int i = 0; i < 25; ++i) SendMessage(dialog, WM_VSCROLL, SB_LINEUP, reinterpret_cast<LPARAM>(scroll));
    top = std::stoi(GetDlgItemTextBytes(dialog, kOptPlaces));
    for (int i = 0; i < 25; ++i) SendMessage(dialog, WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(scroll));
    bottom = std::stoi(GetDlgItemTextBytes(dialog, kOptPlaces));
    // One place is too few: OK keeps All Elements.
    SetDialogItemText(dialog, kOptPlaces, "1");
    PressDialogButton(dialog, IDOK);
  });
  Command(16250);
  EXPECT_EQ(top, 20);
  EXPECT_EQ(bottom, 2);
  // The typed 1 lies below the least of 2, so the choice of a number of places is dropped and its
  // count stored as 0, while the arrows themselves stay switched on.
  EXPECT_EQ(Switches().arrowPlacement, ArrowPlacement::kAllElements);
  EXPECT_EQ(Switches().arrowPlaces, 0);
  EXPECT_TRUE(Switches().showCuttingDirection);
}

TEST_F(OptionsDialogsTest, DisplayOptionsKeepSizesOfAtLeastOne) {
  ASSERT_TRUE(Start());
  MakeTestNest(CurrentDocument());
  struct Case {
    const char* text;
    const char* order;
    int textSize;
    double orderSize;
    bool changed;
  };
  // Each row starts from the sizes the row before left behind. A text size of 0 is raised to 1,
  // and going from 1 to 7 asks for no redraw; only the cut order size going from 10 to 14 does.
  for (const Case& c : {Case{"0", "10", 1, 10, false}, Case{"7", "10", 7, 10, false}, Case{"7", "14", 7, 14, true}}) {
    ScriptDialog("DOPTIONS", [&](HWND dialog) {
      SetDialogItemText(dialog, kOptInitialTextSize, c.text);
      SetDialogItemText(dialog, kOptCutOrderSize, c.order);
      PressDialogButton(dialog, IDOK);
    });
    // Takes away any request still pending, so that the check below sees only what this command
    // asked for.
    TakeDisplayChanged();
    EXPECT_EQ(DisplayOptionsCommand(shell_.mainWindow), 1);
    EXPECT_EQ(ProgramConfiguration().user.InitTextSize, c.textSize);
    EXPECT_DOUBLE_EQ(Switches().cutOrderTextHeight, c.orderSize);
    EXPECT_EQ(TakeDisplayChanged(), c.changed) << c.text << " " << c.order;
  }
}

TEST_F(OptionsDialogsTest, AQuarterTurnAsksBeforeTheHeadSpacingGoes) {
  ASSERT_TRUE(Start());
  Element* header = MakeTestNest(CurrentDocument());
  CreateHeadSpacing(CurrentDocument(), {100, 100}, 5, 300);
  // Cancel comes first, since the head spacing must still be there for the second pass to ask
  // again. Only the pass answered with OK may turn the nest: a second quarter turn would swap the
  // plate's sizes back, and the width of 1500 expected at the end would not hold.
  for (int answer : {IDCANCEL, IDOK}) {
    ScriptDialog("NESTTRANS", [](HWND dialog) {
      PressDialogButton(dialog, kTransform90);
      PressDialogButton(dialog, IDOK);
    });
    ScriptMessageBoxAnswer(answer);
    Command(111);
    const auto boxes = ShownMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Head spacing will be deleted if you rotate by 90 degrees");
  }
  EXPECT_DOUBLE_EQ(header->nest.size[0], 1500);
  // The whole list is walked, so a head spacing left anywhere in the nest fails the test.
  for (Element* e = header->nest.first; e != nullptr; e = e->next) EXPECT_NE(e->kind, kHeadSpacingKind);
}

}  // namespace
}  // namespace korv::testing

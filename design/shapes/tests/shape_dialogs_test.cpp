/*
 * Runs the shape library's dialogs for real, with scripted typing and clicks in place of a user,
 * and compares what they show, store and return with expected values. A test first queues a driver
 * for a template name and then runs the dialog, whose call returns once the driver has closed it.
 * The dialogs keep their parameters, the last error code and the transformer's work copy in one
 * global state, which the tests read during and after a run. Later tests go through the command
 * steps, from the dialog to the profiles drawn in a document, and the last one grabs each dialog
 * as an image.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "common/model/active_set.h"
#include "common/resource_ids/command_ids.h"
#include "common/tests/settings/test_install.h"
#include "common/tests/ui/ui_fixture.h"
#include "design/shapes/dialogs/dialog_fields.h"
#include "design/shapes/dialogs/shape_commands.h"
#include "design/shapes/dialogs/shape_dialogs.h"
#include "design/shapes/dialogs/standard_profile_dialogs.h"
#include "design/shapes/shape_checks.h"
#include "design/shapes/standard_profiles.h"
#include "design/shapes/tests/shape_fixtures.h"
#include "platform/text/c_locale.h"
#include "platform/win/check_box.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"

namespace korv {
namespace {

// Fixture that puts the global shape state and the dialog hooks back to their defaults on both
// sides of a test, so the order of tests does not matter. The expected values below lean on those
// defaults: a test that types one field takes the rest from a fresh state.
class ShapeDialogsTest : public testing::UiFixture {
 protected:
  void SetUp() override {
    testing::UiFixture::SetUp();
    UiResources().host = UiHost::Design;
    LoadUiResources(2, 1, "Kelvane.DLL", "Ostrel.DLL", UiHost::Design);
    ShapeState() = ShapeLibraryState{};
    ShapeHooks() = ShapeDialogHooks{};
    // With these options cleared, pressing Check does not open the viewer until a test turns
    // Show3D on itself.
    ProgramConfiguration().user.SDLOption = {};
  }
  void TearDown() override {
    ShapeState() = ShapeLibraryState{};
    ShapeHooks() = ShapeDialogHooks{};
    testing::UiFixture::TearDown();
  }
  // Pumping after the press lets posted messages run, so the next line of a driver sees the dialog
  // after its reaction and not before it.
  static void Click(HWND dialog, int id) {
    PressDialogButton(dialog, id);
    PumpMessages();
  }
  // An edit takes effect while the dialog is still open: the lobster-back test reads the stored
  // piece count straight after typing, without pressing OK.
  static void Type(HWND dialog, int id, const std::string& text) {
    SetDialogItemText(dialog, id, text);
    PumpMessages();
  }
  static std::string Text(HWND dialog, int id) { return GetDlgItemTextBytes(dialog, id); }
  static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)); }
  // Blocks until the driver closes the dialog, so the matching Script call has to come first. The
  // result is what the procedure ended with: 1 after OK and 0 after Cancel in these tests, and -1
  // when the ellipse is to become a circle.
  static std::intptr_t Run(const char* name, DLGPROC procedure) {
    return DialogBoxFromLibrary(name, nullptr, procedure, 0);
  }
  // Drives the next dialog of the template once its opening commands ran.
  static void Script(const char* name, std::function<void(HWND)> driver) {
    // The driver is captured by value because it runs later, inside Run, when this function has
    // returned. The tests' own lambdas may capture locals by reference, since Run is called while
    // those locals are still in scope.
    ScriptDialog(name, [driver](HWND d) {
      PumpMessages();
      driver(d);
    });
  }
  // With no box shown it gives an empty record, so a comparison of texts fails plainly instead of
  // calling back() on an empty vector.
  static ShownMessageBox LastBox() {
    std::vector<ShownMessageBox> boxes = ShownMessageBoxes();
    return boxes.empty() ? ShownMessageBox{} : boxes.back();
  }
};

// Keeps a template name together with its procedure, because Script looks the dialog up by the
// name while Run needs both.
struct DialogOf {
  const char* name;
  DLGPROC procedure;
};
constexpr DialogOf kRightCylinder{"RGTCYL", RightCylinderDialogProc};
constexpr DialogOf kObliqueCylinder{"OBLCYL", ObliqueCylinderDialogProc};
constexpr DialogOf kRightCone{"RGTCONE", RightConeDialogProc};
constexpr DialogOf kObliqueCone{"OBLCONE", ObliqueConeDialogProc};
constexpr DialogOf kLobsterBack{"LOBSTERBACK", LobsterBackDialogProc};
constexpr DialogOf kTransformer{"TRANSFORMER2", TransformerDialogProc};

// Each row starts from default parameters, breaks one rule, presses Check, and expects the error
// code, the message and the focus on the field to correct.
TEST_F(ShapeDialogsTest, FailedChecksShowTheirMessageAndSelectTheField) {
  struct Case {
    DialogOf dialog;
    std::vector<std::pair<int, std::string>> typed;  // field, text; text "click" presses the id
    int code;
    std::string message;
    int focus;
  };
  // Shared by the three right cone rows in which the two diameters count as equal. They use code
  // 15 just like a top that is too big, so only the text tells the two cases apart.
  const std::string kEqualDiameters =
      " Top and bottom Diameters are equal: that is a cylinder. Use Development of a Right Cylinder ";
  // The code alone does not settle the message: code 1 reads differently for the right and the
  // oblique cylinder. The focus need not be the field last typed either: a lobster-back radius of
  // 200 gives code 32 and goes to 630. The transformer row types nothing, since SetUp has cleared
  // the hooks and its Check then answers code 5.
  const Case cases[] = {
      {kRightCylinder, {{420, "0"}}, 1, " Invalid or Insufficient Length ", 420},
      {kRightCylinder, {{420, "100"}}, 1, " Invalid or Insufficient Length ", 420},
      {kRightCylinder, {{421, "0"}}, 2, "   Invalid Cylinder Diameter   ", 421},
      {kRightCylinder, {{441, "click"}, {452, "100"}}, 3, " Invalid Diameter or Offset for LHS Connecting Cylinder ", 452},
      {kRightCylinder, {{443, "click"}, {462, "500"}}, 4, " Invalid Diameter or Offset for RHS Connecting Cylinder ", 462},
      {kRightCylinder, {{422, "-1"}}, 16, " Thickness of Material is less than 0 ", 422},
      {kRightCylinder, {{422, "600"}}, 17, " Thickness of Material is too big ", 422},
      {kRightCylinder, {{450, "90"}}, 52, " Invalid Angle of plane on the L.H.S ", 450},
      {kRightCylinder, {{460, "-5"}}, 53, " Invalid Angle of plane on the R.H.S ", 460},
      {kObliqueCylinder, {{420, "10"}}, 1, " Invalid Length for the Oblique Cylinder ", 420},
      {kObliqueCylinder, {{710, "0"}}, 50, " Invalid X Diameter ", 710},
      {kObliqueCylinder, {{711, "-3"}}, 51, " Invalid Y Diameter ", 711},
      {kObliqueCylinder, {{460, "95"}}, 53, " Invalid Angle of plane on the R.H.S ", 460},
      {kObliqueCone, {{601, "0"}}, 10, " Insufficient Height Length ", 601},
      {kObliqueCone, {{600, "-1"}}, 13, " Invalid Top Diameter ", 600},
      {kObliqueCone, {{602, "0"}}, 14, " Invalid base Diameter ( bigger ) ", 602},
      {kObliqueCone, {{600, "500"}}, 15, " Top Diameter can not be bigger than bottom Diameter ", 600},
      {kRightCone, {{704, "900"}}, 15, " Top Diameter can not be bigger than bottom Diameter ", 704},
      // Equal diameters, within the tolerance too, and the thickness
      // applied to both alike: a cylinder, not a top too big.
      {kRightCone, {{704, "800"}}, 15, kEqualDiameters, 704},
      {kRightCone, {{705, "0"}}, 14, " Invalid Bottom Diameter ", 705},
      {kRightCone, {{707, "click"}, {704, "800.0004"}}, 15, kEqualDiameters, 704},
      {kRightCone, {{704, "800"}, {422, "5"}, {430, "click"}}, 15, kEqualDiameters, 704},
      {kRightCone, {{706, "0"}}, 10, " Insufficient Height Length ", 706},
      {kRightCone, {{702, "90"}}, 41, " Invalid Top Cut Angle ", 702},
      {kRightCone, {{702, "80"}}, 41, " Invalid Top Cut Angle ", 702},
      {kRightCone, {{703, "-1"}}, 42, " Invalid Bottom Cut Angle ", 703},
      {kRightCone, {{702, "30"}, {703, "30"}, {700, "0"}, {701, "0"}}, 40,
       " Invalid Parameters ( oblique cuts are intersecting ) ", 702},
      {kLobsterBack, {{630, "0"}}, 2, " Invalid Diameters ", 630},
      {kLobsterBack, {{660, "400"}}, 30, " Invalid lobster-back bend angle ( A ) ", 660},
      {kLobsterBack, {{640, "0"}}, 31, " Invalid lobster-back bend radius ( R ) ", 640},
      {kLobsterBack, {{640, "200"}}, 32, " Invalid lobster-back bend parameters ", 630},
      {kTransformer, {}, 5, " This shape is not available ", 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dialog.name << " code " << c.code);
    // Needed for every row, because the error code outlives a cancelled dialog and would otherwise
    // carry over from the row before.
    ShapeState() = ShapeLibraryState{};
    // Filled in by the driver and compared after Run, since the dialog's controls exist only while
    // it is open.
    ShownMessageBox box;
    HWND focus = nullptr, expected = nullptr;
    Script(c.dialog.name, [&](HWND d) {
      // The order within a row matters: 441 is clicked before 452 is typed, because the connecting
      // cylinder's fields are disabled as long as that end is a plane.
      for (const auto& [id, text] : c.typed) {
        if (text == "click") {
          Click(d, id);
        } else {
          Type(d, id, text);
        }
      }
      // The answer is queued before the click, because Check opens its message box inside the
      // click and waits there for a reply.
      ScriptMessageBoxAnswer(IDOK);
      Click(d, kCheckButton);
      box = LastBox();
      focus = GetFocus();
      // The handle has to be looked up before Cancel destroys the dialog. Afterwards the two
      // handles are compared as plain values and not used as windows.
      expected = GetDlgItem(d, c.focus);
      Click(d, IDCANCEL);
    });
    EXPECT_EQ(Run(c.dialog.name, c.dialog.procedure), 0);
    // The code is read after Cancel, which shows that leaving the dialog restores the parameters
    // but does not clear the error.
    EXPECT_EQ(ShapeState().developmentError, c.code);
    EXPECT_EQ(box.text, c.message);
    EXPECT_EQ(box.caption, " Error ");
    EXPECT_EQ(focus, expected);
  }
}

// A passing Check also tidies the angle fields: whole turns are added or taken off until the value
// lies within one turn, and the result is written back into the field.
TEST_F(ShapeDialogsTest, PassedCheckNormalisesAnglesAndSaysNoError) {
  struct Case {
    DialogOf dialog;
    std::vector<int> angleFields;
    std::string message;
  };
  const Case cases[] = {
      {kRightCylinder, {423, 424, 451, 461}, " Right Cylinder Parameters OK. "},
      {kObliqueCylinder, {423}, " Oblique Cylinder Parameters OK. "},
      {kRightCone, {423, 424, 700, 701}, " Right Cone Parameters OK. "},
      {kObliqueCone, {423, 424}, " Oblique Cone Parameters OK. "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog.name);
    std::vector<std::string> shown;
    ShownMessageBox box;
    Script(c.dialog.name, [&](HWND d) {
      // Fields at even positions get -90 and those at odd positions 450, so each dialog with two
      // or more angles tests both directions: -90 + 360 = 270 and 450 - 360 = 90.
      for (std::size_t i = 0; i < c.angleFields.size(); ++i) Type(d, c.angleFields[i], i % 2 ? "450" : "-90");
      ScriptMessageBoxAnswer(IDOK);
      Click(d, kCheckButton);
      box = LastBox();
      // Read before OK closes the dialog, so these are the texts that Check put back and not the
      // ones typed.
      for (int id : c.angleFields) shown.push_back(Text(d, id));
      Click(d, IDOK);
    });
    EXPECT_EQ(Run(c.dialog.name, c.dialog.procedure), 1);
    EXPECT_EQ(box.text, c.message);
    EXPECT_EQ(box.caption, " No Error ");
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], i % 2 ? "90" : "270");
  }
}

TEST_F(ShapeDialogsTest, CancelAfterAFailedCheckRestoresEveryField) {
  // A full copy taken before the dialog opens, since edits and Check both write to the global
  // state.
  ShapeLibraryState before = ShapeState();
  Script("RGTCYL", [&](HWND d) {
    Type(d, 423, "-90");
    Type(d, 451, "720");
    Type(d, 450, "45");
    Type(d, 421, "0");
    Click(d, 441);
    ScriptMessageBoxAnswer(IDOK);
    Click(d, kCheckButton);
    // The diameter of 0 makes the Check fail, yet the seam angle has already been turned from -90
    // into 270. Cancel therefore has to undo what Check wrote as well as what was typed.
    EXPECT_EQ(Text(d, 423), "270");
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(Run("RGTCYL", RightCylinderDialogProc), 0);
  // The compared fields cover the different ways of changing the record: angles that Check
  // rewrites, plain typed numbers and a contour chosen by a click.
  const RightCylinderParameters& a = ShapeState().rightCylinder;
  const RightCylinderParameters& b = before.rightCylinder;
  EXPECT_EQ(a.seamAngle, b.seamAngle);
  EXPECT_EQ(a.angleB, b.angleB);
  EXPECT_EQ(a.angleA, b.angleA);
  EXPECT_EQ(a.diameter, b.diameter);
  EXPECT_EQ(a.leftContour, b.leftContour);
  // The close box acts as Cancel too.
  Script("OBLCONE", [&](HWND d) {
    Type(d, 600, "1");
    SendMessage(d, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(Run("OBLCONE", ObliqueConeDialogProc), 0);
  // 400 is the default small diameter, so the 1 typed above has been dropped.
  EXPECT_EQ(ShapeState().obliqueCone.smallDiameter, 400);
}

// Follows one end of the cylinder through its contour and offset. The contour decides whether the
// centre line may be chosen, and an offset other than 0 leaves it as the sole choice.
TEST_F(ShapeDialogsTest, RightCylinderContourAndMeasuringPointRules) {
  Script("RGTCYL", [&](HWND d) {
    // Plane ends at the start: the centre-line choice and the connecting
    // cylinder's fields are off.
    EXPECT_FALSE(Enabled(d, 403));
    EXPECT_FALSE(Enabled(d, 452));
    EXPECT_FALSE(Enabled(d, 453));
    // Picks a measuring point other than the centre line first, so the check after the contour
    // change can show that a choice which is still allowed is kept.
    Click(d, 402);
    Click(d, 441);  // cylinder, D = 0: all four measuring points
    EXPECT_TRUE(Enabled(d, 403));
    EXPECT_TRUE(Enabled(d, 400));
    EXPECT_TRUE(IsChecked(d, 402));
    Type(d, 453, "25");  // an offset forces the centre line
    EXPECT_TRUE(IsChecked(d, 403));
    EXPECT_FALSE(Enabled(d, 400));
    EXPECT_FALSE(Enabled(d, 402));
    // No button was clicked for this: the forced choice has to reach the stored record too, or the
    // development would use a point that the dialog no longer shows.
    EXPECT_EQ(ShapeState().rightCylinder.leftMeasuringPoint, 403);
    // Taking the offset away frees the other points again. The centre line is given up later, when
    // the end becomes a plane and 403 is no longer allowed.
    Type(d, 453, "0");
    EXPECT_TRUE(Enabled(d, 400));
    Click(d, 440);  // back to a plane: the centre line gives way to the high point
    EXPECT_TRUE(IsChecked(d, 400));
    EXPECT_FALSE(Enabled(d, 403));
    EXPECT_EQ(ShapeState().rightCylinder.leftMeasuringPoint, 400);
    // The right end: its offset 50 forces 413 as soon as it is a cylinder.
    Click(d, 443);
    EXPECT_TRUE(IsChecked(d, 413));
    EXPECT_FALSE(Enabled(d, 410));
    Click(d, IDCANCEL);
  });
  Run("RGTCYL", RightCylinderDialogProc);
}

TEST_F(ShapeDialogsTest, LobsterPiecesClampAndAlternateFollowsN) {
  struct Step {
    std::string typed;
    int pieces;
    bool alternateEnabled;
  };
  Script("LOBSTERBACK", [&](HWND d) {
    EXPECT_TRUE(IsChecked(d, kSeamAlternate));
    // The count is held between 1 and 100 and its fraction is cut off, not rounded: 0 gives 1, 250
    // gives 100 and 4.7 gives 4. The steps end on 1 so that the checks after the loop see the
    // single-piece state, in which Alternate is disabled.
    for (const Step& s : {Step{"0", 1, false}, Step{"250", 100, true}, Step{"4.7", 4, true}, Step{"1", 1, false}}) {
      Type(d, 631, s.typed);
      EXPECT_EQ(ShapeState().lobsterBack.pieces, s.pieces) << s.typed;
      EXPECT_EQ(Enabled(d, kSeamAlternate), s.alternateEnabled) << s.typed;
    }
    // N = 1 turned the stored Alternate into Inside.
    EXPECT_EQ(ShapeState().lobsterBack.seamOption, kSeamInside);
    EXPECT_TRUE(IsChecked(d, kSeamInside));
    // Two pieces are valid under the method in use here, so it is the switch to the right-cylinder
    // method that raises both the field and the stored count to 3.
    Type(d, 631, "2");
    Click(d, kLobsterRightMethod);
    EXPECT_EQ(Text(d, 631), "3");
    EXPECT_EQ(ShapeState().lobsterBack.pieces, 3);
    Type(d, 631, "2");
    EXPECT_EQ(ShapeState().lobsterBack.pieces, 3) << "the right-cylinder method needs three";
    Click(d, IDCANCEL);
  });
  Run("LOBSTERBACK", LobsterBackDialogProc);
}

TEST_F(ShapeDialogsTest, CheckOpensTheViewerWhenShow3DIsOn) {
  // Static so that the hook, a lambda without captures, can reach it. It is cleared by hand
  // because a static keeps its contents if the test is repeated in one process.
  static std::vector<int> opened;
  opened.clear();
  // Replaces the viewer with a recorder that notes which shape index was set by the time the
  // viewer is asked for.
  ShapeHooks().openViewer = [](HWND) { opened.push_back(ShapeState().viewerShapeIndex); };
  ProgramConfiguration().user.SDLOption.Show3D = true;
  struct Case {
    DialogOf dialog;
    int index;
  };
  for (const Case& c : {Case{kRightCylinder, 0}, Case{kObliqueCylinder, 1}, Case{kRightCone, 2},
                        Case{kObliqueCone, 3}, Case{kLobsterBack, 5}}) {
    Script(c.dialog.name, [&](HWND d) {
      ScriptMessageBoxAnswer(IDOK);
      Click(d, kCheckButton);
      Click(d, IDCANCEL);
    });
    Run(c.dialog.name, c.dialog.procedure);
  }
  // Comparing the whole list checks the order and also that each Check opened the viewer exactly
  // once. The indices have a gap: the lobster-back uses 5, not 4.
  EXPECT_EQ(opened, (std::vector<int>{0, 1, 2, 3, 5}));
  // Eleven lobster pieces or more are not shown.
  ShapeState().lobsterBack.pieces = 11;
  Script("LOBSTERBACK", [&](HWND d) {
    ScriptMessageBoxAnswer(IDOK);
    Click(d, kCheckButton);
    Click(d, IDCANCEL);
  });
  Run("LOBSTERBACK", LobsterBackDialogProc);
  // The count has stayed at five, so the Check with 11 pieces did not call the hook, though Show3D
  // is still on.
  EXPECT_EQ(opened.size(), 5u);
}

TEST_F(ShapeDialogsTest, TransformerUsesTheHookAndItsShapeRule) {
  static int checks = 0;
  checks = 0;
  ShapeHooks().checkTransformer = [](HWND) {
    ++checks;
    return 1;
  };
  Script("TRANSFORMER2", [&](HWND d) {
    // Circle over slot (variant 3).
    EXPECT_FALSE(Enabled(d, 532));
    EXPECT_FALSE(Enabled(d, 536));
    EXPECT_TRUE(Enabled(d, 530));
    EXPECT_FALSE(Enabled(d, 542));
    Click(d, 501);  // slot on top: nothing is available
    EXPECT_FALSE(Enabled(d, 530));
    EXPECT_FALSE(Enabled(d, 537));
    Click(d, 502);
    Click(d, 512);  // rectangle over rectangle
    EXPECT_FALSE(Enabled(d, 530));
    EXPECT_TRUE(Enabled(d, 532));
    EXPECT_FALSE(Enabled(d, 543));
    // The bend radius is left at 0, so OK derives it from this thickness: 1.5 * 4 = 6.
    Type(d, 422, "4");
    Click(d, IDOK);
  });
  EXPECT_EQ(Run("TRANSFORMER2", TransformerDialogProc), 1);
  // The Check button was not pressed, so the one call comes from OK, which runs the check itself.
  EXPECT_EQ(checks, 1);
  // A bend radius of 0 becomes 1.5 times the thickness on the centre line.
  EXPECT_EQ(ShapeState().transformer.bendRadius, 6);
  EXPECT_EQ(GetTransformerVariant(), 1);
}

TEST_F(ShapeDialogsTest, TransformerCheckShowsItsCodesAndFocusesTheField) {
  // Puts in the library's own transformer check. After SetUp the hooks are empty, and the first
  // table in this suite shows that Check then reports the shape as not available.
  InstallShapeLibraryHooks();
  struct Case {
    std::vector<std::pair<int, std::string>> typed;  // field, text; "click" presses the id
    int code;
    std::string message;
    int focus;
  };
  // The rows rely on defaults for whatever they do not type. Clicks on 502 and 512 come first
  // where a rectangle field is meant, as the circle and slot shapes leave those fields disabled.
  // In the bend row, half the thickness comes off the radius: 2.99 - 1 = 1.99 inside, just under
  // the thickness of 2.
  const Case cases[] = {
      {{{501, "click"}}, 5, " This shape is not available ", 501},
      {{{520, "0"}}, 10, " Insufficient Height Length ", 520},
      {{{502, "click"}, {512, "click"}, {532, "0"}}, 11, " Invalid Length for Top X or Top Y ", 532},
      {{{534, "450"}}, 12, " Invalid Length for Bottom X or Bottom Y ", 534},
      {{{530, "0"}}, 13, " Invalid Top Diameter ", 530},
      {{{531, "0"}}, 14, " Invalid Bottom Diameter ", 531},
      {{{422, "-1"}}, 16, " Thickness of Material is less than 0 ", 422},
      {{{422, "460"}}, 17, " Thickness of Material is too big ", 422},
      {{{531, "500"}}, 19, " Bottom Diameter cannot be bigger or equal to Top Diameter ", 531},
      {{{502, "click"}, {512, "click"}, {422, "2"}, {542, "2.99"}}, 22,
       " Inside Bend Radius is smaller than Thickness of the material ", 542},
      {{{512, "click"}, {543, "95"}}, 23, " Incorrect inclined angle ", 543},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ShapeState() = ShapeLibraryState{};
    ShownMessageBox box;
    HWND focus = nullptr, expected = nullptr;
    Script("TRANSFORMER2", [&](HWND d) {
      for (const auto& [id, text] : c.typed) {
        if (text == "click") {
          Click(d, id);
        } else {
          Type(d, id, text);
        }
      }
      ScriptMessageBoxAnswer(IDOK);
      Click(d, kCheckButton);
      box = LastBox();
      focus = GetFocus();
      expected = GetDlgItem(d, c.focus);
      Click(d, IDCANCEL);
    });
    EXPECT_EQ(Run("TRANSFORMER2", TransformerDialogProc), 0);
    EXPECT_EQ(ShapeState().developmentError, c.code);
    EXPECT_EQ(box.text, c.message);
    EXPECT_EQ(box.caption, " Error ");
    EXPECT_EQ(focus, expected);
    // The state was reset at the top of the loop, so this shows that a failed check leaves no work
    // copy for a development to pick up.
    EXPECT_FALSE(ShapeState().transformerCopy.has_value());
  }

  // A passed Check leaves the centreline work copy: inside sizes grow by t,
  // the bend radius by t/2, the rectangle sides take the bend allowance,
  // and a relief of 0.0004 is none.
  ShapeState() = ShapeLibraryState{};
  // The shapes are chosen first, since they decide which fields are enabled, and the inside
  // dimension before the sizes are typed.
  Script("TRANSFORMER2", [&](HWND d) {
    Click(d, 502);
    Click(d, 512);
    Click(d, kDimensionInside);
    Type(d, 422, "2");
    Type(d, 532, "400");
    Click(d, 539);
    Type(d, 541, "0.0004");
    ScriptMessageBoxAnswer(IDOK);
    Click(d, kCheckButton);
    EXPECT_EQ(LastBox().text, " Transformer Parameters OK. ");
    EXPECT_EQ(LastBox().caption, " No Error ");
    EXPECT_EQ(Text(d, 542), "2") << "the bend radius of 0 became the thickness (inside)";
    Click(d, IDOK);
  });
  EXPECT_EQ(Run("TRANSFORMER2", TransformerDialogProc), 1);
  ASSERT_TRUE(ShapeState().transformerCopy.has_value());
  const TransformerParameters& w = *ShapeState().transformerCopy;
  // The radius started at 0, was replaced by the thickness of 2, and then gained half the
  // thickness on the way to the centreline: 2 + 1 = 3.
  EXPECT_DOUBLE_EQ(w.bendRadius, 3);
  // The inside size 400 grows by the thickness to 402. Two bend radii of 3 come off and a quarter
  // arc of that radius goes on: 396 + 4.712 = 400.712.
  EXPECT_NEAR(w.topX, 402 - 6 + 3.141592654 * 3 / 2, 1e-9);
  // The relief choice itself is kept and just its size drops to 0, so code that uses the copy has
  // to look at both fields.
  EXPECT_EQ(w.cornerRelief, 1);
  EXPECT_EQ(w.reliefSize, 0);
  // The (2/3)·R edge: t = 2 with R = 3 passes, R = 2.99 fails (above).
  EXPECT_EQ(ShapeState().developmentError, 0);
}

TEST_F(ShapeDialogsTest, OptionsAreClampedAndWrittenBackAtExit) {
  // Gives the test an install folder of its own, from which the configuration is read and into
  // which it is written later.
  testing::TestInstall install;
  ReadConfiguration();
  Script("SDLOPTION", [&](HWND d) {
    EXPECT_EQ(Text(d, 720), "0.1");
    EXPECT_EQ(Text(d, 721), "10");
    EXPECT_EQ(Text(d, 722), "80");
    EXPECT_EQ(GetFocus(), GetDlgItem(d, 720));
    // One value per outcome: the accuracy -1 is raised to 0, the gap 25 is kept, and the text size
    // 5 is raised to 10.
    Type(d, 720, "-1");
    Type(d, 721, "25");
    Type(d, 722, "5");
    Click(d, 723);
    Click(d, IDOK);
  });
  EXPECT_EQ(RunShapeLibraryOptions(nullptr), 1);
  DevelopmentOptions o = CurrentDevelopmentOptions();
  EXPECT_EQ(o.accuracy, 0);
  EXPECT_EQ(o.separationGap, 25);
  EXPECT_EQ(o.textSize, 10);
  EXPECT_TRUE(o.show3D);
  // Cancel changes nothing.
  Script("SDLOPTION", [&](HWND d) {
    // Cancel has to leave the 10 stored by the first run, so the value typed here differs from it
    // and from the default of 80.
    Type(d, 722, "500");
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(RunShapeLibraryOptions(nullptr), 0);
  EXPECT_EQ(CurrentDevelopmentOptions().textSize, 10);
  // The user folder is made before the write, because nestuser.ini is expected inside it.
  std::filesystem::create_directories(install.driveC() / "nest" / "network" / "user1");
  ASSERT_TRUE(WriteConfiguration());
  std::ifstream in(install.driveC() / "nest" / "network" / "user1" / "nestuser.ini");
  std::stringstream text;
  text << in.rdbuf();
  std::string ini = text.str();
  EXPECT_NE(ini.find("[SDLOption]"), std::string::npos);
  EXPECT_NE(ini.find("Accuracy=0"), std::string::npos);
  EXPECT_NE(ini.find("SeparationGap=25"), std::string::npos);
  EXPECT_NE(ini.find("TextSize=10"), std::string::npos);
  EXPECT_NE(ini.find("Show3D=1"), std::string::npos);
  // SetUp resets just the SDLOption part, so everything else read from this install is dropped
  // here, before other tests run.
  ProgramConfiguration() = Configuration{};
}

TEST_F(ShapeDialogsTest, DevelopmentCommandRunsDialogAndDevelops) {
  testing::ShapeDoc doc;
  Script("RGTCYL", [&](HWND d) {
    Type(d, 450, "0");
    Type(d, 460, "0");
    Click(d, IDOK);
  });
  // The step covers dialog and development in one call: 1 means that the shape was drawn into the
  // document, 0 that the dialog was cancelled.
  EXPECT_EQ(RunDevelopmentStep(kCommandRightCylinder, nullptr, &doc.draw, doc.design, {50, 60}), 1);
  ASSERT_EQ(doc.Profiles().size(), 1u);
  EXPECT_EQ(doc.Profiles()[0]->profile.flags, kProfileComplete);
  EXPECT_EQ(GetActiveCount(doc.design), 0) << "the step clears the selection after the zoom";
  // Cancel develops nothing.
  Script("OBLCYL", [&](HWND d) { Click(d, IDCANCEL); });
  EXPECT_EQ(RunDevelopmentStep(kCommandObliqueCylinder, nullptr, &doc.draw, doc.design, {0, 0}), 0);
  EXPECT_EQ(doc.Profiles().size(), 1u);
  EXPECT_TRUE(IsDevelopmentCommand(7980));
  EXPECT_FALSE(IsDevelopmentCommand(7925));
}

// The development's relief errors go to the status line, which the
// command's prompt then replaces: a relief that did not fit is told in a
// box once the pieces are drawn.
TEST_F(ShapeDialogsTest, TransformerCommandSaysWhenAReliefDoesNotFit) {
  struct Case {
    double relief;
    bool told;
  };
  // A relief of 8 fits the pieces and 250 does not. Both draw all four pieces, so the message is
  // the one difference.
  for (const Case& c : {Case{8, false}, Case{250, true}}) {
    SCOPED_TRACE(c.relief);
    testing::ShapeDoc doc;
    InstallShapeLibraryHooks();
    // The record is filled in before the dialog opens, so the driver can accept it with OK and
    // needs no typing.
    TransformerParameters& p = ShapeState().transformer;
    p = testing::RectangleTransformerRecord();
    p.pieces = 4;
    p.sideCut = 1;
    p.cornerRelief = 1;
    p.reliefSize = c.relief;
    Script("TRANSFORMER2", [&](HWND d) { Click(d, IDOK); });
    // Queued only when a box is expected, as an answer that nobody used could be taken by a later
    // box.
    if (c.told) ScriptMessageBoxAnswer(IDOK);
    // The list of boxes is not emptied between the two cases, so the test counts how many were
    // added during the step.
    const std::size_t boxes = ShownMessageBoxes().size();
    EXPECT_EQ(RunDevelopmentStep(kCommandTransformer, nullptr, &doc.draw, doc.design, {0, 0}), 1);
    EXPECT_EQ(doc.Profiles().size(), 4u) << "the pieces are drawn all the same";
    ASSERT_EQ(ShownMessageBoxes().size(), boxes + (c.told ? 1 : 0));
    if (c.told) {
      EXPECT_EQ(LastBox().text, "Corner relief radius too big");
      EXPECT_EQ(LastBox().caption, " Error ");
    }
  }
}

// Takes the standard profiles through their command step: refused input keeps the dialog open,
// accepted input returns the new profile, and Cancel returns null.
TEST_F(ShapeDialogsTest, StandardProfileDialogs) {
  testing::ShapeDoc doc;
  // Rectangle: 25 is accepted on a 50 height, 25.1 is not.
  Script("STDRECT", [&](HWND d) {
    Type(d, 105, "25.1");
    ScriptMessageBoxAnswer(IDOK);
    Click(d, IDOK);
    EXPECT_EQ(LastBox().text, "Corner Radius is too large.");
    EXPECT_EQ(GetFocus(), GetDlgItem(d, 105));
    Type(d, 105, "-2");
    ScriptMessageBoxAnswer(IDOK);
    Click(d, IDOK);
    EXPECT_EQ(LastBox().text, "Corner Radius can not be less than zero.");
    Type(d, 105, "25");
    Type(d, 159, "90");
    Click(d, 247);
    Click(d, IDOK);
  });
  Element* rect = RunStandardProfileStep(kCommandStandardRectangle, nullptr, &doc.draw, doc.design, {10, 20}, {});
  ASSERT_NE(rect, nullptr);
  EXPECT_TRUE(RectangleCentreDatum());
  EXPECT_EQ(rect->profile.flags, kProfileComplete);
  // The rectangle is turned by 90 degrees about its centre at (10, 20), so its height of 50 lies
  // along x: 10 - 25 = -15. The upper edge at 70 is half of the other side, 50, above the centre.
  EXPECT_NEAR(rect->profile.lowerLeft.x, -15, 1e-6);
  EXPECT_NEAR(rect->profile.upperRight.y, 70, 1e-6);
  EXPECT_EQ(rect->activeIndex, -1) << "standard profiles are not selected";

  // The frustum pattern writes the segment's numbers, which its dialog
  // shows next time.
  Script("STDCONE", [&](HWND d) { Click(d, IDOK); });
  ASSERT_NE(RunStandardProfileStep(kCommandStandardCone, nullptr, &doc.draw, doc.design, {0, 0}, {}), nullptr);
  std::string outer, inner, angle;
  Script("STDSEGMENT", [&](HWND d) {
    // The texts are copied out while the dialog is open and compared after it has closed.
    outer = Text(d, 103);
    inner = Text(d, 122);
    angle = Text(d, 159);
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(RunStandardProfileStep(kCommandStandardSegment, nullptr, &doc.draw, doc.design, {0, 0}, {}), nullptr);
  // The fields hold rounded text, so they are turned back into numbers and compared with a
  // tolerance.
  EXPECT_NEAR(StrToDoubleC(outer), 618.466, 0.001);
  EXPECT_NEAR(StrToDoubleC(inner), 412.311, 0.001);
  EXPECT_NEAR(StrToDoubleC(angle), 87.313, 0.001);

  // Equal ellipse sizes: the circle question, Yes builds a circle of half
  // the primary size.
  Script("STDELLIPSE", [&](HWND d) {
    // 0.0004 away from the primary size of 200 counts as equal, so OK asks whether a circle is
    // meant. Yes gives the radius 200 / 2 = 100 checked below.
    Type(d, 122, "200.0004");
    ScriptMessageBoxAnswer(IDYES);
    Click(d, IDOK);
  });
  Element* circle = RunStandardProfileStep(kCommandStandardEllipse, nullptr, &doc.draw, doc.design, {0, 0}, {});
  // This second script is for the direct Run further down, which shows the value that the
  // procedure itself returns. Answering No keeps the dialog open, so the same driver can press OK
  // again.
  Script("STDELLIPSE", [&](HWND d) {
    Type(d, 122, "200.0004");
    ScriptMessageBoxAnswer(IDNO);
    Click(d, IDOK);
    EXPECT_EQ(GetFocus(), GetDlgItem(d, 103)) << "No goes back to the primary size";
    ScriptMessageBoxAnswer(IDYES);
    Click(d, IDOK);
  });
  // -1 differs from both OK and Cancel, which lets the caller build a circle instead of an
  // ellipse.
  EXPECT_EQ(Run("STDELLIPSE", EllipseProfileDialogProc), -1);
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(LastBox().text, kCircleQuestion);
  EXPECT_NEAR(circle->profile.first->pfElem.base->circle.radius, 100, 1e-9);
  // The circle command takes its radius from the shell's dialog.
  Element* round = RunStandardProfileStep(kCommandStandardCircle, nullptr, &doc.draw, doc.design, {0, 0},
                                          [](HWND, double& r) {
                                            // The radius goes back through the reference, and
                                            // returning true accepts it. This command opens no
                                            // scripted dialog.
                                            r = 12.5;
                                            return true;
                                          });
  ASSERT_NE(round, nullptr);
  EXPECT_NEAR(round->profile.first->pfElem.base->circle.radius, 12.5, 1e-9);
}

TEST_F(ShapeDialogsTest, GrabsOfEveryDialogWithItsSketch) {
  // Setting KORV_GRAB_DIR keeps the images in a chosen folder for viewing. Without it they go to
  // the system's temporary folder.
  const char* dir = std::getenv("KORV_GRAB_DIR");
  std::filesystem::path out = dir != nullptr ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
  for (const DialogOf& d : {kRightCylinder, kObliqueCylinder, kRightCone, kObliqueCone, kLobsterBack, kTransformer,
                            DialogOf{"SDLOPTION", DevelopmentOptionsDialogProc}}) {
    bool grabbed = false;
    int darkInFrame = 0;
    Script(d.name, [&](HWND w) {
      PumpMessages();
      std::filesystem::path file = out / (std::string("shape_") + d.name + ".png");
      grabbed = GrabWindowToPng(w, file.string());
      int width = 0, height = 0;
      // The pixels are read while the window is still open, and the result is judged after Run.
      std::vector<std::uint32_t> pixels = BackingPixels(w, &width, &height);
      // Sketch lines are dark on the white preview.
      for (std::uint32_t p : pixels) {
        // Each pixel packs red, green and blue into its three low bytes, and anything above them
        // is masked away.
        int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        // The comparison adds 1 for each dark pixel. White sums to 765 and black to 0, so the
        // limit of 150 means an average below 50 per channel.
        darkInFrame += r + g + b < 150;
      }
      Click(w, IDCANCEL);
    });
    Run(d.name, d.procedure);
    EXPECT_TRUE(grabbed) << d.name;
    // The dialog's own surface carries only the sketches; SDLOPTION has none.
    if (std::string(d.name) != "SDLOPTION") {
      // Asks for a rough amount of dark pixels rather than an exact image, so small changes in a
      // sketch do not fail the test but an empty preview does.
      EXPECT_GT(darkInFrame, 100) << d.name;
    }
  }
}

}  // namespace
}  // namespace korv

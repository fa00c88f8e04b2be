/*
 * Runs the component options dialog against a test install with a material file and a process
 * file. The lead fields come from the global lead settings, and the material comes from the active
 * component, or from the nest in the nesting program. Radio buttons, the low power checks and "As
 * Active" write to the settings at once, while typed fields wait for OK or Save. A script is
 * queued before the call of ComponentOptionsCommand that opens the dialog; the command returns 1
 * after OK and 0 after Cancel.
 */
#include "common/component/component_options_dialog.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/component/component.h"
#include "common/component/lead_records.h"
#include "common/component/lead_settings.h"
#include "common/model/active_set.h"
#include "common/model/containers.h"
#include "common/program/scoped_install.h"
#include "common/resource_ids/dialog_ids.h"
#include "common/settings/settings.h"
#include "common/settings/settings_ui.h"
#include "common/tests/profile/profile_fixtures.h"
#include "common/tests/settings/test_install.h"
#include "common/tests/ui/ui_fixture.h"
#include "platform/testing/test_files.h"
#include "platform/win/check_box.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"

namespace korv {
namespace {

namespace ids = kelvane::ids;
using korv::testing::ReadFileBytes;
using korv::testing::WriteFileBytes;

// A rounded pi, about 4e-10 above the true one. Expected angles use it because the 1e-12 tolerance
// further down is finer than that difference.
constexpr double kPiUsed = 3.141592654;

// Gives each test its own install directory, design and list of warnings, and resets the global
// settings, which would otherwise carry over from the test before.
class ComponentOptionsDialogTest : public testing::UiFixture {
 protected:
  void SetUp() override {
    testing::UiFixture::SetUp();
    // Low power flags set by one test live in this global, so it is cleared before the next.
    ProgramConfiguration() = Configuration{};
    std::filesystem::create_directories(prodDir());
    // [Mat1] is reached as material number 0; its process name and thickness select the section
    // and row of the process file below.
    WriteFileBytes(prodDir() / "material.dat", "[Mat1]\r\nType=S275\r\nThickness=10mm\r\nProcess=Plasma\r\n");
    // Counting the thickness as the first value of a row, the third is the feed rate and the
    // fourth the lead-in length: the 10mm row holds 800 and 6.
    WriteFileBytes(processFile(), "[Plasma]\r\nLeadIn=Arc\r\nThickness1=5mm, 1, 1000, 4, 1.1\r\n"
                                  "Thickness2=10mm, 2, 800, 6, 1.2\r\n");
    GetLeadSettings() = InitialLeadSettings();
  }
  std::filesystem::path prodDir() const { return install.driveC() / "nest" / "user" / "prod" / "PROD"; }
  std::filesystem::path processFile() const { return install.driveC() / "nest" / "system" / "process.dat"; }

  // A component of the production directory's first material, with a
  // square major whose lead records are given, made the only active element.
  Element* ActiveComponent(const LeadInRecord& in, const LeadOutRecord& out) {
    Element* k = CreateComponent(doc.design, "c:", "PROD", "PART1", nullptr, 0);
    Element* major = doc.Polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    // The lead records go in with the major contour; "As Active" later shows their values in the
    // dialog.
    CreateComponentElement(doc.design, k, major, kRoleClosedMajor, &in, &out);
    AddToActiveSet(nullptr, doc.design, k, false);
    return k;
  }

  // SendMessage returns after the dialog has handled the click, so a check on the next line sees
  // its effect.
  static void Click(HWND dialog, int id) {
    SendMessage(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
    PumpMessages();
  }
  static bool Enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)); }
  static bool Visible(HWND d, int id) { return IsWindowVisible(GetDlgItem(d, id)); }
  static std::string Text(HWND d, int id) { return GetDlgItemTextBytes(d, id); }

  korv::testing::TestInstall install;
  testing::ProfileDoc doc;
  // Declared before settingsUi, whose callback appends to it: members are destroyed in reverse
  // order, so the callback is gone before the list is.
  std::vector<std::string> warnings;
  // The warnings are recorded for the test's length.
  ScopedInstall<SettingsUi> settingsUi{
      &SetSettingsUi, SettingsUi{[this](HWND, std::string_view text) { warnings.emplace_back(text); }, {}}};
};

TEST_F(ComponentOptionsDialogTest, ShowsTheComponentMaterialAndTheLeadSettings) {
  LoadUiResources(2, 1, "Kelvane.DLL", "Ostrel.DLL", UiHost::Design);
  ActiveComponent({}, {});
  // A reference to the global settings, so after the dialog s shows what the dialog wrote.
  LeadSettings& s = GetLeadSettings();
  s = InitialLeadSettings();
  s.process.leadInType = kLeadInArc;
  s.process.leadInLength = 6;
  s.process.leadInAngle = kPiUsed / 6;
  s.process.leadOutType = kLeadOutLine;
  s.process.leadOutLength = 3.5;
  s.process.leadOutAngle = kPiUsed / 4;
  s.process.leadOutOverrun = 2.5;
  s.process.leadInExtension = 1;
  // Directions are -1 for clockwise and 1 for anticlockwise; the kerf is 0 for centre and -1 for
  // right.
  s.process.majorDirection = -1;
  s.process.minorDirection = 1;
  s.process.minorOpenKerf = 0;
  s.proximityCheck = 0;
  s.proximityDistance = 4;
  ScriptDialog("COPTIONS", [&](HWND d) {
    EXPECT_EQ(GetWindowTextBytes(d), "Component Options");
    EXPECT_EQ(Text(d, ids::kOptionsThickness), "10mm");
    EXPECT_EQ(Text(d, ids::kOptionsProcess), "Plasma");
    EXPECT_EQ(Text(d, ids::kOptionsLeadInLength), "6");
    // pi / 6 in the settings is 30 degrees in the field, even for an arc lead-in, whose angle
    // field is disabled.
    EXPECT_EQ(Text(d, ids::kOptionsLeadInAngle), "30");
    EXPECT_EQ(Text(d, ids::kOptionsLeadOutLength), "3.5");
    EXPECT_EQ(Text(d, ids::kOptionsLeadOutAngle), "45");
    EXPECT_EQ(Text(d, ids::kOptionsOverrun), "2.5");
    EXPECT_EQ(Text(d, ids::kOptionsProximityDistance), "4");
    EXPECT_TRUE(IsChecked(d, kLeadInArc));
    EXPECT_FALSE(IsChecked(d, kLeadInLine));
    EXPECT_TRUE(IsChecked(d, kLeadOutLine));
    EXPECT_TRUE(IsChecked(d, ids::kOptionsMajorClockwise));
    EXPECT_TRUE(IsChecked(d, ids::kOptionsMinorAnticlockwise));
    EXPECT_TRUE(IsChecked(d, ids::kOptionsKerfCentre));
    EXPECT_TRUE(IsChecked(d, ids::kOptionsLeadInExtensionCheck));
    EXPECT_FALSE(IsChecked(d, ids::kOptionsLeadOutExtensionCheck));
    EXPECT_FALSE(IsChecked(d, ids::kOptionsProximityCheck));
    // Angles only for line leads; the distance only with the check.
    EXPECT_FALSE(Enabled(d, ids::kOptionsLeadInAngle));
    EXPECT_TRUE(Enabled(d, ids::kOptionsLeadOutAngle));
    EXPECT_FALSE(Enabled(d, ids::kOptionsProximityDistance));
    // SetUp cleared the configuration, and without its low power flags the group is hidden.
    EXPECT_FALSE(Visible(d, ids::kOptionsLowPowerGroup));
    EXPECT_FALSE(Visible(d, ids::kOptionsLowPowerPierce));
    EXPECT_FALSE(Visible(d, ids::kOptionsLeadInExtension));
    EXPECT_TRUE(Enabled(d, ids::kOptionsAsActive));

    // Radio buttons act at once and Cancel keeps them; a changed length is
    // not kept.
    Click(d, kLeadInLine);
    EXPECT_TRUE(Enabled(d, ids::kOptionsLeadInAngle));
    Click(d, kLeadOutNone);
    EXPECT_FALSE(Enabled(d, ids::kOptionsLeadOutAngle));
    Click(d, ids::kOptionsMajorAnticlockwise);
    Click(d, ids::kOptionsKerfRight);
    Click(d, ids::kOptionsProximityCheck);
    EXPECT_TRUE(Enabled(d, ids::kOptionsProximityDistance));
    SetDlgItemText(d, ids::kOptionsLeadInLength, "99");
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(ComponentOptionsCommand(nullptr, doc.design), 0);
  EXPECT_EQ(s.process.leadInType, kLeadInLine);
  EXPECT_EQ(s.process.leadOutType, kLeadOutNone);
  EXPECT_EQ(s.process.majorDirection, 1);
  EXPECT_EQ(s.process.minorOpenKerf, -1);
  EXPECT_EQ(s.process.leadInLength, 6);
  EXPECT_EQ(s.proximityCheck, 0) << "the check is stored by OK only";
}

TEST_F(ComponentOptionsDialogTest, OkAsksBeforeANinetyDegreeLineLead) {
  LoadUiResources(2, 1, "Kelvane.DLL", "Ostrel.DLL", UiHost::Design);
  // One row per run of the dialog. The answers must match the questions in number and order, since
  // they are queued before the dialog opens.
  struct Case {
    const char* name;
    std::uint16_t leadIn;
    std::uint16_t leadOut;
    const char* inAngle;
    const char* outAngle;
    std::vector<int> answers;  // to the questions, in turn
    const char* question;      // the last one asked, or null
    bool closes;               // the first OK ends the dialog
  };
  // A 90 in the field of an arc or absent lead raises no question. The sign is ignored, and
  // -90.0004 is close enough to count as 90.
  const Case cases[] = {
      {"arc lead-in asks nothing", kLeadInArc, kLeadOutNone, "90", "90", {}, nullptr, true},
      {"line lead-in, yes", kLeadInLine, kLeadOutNone, "90", "90", {IDYES},
       "Are you sure you wish to set the leadin angle to 90 degrees?", true},
      {"line lead-in within the tolerance, no", kLeadInLine, kLeadOutArc, "-90.0004", "0", {IDNO},
       "Are you sure you wish to set the leadin angle to 90 degrees?", false},
      {"line lead-out, no", kLeadInArc, kLeadOutLine, "10", "-90", {IDNO},
       "Are you sure you wish to set the leadout angle to 90 degrees?", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GetLeadSettings() = InitialLeadSettings();
    GetLeadSettings().process.leadInType = c.leadIn;
    GetLeadSettings().process.leadOutType = c.leadOut;
    for (int answer : c.answers) ScriptMessageBoxAnswer(answer);
    // The list of shown boxes grows over the whole test, so each row compares with the count it
    // started from.
    std::size_t boxesBefore = ShownMessageBoxes().size();
    bool angleFocused = false;
    ScriptDialog("COPTIONS", [&](HWND d) {
      SetDlgItemText(d, ids::kOptionsLeadInAngle, c.inAngle);
      SetDlgItemText(d, ids::kOptionsLeadOutAngle, c.outAngle);
      SetDlgItemText(d, ids::kOptionsLeadInLength, "12");
      SetDlgItemText(d, ids::kOptionsProximityDistance, "8");
      Click(d, ids::kOptionsLeadOutExtensionCheck);
      Click(d, IDOK);
      // OK has ended the dialog in these rows, so its controls must not be touched again.
      if (c.closes) return;
      // Still open: the refused angle has the focus.
      HWND focus = GetFocus();
      angleFocused = focus == GetDlgItem(d, ids::kOptionsLeadInAngle) ||
                     focus == GetDlgItem(d, ids::kOptionsLeadOutAngle);
      // The script must close the dialog itself, or ComponentOptionsCommand would not return.
      Click(d, IDCANCEL);
    });
    int result = ComponentOptionsCommand(nullptr, doc.design);
    std::vector<ShownMessageBox> boxes = ShownMessageBoxes();
    // ASSERT stops the test here when a question is missing, so boxes.back() below does not run on
    // an empty list.
    ASSERT_EQ(boxes.size() - boxesBefore, c.answers.size());
    if (c.question != nullptr) {
      EXPECT_EQ(boxes.back().text, c.question);
      EXPECT_EQ(boxes.back().caption, "Design");
      EXPECT_EQ(boxes.back().type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    }
    const LeadSettings& s = GetLeadSettings();
    EXPECT_EQ(result, c.closes ? 1 : 0);
    EXPECT_EQ(angleFocused, !c.closes);
    if (c.closes) {
      EXPECT_NEAR(s.process.leadInAngle, 90.0 / 180.0 * kPiUsed, 1e-12);
      EXPECT_EQ(s.process.leadInLength, 12);
      EXPECT_EQ(s.process.leadOutExtension, 1);
      EXPECT_EQ(s.proximityDistance, 8);
      EXPECT_EQ(s.proximityCheck, 1);
    } else {
      // 0 and 5 are the initial values: refusing the angle drops the typed 12 and 8 too, not just
      // the angle.
      EXPECT_EQ(s.process.leadInLength, 0) << "nothing stored after No";
      EXPECT_EQ(s.proximityDistance, 5);
    }
  }
}

TEST_F(ComponentOptionsDialogTest, LowPowerChecksFollowTheSystemSettingsAndActAtOnce) {
  LoadUiResources(2, 1, "Kelvane.DLL", "Ostrel.DLL", UiHost::Design);
  // One flag on and one off shows that each check follows its own setting, while the group appears
  // with just one of them.
  ProgramConfiguration().system.LowPowerPiercing = true;
  ProgramConfiguration().system.LowPowerCutting = false;
  ScriptDialog("COPTIONS", [&](HWND d) {
    EXPECT_TRUE(Visible(d, ids::kOptionsLowPowerGroup));
    EXPECT_TRUE(Visible(d, ids::kOptionsLowPowerPierce));
    EXPECT_TRUE(Enabled(d, ids::kOptionsLowPowerPierce));
    EXPECT_FALSE(Visible(d, ids::kOptionsLowPowerCutting));
    EXPECT_FALSE(Enabled(d, ids::kOptionsLowPowerCutting));
    EXPECT_FALSE(Enabled(d, ids::kOptionsAsActive)) << "nothing active";
    Click(d, ids::kOptionsLowPowerPierce);
    // Closing the window counts as Cancel and returns 0, yet the click before it is kept.
    SendMessage(d, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(ComponentOptionsCommand(nullptr, doc.design), 0);
  EXPECT_EQ(GetLeadSettings().process.lowPowerPierce, 1);
  EXPECT_EQ(GetLeadSettings().process.lowPowerCut, 0);
}

TEST_F(ComponentOptionsDialogTest, AsActiveTakesTheLeadsOfTheActiveComponent) {
  LoadUiResources(2, 1, "Kelvane.DLL", "Ostrel.DLL", UiHost::Design);
  LeadInRecord in{};
  // The record packs the extension into the type as a bit; the settings keep it apart, so the type
  // stored after OK is plain kLeadInArc.
  in.type = kLeadInArc | kLeadInExtensionBit;
  in.length = 7;
  in.angle = 0;
  // Side 1 comes back as a clockwise major, stored as -1.
  in.side = 1;
  LeadOutRecord out{};
  out.type = kLeadOutA180;
  out.length = 2;
  out.overrun = 1.5;
  ActiveComponent(in, out);
  // Wipes the settings so that the lead values seen after "As Active" can come from nothing but
  // the component.
  GetLeadSettings() = InitialLeadSettings();
  ScriptDialog("COPTIONS", [&](HWND d) {
    Click(d, ids::kOptionsAsActive);
    EXPECT_EQ(Text(d, ids::kOptionsLeadInLength), "7");
    EXPECT_EQ(Text(d, ids::kOptionsLeadOutLength), "2");
    EXPECT_EQ(Text(d, ids::kOptionsOverrun), "1.5");
    EXPECT_TRUE(IsChecked(d, kLeadInArc));
    EXPECT_TRUE(IsChecked(d, kLeadOutA180));
    EXPECT_TRUE(IsChecked(d, ids::kOptionsLeadInExtensionCheck));
    EXPECT_TRUE(IsChecked(d, ids::kOptionsMajorClockwise));
    Click(d, IDOK);
  });
  EXPECT_EQ(ComponentOptionsCommand(nullptr, doc.design), 1);
  EXPECT_EQ(GetLeadSettings().process.leadInType, kLeadInArc);
  EXPECT_EQ(GetLeadSettings().process.leadInLength, 7);
  EXPECT_EQ(GetLeadSettings().process.majorDirection, -1);
}

TEST_F(ComponentOptionsDialogTest, SaveAndLoadGoThroughTheProcessTable) {
  LoadUiResources(2, 1, "Kelvane.DLL", "Ostrel.DLL", UiHost::Design);
  ActiveComponent({}, {});
  ScriptDialog("COPTIONS", [&](HWND d) {
    // Load fills the fields from the shown process and thickness.
    Click(d, ids::kOptionsLoad);
    EXPECT_EQ(Text(d, ids::kOptionsLeadInLength), "6");
    EXPECT_TRUE(IsChecked(d, kLeadInArc));
    // Save stores the fields and writes them for that thickness.
    SetDlgItemText(d, ids::kOptionsLeadInLength, "9");
    Click(d, ids::kOptionsSave);
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(ComponentOptionsCommand(nullptr, doc.design), 0);
  // In this row the fourth value changes from 6 to 9; the others are written back as they were.
  EXPECT_NE(ReadFileBytes(processFile()).find("Thickness2=10mm, 2, 800, 9, 1.2\r\n"), std::string::npos);
  EXPECT_EQ(GetLeadSettings().process.leadInLength, 9) << "Save stored the field";
  EXPECT_EQ(GetLeadSettings().process.feedRate, 800);
  EXPECT_TRUE(warnings.empty());
}

TEST_F(ComponentOptionsDialogTest, SaveWithoutAProcessSaysItCouldNotWrite) {
  LoadUiResources(2, 1, "Kelvane.DLL", "Ostrel.DLL", UiHost::Design);
  const std::string before = ReadFileBytes(processFile());
  // Queued before the command because the failed save puts up a message box that needs an answer.
  ScriptMessageBoxAnswer(IDOK);
  ScriptDialog("COPTIONS", [&](HWND d) {
    // With no active component there is no material, hence no process to save under.
    EXPECT_EQ(Text(d, ids::kOptionsProcess), "");
    Click(d, ids::kOptionsSave);
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(ComponentOptionsCommand(nullptr, doc.design), 0);
  std::vector<ShownMessageBox> boxes = ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  // rfind with position 0 matches at the start alone: the box must begin with this text, and more
  // may follow.
  EXPECT_EQ(boxes[0].text.rfind(kCantSaveProcessValues, 0), 0u) << boxes[0].text;
  EXPECT_EQ(boxes[0].caption, "Design");
  EXPECT_EQ(ReadFileBytes(processFile()), before);
}

TEST_F(ComponentOptionsDialogTest, NestingProgramShowsTheNestMaterial) {
  UiResources().host = UiHost::Nesting;
  LoadUiResources(2, 1, "Kelvane.DLL", "Ostrel.DLL", UiHost::Nesting);
  // Without a nest the command does nothing (an unexpected dialog would
  // wait for a driver).
  EXPECT_EQ(ComponentOptionsCommand(nullptr, doc.design), 0);
  Element* nest = AppendElement(doc.design, kNestKind);
  nest->drive = "c:";
  nest->directory = "PROD";
  nest->nest.materialNumber = 0;
  // From here the nest is the open container, and its material 0 in PROD supplies the shown
  // fields.
  doc.design.container = nest;
  // Two active components: "As Active" needs exactly one.
  Element* a = CreateComponent(doc.design, "c:", "OTHER", "A", nullptr, 3);
  Element* b = CreateComponent(doc.design, "c:", "OTHER", "B", nullptr, 3);
  AddToActiveSet(nullptr, doc.design, a, false);
  AddToActiveSet(nullptr, doc.design, b, false);
  ASSERT_EQ(GetActiveCount(doc.design), 2);
  ScriptDialog("COPTIONS", [&](HWND d) {
    EXPECT_EQ(Text(d, ids::kOptionsThickness), "10mm");
    EXPECT_EQ(Text(d, ids::kOptionsProcess), "Plasma");
    EXPECT_FALSE(Enabled(d, ids::kOptionsAsActive));
    Click(d, IDOK);
  });
  EXPECT_EQ(ComponentOptionsCommand(nullptr, doc.design), 1);

  // A placed instance with its own lead-in gives that one to "As Active".
  ClearActiveSet(nullptr, doc.design);
  LeadInRecord in{};
  in.type = kLeadInLine;
  in.length = 3;
  in.side = -1;
  Element* k = ActiveComponent(in, {});
  // The definition leaves the active set again, so the placed instance will be the single active
  // element.
  ClearActiveSet(nullptr, doc.design);
  Element* placed = AllocateElement(doc.design, kNestElemKind);
  placed->nestElem.definition = k;
  // The flag marks the instance as having its own lead-in. Its type and length differ from the
  // definition's line of length 3, so the 11 in the field shows which one was read.
  placed->nestElem.leadFlag = 1;
  placed->nestElem.leadIn = in;
  placed->nestElem.leadIn.type = kLeadInA180;
  placed->nestElem.leadIn.length = 11;
  AppendToContainer(doc.design, placed);
  AddToActiveSet(nullptr, doc.design, placed, false);
  ScriptDialog("COPTIONS", [&](HWND d) {
    EXPECT_TRUE(Enabled(d, ids::kOptionsAsActive));
    Click(d, ids::kOptionsAsActive);
    EXPECT_EQ(Text(d, ids::kOptionsLeadInLength), "11");
    EXPECT_TRUE(IsChecked(d, kLeadInA180));
    // Side -1 gives anticlockwise, the reverse of side 1 in the earlier test.
    EXPECT_TRUE(IsChecked(d, ids::kOptionsMajorAnticlockwise));
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(ComponentOptionsCommand(nullptr, doc.design), 0);
  EXPECT_EQ(GetLeadSettings().process.leadInType, kLeadInA180) << "As Active acts at once";
}

}  // namespace
}  // namespace korv

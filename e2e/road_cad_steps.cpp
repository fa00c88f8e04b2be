// The CAD programs' part of the road, run by the road test as a program of
// its own on the road's installation (the Windows directory it inherits):
// each test is one step, started through the program's own start-up and
// driven through its windows, menus, mouse and dialogs. The CAD programs
// run in a process apart from the form programs, as they do at a site.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "common/component/component.h"
#include "common/files/component_file.h"
#include "common/model/design_database.h"
#include "common/resource_ids/command_ids.h"
#include "e2e/cad_sessions.h"
#include "e2e/road_install.h"
#include "e2e/road_names.h"
#include "nest/postproc/post_dialogs.h"
#include "platform/testing/test_files.h"
#include "platform/win/dialog.h"
#include "platform/win/test_hooks.h"

namespace korv::e2e {
namespace {

// Items of the dialogs the road passes through.
constexpr int kNameField = 140;      // SAVEAS and COMPONEN: the name
constexpr int kMaterialList = 188;   // COMPONEN and NEWNEST: the plate material
constexpr int kRadiusField = 105;    // RADIUS
constexpr int kPlateXField = 157;    // NEWNEST
constexpr int kPlateYField = 158;
// 20 mm mild steel, whose 10 mm lead-ins keep their pierce points clear of
// the hole's edge.
constexpr int kPlateMaterial = 1;

// Nest/Post Process to the tape file and the job queue alone, the nest
// saved with the program number it was given, and the program closed.
void PostProcessToFileAndQueue(NestSession& nest) {
  ScriptDialog("PPOPTIONS", [](HWND dialog) {
    for (int id : {kToFileCheck, kToJobQueueCheck}) CheckDlgButton(dialog, id, BST_CHECKED);
    for (int id : {kToPrinterCheck, kToDeviceCheck, kVerifyCheck, kAnalysisCheck, kExportAnalysisCheck}) {
      CheckDlgButton(dialog, id, BST_UNCHECKED);
    }
    PressDialogButton(dialog, IDOK);
  });
  nest.Command(kCommandPostProcess);
  nest.Key('S', MK_CONTROL);
  EXPECT_EQ(nest.Title().find('*'), std::string::npos) << nest.Title();
  EXPECT_TRUE(nest.CloseByUser());
  nest.Stop();
}

class RoadCadSteps : public ::testing::Test {
 protected:
  // Message boxes and dialogs are scripted while a program runs; anything
  // unexpected fails the step that met it.
  void SetUp() override {
    // Only on an installation the calling test made: never on the user's.
    if (std::getenv("KORVALINE_WINDIR") == nullptr) GTEST_SKIP() << "run by e2e_test on its installation";
    BeginUiScript();
  }
  void TearDown() override {
    if (!UiScriptActive()) return;
    for (const std::string& failure : UiScriptFailures()) ADD_FAILURE() << failure;
    EndUiScript();
  }

  RoadPaths paths_ = RoadPaths::OfThisProcess();
};

// Step 1: a 200 x 100 part with one hole, drawn with the line and circle
// tools on typed points, profiled, made a component and saved.
TEST_F(RoadCadSteps, DrawThePart) {
  DesignSession design;
  ASSERT_TRUE(design.Start());
  design.Command(kCommandRealSize);

  design.Command(kCommandLinePointPoint);
  const Point corners[] = {{kPartLeft, kPartBottom}, {kPartRight, kPartBottom}, {kPartRight, kPartTop},
                           {kPartLeft, kPartTop}, {kPartLeft, kPartBottom}};
  for (const Point& corner : corners) design.TypePoint(corner);
  design.Key(VK_ESCAPE);

  ScriptDialog("RADIUS", [](HWND dialog) {
    SetDialogItemText(dialog, kRadiusField, std::to_string(static_cast<int>(kHoleRadius)));
    PressDialogButton(dialog, IDOK);
  });
  design.Command(kCommandCircleCentreRadius);
  design.TypePoint({0, 0});
  design.Key(VK_ESCAPE);

  // A window round everything, then the automatic profiles (their summary
  // is confirmed).
  design.Drag({kPartLeft - 30, kPartTop + 30}, {kPartRight + 30, kPartBottom - 30});
  ScriptMessageBoxAnswer(IDOK);
  design.Command(kCommandAutoProfile);

  // Component/New names the design, then the component; the outline is
  // picked for its lead-in as the major profile, then the hole as a minor.
  ScriptDialog("SAVEAS", [](HWND dialog) {
    SetDialogItemText(dialog, kNameField, kDesignName);
    PressDialogButton(dialog, IDOK);
  });
  ScriptDialog("COMPONEN", [](HWND dialog) {
    SetDialogItemText(dialog, kNameField, kComponentName);
    SendDlgItemMessage(dialog, kMaterialList, CB_SETCURSEL, kPlateMaterial, 0);
    PressDialogButton(dialog, IDOK);
  });
  design.Key('F');  // Freehand: the picks are taken where they fall
  design.Command(kCommandComponentNew);
  design.Click({0, kPartBottom});
  design.Click({kHoleRadius, 0});
  design.Key(VK_ESCAPE);

  design.Key('S', MK_CONTROL);
  EXPECT_EQ(design.Title(), std::string("Design - c:") + kDesignFolder + "\\" + kDesignName + ".des ");
  EXPECT_TRUE(design.CloseByUser());
  design.Stop();

  EXPECT_FALSE(FindNoCase(paths_.designFolder(kDesignFolder), std::string(kDesignName) + ".des").empty());
  const std::filesystem::path componentFile =
      FindNoCase(paths_.prodFolder(kProdFolder) / "comp", std::string(kComponentName) + ".cmp");
  ASSERT_FALSE(componentFile.empty());
  // The component file holds the outline and the hole, as typed.
  DesignDatabase read;
  ConstructDesign(read);
  Element* component = CreateComponent(read, "c:", kProdFolder, componentFile.filename().string(), "", 0);
  ASSERT_EQ(ReadComponentFileBytes(read, component, testing::ReadFileBytes(componentFile)), "");
  EXPECT_EQ(component->cmp.count, 2);
  EXPECT_NEAR(component->cmp.area, 200.0 * 100.0 - M_PI * kHoleRadius * kHoleRadius, 0.01);
  EXPECT_NEAR(component->cmp.upperRight.x - component->cmp.lowerLeft.x, 200.0, 1e-6);
  EXPECT_NEAR(component->cmp.upperRight.y - component->cmp.lowerLeft.y, 100.0, 1e-6);
  DestroyDesign(read);
}

// Step 2: a new nest with the component placed on its plate, saved.
TEST_F(RoadCadSteps, NestThePart) {
  NestSession nest;
  ASSERT_TRUE(nest.Start());
  ScriptDialog("SAVEAS", [](HWND dialog) {
    SetDialogItemText(dialog, kNameField, std::string(kNestName) + ".nst");
    PressDialogButton(dialog, IDOK);
  });
  ScriptDialog("NEWNEST", [](HWND dialog) {
    SetDialogItemText(dialog, kPlateXField, std::to_string(static_cast<int>(kPlateX)));
    SetDialogItemText(dialog, kPlateYField, std::to_string(static_cast<int>(kPlateY)));
    SendDlgItemMessage(dialog, kMaterialList, CB_SETCURSEL, kPlateMaterial, 0);
    PressDialogButton(dialog, IDOK);
  });
  nest.Key('N', MK_CONTROL);

  // Insert adds a component; it follows the mouse until it is let go.
  ScriptDialog("COMPONEN", [](HWND dialog) {
    SetDialogItemText(dialog, kNameField, kComponentName);
    PressDialogButton(dialog, IDOK);
  });
  nest.Key(VK_INSERT);
  nest.Click({kPlacedX, kPlacedY});

  // Path/Reorder: the part, picked by its outline, is cut first (with
  // one part the order is complete at its pick).
  nest.Command(kCommandChangeCuttingOrder);
  nest.Click({kPlacedX + 100, kPlacedY});

  // Path/Lead-in: the first pick on the outline's left edge selects the
  // part, the second puts its lead-in there.
  nest.Command(kCommandLeadIn);
  nest.Click({kPlacedX, kPlacedY + 50});
  nest.Click({kPlacedX, kPlacedY + 50});
  nest.Key(VK_ESCAPE);

  nest.Key('S', MK_CONTROL);
  EXPECT_EQ(nest.Title().find('*'), std::string::npos) << nest.Title();
  EXPECT_TRUE(nest.CloseByUser());
  nest.Stop();
  EXPECT_FALSE(FindNoCase(paths_.prodFolder(kProdFolder) / "nest", std::string(kNestName) + ".nst").empty());
}

// Step 3: the nest opened from its file and post-processed by Nest/Post
// Process into a tape file and the job queue; the program number it was
// given is saved with the nest, so a later run makes the same job again.
TEST_F(RoadCadSteps, PostProcess) {
  NestSession nest;
  ASSERT_TRUE(nest.Start("c:\\nest\\user\\prod\\" + std::string(kProdFolder) + "\\nest\\" + kNestName + ".nst"));
  PostProcessToFileAndQueue(nest);
  EXPECT_FALSE(FindNoCase(paths_.prodFolder(kProdFolder) / "tape", kTapeName).empty());
}

// The same post-processing of a nest whose folder and name hold letters
// outside ASCII, opened from a command line in capitals as a file manager
// gives it: the tape and its queue entry keep every byte of those letters.
TEST_F(RoadCadSteps, PostProcessAccentedNest) {
  NestSession nest;
  ASSERT_TRUE(nest.Start(std::string("C:\\NEST\\USER\\PROD\\") + kAccentedProdFolder + "\\NEST\\" +
                         kAccentedNestName));
  PostProcessToFileAndQueue(nest);
}

}  // namespace
}  // namespace korv::e2e

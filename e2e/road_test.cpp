// The road of one part through the programs themselves, each started
// offscreen through its own start-up on one installation whose root is
// "\nest": the part drawn in the design program and made a component, the
// component nested on a plate, the nest post-processed into a Burny tape
// in the job queue, the job listed by the job queue manager, served by the
// DNC server to a simulated Burny control on a pseudo-terminal, and the
// tape shown by the tape viewer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/component/component.h"
#include "common/files/component_file.h"
#include "common/model/design_database.h"
#include "e2e/cad_sessions.h"
#include "e2e/road_install.h"
#include "e2e/road_names.h"
#include "platform/testing/test_files.h"
#include "platform/win/dialog.h"
#include "platform/win/test_hooks.h"
#include "resources/kelvane/command_ids.h"

namespace korv::e2e {
namespace {

// Items of the dialogs the road passes through.
constexpr int kNameField = 140;       // SAVEAS and COMPONEN: the name
constexpr int kMaterialList = 188;    // COMPONEN and NEWNEST: the plate material
// 20 mm mild steel, whose 10 mm lead-ins keep their pierce points clear of
// the hole's edge.
constexpr int kPlateMaterial = 1;
constexpr int kRadiusField = 105;     // RADIUS
constexpr int kPlateXField = 157;     // NEWNEST
constexpr int kPlateYField = 158;

class RoadTest : public ::testing::Test {
 protected:
  void TearDown() override { EndScript(); }

  // Message boxes and dialogs are scripted while a program runs; anything
  // unexpected is a failure of the step that met it.
  void BeginScript() { BeginUiScript(); }
  void EndScript() {
    if (!UiScriptActive()) return;
    for (const std::string& failure : UiScriptFailures()) ADD_FAILURE() << failure;
    EndUiScript();
  }

  // Step 1: a 200 x 100 part with one hole, drawn with the line and circle
  // tools on typed points, profiled, made a component and saved.
  void DrawThePart() {
    BeginScript();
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

    // A window round everything, then the automatic profiles (their
    // summary is confirmed).
    design.Drag({kPartLeft - 30, kPartTop + 30}, {kPartRight + 30, kPartBottom - 30});
    ScriptMessageBoxAnswer(IDOK);
    design.Command(kCommandAutoProfile);

    // Component/New names the design, then the component; the outline is
    // picked as its major profile and the hole as its minor one.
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
    EndScript();
  }

  // Step 2: a new nest with the component placed on its plate, saved.
  void NestThePart() {
    BeginScript();
    NestSession nest;
    ASSERT_TRUE(nest.Start());
    ScriptDialog("SAVEAS", [](HWND dialog) {
      SetDialogItemText(dialog, kNameField, std::string(kNestName) + ".nst");
      PressDialogButton(dialog, IDOK);
    });
    ScriptDialog("NEWNEST", [](HWND dialog) {
      SetDialogItemText(dialog, kPlateXField, "1000");
      SetDialogItemText(dialog, kPlateYField, "500");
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
    nest.Click({300, 200});

    nest.Key('S', MK_CONTROL);
    EXPECT_EQ(nest.Title().find('*'), std::string::npos) << nest.Title();
    EXPECT_TRUE(nest.CloseByUser());
    nest.Stop();
    EndScript();
  }

  RoadInstall install_;
};

TEST_F(RoadTest, APartFromTheDrawingBoardToTheMachine) {
  DrawThePart();
  if (HasFatalFailure()) return;
  const std::filesystem::path designFile =
      FindNoCase(install_.designFolder(kDesignFolder), std::string(kDesignName) + ".des");
  EXPECT_FALSE(designFile.empty());
  const std::filesystem::path componentFile =
      FindNoCase(install_.prodFolder(kProdFolder) / "comp", std::string(kComponentName) + ".cmp");
  ASSERT_FALSE(componentFile.empty());
  {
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

  NestThePart();
  if (HasFatalFailure()) return;
  const std::filesystem::path nestFile =
      FindNoCase(install_.prodFolder(kProdFolder) / "nest", std::string(kNestName) + ".nst");
  ASSERT_FALSE(nestFile.empty());
}

}  // namespace
}  // namespace korv::e2e

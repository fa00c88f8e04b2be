// The demo installation's parts and nests opened in the CAD programs, run
// by the demo installation test as a program of its own on the
// installation (the Windows directory it inherits): every design file in
// the design program, every component placed on a new nest and every nest
// in the nesting program, each without a message box; and the design
// program started and closed as the demo command starts it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/filemgr/component_files.h"
#include "common/paths_ui/save_as_dialog.h"
#include "e2e/cad_sessions.h"
#include "e2e/road_install.h"
#include "platform/testing/test_files.h"
#include "platform/text/ansi_case.h"
#include "platform/win/dialog.h"
#include "platform/win/test_hooks.h"

namespace korv::e2e {
namespace {

constexpr int kNameField = 140;     // SAVEAS and COMPONEN: the name
constexpr int kMaterialList = 188;  // NEWNEST: the plate material
constexpr int kPlateXField = 157;   // NEWNEST
constexpr int kPlateYField = 158;

// The files of that extension in the folders `folder`/*/`sub`.
std::vector<std::filesystem::path> Samples(const std::filesystem::path& folder, const std::string& sub,
                                           const std::string& extension) {
  std::vector<std::filesystem::path> found;
  for (const auto& dir : std::filesystem::directory_iterator(folder)) {
    const std::filesystem::path inner = dir.path() / sub;
    if (!std::filesystem::is_directory(inner)) continue;
    for (const auto& file : std::filesystem::directory_iterator(inner)) {
      if (EqualsNoCase(file.path().extension().string(), extension)) found.push_back(file.path());
    }
  }
  return found;
}

class DemoCadSamples : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only on an installation the calling test made: never on the user's.
    if (std::getenv("KORVALINE_WINDIR") == nullptr) GTEST_SKIP() << "run by e2e_test on its installation";
    BeginUiScript();
  }
  void TearDown() override {
    if (!UiScriptActive()) return;
    for (const std::string& failure : UiScriptFailures()) ADD_FAILURE() << failure;
    for (const ShownMessageBox& box : ShownMessageBoxes()) {
      if (!box.text.empty() && box.text != "Save Modified Data?") ADD_FAILURE() << "a box: " << box.text;
    }
    EndUiScript();
  }
  // The program path of a file below drive C: "c:\nest\...".
  std::string WindowsPath(const std::filesystem::path& file) const {
    std::string path = "c:\\" + std::filesystem::relative(file, paths_.driveC()).string();
    for (char& c : path) c = c == '/' ? '\\' : c;
    return path;
  }

  RoadPaths paths_ = RoadPaths::OfThisProcess();
};

TEST_F(DemoCadSamples, EveryDesignOpensInTheDesignProgram) {
  const auto designs = Samples(paths_.root() / "user" / "design", "geometry", ".des");
  EXPECT_FALSE(designs.empty());
  for (const std::filesystem::path& file : designs) {
    SCOPED_TRACE(file.string());
    DesignSession design;
    ASSERT_TRUE(design.Start(WindowsPath(file)));
    EXPECT_NE(design.Title().find(file.stem().string()), std::string::npos) << design.Title();
    EXPECT_TRUE(design.CloseByUser());
  }
}

TEST_F(DemoCadSamples, EveryComponentIsPlacedOnANewNest) {
  const auto components = Samples(paths_.root() / "user" / "prod", "comp", ".cmp");
  EXPECT_FALSE(components.empty());
  int tried = 0;
  for (const std::filesystem::path& file : components) {
    SCOPED_TRACE(file.string());
    // New Nest writes the nest file at once: a name of its own each time.
    const std::string nestName = "try" + std::to_string(++tried) + ".nst";
    // A plate of the component's own material, so no plate-type question.
    FileHeaderInfo info;
    ParseComponentHeaderInfo(testing::ReadFileBytes(file).substr(0, 350), info);
    NestSession nest;
    ASSERT_TRUE(nest.Start());
    ScriptDialog("SAVEAS", [nestName](HWND dialog) {
      SetDialogItemText(dialog, kNameField, nestName);
      PressDialogButton(dialog, IDOK);
    });
    ScriptDialog("NEWNEST", [&](HWND dialog) {
      SetDialogItemText(dialog, kPlateXField, "3000");
      SetDialogItemText(dialog, kPlateYField, "1500");
      SendDlgItemMessage(dialog, kMaterialList, CB_SETCURSEL, static_cast<WPARAM>(info.plateType), 0);
      PressDialogButton(dialog, IDOK);
    });
    nest.Key('N', MK_CONTROL);
    const std::string name = file.filename().string();
    ScriptDialog("COMPONEN", [name](HWND dialog) {
      SetDialogItemText(dialog, kNameField, name);
      PressDialogButton(dialog, IDOK);
    });
    nest.Key(VK_INSERT);
    nest.Click({1000, 700});
    EXPECT_NE(nest.Title().find('*'), std::string::npos) << "placed: " << nest.Title();
    ScriptMessageBoxAnswer(IDNO);  // Save Modified Data?
    EXPECT_TRUE(nest.CloseByUser());
  }
}

TEST_F(DemoCadSamples, EveryNestOpensInTheNestingProgram) {
  const auto nests = Samples(paths_.root() / "user" / "prod", "nest", ".nst");
  EXPECT_FALSE(nests.empty());
  for (const std::filesystem::path& file : nests) {
    SCOPED_TRACE(file.string());
    NestSession nest;
    ASSERT_TRUE(nest.Start(WindowsPath(file)));
    const std::string stem = LowerAnsi(file.stem().string());
    const std::string title = LowerAnsi(nest.Title());
    EXPECT_NE(title.find(stem + ".nst "), std::string::npos) << nest.Title();
    EXPECT_TRUE(nest.CloseByUser());
  }
}

// Run by the demo test once the system manager has made the production
// directory job2: a new nest there, chosen in the file dialog as a user
// would, offers the plate types of the directory's material list.
TEST_F(DemoCadSamples, ANewNestInANewDirectoryOffersItsPlateTypes) {
  const std::filesystem::path directory = paths_.prodFolder("job2");
  if (!std::filesystem::exists(directory)) GTEST_SKIP() << "run after the system manager made job2";
  NestSession nest;
  ASSERT_TRUE(nest.Start());
  ScriptDialog("SAVEAS", [](HWND dialog) {
    HWND folders = GetDlgItem(dialog, kSaveAsFolderList);
    const LRESULT line = SendMessage(folders, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>("[job2]"));
    ASSERT_GE(line, 0) << "job2 is offered";
    SendMessage(folders, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kSaveAsFolderList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(folders));
    SetDialogItemText(dialog, kNameField, "first.nst");
    PressDialogButton(dialog, IDOK);
  });
  std::vector<std::string> plates;
  ScriptDialog("NEWNEST", [&](HWND dialog) {
    const LRESULT count = SendDlgItemMessage(dialog, kMaterialList, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      char text[256] = {};
      SendDlgItemMessage(dialog, kMaterialList, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      plates.push_back(text);
    }
    SetDialogItemText(dialog, kPlateXField, "3000");
    SetDialogItemText(dialog, kPlateYField, "1500");
    SendDlgItemMessage(dialog, kMaterialList, CB_SETCURSEL, 0, 0);
    PressDialogButton(dialog, IDOK);
  });
  nest.Key('N', MK_CONTROL);
  ASSERT_EQ(plates.size(), 1u);
  EXPECT_NE(plates[0].find("10"), std::string::npos) << plates[0];
  // The system manager names the directory's folders in capitals.
  int nests = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    nests += EqualsNoCase(entry.path().filename().string(), "first.nst") ? 1 : 0;
  }
  EXPECT_EQ(nests, 1) << "the new nest is written in job2";
  EXPECT_NE(LowerAnsi(nest.Title()).find("job2"), std::string::npos) << nest.Title();
  EXPECT_TRUE(nest.CloseByUser());
}

TEST_F(DemoCadSamples, TheDesignProgramStartsAndCloses) {
  DesignSession design;
  ASSERT_TRUE(design.Start());
  EXPECT_EQ(design.Title(), "Design - <UNTITLED> ");
  EXPECT_TRUE(design.CloseByUser());
}

}  // namespace
}  // namespace korv::e2e

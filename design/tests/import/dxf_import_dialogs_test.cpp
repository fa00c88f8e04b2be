// The DXF import's windows offscreen, through File/Import: the layer choice
// with its moves and counters, a layer named with a tab, the 101st layer,
// the 3D-entity question and Cancel in the progress window of either pass.
#include "design/import/dxf_import_dialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/frame/window/frame_state.h"
#include "common/frame/window/progress.h"
#include "common/profile/profile_options.h"
#include "common/settings/settings.h"
#include "common/ui/ui_resources.h"
#include "design/import/exchange_commands.h"
#include "design/exchange/exchange_state.h"
#include "platform/testing/scratch_install.h"
#include "platform/testing/test_files.h"
#include "platform/win/dialog.h"
#include "platform/win/file_dialog.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace korv {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

// Wraps the entities in one ENTITIES section followed by EOF. DXF is a run of pairs, a group code
// line and then its value line, so each string passed in must hold complete pairs and end with CR
// LF.
std::string DxfOf(const std::vector<std::string>& entities) {
  std::string out = "0\r\nSECTION\r\n2\r\nENTITIES\r\n";
  for (const std::string& e : entities) out += e;
  return out + "0\r\nENDSEC\r\n0\r\nEOF\r\n";
}

// A level line from (0, y) to (10, y): code 8 is the layer, 10 and 20 are the start, 11 and 21 the
// end. Tests give each line its own y, which later tells which lines were imported.
std::string LineOn(const std::string& layer, double y) {
  const std::string at = std::to_string(y);
  return "0\r\nLINE\r\n8\r\n" + layer + "\r\n10\r\n0\r\n20\r\n" + at + "\r\n11\r\n10\r\n21\r\n" + at + "\r\n";
}

// Text longer than 127 bytes is cut off.
std::string ItemText(HWND dialog, int id) {
  char text[128] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

// LB_GETTEXT takes no buffer size, so the line and its closing zero must fit in 256 bytes. A line
// number out of range leaves the text empty.
std::string ListLine(HWND dialog, int list, int line) {
  char text[256] = {};
  SendDlgItemMessage(dialog, list, LB_GETTEXT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(text));
  return text;
}

// Adds the line to the selection without clearing the others, as a multiple-selection list allows,
// so two calls pick two lines.
void Select(HWND dialog, int list, int line) { SendDlgItemMessage(dialog, list, LB_SETSEL, 1, line); }

class DxfImportDialogsTest : public ::testing::Test {
 protected:
  // Options, settings and window states are shared by the whole process, so each is put back to
  // its defaults before a test.
  void SetUp() override {
    fs::create_directories(dir_ / "c/DATA");
    UiResources() = UiResourceSet{};
    BeginUiScript();
    LoadUiResources(2, 1, "Kelvane.DLL", "Ostrel.DLL", UiHost::Design);
    ProgramConfiguration() = Configuration{};
    ExchangeFiles() = ExchangeState{};
    Interaction() = InteractionState{};
    Progress() = ProgressState{};
    GetImportOptions() = ImportOptions{};
    // The STATIC class is built into Windows and needs no registering, so this gives the dialogs
    // an owner without the program's own main window.
    main_ = CreateWindow("STATIC", "Design", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                         nullptr);
    Interaction().mainWindow = main_;
  }
  // The script is judged before EndUiScript ends it: no entry may have failed, each scripted
  // dialog must have opened, and no message box may have come up. A dialog that stays away thus
  // fails the test even though the checks inside it never ran.
  void TearDown() override {
    EXPECT_TRUE(UiScriptFailures().empty()) << (UiScriptFailures().empty() ? "" : UiScriptFailures()[0]);
    EXPECT_EQ(UnusedScriptEntries(), 0);
    EXPECT_TRUE(ShownMessageBoxes().empty());
    EndUiScript();
    DestroyWindow(main_);
    FreeUiResources();
    // The window is gone by now, so the handle kept in the interaction state has to go too.
    Interaction() = InteractionState{};
    ProgramConfiguration() = Configuration{};
    ExchangeFiles() = ExchangeState{};
    GetImportOptions() = ImportOptions{};
  }
  // File/Import of the bytes as C:\DATA\IN.DXF.
  void Import(const std::string& bytes) {
    WriteFileBytes(dir_ / "c/DATA/IN.DXF", bytes);
    ScriptFileDialog(true, "C:\\DATA\\IN.DXF", 2);  // "DXF Files(*.dxf)"
    // A cancelled import returns 1 as well, since the cancel tests also come through here. What
    // was imported shows only in the design.
    EXPECT_EQ(ImportFile(main_, design_, 0), 1);
  }
  // Gives the start heights in the order of the design's element list. They can be compared
  // exactly because the tests use whole numbers.
  std::vector<double> LineHeights() const {
    std::vector<double> out;
    for (const Element* e = design_.first; e != nullptr; e = e->next) {
      if (e->kind == kLineKind) out.push_back(e->line.start.y);
    }
    return out;
  }

  testing::ScratchInstall dir_{"C"};
  HWND main_ = nullptr;
  DesignDatabase design_;
};

TEST_F(DxfImportDialogsTest, TheLayerChoiceMovesLinesAndImportsExactlyTheChosenLayers) {
  // Turns the layer choice on; with the default options the import does not ask for layers.
  GetImportOptions().selectedLayers = 1;
  bool ran = false;
  ScriptDialog("DXFLAYERS", [&](HWND d) {
    ran = true;
    EXPECT_EQ(ItemText(d, kDxfLayersAvailableCount), "4 Layers Available.");
    EXPECT_EQ(ItemText(d, kDxfLayersImportCount), "0 Layers to Import.");
    // After the tab comes the layer's number, counted from 0 in the order the layers first appear
    // in the file.
    EXPECT_EQ(ListLine(d, kDxfLayersLeftList, 0), "A (2 entities)\t0");
    // The name holds a tab of its own, so only the last tab in the line stands before the number.
    EXPECT_EQ(ListLine(d, kDxfLayersLeftList, 2), "TAB\tNAME (1 entities)\t2");
    Select(d, kDxfLayersLeftList, 0);
    Select(d, kDxfLayersLeftList, 2);
    // Moves both picked lines at once, so four available layers become two on each side.
    PressDialogButton(d, kDxfLayersImport);
    EXPECT_EQ(ItemText(d, kDxfLayersAvailableCount), "2 Layers Available.");
    EXPECT_EQ(ItemText(d, kDxfLayersImportCount), "2 Layers to Import.");
    EXPECT_EQ(ListLine(d, kDxfLayersRightList, 1), "TAB\tNAME (1 entities)\t2");
    PressDialogButton(d, kDxfLayersImportAll);
    EXPECT_EQ(ItemText(d, kDxfLayersAvailableCount), "0 Layers Available.");
    EXPECT_EQ(ItemText(d, kDxfLayersImportCount), "4 Layers to Import.");
    // Right: A, TAB NAME, B, C. B goes back.
    EXPECT_EQ(ListLine(d, kDxfLayersRightList, 2), "B (1 entities)\t1");
    Select(d, kDxfLayersRightList, 2);
    PressDialogButton(d, kDxfLayersIgnore);
    EXPECT_EQ(ItemText(d, kDxfLayersAvailableCount), "1 Layers Available.");
    EXPECT_EQ(ItemText(d, kDxfLayersImportCount), "3 Layers to Import.");
    PressDialogButton(d, IDOK);
  });
  // Layer A comes twice, at 0 and 40, which is why its line counts two entities. Only B at 10 was
  // sent back, so the other four lines remain, in file order and not in the order of the
  // right-hand list.
  Import(DxfOf({LineOn("A", 0), LineOn("B", 10), LineOn("TAB\tNAME", 20), LineOn("C", 30), LineOn("A", 40)}));
  EXPECT_TRUE(ran);
  EXPECT_EQ(LineHeights(), (std::vector<double>{0, 20, 30, 40}));
}

TEST_F(DxfImportDialogsTest, TheHundredAndFirstLayerIsNotOfferedAndItsEntitiesStayOut) {
  GetImportOptions().selectedLayers = 1;
  std::vector<std::string> entities;
  // The loop includes 100, which makes 101 layers, L0 to L100, each with one line at the height of
  // its own number.
  for (int i = 0; i <= 100; ++i) entities.push_back(LineOn("L" + std::to_string(i), i));
  ScriptDialog("DXFLAYERS", [](HWND d) {
    EXPECT_EQ(SendDlgItemMessage(d, kDxfLayersLeftList, LB_GETCOUNT, 0, 0), 100);
    EXPECT_EQ(ItemText(d, kDxfLayersAvailableCount), "100 Layers Available.");
    EXPECT_EQ(ListLine(d, kDxfLayersLeftList, 99), "L99 (1 entities)\t99");
    PressDialogButton(d, kDxfLayersImportAll);
    PressDialogButton(d, IDOK);
  });
  Import(DxfOf(entities));
  const std::vector<double> heights = LineHeights();
  ASSERT_EQ(heights.size(), 100u);
  // With 99 as the last height, the line left out is the one on L100, the last layer to appear.
  EXPECT_EQ(heights.back(), 99);
}

TEST_F(DxfImportDialogsTest, CancelInTheLayerChoiceImportsNothing) {
  GetImportOptions().selectedLayers = 1;
  ScriptDialog("DXFLAYERS", [](HWND d) {
    // The layers are moved to the import side before Cancel, so the test shows that a choice
    // already made is dropped.
    PressDialogButton(d, kDxfLayersImportAll);
    PressDialogButton(d, IDCANCEL);
  });
  Import(DxfOf({LineOn("A", 0)}));
  EXPECT_EQ(design_.first, nullptr);
}

TEST_F(DxfImportDialogsTest, ThreeDimensionalEntitiesAskIgnoreIgnoreAllOrCancel) {
  const std::string solids = ReadFileBytes(testing::TestDataPath("design/exchange/dxf/solids.dxf"));
  struct Case {
    const char* name;
    // One dialog is scripted for each button, so the length of this list is also the number of
    // questions expected.
    std::vector<int> buttons;
    std::size_t lines;
  };
  // Ignoring entities singly takes three answers and ignoring all takes one, and both ways bring
  // in the three lines. Cancel at the first question stops the import but does not undo the one
  // line made before it.
  const Case cases[] = {
      {"ignore", {kDxfIgnoreEntity, kDxfIgnoreEntity, kDxfIgnoreEntity}, 3},
      {"ignore all", {kDxfIgnoreAllEntities}, 3},
      {"cancel keeps the line made before", {IDCANCEL}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share the fixture's design, so lines from the case before would add to the count.
    ClearDesign(design_);
    std::vector<std::string> shown;
    for (int button : c.buttons) {
      // The button is captured by value because the dialog runs later, inside Import, when the
      // loop variable is gone. The list of shown texts is still alive then and is captured by
      // reference.
      ScriptDialog("DXFIMPORT", [&shown, button](HWND d) {
        shown.push_back(ItemText(d, 810));
        PressDialogButton(d, button);
      });
    }
    Import(solids);
    EXPECT_EQ(shown.front(), "3DSOLID");
    EXPECT_EQ(shown.size(), c.buttons.size());
    EXPECT_EQ(LineHeights().size(), c.lines);
  }
}

TEST_F(DxfImportDialogsTest, CancelInEitherProgressWindowStopsTheImport) {
  GetImportOptions().selectedLayers = 1;
  std::vector<std::string> entities;
  for (int i = 0; i < 50; ++i) entities.push_back(LineOn("A", i));
  const std::string bytes = DxfOf(entities);

  // Cancel as the layer scan starts: no layer choice, nothing imported.
  ScriptDialog("DXFWAIT", [](HWND d) { PostMessage(d, WM_COMMAND, IDCANCEL, 0); });
  // The Cancel is posted and not sent, so it waits in the queue until the progress window handles
  // its messages during the scan.
  Import(bytes);
  EXPECT_EQ(design_.first, nullptr);

  // Cancel as the entities start: the choice was made, nothing imported.
  ScriptDialog("DXFWAIT", [](HWND) {});
  // The three windows are queued in the order they open: progress of the scan, layer choice,
  // progress of the import.
  ScriptDialog("DXFLAYERS", [](HWND d) {
    PressDialogButton(d, kDxfLayersImportAll);
    PressDialogButton(d, IDOK);
  });
  ScriptDialog("DXFWAIT", [](HWND d) { PostMessage(d, WM_COMMAND, IDCANCEL, 0); });
  Import(bytes);
  EXPECT_EQ(design_.first, nullptr);
  // The main window must take input again after an import that was broken off, or the user could
  // not go on working.
  EXPECT_TRUE(IsWindowEnabled(main_));
}

TEST_F(DxfImportDialogsTest, AutomaticProfilingBuildsTheImportedOutlines) {
  GetImportOptions().automatic = 1;
  Import(ReadFileBytes(testing::TestDataPath("design/exchange/dxf/polyline_closed_bulge.dxf")));
  int profiles = 0;
  for (const Element* e = design_.first; e != nullptr; e = e->next) {
    // Counts closed profiles only, so an outline left open at a gap would not pass for a finished
    // one.
    if (e->kind == kProfileKind && (e->profile.flags & kProfileOpen) == 0) ++profiles;
  }
  EXPECT_EQ(profiles, 1);
}

}  // namespace
}  // namespace korv

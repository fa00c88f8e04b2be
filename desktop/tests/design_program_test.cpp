// The design program driven by the mouse and keyboard: a design opened by a
// click in the file list and by a double click, DXF and DSTV files imported
// through the file dialog, a design printed to PDF through the print
// dialog, a dialog that stays above its main window, a new design that
// takes its dimension style from the installation's settings, and a
// selected component's lead values shown in the component options.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "desktop/desktop_fixture.h"
#include "desktop/wait_for.h"

namespace korv::desktop {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMainTitle = "Design - ";
constexpr const char* kOpenTitle = "Open Design";
constexpr const char* kImportTitle = "Import";
constexpr const char* kSaveTitle = "Save Design";
// The file dialog of the resource library: its controls.
constexpr const char* kLibrary = "kelvane";
constexpr const char* kFileTemplate = "SAVEAS";
constexpr int kFileList = 153;
constexpr int kOk = 1;
// The component options dialog: its template and the lead-in length.
constexpr const char* kOptionsTitle = "Component Options";
constexpr const char* kOptionsTemplate = "COPTIONS";
constexpr int kLeadInLength = 1110;
constexpr int kOptionsSave = 1132;

// A DXF drawing of a 100 x 50 rectangle in four lines.
constexpr const char* kRectangleDxf =
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n11\n100.0\n21\n0.0\n"
    "0\nLINE\n8\n0\n10\n100.0\n20\n0.0\n11\n100.0\n21\n50.0\n"
    "0\nLINE\n8\n0\n10\n100.0\n20\n50.0\n11\n0.0\n21\n50.0\n"
    "0\nLINE\n8\n0\n10\n0.0\n20\n50.0\n11\n0.0\n21\n0.0\n"
    "0\nENDSEC\n0\nEOF\n";

class DesignProgramTest : public DesktopTest {
 protected:
  TopWindow StartProgram() { return StartWithKeys("calvory", kMainTitle); }
  // The main window once its title names the design `name`.
  bool WaitForDesign(const std::string& name) { return WaitForTitleWith(kMainTitle, name); }
  TopWindow OpenDialog() {
    input().Key("ctrl+o");
    return WaitForWindow(kOpenTitle);
  }
  // The first line of the dialog's file list.
  ScreenRect FirstFile(const TopWindow& dialog) {
    ScreenRect list = TemplateControl(dialog, kLibrary, kFileTemplate, kFileList);
    return {list.x + 4, list.y + 3, list.width / 2, 10};
  }
  // Types a host path into the file dialog (its name box has the focus) and
  // takes it.
  void ChooseInFileDialog(const std::string& hostPath) {
    TopWindow dialog = WaitForWindow(kImportTitle);
    ASSERT_NE(dialog.id, 0u);
    ASSERT_TRUE(WaitForActive(kImportTitle)) << Diagnose();
    input().Type(hostPath);
    input().Key("Return");
    ASSERT_TRUE(WaitForWindowGone(kImportTitle)) << Diagnose();
  }
  // An imported drawing leaves the design unnamed and modified; saved under
  // a typed name, it is written.
  void ExpectSavedAs(const std::string& name) {
    ASSERT_TRUE(WaitForTitleWith(kMainTitle, "<UNTITLED>*")) << Diagnose();
    // The menu key goes to the window with the focus: the main window,
    // once the closed dialog has handed it back.
    auto mainActive = [&] {
      auto active = ActiveWindow(display());
      return active && active->title.rfind(kMainTitle, 0) == 0;
    };
    ASSERT_TRUE(WaitFor(mainActive)) << Diagnose();
    input().Key("alt+f");
    // The menu's letter is taken once the menu is up.
    ASSERT_TRUE(WaitForValue<ScreenRect>([&] { return TopmostPopup(display()); }).has_value())
        << "the File menu did not open\n" << Diagnose();
    input().Key("a");
    ASSERT_NE(WaitForWindow(kSaveTitle).id, 0u);
    // The name box has the focus once the dialog has it: what is typed
    // before goes nowhere.
    ASSERT_TRUE(WaitForActive(kSaveTitle)) << Diagnose();
    input().Type(name);
    input().Key("Return");
    ASSERT_TRUE(WaitForWindowGone(kSaveTitle)) << Diagnose();
    EXPECT_TRUE(WaitForDesign(name + ".des")) << Diagnose();
    auto saved = [&] { return FindDesignFile(name + ".des").has_value(); };
    EXPECT_TRUE(WaitFor(saved)) << "no " << name << ".des was written\n" << Diagnose();
  }
  // The design file `name` (in any case) written under drive C.
  std::optional<fs::path> FindDesignFile(const std::string& name) {
    auto lower = [](std::string s) {
      for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return s;
    };
    for (const auto& entry : fs::recursive_directory_iterator(DriveC())) {
      if (lower(entry.path().filename().string()) == lower(name) && entry.file_size() > 0) return entry.path();
    }
    return std::nullopt;
  }
  // Options/Component, once the main window has the focus and the menu is
  // up to take its letter.
  TopWindow ComponentOptions() {
    auto mainActive = [&] {
      auto active = ActiveWindow(display());
      return active && active->title.rfind(kMainTitle, 0) == 0;
    };
    if (!WaitFor(mainActive)) {
      ADD_FAILURE() << "the main window did not get the focus\n" << Diagnose();
      return {};
    }
    input().Key("alt+o");
    if (!WaitForValue<ScreenRect>([&] { return TopmostPopup(display()); })) {
      ADD_FAILURE() << "the Options menu did not open\n" << Diagnose();
      return {};
    }
    input().Key("c");
    TopWindow options = WaitForWindow(kOptionsTitle);
    if (options.id != 0 && !WaitForActive(kOptionsTitle)) ADD_FAILURE() << Diagnose();
    return options;
  }
  std::string ImportFolder() {
    fs::path folder = fs::path(DriveC()) / "import";
    fs::create_directories(folder);
    return folder.string();
  }
};

TEST_F(DesignProgramTest, OpensTheDesignClickedInTheList) {
  TopWindow main = StartProgram();
  ASSERT_NE(main.id, 0u);
  TopWindow dialog = OpenDialog();
  ASSERT_NE(dialog.id, 0u);
  ExpectScreenMatches(dialog, "calvory_open_design");
  ScreenRect first = FirstFile(dialog);
  input().Click(first.CentreX(), first.CentreY());
  ClickTemplateControl(dialog, kLibrary, kFileTemplate, kOk);
  ASSERT_TRUE(WaitForWindowGone(kOpenTitle)) << Diagnose();
  EXPECT_TRUE(WaitForDesign("hanger.des")) << Diagnose();
}

TEST_F(DesignProgramTest, OpensTheDesignDoubleClickedInTheList) {
  TopWindow main = StartProgram();
  ASSERT_NE(main.id, 0u);
  TopWindow dialog = OpenDialog();
  ASSERT_NE(dialog.id, 0u);
  ScreenRect first = FirstFile(dialog);
  input().DoubleClick(first.CentreX(), first.CentreY());
  ASSERT_TRUE(WaitForWindowGone(kOpenTitle)) << Diagnose();
  EXPECT_TRUE(WaitForDesign("hanger.des")) << Diagnose();
}

TEST_F(DesignProgramTest, ImportsADxfDrawingThroughTheFileDialog) {
  std::string path = ImportFolder() + "/rect.dxf";
  std::ofstream(path) << kRectangleDxf;
  TopWindow main = StartProgram();
  ASSERT_NE(main.id, 0u);
  input().Key("ctrl+i");
  ChooseInFileDialog(path);
  ExpectSavedAs("rect");
}

TEST_F(DesignProgramTest, ImportsADstvFileThroughTheFileDialog) {
  std::string path = ImportFolder() + "/plate.nc1";
  fs::copy_file(fs::path(KORV_SOURCE_DIR) / "testdata/design/exchange/dstv/plate.nc1", path);
  TopWindow main = StartProgram();
  ASSERT_NE(main.id, 0u);
  input().Key("ctrl+i");
  ChooseInFileDialog(path);
  ExpectSavedAs("plate");
}

TEST_F(DesignProgramTest, PrintsTheDesignToPdfThroughThePrintDialog) {
  TopWindow main = StartProgram();
  ASSERT_NE(main.id, 0u);
  ASSERT_NE(OpenDialog().id, 0u);
  // The name box has the focus once the dialog has the keys.
  ASSERT_TRUE(WaitForActive(kOpenTitle)) << Diagnose();
  input().Type("hanger.des");
  input().Key("Return");
  ASSERT_TRUE(WaitForDesign("hanger.des")) << Diagnose();
  ASSERT_TRUE(WaitForActive(WaitForWindow(kMainTitle, true).title)) << Diagnose();
  input().Key("alt+f");
  // The menu's letter is taken once the menu is up.
  ASSERT_TRUE(WaitForValue<ScreenRect>([&] { return TopmostPopup(display()); }).has_value())
      << "the File menu did not open\n" << Diagnose();
  input().Key("p");
  TopWindow print = WaitForWindow("Print");
  ASSERT_NE(print.id, 0u);
  ASSERT_TRUE(WaitForActive("Print")) << Diagnose();
  // The dialog offers printing to a PDF file in the working folder.
  input().Key("Return");
  ASSERT_TRUE(WaitForWindowGone("Print")) << Diagnose();
  auto pdf = [&]() -> std::optional<fs::path> {
    for (const auto& entry : fs::directory_iterator(HomeDir())) {
      if (entry.path().extension() == ".pdf" && entry.file_size() > 0) return entry.path();
    }
    return std::nullopt;
  };
  EXPECT_TRUE(WaitForValue<fs::path>(pdf).has_value()) << "no PDF was printed\n" << Diagnose();
}

TEST_F(DesignProgramTest, ADialogStaysAboveItsMainWindowAfterAClickOnTheMainWindow) {
  TopWindow main = StartProgram();
  ASSERT_NE(main.id, 0u);
  TopWindow dialog = OpenDialog();
  ASSERT_NE(dialog.id, 0u);
  EXPECT_EQ(dialog.transientFor, main.id) << "the dialog is not tied to its owner";
  // A click on the main window, away from the dialog.
  int x = main.client.x + 20;
  int y = main.client.y + main.client.height - 20;
  input().Click(x, y);
  auto above = [&] {
    auto d = FindWindow(display(), kOpenTitle);
    auto m = FindWindowStartingWith(display(), kMainTitle);
    return d && m && d->viewable && d->stackIndex > m->stackIndex;
  };
  // Settled: it stays so, not just for an instant.
  EXPECT_TRUE(WaitFor(above)) << Diagnose();
  EXPECT_FALSE(WaitFor([&] { return !above(); }, 500)) << Diagnose();
}

// The dimension style in a design file's header: text size, leader offset,
// leader extension, arrow size and arrow angle (little-endian doubles from
// byte 71) and the decimal places (a 16-bit number at byte 111).
struct StoredDimensionStyle {
  double textSize = 0, leaderOffset = 0, leaderExtension = 0, arrowSize = 0, arrowAngle = 0;
  int decimalPlaces = 0;
};

std::optional<StoredDimensionStyle> ReadDimensionStyle(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  constexpr std::size_t kStyle = 71;
  constexpr std::size_t kDecimals = 111;
  if (bytes.size() < kDecimals + 2) return std::nullopt;
  double values[5];
  std::memcpy(values, bytes.data() + kStyle, sizeof values);
  std::int16_t decimals = 0;
  std::memcpy(&decimals, bytes.data() + kDecimals, sizeof decimals);
  return StoredDimensionStyle{values[0], values[1], values[2], values[3], values[4], decimals};
}

// Dimension defaults a user set in the installation's settings, none of
// them the program's own: a new design started from the menu, given a
// drawing and saved carries them.
TEST_F(DesignProgramTest, ANewDesignTakesTheConfiguredDimensionDefaults) {
  std::ofstream(DriveC() + "/nest/network/user1/nestuser.ini", std::ios::app)
      << "\n[Dimensions]\nLeaderOffset=3.25\nLeaderExtension=4.5\nArrowSize=7.5\n"
         "ArrowAngle=22\nNoDecPlaces=3\n";
  std::string drawing = ImportFolder() + "/rect.dxf";
  std::ofstream(drawing) << kRectangleDxf;
  TopWindow main = StartProgram();
  ASSERT_NE(main.id, 0u);
  input().Key("ctrl+n");
  ASSERT_TRUE(WaitForDesign("<UNTITLED>")) << Diagnose();
  // An empty design cannot be saved: it gets the rectangle.
  input().Key("ctrl+i");
  ChooseInFileDialog(drawing);
  ExpectSavedAs("styled");
  if (HasFatalFailure()) return;
  auto file = FindDesignFile("styled.des");
  ASSERT_TRUE(file.has_value()) << Diagnose();
  std::optional<StoredDimensionStyle> style = ReadDimensionStyle(*file);
  ASSERT_TRUE(style.has_value()) << file->string() << " is too short";
  EXPECT_EQ(style->leaderOffset, 3.25);
  EXPECT_EQ(style->leaderExtension, 4.5);
  EXPECT_EQ(style->arrowSize, 7.5);
  EXPECT_EQ(style->arrowAngle, 22.0);
  EXPECT_EQ(style->decimalPlaces, 3);
}

// The text of `file`, or nothing when it cannot be read.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The demo design holds the hanger component, cut with the lead values of
// its material (a 10 mm lead-in in 20 mm plate). A lead-in length typed into
// the options stays the program's until a component is selected: a click on
// the hanger brings its own values back, and Save in the options writes
// them to the material's process table.
TEST_F(DesignProgramTest, ASelectedComponentBringsItsLeadValuesIntoTheOptions) {
  const fs::path processTable = fs::path(DriveC()) / "nest/system/process.dat";
  ASSERT_NE(ReadText(processTable).find("Thickness2=20mm, 4, 200, 10, 1.6"), std::string::npos);
  TopWindow main = StartProgram();
  ASSERT_NE(main.id, 0u);
  ASSERT_NE(OpenDialog().id, 0u);
  ASSERT_TRUE(WaitForActive(kOpenTitle)) << Diagnose();
  input().Type("hanger.des");
  input().Key("Return");
  ASSERT_TRUE(WaitForDesign("hanger.des")) << Diagnose();
  main = WaitForWindow(kMainTitle, true);
  ASSERT_NE(main.id, 0u);
  // The hanger's left edge, where the design shows it on opening. The
  // options are offered once a component is selected. The window takes
  // clicks once the closed dialog has given it back.
  auto clickHanger = [&] { input().Click(main.client.x + 245, main.client.y + 382); };
  ASSERT_TRUE(WaitForActive(main.title)) << Diagnose();
  clickHanger();
  TopWindow options = ComponentOptions();
  ASSERT_NE(options.id, 0u);
  ClickTemplateControl(options, kLibrary, kOptionsTemplate, kLeadInLength);
  input().Key("ctrl+a");
  input().Type("33");
  ClickTemplateControl(options, kLibrary, kOptionsTemplate, kOk);
  ASSERT_TRUE(WaitForWindowGone(kOptionsTitle)) << Diagnose();

  // An empty spot clears the selection; the hanger is selected anew.
  ASSERT_TRUE(WaitForActive(main.title)) << Diagnose();
  input().Click(main.client.x + 100, main.client.y + 150);
  clickHanger();
  options = ComponentOptions();
  ASSERT_NE(options.id, 0u);
  ClickTemplateControl(options, kLibrary, kOptionsTemplate, kOptionsSave);
  // Save writes every lead key, the lead-out angle among them, which the
  // demo table lacks.
  auto saved = [&] { return ReadText(processTable).find("Leadoutangle=") != std::string::npos; };
  ASSERT_TRUE(WaitFor(saved)) << "the options were not saved\n" << Diagnose();
  std::string table = ReadText(processTable);
  EXPECT_NE(table.find("Thickness2=20mm, 4, 200, 10, 1.6"), std::string::npos) << table;
}

}  // namespace
}  // namespace korv::desktop

// The design program driven by the mouse and keyboard: a design opened by a
// click in the file list and by a double click, DXF and DSTV files imported
// through the file dialog, the summaries of a DXF import of many kinds
// and of a DSTV plate of many doubled holes answered by their OK buttons,
// a design printed to PDF through the print dialog, a dialog that stays
// above its main window, a new design that takes its dimension style from
// the installation's settings, a selected component's lead values shown
// in the component options, a design named on the command line drawn as
// File/Open draws it, and a macro template filled with Tab and Enter.
// The toolkit before the X headers, whose macros (Status, None) clash with it.
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "desktop/desktop_fixture.h"
#include "desktop/screen_image.h"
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
// The OK button of a message box: its centre from the box's bottom right.
constexpr int kBoxButtonFromRight = 52;
constexpr int kBoxButtonFromBottom = 24;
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
  // File/Open with the design's name typed into the name box, which has
  // the focus once the dialog has the keys; true once the design is open.
  bool OpenByTyping(const std::string& name) {
    if (OpenDialog().id == 0 || !WaitForActive(kOpenTitle)) return false;
    input().Type(name);
    input().Key("Return");
    return WaitForDesign(name);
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
  // The program started, and the file at `hostPath` chosen in the dialog
  // of File/Import.
  void StartAndImport(const std::string& hostPath) {
    TopWindow main = StartProgram();
    ASSERT_NE(main.id, 0u);
    input().Key("ctrl+i");
    ChooseInFileDialog(hostPath);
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
  // The message box of that caption lies on the screen, and its OK button
  // is clicked where a person finds it, at the box's bottom right.
  void ClickOkOfBoxOnScreen(const char* caption) {
    TopWindow box = WaitForWindow(caption);
    ASSERT_NE(box.id, 0u);
    const int screenWidth = DisplayWidth(display(), DefaultScreen(display()));
    const int screenHeight = DisplayHeight(display(), DefaultScreen(display()));
    EXPECT_GE(box.outer.x, 0);
    EXPECT_GE(box.outer.y, 0);
    EXPECT_LE(box.outer.x + box.outer.width, screenWidth);
    ASSERT_LE(box.outer.y + box.outer.height, screenHeight) << "the box runs off the screen\n" << Diagnose();
    ASSERT_TRUE(WaitForKeysIn(box)) << Diagnose();
    input().Click(box.client.x + box.client.width - kBoxButtonFromRight,
                  box.client.y + box.client.height - kBoxButtonFromBottom);
    ASSERT_TRUE(WaitForWindowGone(caption)) << Diagnose();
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

// The menu bar and the drawing, without the status line at the foot of
// the window, whose text tells how the design came.
ScreenRect DrawingArea(const TopWindow& main) {
  constexpr int kStatusLine = 24;
  return {main.client.x, main.client.y, main.client.width, main.client.height - kStatusLine};
}

// How many pixels differ from the most common colour, the background.
int DrawnPixels(const QImage& picture) {
  std::map<QRgb, int> counts;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) ++counts[picture.pixel(x, y)];
  }
  int most = 0;
  for (const auto& [colour, count] : counts) most = std::max(most, count);
  return picture.width() * picture.height() - most;
}

// A design named on the command line is drawn as soon as the program is
// up, exactly as File/Open draws the same design.
TEST_F(DesignProgramTest, ADesignNamedOnTheCommandLineIsDrawnAsFileOpenDrawsIt) {
  ChildProcess& named = Start("calvory", {"c:\\nest\\user\\design\\parts\\geometry\\hanger.des"});
  ASSERT_TRUE(WaitForDesign("hanger.des")) << Diagnose();
  TopWindow first = WaitForWindow(kMainTitle, true);
  ASSERT_NE(first.id, 0u);
  const QImage atStart = SettledScreen(DrawingArea(first));
  named.Stop();
  ASSERT_TRUE(WaitForWindowGone(kMainTitle, true)) << Diagnose();

  TopWindow main = StartProgram();
  ASSERT_NE(main.id, 0u);
  ASSERT_TRUE(OpenByTyping("hanger.des")) << Diagnose();
  main = WaitForWindow(kMainTitle, true);
  const QImage opened = SettledScreen(DrawingArea(main));

  EXPECT_GT(DrawnPixels(opened), 1000) << "File/Open drew nothing\n" << Diagnose();
  const PictureDifference difference = Compare(atStart, opened, 8);
  EXPECT_FALSE(difference.sizeDiffers) << difference.Describe();
  EXPECT_LT(difference.differingShare, 0.001) << difference.Describe() << "\n" << Diagnose();
  atStart.save(QString::fromStdString(OutputDir() + "/command_line.png"));
  opened.save(QString::fromStdString(OutputDir() + "/file_open.png"));
}

// A geometry macro's template filled from the keyboard as a person fills
// it: a value, Tab to the next field, and Enter after the last one runs the
// macro (the plate and its hole are drawn) rather than cancelling it.
TEST_F(DesignProgramTest, TheMacroTemplateIsFilledWithTabAndEnter) {
  const std::string macro = ImportFolder() + "/plate.gtl";
  fs::copy_file(fs::path(KORV_SOURCE_DIR) / "testdata/design/macro/plate.gtl", macro);
  TopWindow main = StartProgram();
  ASSERT_NE(main.id, 0u);
  input().Key("ctrl+r");
  ChooseInFileDialog(macro);
  ASSERT_NE(WaitForWindow("Plate").id, 0u);
  ASSERT_TRUE(WaitForActive("Plate")) << Diagnose();
  for (const char* key : {"400", "Tab", "150", "Tab", "26", "Return"}) {
    if (std::isdigit(static_cast<unsigned char>(key[0]))) {
      input().Type(key);
    } else {
      input().Key(key);
    }
  }
  ASSERT_TRUE(WaitForWindowGone("Plate")) << Diagnose();
  EXPECT_TRUE(WaitForTitleWith(kMainTitle, "<UNTITLED>*")) << "the macro did not run\n" << Diagnose();
  main = WaitForWindow(kMainTitle, true);
  EXPECT_GT(DrawnPixels(SettledScreen(DrawingArea(main))), 1000) << Diagnose();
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
  ASSERT_NO_FATAL_FAILURE(StartAndImport(path));
  ExpectSavedAs("rect");
}

// A drawing of entities of thousands of kinds the import does not make:
// its summary names twenty kinds and counts the rest, so the box fits the
// screen and its OK button can be clicked. Naming every kind, the box was
// 32,767 pixels high and its button never on the screen.
TEST_F(DesignProgramTest, TheSummaryOfADrawingOfManyUnknownKindsFitsTheScreenWithItsButton) {
  std::string drawing = kRectangleDxf;
  std::string kinds;
  for (int i = 0; i < 3000; ++i) kinds += "0\nACME_PART_" + std::to_string(i) + "\n8\n0\n";
  drawing.insert(drawing.find("0\nENDSEC"), kinds);
  const std::string path = ImportFolder() + "/kinds.dxf";
  std::ofstream(path) << drawing;
  ASSERT_NO_FATAL_FAILURE(StartAndImport(path));
  ASSERT_NO_FATAL_FAILURE(ClickOkOfBoxOnScreen("DXF Import"));
  // The rectangle of the drawing came in.
  ExpectSavedAs("kinds");
}

// A DSTV plate whose 600 holes are each listed twice: the box that says
// where holes were made one names twenty places and counts the rest, so it
// fits the screen and its OK button can be clicked. With a line for each
// place it was over 8,000 pixels high on a screen of 768.
TEST_F(DesignProgramTest, TheSummaryOfADstvPlateOfManyDoubledHolesFitsTheScreenWithItsButton) {
  std::string plate = "ST\n  O1\n  D1\n  P1\n  SIEVE\n  S355\n  1\n  PL10\n  B\n  620.00\n  420.00\n";
  for (const char* field : {"0.00", "0.00", "10.00", "0.00", "78.50", "1.00", "0.00", "0.00", "0.00", "0.00"}) {
    plate += std::string("  ") + field + "\n";
  }
  plate += "  \n  \n  \n  \nBO\n";
  for (int i = 0; i < 600; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "  v %8.2fs %8.2f    14.00\n", 10.0 + (i % 30) * 20, 10.0 + (i / 30) * 20);
    plate += std::string(line) + line;
  }
  plate += "EN\n";
  const std::string path = ImportFolder() + "/sieve.nc1";
  std::ofstream(path, std::ios::binary) << plate;
  ASSERT_NO_FATAL_FAILURE(StartAndImport(path));
  ASSERT_NO_FATAL_FAILURE(ClickOkOfBoxOnScreen("DSTV Import"));
  ExpectSavedAs("sieve");
}

TEST_F(DesignProgramTest, ImportsADstvFileThroughTheFileDialog) {
  std::string path = ImportFolder() + "/plate.nc1";
  fs::copy_file(fs::path(KORV_SOURCE_DIR) / "testdata/design/exchange/dstv/plate.nc1", path);
  ASSERT_NO_FATAL_FAILURE(StartAndImport(path));
  ExpectSavedAs("plate");
}

TEST_F(DesignProgramTest, PrintsTheDesignToPdfThroughThePrintDialog) {
  TopWindow main = StartProgram();
  ASSERT_NE(main.id, 0u);
  ASSERT_TRUE(OpenByTyping("hanger.des")) << Diagnose();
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
  ASSERT_TRUE(OpenByTyping("hanger.des")) << Diagnose();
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

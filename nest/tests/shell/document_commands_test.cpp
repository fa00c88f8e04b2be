// The Nest menu's commands through the program's window, writing and
// reading nest files of a temporary data tree: New Nest with its plate
// dialog and the save that follows at once, the save offered again after a
// failed write, Save As, opening a recent nest, Plate Size with either
// adjust edge, Unzoom, the printed heading, and Post Process when parts are
// too close.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "common/draw/draw_state.h"
#include "common/settings/data_file.h"
#include "common/frame/window/main_handlers.h"
#include "common/frame/window/status_window.h"
#include "common/model/active_set.h"
#include "common/resource_ids/command_ids.h"
#include "common/view/view_mapping.h"
#include "common/model/element_spares.h"
#include "nest/model/nest_model.h"
#include "nest/path/moves.h"
#include "nest/shell/document_commands.h"
#include "nest/tests/shell/nest_fixture.h"
#include "nest/tests/shell/test_nest.h"
#include "platform/clock/clock.h"
#include "platform/process/process.h"
#include "platform/testing/memory_budget.h"
#include "platform/testing/pdf_pages.h"
#include "platform/testing/started_program.h"
#include "platform/win/menu.h"

namespace korv::testing {
namespace {

namespace fs = std::filesystem;

class NestDocumentTest : public NestProgramTest {
 protected:
  void SetUp() override {
    // The clearance check and the post-processing run belong to other
    // parts; stand-ins count what the shell asks of them.
    services_ = [this](NestServices& work) {
      work.afterPartsEdited = [this](HWND, DesignDatabase&, int) { return tooClose_; };
      work.postProcessNest = [this](HWND, DesignDatabase&, Element*) {
        ++postProcessed_;
        return 1;
      };
    };
  }
  static void NameInSaveAs(const char* name) {
    ScriptDialog("SAVEAS", [name](HWND dialog) {
      SetDialogItemText(dialog, 140, name);
      PressDialogButton(dialog, IDOK);
    });
  }
  static void PlateInNewNest(const char* x, const char* y) {
    ScriptDialog("NEWNEST", [x, y](HWND dialog) {
      SetDialogItemText(dialog, 157, x);
      SetDialogItemText(dialog, 158, y);
      PressDialogButton(dialog, IDOK);
    });
  }
  // New Nest named and sized in one go.
  void NewNest(const char* name, const char* x = "3000", const char* y = "1500") {
    NameInSaveAs(name);
    PlateInNewNest(x, y);
    Command(1050);
  }
  bool MenuGray(int position) {
    return (GetMenuState(GetMenu(shell_.mainWindow), static_cast<UINT>(position), MF_BYPOSITION) & MF_GRAYED) != 0;
  }
  fs::path NestFile(const char* upperName) const { return install_.prodFolder("job1") / "nest" / upperName; }
  // A folder where the nest file would go: writing it fails.
  void BlockNestFile(const char* upperName) const { fs::create_directories(NestFile(upperName)); }

  long tooClose_ = 0;
  int postProcessed_ = 0;
};

TEST_F(NestDocumentTest, NewNestAsksForAPositivePlateAndWritesTheNestAtOnce) {
  ASSERT_TRUE(Start());
  NameInSaveAs("plate1.nst");
  bool stayedOnY = false;
  ScriptDialog("NEWNEST", [&](HWND dialog) {
    SetDialogItemText(dialog, 157, "3000.7");
    SetDialogItemText(dialog, 158, "0");
    PressDialogButton(dialog, IDOK);
    stayedOnY = IsWindow(dialog) && GetFocus() == GetDlgItem(dialog, 158);
    SetDialogItemText(dialog, 158, "1500");
    PressDialogButton(dialog, IDOK);
  });
  Command(1050);
  EXPECT_TRUE(stayedOnY);
  Element* header = OpenNestHeader();
  ASSERT_NE(header, nullptr);
  EXPECT_DOUBLE_EQ(header->nest.size[0], 3000.7);
  EXPECT_DOUBLE_EQ(header->nest.size[1], 1500);
  EXPECT_DOUBLE_EQ(header->nest.size[2], 10);
  EXPECT_EQ(header->nest.kerfProgrammed, 1);  // the OXY process adds kerf
  // On disk before the command returns: the header, the dimension settings
  // and the options.
  ASSERT_TRUE(fs::is_regular_file(NestFile("PLATE1.NST")));
  EXPECT_EQ(fs::file_size(NestFile("PLATE1.NST")), 203u + 2 * 29);
  EXPECT_EQ(CurrentDocument().modified, 0);
  // The plate's size is shown in whole millimetres.
  EXPECT_EQ(Title(), "Nest - c:job1\\plate1.nst  - Plate 3000 x 1500 - MS Mild steel, 10mm, OXY");
  CurrentDocument().modified = 1;
  Command(750);
  EXPECT_EQ(Title(), "Nest - c:job1\\plate1.nst* - Plate 3000 x 1500 - MS Mild steel, 10mm, OXY");
  for (int position = 1; position <= 7; ++position) EXPECT_FALSE(MenuGray(position)) << position;
  EXPECT_EQ(ProgramConfiguration().user.RecentNestFiles[0].find("plate1.nst") != std::string::npos, true);
  // Minimised, the title names the nest alone.
  ShowWindow(shell_.mainWindow, SW_MINIMIZE);
  Command(750);
  EXPECT_EQ(Title(), "Nest - plate1.nst");
  ShowWindow(shell_.mainWindow, SW_RESTORE);
  Command(750);
  EXPECT_EQ(Title(), "Nest - c:job1\\plate1.nst* - Plate 3000 x 1500 - MS Mild steel, 10mm, OXY");
}

// A nest is made in a production folder only: upload (what the machines
// send up) and a folder without a material list are each said as such
// before the plate is asked for (no thickness warning), and the name
// dialog opens again; the production folder then typed by its name takes
// the nest.
TEST_F(NestDocumentTest, ANewNestOutsideAProductionFolderIsSaidBeforeItsPlate) {
  fs::create_directories(install_.prodFolder("bare") / "nest");
  for (const char* folder : {"upload", "bare"}) {
    SCOPED_TRACE(folder);
    ASSERT_TRUE(Start());
    ProgramConfiguration().user.CurrentProdDir = folder;
    NameInSaveAs("plate1.nst");
    ScriptMessageBoxAnswer(IDOK);
    ScriptDialog("SAVEAS", [](HWND dialog) {
      SetDialogItemText(dialog, 140, "job1");
      PressDialogButton(dialog, IDOK);
      SetDialogItemText(dialog, 140, "plate1.nst");
      PressDialogButton(dialog, IDOK);
    });
    PlateInNewNest("2000", "1000");
    Command(1050);
    const auto boxes = ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The folder " + std::string(folder) +
                                 " is not a production folder: it has no plate types (no material list), so "
                                 "nothing made in it can be nested or cut.\nChoose a production folder by its name "
                                 "in the folder list (the system manager makes them: Production Data, Create...).");
    ASSERT_NE(OpenNestHeader(), nullptr);
    EXPECT_EQ(OpenNestHeader()->directory.str(), "job1");
    EXPECT_TRUE(fs::is_regular_file(NestFile("PLATE1.NST")));
    EXPECT_EQ(UnusedScriptEntries(), 0);
    Stop();
    EndUiScript();
    fs::remove(NestFile("PLATE1.NST"));
  }
}

TEST_F(NestDocumentTest, ANewPlateIsPrePiercedFromTheSetThickness) {
  struct Case {
    bool enabled;
    double thickness;  // the demo plate is 10 mm
    unsigned prePierce;
    const char* name;
  };
  for (const Case& c : {Case{true, 10, 1, "p1.nst"}, Case{true, 10.1, 0, "p2.nst"}, Case{false, 10, 0, "p3.nst"}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Start());
    ProgramConfiguration().user.Nest.PrePiercingEnabled = c.enabled;
    ProgramConfiguration().user.Nest.PrePiercingThickness = c.thickness;
    NewNest(c.name);
    ASSERT_NE(OpenNestHeader(), nullptr);
    EXPECT_EQ(OpenNestHeader()->nest.prePiercePlate, c.prePierce);
    Stop();
    EndUiScript();
  }
}

TEST_F(NestDocumentTest, CancelledPlateLeavesNoNest) {
  ASSERT_TRUE(Start());
  NameInSaveAs("plate1.nst");
  ScriptDialog("NEWNEST", [](HWND dialog) { PressDialogButton(dialog, IDCANCEL); });
  Command(1050);
  EXPECT_EQ(OpenNestHeader(), nullptr);
  EXPECT_EQ(CurrentDocument().first, nullptr);
  EXPECT_EQ(Title(), "Nest - <UNTITLED> ");
  for (int position = 1; position <= 7; ++position) EXPECT_TRUE(MenuGray(position)) << position;
  EXPECT_FALSE(fs::exists(NestFile("PLATE1.NST")));
}

TEST_F(NestDocumentTest, AFailedSaveOffersSaveAsUntilItWorksOrIsCancelled) {
  // Cancelled: the nest stays open and marked modified, nothing is listed.
  BlockNestFile("PLATE1.NST");
  ASSERT_TRUE(Start());
  const std::string recent = ProgramConfiguration().user.RecentNestFiles[0];
  NameInSaveAs("plate1.nst");
  PlateInNewNest("2000", "1000");
  ScriptMessageBoxAnswer(IDABORT);  // the writer's report
  ScriptDialog("SAVEAS", [](HWND dialog) { PressDialogButton(dialog, IDCANCEL); });
  Command(1050);
  ASSERT_NE(OpenNestHeader(), nullptr);
  EXPECT_EQ(CurrentDocument().modified, 1);
  EXPECT_EQ(ProgramConfiguration().user.RecentNestFiles[0], recent);
  EXPECT_EQ(Title(), "Nest - c:job1\\plate1.nst* - Plate 2000 x 1000 - MS Mild steel, 10mm, OXY");

  // Two failures, then a name that works.
  BlockNestFile("PLATE2.NST");
  BlockNestFile("PLATE3.NST");
  CurrentDocument().modified = 0;
  NameInSaveAs("plate2.nst");
  PlateInNewNest("2000", "1000");
  ScriptMessageBoxAnswer(IDABORT);
  NameInSaveAs("plate3.nst");
  ScriptMessageBoxAnswer(IDABORT);
  NameInSaveAs("plate4.nst");
  Command(1050);
  EXPECT_EQ(ShownMessageBoxes().size(), 3u);
  EXPECT_TRUE(fs::is_regular_file(NestFile("PLATE4.NST")));
  EXPECT_EQ(CurrentDocument().modified, 0);
  EXPECT_EQ(OpenNestHeader()->name, "plate4.nst");
  EXPECT_NE(ProgramConfiguration().user.RecentNestFiles[0].find("plate4.nst"), std::string::npos);
}

// The open nest holds its file; marked read-only meanwhile, it is not
// written over: Save shows the box of a file that cannot be opened, Retry
// asks again, and the file keeps its bytes while the nest stays modified.
TEST_F(NestDocumentTest, ASaveOverTheOpenNestMarkedReadOnlyIsRefused) {
  ASSERT_TRUE(Start());
  NewNest("plate1.nst");
  const std::string kept = ReadFileBytes(NestFile("PLATE1.NST"));
  fs::permissions(NestFile("PLATE1.NST"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  SetNestProgramId(OpenNestHeader(), "N123");
  CurrentDocument().modified = 1;
  ScriptMessageBoxAnswer(IDRETRY);
  ScriptMessageBoxAnswer(IDABORT);
  Command(kCommandFileSave);
  const auto boxes = ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  for (const auto& box : boxes) {
    EXPECT_EQ(box.text, "Can't open file\nC:\\NEST\\USER\\PROD\\JOB1\\NEST\\PLATE1.NST");
    EXPECT_EQ(box.caption, "Save Nest");
  }
  EXPECT_EQ(ReadFileBytes(NestFile("PLATE1.NST")), kept);
  EXPECT_EQ(CurrentDocument().modified, 1);
  ASSERT_TRUE(DataFile().is_open());
  EXPECT_TRUE(fs::equivalent(DataFile().path(), NestFile("PLATE1.NST")));
}

TEST_F(NestDocumentTest, SaveAsWritesTheNewFileWithoutTheProgramId) {
  ASSERT_TRUE(Start());
  NewNest("plate1.nst");
  SetNestProgramId(OpenNestHeader(), "N123");
  Command(1150);
  const std::string first = ReadFileBytes(NestFile("PLATE1.NST"));
  EXPECT_NE(first.find("N123"), std::string::npos);
  NameInSaveAs("plate2.nst");
  Command(1200);
  EXPECT_EQ(OpenNestHeader()->name, "plate2.nst");
  EXPECT_EQ(NestProgramId(OpenNestHeader()), "");
  EXPECT_EQ(ReadFileBytes(NestFile("PLATE1.NST")), first);
  ASSERT_TRUE(fs::is_regular_file(NestFile("PLATE2.NST")));
  EXPECT_EQ(ReadFileBytes(NestFile("PLATE2.NST")).find("N123"), std::string::npos);
  EXPECT_EQ(Title(), "Nest - c:job1\\plate2.nst  - Plate 3000 x 1500 - MS Mild steel, 10mm, OXY");
}

// A Save As that fails leaves the nest under its old name, with its
// program number and its file still held.
TEST_F(NestDocumentTest, AFailedSaveAsKeepsTheNameTheProgramIdAndTheHeldFile) {
  ASSERT_TRUE(Start());
  NewNest("plate1.nst");
  SetNestProgramId(OpenNestHeader(), "N123");
  Command(1150);
  BlockNestFile("PLATE2.NST");
  NameInSaveAs("plate2.nst");
  ScriptMessageBoxAnswer(IDABORT);  // "Can't open file"
  Command(1200);
  EXPECT_EQ(ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(OpenNestHeader()->name, "plate1.nst");
  EXPECT_EQ(NestProgramId(OpenNestHeader()), "N123");
  EXPECT_EQ(Title(), "Nest - c:job1\\plate1.nst  - Plate 3000 x 1500 - MS Mild steel, 10mm, OXY");
  ASSERT_TRUE(DataFile().is_open());
  EXPECT_TRUE(fs::equivalent(DataFile().path(), NestFile("PLATE1.NST")));
}

// The recent nests are read again from their files; one whose file has
// gone leaves the open nest as it was.
TEST_F(NestDocumentTest, ARecentNestIsReadFromItsFileAndAGoneOneKeepsTheOpenNest) {
  ASSERT_TRUE(Start());
  NewNest("plate1.nst", "2000", "1000");
  NewNest("plate2.nst");
  Command(kCommandRecentFirst + 1);  // plate1.nst, second in the list
  ASSERT_NE(OpenNestHeader(), nullptr);
  EXPECT_EQ(OpenNestHeader()->name, "plate1.nst");
  EXPECT_DOUBLE_EQ(OpenNestHeader()->nest.size[0], 2000);
  EXPECT_EQ(Title(), "Nest - c:job1\\plate1.nst  - Plate 2000 x 1000 - MS Mild steel, 10mm, OXY");

  DesignDatabase* open = &CurrentDocument();
  ASSERT_TRUE(DataFile().is_open());
  fs::remove(NestFile("PLATE2.NST"));
  ScriptMessageBoxAnswer(IDABORT);
  Command(kCommandRecentFirst + 1);  // plate2.nst
  EXPECT_EQ(ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(&CurrentDocument(), open);
  ASSERT_NE(OpenNestHeader(), nullptr);
  EXPECT_EQ(OpenNestHeader()->name, "plate1.nst");
  EXPECT_EQ(Title(), "Nest - c:job1\\plate1.nst  - Plate 2000 x 1000 - MS Mild steel, 10mm, OXY");
  // The open nest's file is still held.
  ASSERT_TRUE(DataFile().is_open());
  EXPECT_TRUE(fs::equivalent(DataFile().path(), NestFile("PLATE1.NST")));
}

// A nest too big for the memory at hand is not opened: the open says so,
// and the nest on screen stays as it was, its file held. With the memory,
// the same nest opens.
TEST_F(NestDocumentTest, AnOpenThatRunsOutOfMemorySaysSoAndKeepsTheOpenNest) {
  ASSERT_TRUE(Start());
  NewNest("big.nst");
  constexpr int kMarkers = 20000;
  for (int i = 0; i < kMarkers; ++i) CreateStopMarkerElement(CurrentDocument(), {i % 3000 * 1.0, i / 3000 * 10.0}, 4);
  Command(kCommandFileSave);
  NewNest("plate2.nst", "2000", "1000");
  DesignDatabase* open = &CurrentDocument();
  const int elements = open->elementCount;
  const std::string title = Title();
  const std::size_t boxesBefore = ShownMessageBoxes().size();
  ScriptMessageBoxAnswer(IDOK);
  // Room an earlier run in this process emptied would take the records
  // without asking the limit.
  GiveSpareElementBlocksBack();
  {
    ScopedMemoryBudget limit(1 << 20);
    Command(kCommandRecentFirst + 1);  // big.nst
    EXPECT_GT(limit.Refused(), 0u);
  }
  ASSERT_EQ(ShownMessageBoxes().size(), boxesBefore + 1);
  EXPECT_EQ(ShownMessageBoxes().back().text,
            "Not enough memory to open the file\nFree memory by closing other applications and try again.");
  EXPECT_EQ(&CurrentDocument(), open);
  ASSERT_NE(OpenNestHeader(), nullptr);
  EXPECT_EQ(OpenNestHeader()->name, "plate2.nst");
  EXPECT_EQ(open->elementCount, elements);
  EXPECT_EQ(Title(), title);
  ASSERT_TRUE(DataFile().is_open());
  EXPECT_TRUE(fs::equivalent(DataFile().path(), NestFile("PLATE2.NST")));

  Command(kCommandRecentFirst + 1);
  ASSERT_NE(OpenNestHeader(), nullptr);
  EXPECT_EQ(OpenNestHeader()->name, "big.nst");
  int markers = 0;
  for (const Element* e = OpenNestHeader()->nest.first; e != nullptr; e = e->next) markers += e->kind == kStopKind;
  EXPECT_EQ(markers, kMarkers);
}

TEST_F(NestDocumentTest, PlateSizeMovesThePartsOnlyWithTheLeftEdge) {
  struct Case {
    int edge;
    double x;
  };
  for (const Case& c : {Case{198, 1000}, Case{199, 500}}) {
    SCOPED_TRACE(c.edge);
    ASSERT_TRUE(Start());
    Element* header = MakeTestNest(CurrentDocument());
    Element* part = header->nest.last;
    std::string caption;
    std::string shownX;
    ScriptDialog("NEWNEST", [&](HWND dialog) {
      caption = GetWindowTextBytes(dialog);
      shownX = GetDlgItemTextBytes(dialog, 157);
      SetDialogItemText(dialog, 157, "3500");
      PressDialogButton(dialog, c.edge);
      PressDialogButton(dialog, 250);  // Top: nothing moves vertically
      PressDialogButton(dialog, IDOK);
    });
    Command(1550);
    EXPECT_EQ(caption, "Plate Size");
    EXPECT_EQ(shownX, "3000");
    EXPECT_DOUBLE_EQ(part->nestElem.position.x, c.x);
    EXPECT_DOUBLE_EQ(part->nestElem.position.y, 500);
    EXPECT_DOUBLE_EQ(header->nest.first->cmp.upperRight.x, 3500);
    EXPECT_EQ(ProgramConfiguration().user.PlateAdjust.Horizontal, c.edge);
    Stop();
    EndUiScript();
  }
}

TEST_F(NestDocumentTest, UnzoomShowsThePlateWithAMargin) {
  ASSERT_TRUE(Start());
  Command(650);  // nothing without a nest
  MakeTestNest(CurrentDocument());
  Command(650);
  double xmin = 0, xmax = 0, ymax = 0, ymin = 0;
  GetViewWindow(&xmin, &xmax, &ymax, &ymin);
  // The window keeps the screen's proportions: it holds the asked area and
  // meets it on one pair of sides.
  EXPECT_LE(xmin, -75 + 1e-6);
  EXPECT_GE(xmax, 3075 - 1e-6);
  EXPECT_LE(ymin, -37.5 + 1e-6);
  EXPECT_GE(ymax, 1537.5 - 1e-6);
  EXPECT_TRUE(std::fabs(xmax - xmin - 3150) < 1e-6 || std::fabs(ymax - ymin - 1575) < 1e-6);
  EXPECT_NEAR((xmin + xmax) / 2, 1500, 1e-6);
  EXPECT_NEAR((ymin + ymax) / 2, 750, 1e-6);
}

// The hard copy starts with its heading on the page set up in the print
// dialog, inside its printable area, the rule included; the heading's
// colons, lined up with blanks, stand one above the other.
TEST_F(NestDocumentTest, PrintStartsWithTheHardCopyHeading) {
  if (!PdfToolsInstalled()) GTEST_SKIP() << "poppler's PDF tools are not installed";
  ASSERT_TRUE(Start());
  MakeTestNest(CurrentDocument());
  SetNestProgramId(OpenNestHeader(), "N123");
  std::optional<TestClock> clock(std::in_place, LocalDateTime{1998, 12, 25, 14, 5, 9, 0});
  TempDir out;
  for (const DEVMODE& page : {SetUpPage(DMPAPER_A4, DMORIENT_PORTRAIT, {10, 10, 10, 10}),
                              SetUpPage(DMPAPER_A3, DMORIENT_LANDSCAPE, {15, 20, 15, 15})}) {
    SCOPED_TRACE(page.dmPaperSize);
    const auto pdf = out.path() / ("nest" + std::to_string(page.dmPaperSize) + ".pdf");
    ScriptPrintDialog(true, 0, pdf.string(), page);
    Command(1250);
    const auto printed = ReadPdfPages(pdf);
    ASSERT_EQ(printed.size(), 1u);
    const PdfPage& on = printed[0];
    const std::string text = PageText(on);
    std::string packed;
    for (char ch : text) {
      if (ch != ' ' && ch != '\n') packed += ch;
    }
    EXPECT_NE(packed.find("KORVALINEHARDCOPY25/12/98-14:05:09"), std::string::npos) << text;
    EXPECT_NE(packed.find("ProgramID:N123-NestFile:c:job1\\walk.nst"), std::string::npos) << text;
    EXPECT_NE(packed.find("Plate:3000x1500-MSMildsteel,10mm,OXY"), std::string::npos) << text;
    for (const PdfWord& w : WordsOutside(on, page.margins)) {
      ADD_FAILURE() << "\"" << w.text << "\" leaves the printable area\n" << text;
    }
    const auto programId = WordsOf(on, "ID:");
    const auto plate = WordsOf(on, ":");
    ASSERT_EQ(programId.size(), 1u) << text;
    ASSERT_EQ(plate.size(), 1u) << text;
    EXPECT_NEAR(plate[0].box.right, programId[0].box.right, 0.5) << "\"Plate     :\" under \"Program ID:\"";
  }
  clock.reset();
}

// The dotted strokes of a printed page, as pdftocairo turns it into SVG.
int DottedStrokesOnPage(const std::filesystem::path& pdf, const std::filesystem::path& folder) {
  const auto svg = folder / "page.svg";
  auto child = StartProgram("/usr/bin/pdftocairo", {"-svg", pdf.string(), svg.string()});
  if (!child) return -1;
  std::string why;
  if (WaitForToolToEnd(*child, why).killed) ADD_FAILURE() << "pdftocairo did not end: " << why;
  if (!std::filesystem::exists(svg)) return -1;
  const std::string text = ReadFileBytes(svg);
  int count = 0;
  for (std::size_t at = text.find("stroke-dasharray:1,2"); at != std::string::npos;
       at = text.find("stroke-dasharray:1,2", at + 1)) {
    ++count;
  }
  return count;
}

// How much of the printed page's width the drawing takes below its
// heading (the top fifth), from 0 to 1, as pdftoppm renders it.
double DrawingWidthOnPage(const std::filesystem::path& pdf, const std::filesystem::path& folder) {
  auto child = StartProgram("/usr/bin/pdftoppm", {"-r", "30", pdf.string(), (folder / "page").string()});
  if (!child) return -1;
  std::string why;
  if (WaitForToolToEnd(*child, why).killed) ADD_FAILURE() << "pdftoppm did not end: " << why;
  std::string bytes;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".ppm") bytes = ReadFileBytes(entry.path());
  }
  std::istringstream head(bytes);
  std::string magic;
  int width = 0, height = 0, depth = 0;
  head >> magic >> width >> height >> depth;
  if (magic != "P6" || width <= 0) return -1;
  const std::size_t start = static_cast<std::size_t>(head.tellg()) + 1;
  int left = width, right = -1;
  for (int y = height / 5; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t i = start + 3 * (static_cast<std::size_t>(y) * width + x);
      if (i + 2 >= bytes.size()) break;
      if (static_cast<unsigned char>(bytes[i]) < 200 || static_cast<unsigned char>(bytes[i + 2]) < 200) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  }
  return right < left ? 0.0 : static_cast<double>(right - left + 1) / width;
}

// A printed nest fills the page, and with bold printing an enslaved part
// comes out on paper in the solid one-pixel profile pen rather than dotted
// like its leads (its four sides); the screen's pen is back afterwards.
TEST_F(NestDocumentTest, ABoldPrintDrawsEnslavedPartsSolid) {
  if (!std::filesystem::exists("/usr/bin/pdftocairo")) GTEST_SKIP() << "pdftocairo is not installed";
  ASSERT_TRUE(Start());
  MakeTestNest(CurrentDocument());
  for (Element* part : Placed(OpenNestHeader())) part->nestElem.enslaved = 1;
  Command(kCommandZoomAll);
  int dotted[2] = {};
  for (int bold = 0; bold < 2; ++bold) {
    SCOPED_TRACE(bold != 0 ? "bold" : "plain");
    ProgramConfiguration().user.BoldPrinting = bold;
    TempDir out;
    const auto pdf = out.path() / "nest.pdf";
    ScriptPrintDialog(true, 0, pdf.string());
    Command(1250);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    dotted[bold] = DottedStrokesOnPage(pdf, out.path());
    ASSERT_GE(dotted[bold], 0) << "the page could not be read";
    // The plate, zoomed to fill the window, fills the page's width.
    EXPECT_GT(DrawingWidthOnPage(pdf, out.path()), 0.8);
    EXPECT_FALSE(Drawing().altProfilePen);
  }
  EXPECT_EQ(dotted[0], 4);
  EXPECT_EQ(dotted[1], 0);
}

TEST_F(NestDocumentTest, PostProcessAsksWhenPartsAreTooClose) {
  ASSERT_TRUE(Start());
  MakeTestNest(CurrentDocument());
  tooClose_ = 3;
  ScriptMessageBoxAnswer(IDNO);
  Command(1400);
  EXPECT_EQ(postProcessed_, 0);
  EXPECT_EQ(CurrentNestCommand(), 0);
  ASSERT_EQ(ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(ShownMessageBoxes()[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2))
      << "Yes posts parts that may cut into each other: No is the default";
  ScriptMessageBoxAnswer(IDYES);
  Command(1400);
  EXPECT_EQ(postProcessed_, 1);
  EXPECT_EQ(CurrentNestCommand(), 0);  // back to Select once the run is over
  tooClose_ = 0;
  Command(1400);
  EXPECT_EQ(postProcessed_, 2);
}

}  // namespace
}  // namespace korv::testing

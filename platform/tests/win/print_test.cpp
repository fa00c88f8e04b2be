/*
 * Runs print jobs from the print dialog or a device name through to a PDF file, then measures the
 * file. The dialog is scripted: a test queues the user's answer before calling PrintDlg, and
 * TearDown fails if an answer was left unused. A job then goes through a device context, an
 * optional abort procedure, StartDoc, StartPage, drawing, EndPage and EndDoc, after which the test
 * frees the context and any blocks the dialog returned. Two globals link the tests to the abort
 * procedure, one counting its calls and one making it cancel. Separate tests cover device-name
 * blocks, printer fonts and global memory.
 */
#include "platform/win/print.h"

#include <QPageSize>
#include <QSizeF>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <utility>
#include <regex>
#include <string>

#include "platform/testing/pdf_pages.h"
#include "platform/testing/test_files.h"
#include "platform/win/gdi.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace korv {
namespace {

// SetUp resets this, so a count belongs to one PrintTest test.
int gAbortCalls = 0;
// While true, the abort procedure answers 0, which tells the job to stop. Tests raise it in the
// middle of a page.
bool gCancelAt = false;

int CountingAbortProc(HDC, int) {
  ++gAbortCalls;
  // Like the programs' abort procedure: let waiting messages run.
  MSG msg;
  // PeekMessage does not wait, so the loop ends as soon as the queue is empty and the job goes on.
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return gCancelAt ? 0 : 1;
}

// The final [^s] keeps "/Type /Pages", the node of the page tree, from being counted as a page. It
// also needs one character after "Page", such as a line break or a slash.
int CountPages(const std::string& pdf) {
  std::regex page("/Type\\s*/Page[^s]");
  return static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gAbortCalls = 0;
    gCancelAt = false;
    BeginUiScript();
  }
  void TearDown() override {
    // An entry left over means that a dialog the test expected never opened.
    EXPECT_EQ(UnusedScriptEntries(), 0);
    EndUiScript();
  }
  // Returns the device name and hands the output name out through the pointer. The block stays
  // with the caller, who still has to free it.
  std::string DeviceName(const PRINTDLG& pd, std::string* output) {
    DeviceNames names = ReadDevNames(pd.hDevNames);
    *output = std::move(names.output);
    return names.device;
  }
  korv::testing::TempDir dir_;
};

// A selection is reported only if the program allowed it and the user chose it: PD_NOSELECTION
// drops the user's choice, and a PD_SELECTION preset by the program is cleared when the user does
// not keep it. Cancelling gives false and no device context.
TEST_F(PrintTest, DialogOffersSelectionOnlyWhenAllowedAndCancelStops) {
  struct Case {
    std::uint32_t flags;
    bool confirm;
    std::uint32_t userFlags;
    bool result;
    std::uint32_t selection;
  } cases[] = {
      {PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION, true, PD_SELECTION, true, 0},
      {PD_RETURNDC | PD_NOPAGENUMS | PD_SELECTION, true, PD_SELECTION, true, PD_SELECTION},
      {PD_RETURNDC | PD_NOPAGENUMS | PD_SELECTION, true, 0, true, 0},
      {PD_RETURNDC | PD_NOPAGENUMS, false, 0, false, 0},
  };
  for (const Case& c : cases) {
    ScriptPrintDialog(c.confirm, c.userFlags, (dir_ / "a.pdf").string());
    PRINTDLG pd;
    pd.lStructSize = 66;
    pd.Flags = c.flags;
    EXPECT_EQ(PrintDlg(&pd), c.result);
    EXPECT_EQ(pd.Flags & PD_SELECTION, c.selection);
    if (c.result) {
      ASSERT_NE(pd.hDC, nullptr);
      std::string output;
      EXPECT_EQ(DeviceName(pd, &output), kPdfDevice);
      EXPECT_EQ(output, (dir_ / "a.pdf").string());
      // A confirmed dialog leaves three things to its caller: the device context and the two
      // global blocks.
      DeleteDC(pd.hDC);
      GlobalFree(pd.hDevMode);
      GlobalFree(pd.hDevNames);
    } else {
      EXPECT_EQ(pd.hDC, nullptr);
    }
  }
  // No answer is queued for this call, so the dialog fails at once and the script records why.
  PRINTDLG unexpected;
  EXPECT_FALSE(PrintDlg(&unexpected));
  EXPECT_EQ(UiScriptFailures(), std::vector<std::string>{"unexpected print dialog"});
}

TEST_F(PrintTest, TwoPageJobWritesAPdfAtRealSize) {
  std::string path = (dir_ / "job.pdf").string();
  ScriptPrintDialog(true, 0, path);
  PRINTDLG pd;
  pd.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION;
  ASSERT_TRUE(PrintDlg(&pd));
  HDC dc = pd.hDC;
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
  int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  EXPECT_GT(dpi, 0);
  // The page in millimetres and in dots agree with the resolution.
  double mmWide = GetDeviceCaps(dc, HORZSIZE);
  double dotsWide = GetDeviceCaps(dc, HORZRES);
  // Dots divided by dots per inch give inches, and 25.4 turns them into millimetres: 4960 dots at
  // 600 dpi would be 209.97 mm. The tolerance leaves room for HORZSIZE being a whole number.
  EXPECT_NEAR(dotsWide / dpi * 25.4, mmWide, 1.0);
  EXPECT_LT(mmWide, GetDeviceCaps(dc, VERTSIZE)) << "portrait";
  EXPECT_GT(mmWide, 150);
  EXPECT_LE(mmWide, 210);

  SetAbortProc(dc, CountingAbortProc);
  DOCINFO info;
  info.lpszDocName = "Design - PART1";
  ASSERT_GT(StartDoc(dc, &info), 0);
  // At 600 dpi this would be 100 * 600 / 25.4 = 2362.2, rounded to 2362 dots.
  int hundredMm = static_cast<int>(std::lround(100.0 * dpi / 25.4));
  for (int page = 0; page < 2; ++page) {
    ASSERT_GT(StartPage(dc), 0);
    // Rectangle fills its inside with the selected brush; the null brush leaves only the outline.
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, hundredMm, 0);
    Rectangle(dc, 0, 0, hundredMm, hundredMm / 2);
    // The text starts 10 dots in and is short, so the line and the rectangle alone set the width
    // of the ink measured below.
    TextOut(dc, 10, hundredMm, page == 0 ? "one" : "two", 3);
    ASSERT_GT(EndPage(dc), 0);
  }
  ASSERT_GT(EndDoc(dc), 0);
  EXPECT_GE(gAbortCalls, 2) << "the job asks its abort procedure as it runs";
  DeleteDC(dc);
  GlobalFree(pd.hDevMode);
  GlobalFree(pd.hDevNames);
  std::string pdf = korv::testing::ReadFileBytes(path);
  ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_EQ(CountPages(pdf), 2);
  // A4 is 210 mm wide, and 210 / 25.4 * 72 = 595.3 points. The search text stops after 595, so a
  // fraction may follow.
  EXPECT_NE(pdf.find("/MediaBox [0 0 595"), std::string::npos) << "A4 in points";
  // The 100 mm line is 283.46 points long on paper.
  if (korv::testing::PdfToolsInstalled()) {
    const auto ink = korv::testing::InkBoxOf(path, 1, 288);
    ASSERT_TRUE(ink);
    EXPECT_NEAR(ink->right - ink->left, 100.0 * korv::testing::kPointsPerMm, 0.5);
  }
  if (const char* keep = std::getenv("KORV_KEEP_GRABS")) korv::testing::WriteFileBytes(std::string(keep) + "/job.pdf", pdf);
}

TEST_F(PrintTest, CancelledJobLeavesNoFileAndFailsItsCalls) {
  std::string path = (dir_ / "cancelled.pdf").string();
  HDC dc = CreateDC("korvaline", kPdfDevice, path.c_str(), nullptr);
  ASSERT_NE(dc, nullptr);
  SetAbortProc(dc, CountingAbortProc);
  ASSERT_GT(StartDoc(dc, nullptr), 0);
  ASSERT_GT(StartPage(dc), 0);
  gCancelAt = true;  // the user presses Cancel in the box
  // The page is open when the flag goes up, and these lines give the job occasion to ask its abort
  // procedure. EndPage must then fail without another call, so the cancel has to be noticed while
  // drawing.
  for (int i = 0; i < 40; ++i) LineTo(dc, i * 10, i * 10);
  int calls = gAbortCalls;
  EXPECT_EQ(EndPage(dc), SP_ERROR);
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  EXPECT_EQ(gAbortCalls, calls) << "an abandoned job does not ask again";
  DeleteDC(dc);
  // Checked after DeleteDC, so that closing the context is also shown to leave no file.
  EXPECT_FALSE(std::filesystem::exists(path));
}

// The rows cover empty names, a driver name of 300 characters and a device name with a byte above
// 0x7F; each must come back unchanged. A null block reads as three empty names.
TEST(DevNamesTest, ABlockReadsBackTheThreeNamesItWasMadeOf) {
  const std::string longName(300, 'x');
  const DeviceNames cases[] = {
      {"korvaline", "PDF", "c:\\out\\a.pdf"},
      {"", "", ""},
      {"driver", "", "LPT1:"},
      {longName, "Plotter \xE0", ""},
  };
  for (const DeviceNames& c : cases) {
    SCOPED_TRACE(c.device);
    HGLOBAL block = MakeDevNames(c.driver, c.device, c.output);
    ASSERT_NE(block, nullptr);
    const DeviceNames read = ReadDevNames(block);
    EXPECT_EQ(read.driver, c.driver);
    EXPECT_EQ(read.device, c.device);
    EXPECT_EQ(read.output, c.output);
    GlobalFree(block);
  }
  const DeviceNames none = ReadDevNames(nullptr);
  EXPECT_TRUE(none.driver.empty() && none.device.empty() && none.output.empty());
}

// The name in DOCINFO replaces the device's own file, so unused.pdf must never appear.
// C:\out\job.pdf is found in the folder OUT, whatever the case of its letters. Z: has no line in
// drives.map, and the third path climbs above the root of its drive, so StartDoc refuses both.
TEST_F(PrintTest, AnOutputFileNamedByTheProgramIsAWindowsPath) {
  std::filesystem::create_directories(dir_ / "c/OUT");
  korv::testing::WriteFileBytes(dir_ / "drives.map", "C:=" + (dir_ / "c").string() + "\n");
  // This points at the folder that holds drives.map. The variable belongs to the whole process, so
  // the test unsets it at the end to keep it from later tests.
  setenv("KORVALINE_WINDIR", dir_.path().c_str(), 1);
  struct Case {
    const char* output;
    bool ok;
  } cases[] = {{"C:\\out\\job.pdf", true}, {"Z:\\job.pdf", false}, {"C:\\..\\..\\job.pdf", false}};
  for (const Case& c : cases) {
    HDC dc = CreateDC("korvaline", kPdfDevice, (dir_ / "unused.pdf").c_str(), nullptr);
    DOCINFO info;
    info.lpszOutput = c.output;
    int job = StartDoc(dc, &info);
    EXPECT_EQ(job > 0, c.ok) << c.output;
    if (job > 0) {
      StartPage(dc);
      EndPage(dc);
      EXPECT_GT(EndDoc(dc), 0);
    }
    DeleteDC(dc);
  }
  EXPECT_TRUE(std::filesystem::exists(dir_ / "c/OUT/job.pdf"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "unused.pdf"));
  unsetenv("KORVALINE_WINDIR");
}

TEST_F(PrintTest, LandscapeModeTurnsThePage) {
  DEVMODE mode;
  mode.dmOrientation = DMORIENT_LANDSCAPE;
  std::string path = (dir_ / "l.pdf").string();
  HDC dc = CreateDC("korvaline", kPdfDevice, path.c_str(), &mode);
  ASSERT_NE(dc, nullptr);
  EXPECT_GT(GetDeviceCaps(dc, HORZSIZE), GetDeviceCaps(dc, VERTSIZE));
  DeleteDC(dc);
  // The PDF device needs a file to write to, so an empty output name gives no context.
  EXPECT_EQ(CreateDC("korvaline", kPdfDevice, "", nullptr), nullptr);
}

// The device mode a print dialog's record holds.
DEVMODE ModeOf(const PRINTDLG& pd) {
  DEVMODE mode;
  // The mode is copied out under the lock, so the caller may free the block and go on using the
  // result. If the lock fails, a default mode is returned.
  if (const auto* held = static_cast<const DEVMODE*>(GlobalLock(pd.hDevMode))) {
    mode = *held;
    GlobalUnlock(pd.hDevMode);
  }
  return mode;
}

// The paper of a printer device context in millimetres, as it lies.
double PaperWidthMm(HDC dc) { return GetDeviceCaps(dc, PHYSICALWIDTH) * 25.4 / GetDeviceCaps(dc, LOGPIXELSX); }
// PHYSICALHEIGHT spans the whole sheet, whereas VERTRES, used further down, covers only the
// printable part. At 600 dpi, 7016 dots would be 297.01 mm.
double PaperHeightMm(HDC dc) { return GetDeviceCaps(dc, PHYSICALHEIGHT) * 25.4 / GetDeviceCaps(dc, LOGPIXELSY); }

// Resetting the record at the end leaves no freed handle in it, so calling this twice on one
// record does nothing the second time.
void Release(PRINTDLG& pd) {
  if (pd.hDC != nullptr) DeleteDC(pd.hDC);
  if (pd.hDevMode != nullptr) GlobalFree(pd.hDevMode);
  if (pd.hDevNames != nullptr) GlobalFree(pd.hDevNames);
  pd = PRINTDLG{};
}

// Every paper the print dialog offers is the paper the job is printed on,
// and stays so when a printer is made again from the dialog's record (as
// turning the page between portrait and landscape does).
TEST_F(PrintTest, EveryPaperTheDialogOffersIsThePaperPrintedOn) {
  const std::string pdf = (dir_ / "paper.pdf").string();
  // The toolkit's list holds papers of the same size to within a
  // millimetre; one without the system's number is found again by its size.
  constexpr double kSameMm = 1.0;
  for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
    const auto pageId = static_cast<QPageSize::PageSizeId>(id);
    // A custom size has no dimensions of its own to compare.
    if (pageId == QPageSize::Custom) continue;
    const QSizeF paper = QPageSize(pageId).size(QPageSize::Millimeter);
    // The paper as the printer lays it out, in whole points.
    const QSizeF printed = QSizeF(QPageSize(pageId).sizePoints()) / korv::testing::kPointsPerMm;
    SCOPED_TRACE(QPageSize::name(pageId).toStdString());
    DEVMODE page;
    page.dmPaperSize = DMPAPER_USER;
    // DEVMODE counts paper in tenths of a millimetre, so A4 becomes 2100 by 2970. DMPAPER_USER
    // says that these two fields give the size.
    page.dmPaperWidth = static_cast<short>(std::lround(paper.width() * 10));
    page.dmPaperLength = static_cast<short>(std::lround(paper.height() * 10));
    ScriptPrintDialog(true, 0, pdf, page);
    PRINTDLG pd;
    pd.Flags = PD_RETURNDC;
    ASSERT_TRUE(PrintDlg(&pd));
    ASSERT_NE(pd.hDC, nullptr);
    EXPECT_NEAR(PaperWidthMm(pd.hDC), printed.width(), kSameMm);
    EXPECT_NEAR(PaperHeightMm(pd.hDC), printed.height(), kSameMm);
    const DEVMODE chosen = ModeOf(pd);
    // The second printer is made from the dialog's record alone, which shows that the record
    // carries the size by itself.
    HDC again = CreateDC("korvaline", kPdfDevice, pdf.c_str(), &chosen);
    ASSERT_NE(again, nullptr);
    EXPECT_NEAR(PaperWidthMm(again), printed.width(), kSameMm);
    EXPECT_NEAR(PaperHeightMm(again), printed.height(), kSameMm);
    DeleteDC(again);
    Release(pd);
  }
  // A paper named by the system's number alone.
  DEVMODE a5;
  a5.dmPaperSize = DMPAPER_A5;
  HDC dc = CreateDC("korvaline", kPdfDevice, pdf.c_str(), &a5);
  ASSERT_NE(dc, nullptr);
  EXPECT_NEAR(PaperWidthMm(dc), 148, 0.5);
  EXPECT_NEAR(PaperHeightMm(dc), 210, 0.5);
  DeleteDC(dc);
}

// The paper, orientation and margins set up in the print dialog are those
// of the printed page: its size, and the printable area that drawing starts
// at and is held inside, as a printer cannot print beyond it.
TEST_F(PrintTest, ThePageSetUpInTheDialogIsThePrintedPage) {
  if (!korv::testing::PdfToolsInstalled()) GTEST_SKIP() << "poppler's PDF tools are not installed";
  struct Case {
    const char* name;
    short paper;
    short orientation;
    // False leaves the margins to the dialog; the values in chosen are then not compared.
    bool margins;
    PageMargins chosen;
    double widthMm, heightMm;  // the paper as it lies
  } cases[] = {
      {"A4 as it opens", DMPAPER_A4, DMORIENT_PORTRAIT, false, {}, 210, 297},
      {"A4 landscape, 20 mm at the top", DMPAPER_A4, DMORIENT_LANDSCAPE, true, {5, 20, 5, 5}, 297, 210},
      {"A3 landscape", DMPAPER_A3, DMORIENT_LANDSCAPE, true, {10, 10, 10, 10}, 420, 297},
      {"A5 with wide margins", DMPAPER_A5, DMORIENT_PORTRAIT, true, {25, 30, 15, 12}, 148, 210},
      {"Letter", DMPAPER_LETTER, DMORIENT_PORTRAIT, true, {12.7, 12.7, 12.7, 12.7}, 215.9, 279.4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path pdf = dir_ / (std::string(c.name) + ".pdf");
    DEVMODE page = SetUpPage(c.paper, c.orientation, c.chosen);
    // SetUpPage is handed margins for every row, so the flag is set afterwards to let the first
    // row open with the dialog's own.
    page.marginsChosen = c.margins;
    ScriptPrintDialog(true, 0, pdf.string(), page);
    PRINTDLG pd;
    pd.Flags = PD_RETURNDC;
    ASSERT_TRUE(PrintDlg(&pd));
    HDC dc = pd.hDC;
    ASSERT_NE(dc, nullptr);
    const DEVMODE chosen = ModeOf(pd);
    EXPECT_EQ(chosen.dmOrientation, c.orientation);
    EXPECT_EQ(chosen.dmPaperSize, c.paper);
    ASSERT_TRUE(chosen.marginsChosen) << "the record holds the margins the dialog shows";
    if (c.margins) {
      EXPECT_NEAR(chosen.margins.top, c.chosen.top, 0.01);
    }
    // The page is measured against the record rather than the table, so the row without chosen
    // margins is checked too.
    const PageMargins m = chosen.margins;
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ASSERT_GT(StartDoc(dc, nullptr), 0);
    ASSERT_GT(StartPage(dc), 0);
    // A word at the printable area's corner, and a cross of lines drawn far
    // beyond it on every side.
    TextOut(dc, 0, 0, "Corner", 6);
    // A 25th of an inch is about 1 mm: 24 dots at 600 dpi. The strokes are thick enough to show up
    // in the measured ink.
    HPEN pen = CreatePen(PS_SOLID, dpi / 25, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    // Twenty inches are 508 mm, more than the longest side in the table, 420 mm, so the lines run
    // off the sheet both ways. Cut off at the printable area, their ends mark its four edges.
    const int far = 20 * dpi;
    MoveToEx(dc, -far, GetDeviceCaps(dc, VERTRES) / 2, nullptr);
    LineTo(dc, far, GetDeviceCaps(dc, VERTRES) / 2);
    MoveToEx(dc, GetDeviceCaps(dc, HORZRES) / 2, -far, nullptr);
    LineTo(dc, GetDeviceCaps(dc, HORZRES) / 2, far);
    // GDI wants a pen out of the device context before it is deleted, so the old one is put back
    // first.
    SelectObject(dc, old);
    DeleteObject(pen);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    Release(pd);

    const auto pages = korv::testing::ReadPdfPages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    const double pt = korv::testing::kPointsPerMm;
    EXPECT_NEAR(pages[0].width, c.widthMm * pt, 1.0);
    EXPECT_NEAR(pages[0].height, c.heightMm * pt, 1.0);
    const auto corner = korv::testing::WordsOf(pages[0], "Corner");
    ASSERT_EQ(corner.size(), 1u);
    EXPECT_GE(corner[0].box.left, m.left * pt - 0.5);
    EXPECT_GE(corner[0].box.top, m.top * pt - 0.5);
    EXPECT_LT(corner[0].box.top, m.top * pt + 3) << "the first line stands at the top margin";
    const auto ink = korv::testing::InkBoxOf(pdf, 1, 72);
    ASSERT_TRUE(ink);
    EXPECT_NEAR(ink->left, m.left * pt, 1.5);
    EXPECT_NEAR(ink->top, m.top * pt, 1.5);
    // Positions count from the sheet's left and top edges, so the right margin is taken off the
    // width. With 5 mm on A4 landscape that is (297 - 5) * 72 / 25.4 = 827.7 points.
    EXPECT_NEAR(ink->right, (c.widthMm - m.right) * pt, 1.5);
    EXPECT_NEAR(ink->bottom, (c.heightMm - m.bottom) * pt, 1.5);
  }
}

// The print dialog opens on the printer and page of its record, and what
// the user leaves there comes back in new blocks.
TEST_F(PrintTest, TheDialogOpensOnTheRecordsPrinterAndPage) {
  const std::string first = (dir_ / "first.pdf").string();
  PRINTDLG pd;
  pd.hDevMode = MakeDevMode(SetUpPage(DMPAPER_A3, DMORIENT_LANDSCAPE, {7, 20, 7, 7}));
  pd.hDevNames = MakeDevNames("korvaline", kPdfDevice, first);
  // No page is scripted here, so the A3 landscape sheet and its margins can only come from the
  // record.
  ScriptPrintDialog(true, 0, first);
  ASSERT_TRUE(PrintDlg(&pd));
  const DEVMODE kept = ModeOf(pd);
  EXPECT_EQ(kept.dmPaperSize, DMPAPER_A3);
  EXPECT_EQ(kept.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_NEAR(kept.margins.top, 20, 0.01);
  Release(pd);
}

// A job that cannot start or finish says why; one the user cancelled is no
// failure.
TEST_F(PrintTest, AFailedJobSaysWhy) {
  std::filesystem::create_directories(dir_ / "c");
  korv::testing::WriteFileBytes(dir_ / "drives.map", "C:=" + (dir_ / "c").string() + "\n");
  setenv("KORVALINE_WINDIR", dir_.path().c_str(), 1);
  // Only this last folder is absent, so StartDoc fails on the file and not on the device, whose
  // context is still created.
  const std::string missingFolder = (dir_ / "no-such-folder" / "job.pdf").string();
  struct Case {
    const char* name;
    std::string file;        // the device's PDF file
    const char* namedOutput; // the file StartDoc names, if any
    std::string text;
  } cases[] = {
      {"a PDF file in a folder that is not there", missingFolder, nullptr,
       "The file " + missingFolder + " could not be written."},
      {"an output file on no drive", (dir_ / "unused.pdf").string(), "Z:\\job.pdf",
       "The file Z:\\job.pdf could not be written."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HDC dc = CreateDC("korvaline", kPdfDevice, c.file.c_str(), nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_FALSE(PrintFailureOf(dc).failed()) << "nothing failed yet";
    DOCINFO info;
    info.lpszOutput = c.namedOutput;
    EXPECT_EQ(StartDoc(dc, &info), SP_ERROR);
    // The failure is read through the device context, so this has to come before DeleteDC.
    const PrintFailure failure = PrintFailureOf(dc);
    EXPECT_EQ(failure.fault, PrintFault::kFileNotWritten);
    EXPECT_EQ(PrintFailureText(failure), c.text);
    DeleteDC(dc);
  }
  unsetenv("KORVALINE_WINDIR");

  // Without a context there is nothing to ask for a reason, so NoPrinterFailure makes one from the
  // printer's name. An empty name and the PDF device's name both give the general sentence.
  EXPECT_EQ(CreateDC("korvaline", "Laser 9 on the shop floor", "", nullptr), nullptr);
  EXPECT_EQ(PrintFailureText(NoPrinterFailure("Laser 9 on the shop floor")),
            "The printer Laser 9 on the shop floor was not found.");
  EXPECT_EQ(PrintFailureText(NoPrinterFailure("")), "No printer was found.");
  EXPECT_EQ(PrintFailureText(NoPrinterFailure(kPdfDevice)), "No printer was found.");
  EXPECT_EQ(PrintFailureText({PrintFault::kPrinterRefused, "Laser 9", ""}),
            "The printer did not accept the print job.");
  EXPECT_EQ(PrintFailureText({}), "");

  HDC cancelled = CreateDC("korvaline", kPdfDevice, (dir_ / "cancelled.pdf").c_str(), nullptr);
  SetAbortProc(cancelled, CountingAbortProc);
  ASSERT_GT(StartDoc(cancelled, nullptr), 0);
  ASSERT_GT(StartPage(cancelled), 0);
  gCancelAt = true;
  for (int i = 0; i < 40; ++i) LineTo(cancelled, i, i);
  // The page is still open, but the cancelled job fails here either way. What matters is that the
  // error return is not recorded as a failure to show the user.
  EXPECT_EQ(EndDoc(cancelled), SP_ERROR);
  EXPECT_FALSE(PrintFailureOf(cancelled).failed()) << "a cancelled job is no failure";
  DeleteDC(cancelled);
}

// A printer's device context starts with the printer's own font, a fixed-
// pitch one, so text laid out with blanks lines up on paper; a font the
// program selects is the one it chose.
TEST_F(PrintTest, APrinterStartsWithAFixedPitchFont) {
  HDC printer = CreateDC("korvaline", kPdfDevice, (dir_ / "font.pdf").c_str(), nullptr);
  ASSERT_NE(printer, nullptr);
  SIZE narrow{}, wide{};
  ASSERT_TRUE(GetTextExtentPoint32(printer, "iiii", 4, &narrow));
  ASSERT_TRUE(GetTextExtentPoint32(printer, "WWWW", 4, &wide));
  // Four narrow and four wide letters take the same room only in a fixed-pitch font.
  EXPECT_EQ(narrow.cx, wide.cx);
  // Height in dots times 72 over the resolution gives points: 100 dots at 600 dpi would be 12.
  EXPECT_GT(narrow.cy * 72 / GetDeviceCaps(printer, LOGPIXELSY), 6) << "readable on paper";
  // This stock font is proportional, so the same two strings must now differ in width. Stock
  // objects need no deleting.
  SelectObject(printer, GetStockObject(ANSI_VAR_FONT));
  ASSERT_TRUE(GetTextExtentPoint32(printer, "iiii", 4, &narrow));
  ASSERT_TRUE(GetTextExtentPoint32(printer, "WWWW", 4, &wide));
  EXPECT_LT(narrow.cx, wide.cx);
  DeleteDC(printer);
}

TEST(GlobalMemoryTest, BlocksLockResizeAndFree) {
  // GHND asks for a movable block filled with zeros, which is why byte 15 reads 0 below.
  HGLOBAL block = GlobalAlloc(GHND, 16);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(block), 16u);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes[15], 0);
  bytes[0] = 42;
  EXPECT_EQ(GlobalReAlloc(block, 32, GHND), nullptr) << "a locked block does not move";
  // GlobalUnlock returns false once the lock count reaches zero, so false here means the block is
  // free to move.
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GlobalReAlloc(block, 32, GHND), block);
  // Resizing may move the block, so its address has to be fetched again. The old bytes are kept,
  // and the added bytes 16 to 31 are zero because GHND was passed again.
  bytes = static_cast<unsigned char*>(GlobalLock(block));
  EXPECT_EQ(bytes[0], 42);
  EXPECT_EQ(bytes[31], 0);
  GlobalUnlock(block);
  // GlobalFree returns null on success. The freed handle can then no longer be locked.
  EXPECT_EQ(GlobalFree(block), nullptr);
  EXPECT_EQ(GlobalLock(block), nullptr);
  EXPECT_EQ(GlobalAlloc(GHND, 0), nullptr);
  MEMORYSTATUS status;
  GlobalMemoryStatus(&status);
  EXPECT_GT(status.dwTotalPhys, 0u);
  EXPECT_LE(status.dwAvailPhys, status.dwTotalPhys);
}

}  // namespace
}  // namespace korv

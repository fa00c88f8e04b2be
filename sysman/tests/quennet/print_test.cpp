// Printing directory listings through the print dialog: the recorded lines
// with their print columns, and the PDF the printer setup chose, read back
// with the page, its printable area and the words' places on it.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>

#include "platform/clock/calendar.h"
#include "platform/forms/printer.h"
#include "platform/testing/pdf_pages.h"
#include "sysman/tests/quennet/sysman_fixture.h"

namespace korv {
namespace {

using PrintTest = testing::SysManFixture;
using testing::kPointsPerMm;
using testing::PageText;
using testing::PdfPage;
using testing::PdfToolsInstalled;
using testing::PdfWord;
using testing::ReadPdfPages;
using testing::TempDir;
using testing::WordsOf;
using testing::WordsOutside;
using testing::WriteFileBytes;

// The files get this fixed modification time so that their date column can be predicted. Expected
// texts convert it with the same LocalFromEpoch and GeneralDate calls, so they hold in whatever
// time zone the tests run.
constexpr std::int64_t kStamp = 1700000000;

// The content comes first and the time last, because writing the bytes would set the modification
// time to now.
void WriteDated(const std::filesystem::path& path, size_t size) {
  WriteFileBytes(path, std::string(size, 'x'));
  std::filesystem::last_write_time(
      path, std::chrono::file_clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{kStamp}}));
}

// A file line as printed: the name, the size from column 51, the date
// from column 60.
std::string FileLine(const std::string& name, const std::string& size) {
  // The size must come already right-aligned in six characters: 50 + 6 + 3 blanks puts the date at
  // column 60. The name may have at most 50 characters, since 50 - name.size() is unsigned and
  // would wrap for a longer one.
  return name + std::string(50 - name.size(), ' ') + size + "   " + GeneralDate(LocalFromEpoch(kStamp));
}

// COMP has files, NEST is empty, and GROUP and TAPE have files but get unticked, so one run shows
// a filled section, an empty one and two left out.
TEST_F(PrintTest, TheSelectedProductionDirectoryPrintsTheChosenSections) {
  const std::filesystem::path job = prod_ / "job1";
  for (const char* sub : {"COMP", "GROUP", "NEST", "TAPE"}) std::filesystem::create_directories(job / sub);
  // Neither this subdirectory nor the file .hidden written below appears in the expected lines.
  std::filesystem::create_directories(job / "COMP" / "sub");
  // With 56 + 4 = 60 characters the name runs past the size column, so it is expected on a line of
  // its own with its size on the line after it.
  const std::string longName = std::string(56, 'L') + ".cmp";
  WriteDated(job / "COMP" / "b.cmp", 1234);
  WriteDated(job / "COMP" / longName, 123456);
  WriteDated(job / "COMP" / ".hidden", 5);
  WriteDated(job / "GROUP" / "g.grp", 7);
  WriteDated(job / "TAPE" / "t.tap", 9);
  TempDir out;
  const auto pdf = out.path() / "listing.pdf";
  Start();
  driver_.Choose(form_->optProduction);
  driver_.Choose(form_->lstDirectory, 0);
  // The print form opens while cmdPrint is pressed, so its script has to be in place before that
  // press.
  driver_.ScriptForm("frmPrint", [&](Form& f) {
    auto& p = static_cast<FrmPrint&>(f);
    EXPECT_EQ(p.Caption(), "Print Directory Data");
    EXPECT_TRUE(p.optSelDir.Value());
    for (CheckBox* box : {&p.chkComp, &p.chkGroups, &p.chkNest, &p.chkTape}) {
      EXPECT_TRUE(box->Enabled());
      EXPECT_EQ(box->Value(), 1);
    }
    // Both boxes start ticked, as just checked, so a tick here turns them off and leaves
    // Components and Nests.
    driver_.Tick(p.chkGroups);
    driver_.Tick(p.chkTape);
    // The dialog's answer is queued before Setup opens it, and Setup comes before OK so that the
    // listing goes to the PDF.
    ScriptPrintDialog(true, 0, pdf.string());
    driver_.Press(p.cmdSetup);
    driver_.Press(p.cmdOk);
  });
  driver_.Press(form_->cmdPrint);
  // The recorded lines are checked before the PDF, so the listing's text is tested even where the
  // PDF tools are not installed.
  ASSERT_EQ(Printer().Pages().size(), 1u);
  EXPECT_EQ(Printer().Pages()[0], (std::vector<std::string>{
                                      "Korvaline for Windows by Orvane.           Date 13/12/2026",
                                      "",
                                      "Production Data",
                                      "",
                                      "job1 directory",
                                      "",
                                      "Components",
                                      "",
                                      FileLine("b.cmp", "  1234"),
                                      longName,
                                      FileLine("", "123456"),
                                      "",
                                      "Nests",
                                      "",
                                      "<No files>",
                                      "",
                                  }));
  // That the file exists can be checked without the tools, so it is asserted ahead of the skip.
  ASSERT_TRUE(std::filesystem::exists(pdf));
  if (!PdfToolsInstalled()) GTEST_SKIP() << "poppler's PDF tools are not installed";
  const auto pages = ReadPdfPages(pdf);
  ASSERT_EQ(pages.size(), 1u);
  // The words of a line are compared with single blanks between them: the heading's wide gap
  // before "Date" and the padding between "b.cmp" and "1234" each count as one.
  const std::string text = PageText(pages[0]);
  // The extractor may join "fi" into one ligature, so "<No files>" is
  // looked for by its beginning.
  for (const char* expected : {"Korvaline for Windows by Orvane. Date 13/12/2026", "Production Data",
                               "job1 directory", "Components", "b.cmp 1234", "123456", "Nests", "<No "}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
  EXPECT_EQ(text.find("Groups"), std::string::npos) << text;
  EXPECT_EQ(text.find("Tapes"), std::string::npos) << text;
  driver_.Press(form_->cmdClose);
}

// The page the user sets up in Setup... is the page printed: its paper,
// orientation and margins; the listing stays inside its printable area, and
// each column starts at one place on the page, the sizes ending at one.
TEST_F(PrintTest, SetupChoosesThePaperOrientationAndMarginsOfTheListing) {
  // The sizes run from one digit to seven, so the columns are tried with a short size, one that
  // fills its six places and one that is wider than them.
  const std::filesystem::path job = prod_ / "job1";
  std::filesystem::create_directories(job / "NEST");
  std::filesystem::create_directories(job / "COMP");
  const std::string longName = std::string(56, 'L') + ".cmp";
  WriteDated(job / "COMP" / "a.cmp", 7);
  WriteDated(job / "COMP" / "b.cmp", 1234);
  WriteDated(job / "COMP" / "wide-name.cmp", 123456);
  WriteDated(job / "COMP" / longName, 99);
  WriteDated(job / "NEST" / "n1.nst", 1000000);
  TempDir out;
  // In both cases the top margin differs from the other three, so a heading placed by the wrong
  // margin would miss its check by far more than the tolerance.
  struct Case {
    const char* name;
    short paper;
    short orientation;
    PageMargins margins;
    double widthMm, heightMm;
  } cases[] = {
      {"A4 landscape, top margin 20 mm", DMPAPER_A4, DMORIENT_LANDSCAPE, {10, 20, 10, 10}, 297, 210},
      {"A5 landscape", DMPAPER_A5, DMORIENT_LANDSCAPE, {8, 12, 8, 8}, 210, 148},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pdf = out.path() / (std::string(c.name) + ".pdf");
    // Each case opens and closes its own main window, so the second one sets up its page afresh.
    Start();
    driver_.Choose(form_->optProduction);
    driver_.Choose(form_->lstDirectory, 0);
    driver_.ScriptForm("frmPrint", [&](Form& f) {
      auto& p = static_cast<FrmPrint&>(f);
      ScriptPrintDialog(true, 0, pdf.string(), SetUpPage(c.paper, c.orientation, c.margins));
      driver_.Press(p.cmdSetup);
      driver_.Press(p.cmdOk);
    });
    driver_.Press(form_->cmdPrint);
    driver_.Press(form_->cmdClose);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    if (!PdfToolsInstalled()) GTEST_SKIP() << "poppler's PDF tools are not installed";
    const auto pages = ReadPdfPages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    const PdfPage& on = pages[0];
    // PDF sizes are in points, 72 to the inch: 297 mm is about 841.9 points. Landscape shows in
    // the width being the longer side.
    EXPECT_NEAR(on.width, c.widthMm * kPointsPerMm, 1.0);
    EXPECT_NEAR(on.height, c.heightMm * kPointsPerMm, 1.0);
    // Each stray word is reported as a failure of its own, so one run names them all.
    for (const PdfWord& w : WordsOutside(on, c.margins)) {
      ADD_FAILURE() << "\"" << w.text << "\" leaves the printable area";
    }
    const auto heading = WordsOf(on, "Korvaline");
    ASSERT_EQ(heading.size(), 1u);
    EXPECT_NEAR(heading[0].box.top, c.margins.top * kPointsPerMm, 3.0) << "the first line stands at the top margin";
    // Names from the line's start, sizes ending at one place (right-aligned
    // in blanks), dates from one place.
    std::vector<PdfWord> names, sizes, dates;
    // The count is asserted before element 0 is read, so a missing name stops the test instead of
    // reading an empty vector. The long name is not in this list.
    for (const char* name : {"a.cmp", "b.cmp", "wide-name.cmp", "n1.nst"}) {
      ASSERT_EQ(WordsOf(on, name).size(), 1u) << name;
      names.push_back(WordsOf(on, name)[0]);
    }
    // The size 1000000 is left out: with seven digits it runs one place past the column's end, so
    // its right edge differs from the others.
    for (const char* size : {"7", "1234", "123456", "99"}) {
      ASSERT_EQ(WordsOf(on, size).size(), 1u) << size;
      sizes.push_back(WordsOf(on, size)[0]);
    }
    const std::string date = GeneralDate(LocalFromEpoch(kStamp));
    // The date text has a blank before its time and would be split into several words on the page,
    // so just the part before the first blank is looked for.
    const std::string day = date.substr(0, date.find(' '));
    dates = WordsOf(on, day);
    // Five files give five dates, including the one beside the wide size and the one on the long
    // name's second line.
    ASSERT_EQ(dates.size(), 5u);
    for (const PdfWord& w : names) EXPECT_NEAR(w.box.left, c.margins.left * kPointsPerMm, 0.5) << w.text;
    for (const PdfWord& w : sizes) EXPECT_NEAR(w.box.right, sizes[0].box.right, 0.5) << w.text;
    for (const PdfWord& w : dates) EXPECT_NEAR(w.box.left, dates[0].box.left, 0.5);
    EXPECT_GT(dates[0].box.left, sizes[0].box.right);
  }
}

// The directory b2 stays without files, so that an empty directory is seen to get its page too.
TEST_F(PrintTest, AllDirectoriesPrintAPageEach) {
  for (const char* name : {"a1", "b2", "c3"}) std::filesystem::create_directories(design_ / name / "GEOMETRY");
  WriteDated(design_ / "a1" / "GEOMETRY" / "x.des", 10);
  WriteDated(design_ / "c3" / "GEOMETRY" / "y.des", 1000000);
  TempDir out;
  Start();
  // Entry 1 is selected here, yet three pages are expected, because optAllDir chosen in the form
  // overrides the selection.
  driver_.Choose(form_->lstDirectory, 1);
  driver_.ScriptForm("frmPrint", [&](Form& f) {
    auto& p = static_cast<FrmPrint&>(f);
    // The section boxes go with production data. In this design listing they are off and cannot be
    // ticked.
    for (CheckBox* box : {&p.chkComp, &p.chkGroups, &p.chkNest, &p.chkTape}) {
      EXPECT_FALSE(box->Enabled());
      EXPECT_EQ(box->Value(), 0);
    }
    driver_.Choose(p.optAllDir);
    ScriptPrintDialog(true, 0, (out.path() / "all.pdf").string());
    driver_.Press(p.cmdSetup);
    driver_.Press(p.cmdOk);
  });
  driver_.Press(form_->cmdPrint);
  const auto& pages = Printer().Pages();
  ASSERT_EQ(pages.size(), 3u);
  const char* names[] = {"a1", "b2", "c3"};
  for (size_t i = 0; i < 3; ++i) {
    // The length is asserted first because the checks below index lines up to 8.
    ASSERT_GE(pages[i].size(), 10u);
    EXPECT_EQ(pages[i][0], "Korvaline for Windows by Orvane.           Date 13/12/2026");
    EXPECT_EQ(pages[i][2], "Design Data");
    EXPECT_EQ(pages[i][4], std::string(names[i]) + " directory");
    EXPECT_EQ(pages[i][6], "Designs");
  }
  EXPECT_EQ(pages[0][8], FileLine("x.des", "    10"));
  EXPECT_EQ(pages[1][8], "<No files>");
  // The seventh digit takes one of the three blanks after the size: 50 + 7 + 2 = 59, so the date
  // still starts at column 60.
  EXPECT_EQ(pages[2][8], "y.des" + std::string(45, ' ') + "1000000  " + GeneralDate(LocalFromEpoch(kStamp)))
      << "a size of a million bytes or more is printed whole";
  EXPECT_TRUE(std::filesystem::exists(out.path() / "all.pdf"));
  driver_.Press(form_->cmdClose);
}

// A listing that cannot be printed says why and where to choose another
// printer or a file: with no printer on the desktop and none chosen, with
// a printer that is gone, and with a PDF file that cannot be written.
TEST_F(PrintTest, AListingThatCannotBePrintedSaysWhyAndWhatToDo) {
  std::filesystem::create_directories(design_ / "a1" / "GEOMETRY");
  TempDir out;
  // No printing system answers here, so the desktop has no printer.
  const char* server = std::getenv("CUPS_SERVER");
  // The text is copied because a later setenv may invalidate the pointer from getenv. The pointer
  // itself is afterwards just compared with null, to tell an unset variable from an empty one.
  const std::string keptServer = server != nullptr ? server : "";
  setenv("CUPS_SERVER", (out.path() / "no-print-server").c_str(), 1);
  const std::string unwritable = (out.path() / "no-such-folder" / "listing.pdf").string();
  struct Case {
    const char* name;
    // This step runs in the open print form just before OK, and it is the one thing that differs
    // between the cases.
    std::function<void(FrmPrint&)> setup;
    std::string why;
  } cases[] = {
      {"no printer chosen or installed", [](FrmPrint&) {}, "No printer was found."},
      {"a printer that is gone",
       [](FrmPrint&) { Printer().UseDevice("Laser 9", ""); }, "The printer Laser 9 was not found."},
      {"a PDF file in a folder that is not there",
       [&](FrmPrint& p) {
         ScriptPrintDialog(true, 0, unwritable);
         driver_.Press(p.cmdSetup);
       },
       "The file " + unwritable + " could not be written."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Shown boxes add up over the cases, so each case compares with the count it began with and
    // expects exactly one more.
    const std::size_t before = ShownMessageBoxes().size();
    Start();
    driver_.Choose(form_->lstDirectory, 0);
    ScriptMessageBoxAnswer(kAnswerOk);
    driver_.ScriptForm("frmPrint", [&](Form& f) {
      auto& p = static_cast<FrmPrint&>(f);
      c.setup(p);
      driver_.Press(p.cmdOk);
    });
    driver_.Press(form_->cmdPrint);
    const auto shown = ShownMessageBoxes();
    ASSERT_EQ(shown.size(), before + 1);
    EXPECT_EQ(shown.back().text, c.why + "\nChoose a printer or a PDF file in Setup... and print again.");
    EXPECT_EQ(shown.back().caption, "Korvaline System Manager");
    // The pointer has to be back to normal after a failed listing as well.
    EXPECT_EQ(ScreenMousePointer(), kPointerDefault);
    driver_.Press(form_->cmdClose);
    // The printer object outlives the case, so the chosen device is cleared; otherwise "Laser 9"
    // would still be set when the next case starts.
    Printer().UseDevice("", "");
  }
  // The environment belongs to the whole test process, so later tests need it as it was: the old
  // value if there was one, otherwise no variable.
  if (server != nullptr) {
    setenv("CUPS_SERVER", keptServer.c_str(), 1);
  } else {
    unsetenv("CUPS_SERVER");
  }
}

}  // namespace
}  // namespace korv

// Printing directory listings through the print dialog: the recorded lines
// with their print columns, and the PDF the printer setup chose, read back
// as text.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/clock/calendar.h"
#include "platform/forms/printer.h"
#include "platform/process/process.h"
#include "sysman/tests/quennet/sysman_fixture.h"

namespace korv {
namespace {

using PrintTest = testing::SysManFixture;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

constexpr std::int64_t kStamp = 1700000000;

void WriteDated(const std::filesystem::path& path, size_t size) {
  WriteFileBytes(path, std::string(size, 'x'));
  std::filesystem::last_write_time(
      path, std::chrono::file_clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{kStamp}}));
}

// A file line as printed: the name, the size from column 51, the date
// from column 60.
std::string FileLine(const std::string& name, const std::string& size) {
  return name + std::string(50 - name.size(), ' ') + size + "   " + GeneralDate(LocalFromEpoch(kStamp));
}

TEST_F(PrintTest, TheSelectedProductionDirectoryPrintsTheChosenSections) {
  const std::filesystem::path job = prod_ / "job1";
  for (const char* sub : {"COMP", "GROUP", "NEST", "TAPE"}) std::filesystem::create_directories(job / sub);
  std::filesystem::create_directories(job / "COMP" / "sub");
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
  driver_.ScriptForm("frmPrint", [&](Form& f) {
    auto& p = static_cast<FrmPrint&>(f);
    EXPECT_EQ(p.Caption(), "Print Directory Data");
    EXPECT_TRUE(p.optSelDir.Value());
    for (CheckBox* box : {&p.chkComp, &p.chkGroups, &p.chkNest, &p.chkTape}) {
      EXPECT_TRUE(box->Enabled());
      EXPECT_EQ(box->Value(), 1);
    }
    driver_.Tick(p.chkGroups);
    driver_.Tick(p.chkTape);
    ScriptPrintDialog(true, 0, pdf.string());
    driver_.Press(p.cmdSetup);
    driver_.Press(p.cmdOk);
  });
  driver_.Press(form_->cmdPrint);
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
  ASSERT_TRUE(std::filesystem::exists(pdf));
  const std::filesystem::path tool = "/usr/bin/pdftotext";
  if (!std::filesystem::exists(tool)) GTEST_SKIP() << "pdftotext is not installed";
  auto child = StartProgram(tool, {"-layout", pdf.string(), (out.path() / "listing.txt").string()});
  ASSERT_TRUE(child);
  WaitForProgram(*child, 60000, true);
  // The extractor may join "fi" into one ligature, so "<No files>" is
  // looked for by its beginning.
  const std::string text = ReadFileBytes(out.path() / "listing.txt");
  for (const char* expected : {"Korvaline for Windows by Orvane.", "Date 13/12/2026", "Production Data",
                               "job1 directory", "Components", "Nests", "<No ", "123456"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
  const size_t line = text.find("b.cmp");
  ASSERT_NE(line, std::string::npos) << text;
  EXPECT_NE(text.substr(line, text.find('\n', line) - line).find("1234"), std::string::npos) << text;
  EXPECT_EQ(text.find("Groups"), std::string::npos) << text;
  EXPECT_EQ(text.find("Tapes"), std::string::npos) << text;
  driver_.Press(form_->cmdClose);
}

TEST_F(PrintTest, AllDirectoriesPrintAPageEach) {
  for (const char* name : {"a1", "b2", "c3"}) std::filesystem::create_directories(design_ / name / "GEOMETRY");
  WriteDated(design_ / "a1" / "GEOMETRY" / "x.des", 10);
  WriteDated(design_ / "c3" / "GEOMETRY" / "y.des", 1000000);
  TempDir out;
  Start();
  driver_.Choose(form_->lstDirectory, 1);
  driver_.ScriptForm("frmPrint", [&](Form& f) {
    auto& p = static_cast<FrmPrint&>(f);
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
    ASSERT_GE(pages[i].size(), 10u);
    EXPECT_EQ(pages[i][0], "Korvaline for Windows by Orvane.           Date 13/12/2026");
    EXPECT_EQ(pages[i][2], "Design Data");
    EXPECT_EQ(pages[i][4], std::string(names[i]) + " directory");
    EXPECT_EQ(pages[i][6], "Designs");
  }
  EXPECT_EQ(pages[0][8], FileLine("x.des", "    10"));
  EXPECT_EQ(pages[1][8], "<No files>");
  EXPECT_EQ(pages[2][8], "y.des" + std::string(45, ' ') + "1000000  " + GeneralDate(LocalFromEpoch(kStamp)))
      << "a size of a million bytes or more is printed whole";
  EXPECT_TRUE(std::filesystem::exists(out.path() / "all.pdf"));
  driver_.Press(form_->cmdClose);
}

TEST_F(PrintTest, AJobThePrinterRefusesIsReported) {
  std::filesystem::create_directories(design_ / "a1" / "GEOMETRY");
  Start();
  driver_.Choose(form_->lstDirectory, 0);
  Printer().UseDevice("no such printer", "");
  ScriptMessageBoxAnswer(kAnswerOk);
  driver_.ScriptForm("frmPrint", [&](Form& f) { driver_.Press(static_cast<FrmPrint&>(f).cmdOk); });
  driver_.Press(form_->cmdPrint);
  ASSERT_EQ(ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(ShownMessageBoxes()[0].text, "The printer did not accept the print job.");
  EXPECT_EQ(ShownMessageBoxes()[0].caption, "Korvaline System Manager");
  EXPECT_EQ(ScreenMousePointer(), kPointerDefault);
  driver_.Press(form_->cmdClose);
}

}  // namespace
}  // namespace korv

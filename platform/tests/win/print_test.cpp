#include "platform/win/print.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <utility>
#include <regex>
#include <string>

#include "platform/testing/test_files.h"
#include "platform/win/gdi.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace korv {
namespace {

int gAbortCalls = 0;
bool gCancelAt = false;

int CountingAbortProc(HDC, int) {
  ++gAbortCalls;
  // Like the programs' abort procedure: let waiting messages run.
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return gCancelAt ? 0 : 1;
}

int CountPages(const std::string& pdf) {
  std::regex page("/Type\\s*/Page[^s]");
  return static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

// The drawing commands of the first page: its content stream, inflated.
std::string FirstPageContent(const std::string& pdf) {
  std::size_t start = pdf.find("stream\n");
  std::size_t end = pdf.find("endstream", start);
  if (start == std::string::npos || end == std::string::npos) return {};
  start += 7;
  QByteArray packed;
  const std::uint32_t hint = 1u << 20;  // big-endian size hint the inflater wants first
  packed.append(static_cast<char>(hint >> 24)).append(static_cast<char>((hint >> 16) & 0xFF));
  packed.append(static_cast<char>((hint >> 8) & 0xFF)).append(static_cast<char>(hint & 0xFF));
  packed.append(pdf.data() + start, static_cast<qsizetype>(end - start));
  return qUncompress(packed).toStdString();
}

class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gAbortCalls = 0;
    gCancelAt = false;
    BeginUiScript();
  }
  void TearDown() override {
    EXPECT_EQ(UnusedScriptEntries(), 0);
    EndUiScript();
  }
  std::string DeviceName(const PRINTDLG& pd, std::string* output) {
    DeviceNames names = ReadDevNames(pd.hDevNames);
    *output = std::move(names.output);
    return names.device;
  }
  korv::testing::TempDir dir_;
};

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
      DeleteDC(pd.hDC);
      GlobalFree(pd.hDevMode);
      GlobalFree(pd.hDevNames);
    } else {
      EXPECT_EQ(pd.hDC, nullptr);
    }
  }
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
  EXPECT_NEAR(dotsWide / dpi * 25.4, mmWide, 1.0);
  EXPECT_LT(mmWide, GetDeviceCaps(dc, VERTSIZE)) << "portrait";
  EXPECT_GT(mmWide, 150);
  EXPECT_LE(mmWide, 210);

  SetAbortProc(dc, CountingAbortProc);
  DOCINFO info;
  info.lpszDocName = "Design - PART1";
  ASSERT_GT(StartDoc(dc, &info), 0);
  int hundredMm = static_cast<int>(std::lround(100.0 * dpi / 25.4));
  for (int page = 0; page < 2; ++page) {
    ASSERT_GT(StartPage(dc), 0);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, hundredMm, 0);
    Rectangle(dc, 0, 0, hundredMm, hundredMm / 2);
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
  EXPECT_NE(pdf.find("/MediaBox [0 0 595"), std::string::npos) << "A4 in points";
  // The 100 mm line is 283.46 points long on paper: device dots times the
  // page's scale.
  std::string content = FirstPageContent(pdf);
  std::smatch scale, line;
  ASSERT_TRUE(std::regex_search(content, scale, std::regex("([-0-9.]+) 0 0 ([-0-9.]+) ([-0-9.]+) ([-0-9.]+) cm")))
      << content.substr(0, 200);
  ASSERT_TRUE(std::regex_search(content, line, std::regex("0 0 m\\s+([0-9.]+) 0 l")));
  double points = std::stod(line[1]) * std::stod(scale[1]);
  EXPECT_NEAR(points, 100.0 / 25.4 * 72.0, 0.5);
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
  for (int i = 0; i < 40; ++i) LineTo(dc, i * 10, i * 10);
  int calls = gAbortCalls;
  EXPECT_EQ(EndPage(dc), SP_ERROR);
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  EXPECT_EQ(gAbortCalls, calls) << "an abandoned job does not ask again";
  DeleteDC(dc);
  EXPECT_FALSE(std::filesystem::exists(path));
}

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

TEST_F(PrintTest, AnOutputFileNamedByTheProgramIsAWindowsPath) {
  std::filesystem::create_directories(dir_ / "c/OUT");
  korv::testing::WriteFileBytes(dir_ / "drives.map", "C:=" + (dir_ / "c").string() + "\n");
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
  EXPECT_EQ(CreateDC("korvaline", kPdfDevice, "", nullptr), nullptr);
}

TEST(GlobalMemoryTest, BlocksLockResizeAndFree) {
  HGLOBAL block = GlobalAlloc(GHND, 16);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(block), 16u);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes[15], 0);
  bytes[0] = 42;
  EXPECT_EQ(GlobalReAlloc(block, 32, GHND), nullptr) << "a locked block does not move";
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GlobalReAlloc(block, 32, GHND), block);
  bytes = static_cast<unsigned char*>(GlobalLock(block));
  EXPECT_EQ(bytes[0], 42);
  EXPECT_EQ(bytes[31], 0);
  GlobalUnlock(block);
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

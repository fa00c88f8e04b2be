// The nesting program's start-up: the menu bar as the configuration asks,
// the title without a nest, a nest named on the command line read from the
// configured data tree, and what the settings keep at exit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nest/model/nest_model.h"
#include "nest/path/moves.h"
#include "nest/shell/nest_path.h"
#include "nest/tests/shell/test_nest.h"
#include "nest/tests/shell/nest_fixture.h"
#include "platform/win/menu.h"

namespace korv::testing {
namespace {

std::string PopupText(HMENU bar, int position) {
  char text[64] = {};
  GetMenuString(bar, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
  return text;
}

struct Read {
  std::string drive, directory, name;
};

class NestStartupTest : public NestProgramTest {
 protected:
  // A stand-in reader: records what it was asked for and gives a plate.
  void RecordReads(int result) {
    services_ = [this, result](NestServices& work) {
      work.readNestFile = [this, result](HWND, DesignDatabase& document, Element* header) {
        reads_.push_back({header->drive, header->directory, header->name});
        header->nest.size[0] = 3000;
        header->nest.size[1] = 1500;
        BuildPlateOutline(document);
        return result;
      };
    };
  }
  std::vector<Read> reads_;
};

TEST_F(NestStartupTest, BareStartHasNoNestAndTenPopups) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(Title(), "Nest - <UNTITLED> ");
  EXPECT_EQ(OpenNestHeader(), nullptr);
  HMENU bar = GetMenu(shell_.mainWindow);
  ASSERT_EQ(GetMenuItemCount(bar), 10);
  EXPECT_EQ(PopupText(bar, 9), "&Help");
  for (int position = 0; position < 10; ++position) {
    const bool gray = (GetMenuState(bar, static_cast<UINT>(position), MF_BYPOSITION) & MF_GRAYED) != 0;
    EXPECT_EQ(gray, position >= 1 && position <= 7) << position;
  }
  EXPECT_NE(GetMenuState(bar, 1560, MF_BYCOMMAND), static_cast<UINT>(-1));
}

TEST_F(NestStartupTest, DebugAddsItsPopupAndSkeletonCuttingOffTakesAwayItsEntry) {
  install_.SetSystem("Debug", "1");
  install_.SetSystem("SkeletonCutting", "0");
  ASSERT_TRUE(Start());
  HMENU bar = GetMenu(shell_.mainWindow);
  ASSERT_EQ(GetMenuItemCount(bar), 11);
  EXPECT_EQ(PopupText(bar, 9), "&Debug");
  EXPECT_EQ(GetMenuState(bar, 1560, MF_BYCOMMAND), static_cast<UINT>(-1));
}

TEST_F(NestStartupTest, ACommandLineNestIsReadFromTheConfiguredTree) {
  struct Case {
    const char* commandLine;
    bool read;
    Read expected;
  };
  const Case cases[] = {
      {"C:\\NEST\\USER\\PROD\\JOB1\\NEST\\PLATE1.NST", true, {"c:", "job1", "plate1.nst"}},
      // Whatever stands before \prod\ is dropped: the configured root holds it.
      {"d:\\archive\\prod\\job1\\nest\\plate1.nst", true, {"d:", "job1", "plate1.nst"}},
      {"c:\\nests\\plate1.nst", false, {}},
      {"c:\\nest\\user\\prod\\job1\\plate1.nst", false, {}},
      {"c:\\nest\\user\\prod\\job1\\nest\\plate1.des", false, {}},
      {"c:\\x\\prod\\job1\\nest\\..\\..\\..\\system\\nest.ini.nst", false, {}},
      {"c:\\x\\prod\\..\\nest\\plate1.nst", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    reads_.clear();
    RecordReads(1);
    ASSERT_TRUE(Start(c.commandLine));
    ASSERT_EQ(reads_.size(), c.read ? 1u : 0u);
    if (c.read) {
      EXPECT_EQ(reads_[0].drive, c.expected.drive);
      EXPECT_EQ(reads_[0].directory, c.expected.directory);
      EXPECT_EQ(reads_[0].name, c.expected.name);
      ASSERT_NE(OpenNestHeader(), nullptr);
      EXPECT_EQ(CurrentDocument().modified, 0);
      EXPECT_EQ(ProgramConfiguration().user.RecentNestFiles[0].substr(0, 2), c.expected.drive);
    } else {
      EXPECT_EQ(OpenNestHeader(), nullptr);
    }
    Stop();
    EndUiScript();
  }
}

TEST_F(NestStartupTest, TheCommandLineProductionDirectoryIsKeptAtExit) {
  WriteFileBytes(install_.driveC() / "nest" / "network" / "user1" / "nestuser.ini",
                 "[Korvaline]\r\nCurrentProdDrive=d:\r\nCurrentProdDir=root\r\n");
  RecordReads(1);
  ASSERT_TRUE(Start("C:\\NEST\\USER\\PROD\\JOB1\\NEST\\PLATE1.NST"));
  EXPECT_EQ(Title(), "Nest - c:job1\\plate1.nst  - Plate 3000 x 1500 - MS Mild steel, 10mm, OXY");
  Stop();
  const std::string settings = install_.UserSettingsText();
  EXPECT_NE(settings.find("CurrentProdDrive=c:"), std::string::npos) << settings;
  EXPECT_NE(settings.find("CurrentProdDir=job1"), std::string::npos) << settings;
}

TEST_F(NestStartupTest, ANestThatCannotBeReadIsReleased) {
  // Nothing of a half-read nest stays to be saved over its file.
  RecordReads(0);
  ASSERT_TRUE(Start("c:\\nest\\user\\prod\\job1\\nest\\plate1.nst"));
  EXPECT_EQ(reads_.size(), 1u);
  EXPECT_EQ(OpenNestHeader(), nullptr);
  EXPECT_EQ(CurrentDocument().first, nullptr);
  EXPECT_EQ(Title(), "Nest - <UNTITLED> ");
}

// Through the real nest file: a nest saved by one run is read by the next
// from its command line; its part whose file is gone asks the Load
// Component Error question, and Ignore leaves that part out.
TEST_F(NestStartupTest, ASavedNestIsReadBackWithItsMissingPartLeftOut) {
  ASSERT_TRUE(Start());
  Element* header = MakeTestNest(CurrentDocument(), "plate2.nst");
  CreateStopMarkerElement(CurrentDocument(), {700, 800}, 4);
  Command(1150);
  EXPECT_EQ(CurrentDocument().modified, 0);
  (void)header;
  Stop();
  EndUiScript();

  std::string asked;
  // Scripted once the second run's script has begun, before it reads.
  services_ = [&](NestServices&) {
    ScriptDialog("LOADCOMPERR", [&](HWND dialog) {
      asked = GetDlgItemTextBytes(dialog, 810);
      PressDialogButton(dialog, 800);
    });
  };
  ASSERT_TRUE(Start("c:\\nest\\user\\prod\\job1\\nest\\plate2.nst"));
  EXPECT_EQ(asked, "Can't open file\nc:\\nest\\user\\prod\\job1\\comp\\part.cmp");
  Element* read = OpenNestHeader();
  ASSERT_NE(read, nullptr);
  int parts = 0;
  int stops = 0;
  for (const Element* e = read->nest.first; e != nullptr; e = e->next) {
    parts += e->kind == kNestElemKind;
    stops += e->kind == kStopKind;
  }
  EXPECT_EQ(parts, 0);
  EXPECT_EQ(stops, 1);
  EXPECT_DOUBLE_EQ(read->nest.size[0], 3000);
  EXPECT_EQ(Title(), "Nest - c:job1\\plate2.nst  - Plate 3000 x 1500 - MS Mild steel, 10mm, OXY");
}

TEST(SplitNestPathTest, DirectoryAndNameMustBeOnePlainNameEach) {
  struct Case {
    const char* path;
    int result;
    const char* directory;
    const char* name;
  };
  const std::string longName(51, 'a');
  const std::string longPath = "c:\\prod\\job1\\nest\\" + longName;
  const Case cases[] = {
      {"c:\\nest\\user\\prod\\job1\\nest\\plate1.nst", 1, "job1", "plate1.nst"},
      {"e:\\prod\\j\\nest\\p.nst", 1, "j", "p.nst"},
      {"c:\\prod\\\\nest\\p.nst", 0, "", ""},
      {"c:\\prod\\a\\b\\nest\\p.nst", 0, "", ""},
      {"c:\\prod\\job1\\nest\\sub\\p.nst", 0, "", ""},
      {longPath.c_str(), 0, "", ""},
      {"c:\\nest\\job1\\prod\\p.nst", 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string drive = "x", directory = "x", name = "x";
    EXPECT_EQ(SplitNestPath(c.path, drive, directory, name), c.result);
    if (c.result == 1) {
      EXPECT_EQ(directory, c.directory);
      EXPECT_EQ(name, c.name);
    } else {
      EXPECT_EQ(drive + directory + name, "xxx");  // untouched
    }
  }
  EXPECT_EQ(NestCommandLineFile(std::string(260, 'a') + ".nst"), "");
  EXPECT_EQ(NestCommandLineFile("C:\\A.NST"), "c:\\a.nst");
  EXPECT_EQ(NestCommandLineFile("c:\\a.nstx"), "c:\\a.nstx");
  EXPECT_EQ(NestCommandLineFile(""), "");
}

}  // namespace
}  // namespace korv::testing

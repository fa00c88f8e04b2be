// The nesting program's start-up: the menu bar as the configuration asks,
// the title without a nest, a nest named on the command line read through
// the nest file reader from the configured data tree, and what the
// settings file keeps at exit.
#include <gtest/gtest.h>
#include <signal.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/tests/support/shell_checks.h"
#include "nest/model/nest_model.h"
#include "nest/path/moves.h"
#include "nest/shell/nest_path.h"
#include "nest/tests/shell/test_nest.h"
#include "nest/tests/shell/nest_fixture.h"
#include "platform/fs/shared_open.h"
#include "platform/process/process.h"
#include "platform/text/ansi_case.h"
#include "platform/win/menu.h"
#include "platform/win/text_fit.h"
#include "platform/testing/program_activity.h"
#include "platform/testing/started_program.h"

namespace korv::testing {
namespace {

namespace fs = std::filesystem;

std::string PopupText(HMENU bar, int position) {
  char text[64] = {};
  GetMenuString(bar, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
  return text;
}

class NestStartupTest : public NestProgramTest {
 protected:
  // A nest of a bare plate written by the program's own Save, as
  // c:job1\<name>; the bytes of its file.
  std::string SavePlate(const char* name, double x, double y) {
    EXPECT_TRUE(Start());
    DesignDatabase& document = CurrentDocument();
    Element* header = CreateNestHeader(document);
    header->drive = "c:";
    header->directory = "job1";
    header->name = name;
    header->nest.size[0] = x;
    header->nest.size[1] = y;
    BuildPlateOutline(document);
    document.modified = 1;
    Command(1150);
    EXPECT_EQ(document.modified, 0);
    Stop();
    EndUiScript();
    return ReadFileBytes(NestFile(install_.driveC(), "job1", name));
  }
  // Where the nest file of a production directory lies on a drive's folder.
  static fs::path NestFile(const fs::path& drive, const std::string& directory, const std::string& name) {
    return drive / "nest" / "user" / "prod" / directory / "nest" / UpperAscii(name);
  }
  static void Place(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    WriteFileBytes(file, bytes);
  }
  // The user settings start elsewhere, so what the exit writes shows.
  void UserSettingsElsewhere() {
    WriteFileBytes(install_.driveC() / "nest" / "network" / "user1" / "nestuser.ini",
                   "[Korvaline]\r\nCurrentProdDrive=e:\r\nCurrentProdDir=root\r\n");
  }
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

TEST_F(NestStartupTest, EveryCommandsNameFitsTheStatusWindow) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(StatusTextsThatDoNotFit(shell_.mainWindow), "");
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

// Nest files lie where a command line could mistake them for its nest; only
// the one below the configured root of the named drive and production
// directory is read, and the drive and directory it names are what the
// settings file holds after the exit. A command line that names no nest
// of a production directory is ignored without a word (an unscripted
// message box fails the test).
TEST_F(NestStartupTest, ACommandLineNestIsReadFromTheConfiguredTreeAndItsPlaceKeptAtExit) {
  const std::string plate = SavePlate("plate1.nst", 3000, 1500);
  const std::string other = SavePlate("other.nst", 2000, 1000);
  const fs::path driveD = install_.driveC().parent_path() / "d";
  WriteFileBytes(install_.windowsDir() / "drives.map",
                 "C:=" + install_.driveC().string() + "\r\nD:=" + driveD.string() + "\r\n");
  Place(NestFile(driveD, "job1", "plate1.nst"), plate);
  Place(driveD / "nest" / "user" / "prod" / "job1" / "material.dat",
        ReadFileBytes(install_.prodFolder("job1") / "material.dat"));
  Place(driveD / "archive" / "prod" / "job1" / "nest" / "PLATE1.NST", other);
  Place(install_.driveC() / "nests" / "PLATE1.NST", other);
  Place(install_.prodFolder("job1") / "PLATE1.NST", other);

  struct Case {
    const char* commandLine;
    const char* drive;  // none: ignored
    const char* title;
  };
  const Case cases[] = {
      {"C:\\NEST\\USER\\PROD\\JOB1\\NEST\\PLATE1.NST", "c:",
       "Nest - c:job1\\plate1.nst  - Plate 3000 x 1500 - MS Mild steel, 10mm, OXY"},
      // Whatever stands before \prod\ is dropped: the configured root holds it.
      {"d:\\archive\\prod\\job1\\nest\\plate1.nst", "d:",
       "Nest - d:job1\\plate1.nst  - Plate 3000 x 1500 - MS Mild steel, 10mm, OXY"},
      {"c:\\nests\\plate1.nst", nullptr, nullptr},
      {"c:\\nest\\user\\prod\\job1\\plate1.nst", nullptr, nullptr},
      {"c:\\nest\\user\\prod\\job1\\nest\\plate1.des", nullptr, nullptr},
      {"c:\\x\\prod\\job1\\nest\\..\\..\\..\\system\\nest.ini.nst", nullptr, nullptr},
      {"c:\\x\\prod\\..\\nest\\plate1.nst", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    UserSettingsElsewhere();
    ASSERT_TRUE(Start(c.commandLine));
    Element* header = OpenNestHeader();
    if (c.drive == nullptr) {
      EXPECT_EQ(header, nullptr);
      EXPECT_EQ(Title(), "Nest - <UNTITLED> ");
      EXPECT_TRUE(ShownMessageBoxes().empty());
      Stop();
      EXPECT_NE(install_.UserSettingsText().find("CurrentProdDrive=e:"), std::string::npos);
      EndUiScript();
      continue;
    }
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->drive, c.drive);
    EXPECT_EQ(header->directory, "job1");
    EXPECT_EQ(header->name, "plate1.nst");
    EXPECT_DOUBLE_EQ(header->nest.size[0], 3000);
    EXPECT_EQ(CurrentDocument().modified, 0);
    EXPECT_EQ(Title(), c.title);
    EXPECT_EQ(ProgramConfiguration().user.RecentNestFiles[0].substr(0, 2), c.drive);
    // The recent nest stands in the Nest menu between two separators.
    EXPECT_TRUE(RecentFileStandsBetweenSeparators(GetMenu(shell_.mainWindow)));
    Stop();
    const std::string settings = install_.UserSettingsText();
    EXPECT_NE(settings.find(std::string("CurrentProdDrive=") + c.drive), std::string::npos) << settings;
    EXPECT_NE(settings.find("CurrentProdDir=job1"), std::string::npos) << settings;
    EndUiScript();
  }
}

// Nothing of a nest that could not be read stays to be saved over its
// file: the program starts with none.
TEST_F(NestStartupTest, ANestThatCannotBeReadIsReleased) {
  struct Case {
    const char* bytes;  // none: no file
    int answer;
    const char* box;
  };
  const Case cases[] = {
      {nullptr, IDABORT, "Can't open file\nC:\\NEST\\USER\\PROD\\JOB1\\NEST\\PLATE9.NST"},
      {"no nest at all", IDOK, "File not of Korvaline format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes != nullptr ? c.bytes : "missing");
    const fs::path file = NestFile(install_.driveC(), "job1", "plate9.nst");
    fs::remove(file);
    if (c.bytes != nullptr) Place(file, c.bytes);
    const int answer = c.answer;
    services_ = [answer](NestServices&) { ScriptMessageBoxAnswer(answer); };
    ASSERT_TRUE(Start("c:\\nest\\user\\prod\\job1\\nest\\plate9.nst"));
    const auto boxes = ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Open Nest");
    EXPECT_EQ(boxes[0].text, c.box);
    EXPECT_EQ(OpenNestHeader(), nullptr);
    EXPECT_EQ(CurrentDocument().first, nullptr);
    EXPECT_EQ(Title(), "Nest - <UNTITLED> ");
    if (c.bytes != nullptr) {
      EXPECT_EQ(ReadFileBytes(file), c.bytes);
    }
    Stop();
    EndUiScript();
  }
}

// A nest saved by one run is read by the next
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
  std::string unfit;
  // Scripted once the second run's script has begun, before it reads.
  services_ = [&](NestServices&) {
    ScriptDialog("LOADCOMPERR", [&](HWND dialog) {
      asked = GetDlgItemTextBytes(dialog, 810);
      // The message shows whole, as do the buttons.
      for (const UnfitText& text : TextsThatDoNotFit(dialog)) unfit += text.Describe() + "\n";
      PressDialogButton(dialog, 800);
    });
  };
  ASSERT_TRUE(Start("c:\\nest\\user\\prod\\job1\\nest\\plate2.nst"));
  EXPECT_EQ(asked, "Can't open file\nc:\\nest\\user\\prod\\job1\\comp\\part.cmp");
  EXPECT_EQ(unfit, "");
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

// Whether the process has the file open (it is not opened here to find
// out: an open at the wrong moment would keep the program from holding it).
bool HasOpen(int pid, const fs::path& file) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    if (fs::read_symlink(entry.path(), error) == file) return true;
  }
  return false;
}

// Whether the program holds the file: it has it open and has been seen
// idle since. Its descriptor shows as soon as the file is opened, before
// the share modes are taken and checked; an open made by the test in that
// moment could be granted beside it, or refuse it and be refused in turn.
// A program seen idle with the file open is past its open (the open never
// sleeps) and kept the file: one refused closes it at once.
bool HoldsFile(ProgramActivity& activity, int pid, const fs::path& file) {
  if (!HasOpen(pid, file)) return false;
  activity.Look();
  return activity.IdleFor() >= std::chrono::milliseconds(100) && HasOpen(pid, file);
}

// Ends a started program however the test ends.
struct Running {
  ChildProcess child;
  ~Running() { testing::EndStartedProgram(child, SIGTERM); }
};

// The program started from its own main on a nest holds the nest's file
// while it runs; a second program started meanwhile runs on its own and is
// told the nest is in use.
TEST_F(NestStartupTest, TheProgramFromItsMainHoldsItsNestAndASecondOneRunsBeside) {
  SavePlate("plate1.nst", 3000, 1500);
  const fs::path file = fs::canonical(NestFile(install_.driveC(), "job1", "plate1.nst"));
  auto started = StartProgram(BinDir() / "pellion", {"C:\\NEST\\USER\\PROD\\JOB1\\NEST\\PLATE1.NST"});
  ASSERT_TRUE(started.has_value());
  Running first{*started};
  ProgramActivity settling(first.child.pid);
  const std::string why =
      WaitForProgramTo(first.child.pid, [&] { return HoldsFile(settling, first.child.pid, file); });
  ASSERT_TRUE(why.empty()) << "the started program does not hold its nest: " << why;
  SharedFile probe;
  EXPECT_FALSE(probe.Open(file, FileAccess::Read, FileShare::ReadWrite, FileDisposition::OpenExisting));
  EXPECT_EQ(probe.error(), OpenError::SharingViolation);

  services_ = [](NestServices&) { ScriptMessageBoxAnswer(IDOK); };
  ASSERT_TRUE(Start("c:\\nest\\user\\prod\\job1\\nest\\plate1.nst"));
  const auto boxes = ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "File is already in use by another user");
  EXPECT_EQ(OpenNestHeader(), nullptr);
  EXPECT_EQ(Title(), "Nest - <UNTITLED> ");
  EXPECT_EQ(WaitForProgram(first.child, 0, false).status, WaitStatus::kTimedOut);  // still running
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
  // Lower case is "a" to "z" alone: a folder and a nest named in UTF-8 keep
  // every byte of their other letters ("Bügel", "Øresund").
  EXPECT_EQ(NestCommandLineFile("C:\\NEST\\USER\\PROD\\B\xC3\xBCgel\\NEST\\\xC3\x98resund.NST"),
            "c:\\nest\\user\\prod\\b\xC3\xBCgel\\nest\\\xC3\x98resund.nst");
}

}  // namespace
}  // namespace korv::testing

// The demo installation as the README's demo command creates it: made by
// scripts/make-demo-installation.sh in a temporary home, then every sample
// opened offscreen in its program without a message box: the parts and
// nests in the CAD programs (in their own process, see
// demo_cad_samples.cpp, which also starts and closes the design program),
// the queues in the job queue manager and the tapes in the tape viewer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/burny_control.h"
#include "e2e/burny_download.h"
#include "e2e/forms_program.h"
#include "e2e/installation_scripts.h"
#include "e2e/road_install.h"
#include "jobqueue/manager/main_form.h"
#include "jobqueue/store/program_path.h"
#include "platform/forms/app.h"
#include "platform/forms/form_driver.h"
#include "platform/testing/test_files.h"
#include "platform/win/test_hooks.h"
#include "sysman/quennet/create_dir_form.h"
#include "sysman/quennet/main_form.h"
#include "sysman/quennet/material_list_form.h"
#include "tapetools/viewer/jorrel_frame.h"
#include "tapetools/viewer/view_window.h"

namespace korv::e2e {
namespace {

// Makes the demo installation as the README's demo command does, in the
// home folder the test has set.
RoadPaths MakeDemoInstallation(const testing::TempDir& home) {
  ScopedEnv noDemoSet("KORVALINE_DEMO", nullptr);
  EXPECT_EQ(RunAndWait(ScriptPath("make-demo-installation.sh"), {}), 0);
  return RoadPaths(home.path() / "korvaline-demo");
}

// The job queue manager started on this process's installation, `perQueue`
// run with each queue of its list chosen in turn, and the manager closed.
void OnEveryQueue(const std::function<void(FormDriver&, JobQueueApp&, FrmJobQueue&)>& perQueue) {
  FormsProgram runtime({"ibrant"});
  FormDriver driver;
  JobQueueApp app;
  {
    FrmJobQueue form(app);
    form.Load();
    ASSERT_TRUE(form.Visible());
    for (int q = 0; q < form.lstQueues.ListCount(); ++q) {
      driver.Choose(form.lstQueues, q);
      perQueue(driver, app, form);
    }
    driver.Press(form.cmdClose);
  }
  for (const std::string& failure : driver.Failures()) ADD_FAILURE() << "job queue manager: " << failure;
}

// The materials an open material list editor shows, one "type process
// thickness" text each.
std::vector<std::string> ShownMaterials(FrmEditMaterialList& editor) {
  std::vector<std::string> shown;
  const Grid& grid = editor.grdMaterialList;
  for (int row = 1; row < grid.Rows(); ++row) {
    shown.push_back(grid.TextMatrix(row, 1) + " " + grid.TextMatrix(row, 2) + " " + grid.TextMatrix(row, 3));
  }
  return shown;
}

TEST(DemoInstallationTest, EverySampleOpensInItsProgramWithoutABox) {
  testing::TempDir home;
  ScopedEnv homeSet("HOME", home.path().c_str());
  const RoadPaths demo = MakeDemoInstallation(home);
  ASSERT_TRUE(std::filesystem::exists(demo.windowsDir() / "drives.map"));
  ASSERT_TRUE(std::filesystem::exists(demo.windowsDir() / "dedever32.ini"));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(demo.driveC())) {
    EXPECT_NE(entry.path().filename(), ".keep") << entry.path();
  }
  ScopedEnv windowsDir("KORVALINE_WINDIR", demo.windowsDir().c_str());

  // Parts and nests, and the design program started and closed.
  EXPECT_EQ(RunAndWait(testing::BinDir() / "e2e_cad_steps", {"--gtest_filter=DemoCadSamples.*"}), 0)
      << "the CAD programs' part failed: its output above says how";

  // Every queue in the job queue manager; every job's tape is there.
  std::vector<std::string> tapes;
  OnEveryQueue([](FormDriver& driver, JobQueueApp&, FrmJobQueue& form) {
    SCOPED_TRACE(form.lstQueues.Text());
    for (int i = 0; i < form.lstJobs.ListCount(); ++i) {
      driver.Choose(form.lstJobs, i);
      ASSERT_TRUE(form.cmdJorrel.Enabled());
    }
  });
  const std::string queueFile = testing::ReadFileBytes(demo.jobQueueFile());
  for (std::size_t at = queueFile.find('='); at != std::string::npos; at = queueFile.find('=', at + 1)) {
    const std::size_t end = queueFile.find_first_of(",\r", at);
    const std::string path = queueFile.substr(at + 1, end - at - 1);
    if (path.size() < 3 || path[1] != ':') continue;  // [System] FileVersion
    auto host = ResolveProgramPath(path);
    ASSERT_TRUE(host.has_value()) << path;
    EXPECT_TRUE(std::filesystem::exists(*host)) << path;
    tapes.push_back(path);
  }
  EXPECT_FALSE(tapes.empty()) << "the demo's jobs";

  // Every tape in the tape viewer, started with its path.
  for (const auto& prod : std::filesystem::directory_iterator(demo.root() / "user" / "prod")) {
    if (!std::filesystem::is_directory(prod.path() / "tape")) continue;
    for (const auto& file : std::filesystem::directory_iterator(prod.path() / "tape")) {
      std::string path = "c:\\" + std::filesystem::relative(file.path(), demo.driveC()).string();
      for (char& c : path) c = c == '/' ? '\\' : c;
      tapes.push_back(path);
    }
  }
  for (const std::string& tape : tapes) {
    SCOPED_TRACE(tape);
    FormsProgram runtime({"jorrel", tape});
    FormDriver driver;
    JorrelState state;
    {
      FrmJorrel frame(state);
      frame.Show();
      frame.LoadCommandLineTape();
      driver.Pump();
      ASSERT_EQ(frame.Views().size(), 1u);
      EXPECT_EQ(frame.Views()[0]->Caption().rfind(tape + " (", 0), 0u) << frame.Views()[0]->Caption();
      EXPECT_FALSE(frame.Views()[0]->Entities().empty());
      frame.Unload();
    }
    for (const std::string& failure : driver.Failures()) ADD_FAILURE() << "tape viewer: " << failure;
  }
}

// The drive map of an installation with COM1 (in place of any COM1 it
// had) the device `device`.
void MapCom1(const std::filesystem::path& windowsDir, const std::string& device) {
  const std::filesystem::path map = windowsDir / "drives.map";
  std::string lines = testing::ReadFileBytes(map);
  std::string kept;
  for (std::size_t at = 0; at < lines.size();) {
    std::size_t end = lines.find('\n', at);
    end = end == std::string::npos ? lines.size() : end + 1;
    const std::string line = lines.substr(at, end - at);
    if (line.rfind("COM1=", 0) != 0) kept += line;
    at = end;
  }
  if (!kept.empty() && kept.back() != '\n') kept += "\r\n";
  testing::WriteFileBytes(map, kept + "COM1=" + device + "\r\n");
}

// On a new site, the demo installation and a shared installation's shop
// floor PC, Auto in the job queue manager gives each queue's job the
// number in the form the queue's machine asks for, and that machine's
// control, asking by that number, is sent the job's tape.
TEST(NewSiteTest, AutoGivesEveryQueueTheNumberItsMachineAsksFor) {
  testing::TempDir home;
  ScopedEnv homeSet("HOME", home.path().c_str());
  struct Site {
    const char* what;
    std::filesystem::path windows;
    std::filesystem::path root;  // the data tree's root folder on the host
  };
  std::vector<Site> sites;
  const RoadPaths demo = MakeDemoInstallation(home);
  sites.push_back({"the demo installation", demo.windowsDir(), demo.root()});
  const std::filesystem::path shared = home.path() / "shared";
  std::filesystem::create_directories(shared);
  ASSERT_EQ(RunAndWait(ScriptPath("make-shared-installation.sh"),
                       {shared.string(), "shopfloor", (home.path() / "shopfloor").string()}),
            0);
  sites.push_back({"a shared installation's shop floor", home.path() / "shopfloor", shared / "nest"});
  // The controls the test can be each queue's machine, by the queue's name.
  const std::string tape = "-P AUTO\r\n%\r\n3\r\n+1000+0\r\n5\r\n0\r\n";

  for (const Site& site : sites) {
    SCOPED_TRACE(site.what);
    ScopedEnv windowsDir("KORVALINE_WINDIR", site.windows.c_str());
    testing::WriteFileBytes(site.root / "user" / "prod" / "job1" / "tape" / "AUTO.TAP", tape);
    std::vector<std::pair<std::string, std::string>> numbers;  // queue, number
    OnEveryQueue([&](FormDriver& driver, JobQueueApp& app, FrmJobQueue& form) {
      FrmEdit& editor = app.Editor();
      std::string number;
      driver.ScriptForm("frmEdit", [&](Form&) {
        driver.Press(editor.cmdAutoAssign);
        number = editor.txtJobName.Text();
        driver.SetText(editor.cmbDirectory, "job1");
        driver.SetText(editor.cmbTapeFile, "AUTO.TAP");
        driver.Press(editor.cmdOK);
        EXPECT_FALSE(editor.Visible());
      });
      driver.Press(form.cmdAdd);
      numbers.emplace_back(form.lstQueues.Text(), number);
    });
    ASSERT_FALSE(numbers.empty());
    for (const auto& [queue, number] : numbers) {
      SCOPED_TRACE(queue + " " + number);
      if (queue != "Burny") {
        ADD_FAILURE() << "no simulated control for the machine of queue " << queue << ": add its control here";
        continue;
      }
      // A Burny control keys eight digits, zero-padded.
      EXPECT_EQ(number.size(), 8u);
      EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos);
      const std::string expected = WithoutHeaderLines(tape);
      EXPECT_EQ(DownloadWithBurnyControl(
                    number, expected.size(),
                    [&](const std::string& device) { MapCom1(site.windows, device); },
                    LocalDateTime{2026, 12, 17, 6, 0, 0, 0}),
                expected);
    }
  }
}

// The system manager makes a new production directory on the demo
// installation from its system tables, the directory's material list and
// the system default list open in the editor, and a new nest made there
// offers the directory's plate types; no box on the way.
TEST(DemoInstallationTest, ANewProductionDirectoryIsReadyForNesting) {
  testing::TempDir home;
  ScopedEnv homeSet("HOME", home.path().c_str());
  const RoadPaths demo = MakeDemoInstallation(home);
  ASSERT_TRUE(std::filesystem::exists(demo.windowsDir() / "drives.map"));
  ScopedEnv windowsDir("KORVALINE_WINDIR", demo.windowsDir().c_str());
  {
    FormsProgram runtime({"quennet"});
    FormDriver driver;
    SysManApp app;
    {
      FrmSysMan form(app);
      form.Load();
      ASSERT_TRUE(form.Visible());
      driver.Choose(form.optProduction);
      // Create: the name, the thickness its plates are cut in, then the
      // new directory's list in the editor, kept as offered.
      driver.ScriptForm("CreateDir", [&](Form& f) {
        auto& dialog = static_cast<FrmCreateDir&>(f);
        driver.SetText(dialog.txtDirName, "job2");
        driver.Press(dialog.cmdOk);
      });
      driver.ScriptForm("frmEnterThickness", [&](Form& f) {
        auto& prompt = static_cast<FrmEnterThickness&>(f);
        driver.SetText(prompt.txtInitThickness, "10");
        driver.Press(prompt.cmdOk);
      });
      std::vector<std::string> created, listed, defaults;
      driver.ScriptForm("frmEditMaterialList", [&](Form& f) {
        auto& editor = static_cast<FrmEditMaterialList&>(f);
        created = ShownMaterials(editor);
        ScriptMessageBoxAnswer(kAnswerYes);  // Save Changes ?
        driver.Press(editor.cmdClose);
      });
      driver.Press(form.cmdCreate);
      EXPECT_EQ(created, (std::vector<std::string>{"MS OXY 10"}));
      EXPECT_EQ(form.lstDirectory.Text(), "job2");
      ASSERT_TRUE(std::filesystem::exists(demo.prodFolder("job2") / "MATERIAL.DAT"));

      // Material... of the new directory, and the system default list.
      driver.ScriptForm("frmEditMaterialList", [&](Form& f) {
        auto& editor = static_cast<FrmEditMaterialList&>(f);
        listed = ShownMaterials(editor);
        driver.Press(editor.cmdClose);
      });
      driver.Press(form.cmdMaterial);
      EXPECT_EQ(listed, created);
      driver.ScriptForm("frmEditMaterialList", [&](Form& f) {
        auto& editor = static_cast<FrmEditMaterialList&>(f);
        defaults = ShownMaterials(editor);
        driver.Press(editor.cmdClose);
      });
      driver.Press(form.cmdSysDefaults);
      EXPECT_EQ(defaults.size(), 1u);
      driver.Press(form.cmdClose);
    }
    for (const ShownMessageBox& box : ShownMessageBoxes()) {
      if (box.text != "         Save Changes ?") ADD_FAILURE() << "a box: " << box.text;
    }
    for (const std::string& failure : driver.Failures()) ADD_FAILURE() << "system manager: " << failure;
  }
  EXPECT_EQ(RunAndWait(testing::BinDir() / "e2e_cad_steps",
                       {"--gtest_filter=DemoCadSamples.ANewNestInANewDirectoryOffersItsPlateTypes"}),
            0)
      << "the nesting program's part failed: its output above says how";
}

}  // namespace
}  // namespace korv::e2e

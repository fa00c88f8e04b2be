// The job queue manager's main window driven as a user would: start-up on
// a fixture installation, the job lists, add, edit, view and close.
#include <gtest/gtest.h>

#include <algorithm>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "jobqueue/manager/job_list_line.h"
#include "jobqueue/tests/manager/manager_fixture.h"

namespace korv {
namespace {

using ManagerTest = testing::ManagerFixture;

constexpr const char* kQueue =
    "[System]\r\nFileVersion=1\r\n\r\n"
    "[Burny]\r\n"
    "; jobs for the Burny table\r\n"
    "JOB1=c:\\vendrake\\user\\prod\\job7\\tape\\A1.TAP, 2,100817180057\r\n"
    "\r\n"
    "JOB2=c:\\vendrake\\user\\prod\\job7\\tape\\b2.tap, 0, 261201081500\r\n"
    "[Laser]\r\n"
    "L1=c:\\vendrake\\user\\prod\\job8\\tape\\l1.tap, 0,261203100000\r\n";

TEST(JobListLine, FormatCodes) {
  const std::string nb = "\xA0";
  struct Case {
    const char* format;
    const char* name;
    const char* value;
    std::string line;
  } cases[] = {
      {"JN TN TF DD/MM/YY hh:mm", "JOB1", "c:\\vendrake\\user\\prod\\d1\\tape\\A1.TAP, 2,100817180057",
       nb + "JOB1" + nb + " A1.TAP T 17/08/10 18:00"},
      {"MM MM", "J", "c:\\a\\t.tap, 0,100817180057", "08 MM"},
      {"JN", "J", "", nb + "J" + nb},
      // A stamp written after a blank by the CAD programs still shows.
      {"DD/MM/YY TF", "J", "c:\\a\\t.tap, 0, 261201081500", "01/12/26 N"},
      // The job name is put in before the tape name, so a name holding TN takes it.
      {"JN TN", "XTN", "c:\\a\\t.tap, 0,1", nb + "Xt.tap" + nb + " TN"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatJobListLine(c.format, c.name, c.value), c.line) << c.format;
  EXPECT_EQ(JobNameOfLine(nb + "JOB1" + nb + " A1.TAP"), "JOB1");
}

TEST_F(ManagerTest, StartsListsTheQueueAndSavesTheCurrentJobOnClose) {
  Settings("[JobQueue]\r\nJobListFormat=JN TN TF DD/MM/YY hh:mm\r\nTransactionLogging=-1\r\nCurrentJobName=JOB9\r\n"
           "CurrentDrive=c:\r\nCurrentDirectory=job7\r\nCurrentFile=x.tap\r\nCurrentDirType=0\r\n"
           "[QueueNames]\r\nBurny=1\r\nLaser=1\r\n");
  Queue(kQueue);
  Start();
  ASSERT_TRUE(form_->Visible());
  EXPECT_EQ(form_->Caption(), "Job Queue Manager - 3.01");
  EXPECT_EQ(App().Title, "Orvane Job Queue Manager");
  ASSERT_EQ(form_->lstQueues.ListCount(), 2);
  EXPECT_EQ(form_->lstQueues.Text(), "Burny");
  const std::string nb = "\xA0";
  EXPECT_EQ(JobLines(), (std::vector<std::string>{nb + "JOB1" + nb + " A1.TAP T 17/08/10 18:00",
                                                  nb + "JOB2" + nb + " b2.tap N 01/12/26 08:15"}));
  EXPECT_EQ(form_->lblJobCount.Caption(), "2");
  EXPECT_FALSE(form_->cmdEdit.Enabled());
  EXPECT_FALSE(form_->cmdOptions.Visible());
  EXPECT_FALSE(form_->UpdateTimer.Enabled());

  // Per-key reading shows the same lines.
  std::vector<std::string> speed = JobLines();
  app_.settings.speedRead = false;
  driver_.Press(form_->cmdUpdate);
  EXPECT_EQ(JobLines(), speed);

  driver_.Choose(form_->lstQueues, 1);
  EXPECT_EQ(app_.store->currentQueue, "Laser");
  EXPECT_EQ(JobLines().size(), 1u);

  driver_.Press(form_->cmdClose);
  EXPECT_FALSE(form_->Loaded());
  EXPECT_EQ(SettingsText(),
            "[JobQueue]\r\nJobListFormat=JN TN TF DD/MM/YY hh:mm\r\nTransactionLogging=-1\r\nCurrentJobName=JOB9\r\n"
            "CurrentDrive=c:\r\nCurrentDirectory=job7\r\nCurrentFile=x.tap\r\nCurrentDirType=0\r\nCurrentAVLName=\r\n"
            "[QueueNames]\r\nBurny=1\r\nLaser=1\r\n");
  std::string log = LogText();
  EXPECT_NE(log.find("(JQM) **** PROGRAM STARTS ********"), std::string::npos) << log;
  EXPECT_NE(log.find("(JQM) **** PROGRAM ENDS **********"), std::string::npos) << log;
  EXPECT_TRUE(driver_.Failures().empty());
}

TEST_F(ManagerTest, AnEmptyQueueListGivesBurnyAndTheCloseBoxSavesToo) {
  Settings("[QueueNames]\r\n");
  Queue(kQueue);
  Start();
  ASSERT_EQ(form_->lstQueues.ListCount(), 1);
  EXPECT_EQ(form_->lstQueues.List(0), "Burny");
  EXPECT_EQ(JobLines().size(), 2u);
  driver_.Close(*form_);
  EXPECT_FALSE(form_->Loaded());
  EXPECT_NE(SettingsText().find("CurrentDirType=0"), std::string::npos) << SettingsText();
}

// A termination signal taken while the editor is up ends the program as
// Close does, and what the editor held, never confirmed by OK, is not
// written to the queue.
class EndSignalTest : public testing::ManagerFixture {
 protected:
  // Opens the editor by Add, or by Edit on the second job, fills it, and
  // sends the signal before OK.
  void SignalWhileTheEditorIsUp(bool edit) {
    Settings("[JobQueue]\r\nTransactionLogging=-1\r\n[QueueNames]\r\nBurny=1\r\n");
    Queue(kQueue);
    Start();
    FrmEdit& editor = app_.Editor();
    if (edit) driver_.Choose(form_->lstJobs, 1);
    driver_.ScriptForm("frmEdit", [&](Form&) {
      driver_.SetText(editor.txtJobName, "J6");
      driver_.SetText(editor.cmbDirectory, "job8");
      driver_.SetText(editor.cmbTapeFile, "n6.tap");
      ASSERT_EQ(raise(SIGTERM), 0);
      driver_.Pump();
    });
    driver_.Press(edit ? form_->cmdEdit : form_->cmdAdd);
    EXPECT_TRUE(Ended());
    EXPECT_EQ(QueueText(), kQueue);
    const std::string log = LogText();
    const std::string last = "(JQM) **** PROGRAM ENDS **********\r\n";
    EXPECT_EQ(log.rfind(last), log.size() - last.size()) << log;
    EXPECT_NE(SettingsText().find("\r\nCurrentDirType=0\r\n"), std::string::npos) << SettingsText();
  }
};

TEST_F(EndSignalTest, ASignalWhileAddingEndsWithoutAddingTheJob) { SignalWhileTheEditorIsUp(false); }
TEST_F(EndSignalTest, ASignalWhileEditingEndsWithoutWritingTheJob) { SignalWhileTheEditorIsUp(true); }

}  // namespace
}  // namespace korv

namespace korv {
namespace {

// A stub viewer that records its arguments, one a line.
class ViewerTest : public testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    stub_ = tmp_.path() / "viewer.sh";
    testing::WriteFileBytes(stub_, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.tmp\"\n"
                                   "mv \"$0.args.tmp\" \"$0.args\"\n");
    std::filesystem::permissions(stub_, std::filesystem::perms::owner_all);
    app_.editorContext.viewerCommand = stub_.string();
  }
  // What the stub got, once it has run.
  std::string ViewerArguments() {
    std::filesystem::path args = stub_.string() + ".args";
    for (int i = 0; i < 500 && !std::filesystem::exists(args); ++i) usleep(10000);
    std::string got = std::filesystem::exists(args) ? testing::ReadFileBytes(args) : std::string();
    std::filesystem::remove(args);
    return got;
  }
  std::filesystem::path stub_;
};

TEST_F(ViewerTest, TheViewerGetsTheJobsTapePathFromTheWindowAndTheEditor) {
  Settings("[QueueNames]\r\nBurny=1\r\n");
  Queue(kQueue);
  testing::WriteFileBytes(c_ / "vendrake" / "user" / "prod" / "job7" / "tape" / "A1.TAP", "%\r\n");
  Start();
  driver_.Choose(form_->lstJobs, LineOf("JOB1"));
  driver_.Press(form_->cmdJorrel);
  EXPECT_EQ(ViewerArguments(), "c:\\vendrake\\user\\prod\\job7\\tape\\A1.TAP\n");
  EXPECT_FALSE(form_->cmdJorrel.Enabled());

  driver_.Choose(form_->lstJobs, LineOf("JOB1"));
  driver_.ScriptForm("frmEdit", [&](Form& f) {
    driver_.Press(app_.Editor().cmdEditJorrel);
    // The editor builds the path from its fields, as the job was read.
    EXPECT_EQ(ViewerArguments(), "c:\\vendrake\\user\\prod\\job7\\tape\\a1.tap\n");
    EXPECT_TRUE(f.Visible());
    driver_.Press(app_.Editor().cmdCancel);
  });
  driver_.Press(form_->cmdEdit);
  EXPECT_TRUE(driver_.Failures().empty());
}

// A job line is text anyone who can write the job queue file may have put
// there: the viewer is started on a drive path only, and never handed a
// pipe, a device or a folder to open. A missing tape still starts it, and
// the viewer says so.
TEST_F(ViewerTest, TheViewerIsStartedOnlyOnAJobsDrivePath) {
  const std::filesystem::path tape = c_ / "vendrake" / "user" / "prod" / "job7" / "tape";
  testing::WriteFileBytes(tape / "A1.TAP", "%\r\n");
  ASSERT_EQ(mkfifo((tape / "PIPE.TAP").c_str(), 0600), 0);
  std::filesystem::create_directory(tape / "DIR.TAP");
  std::filesystem::create_symlink("/dev/zero", tape / "ZERO.TAP");
  struct Case {
    std::string path;
    bool started;
  } cases[] = {
      {"c:\\vendrake\\user\\prod\\job7\\tape\\A1.TAP", true},
      {"C:/vendrake/user/prod/job7/tape/a1.tap", true},
      {"c:\\vendrake\\user\\prod\\job7\\tape\\GONE.TAP", true},
      {(tape / "A1.TAP").string(), false},
      {"/etc/passwd", false},
      {"REL.TAP", false},
      {"c:REL.TAP", false},
      {"q:\\x.tap", false},
      {"c:\\vendrake\\user\\prod\\job7\\tape\\PIPE.TAP", false},
      {"c:\\vendrake\\user\\prod\\job7\\tape\\DIR.TAP", false},
      {"c:\\vendrake\\user\\prod\\job7\\tape\\ZERO.TAP", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(StartTapeViewer(app_.editorContext.viewerCommand, c.path), c.started);
    if (c.started) {
      EXPECT_EQ(ViewerArguments(), c.path + "\n");
    }
  }

  // From the window: the host path's job starts nothing, the next job its viewer.
  Settings("[QueueNames]\r\nBurny=1\r\n");
  Queue("[System]\r\nFileVersion=1\r\n[Burny]\r\nA=/etc/passwd, 0,1\r\nB=c:\\vendrake\\user\\prod\\job7\\tape\\A1.TAP, 0,1\r\n");
  Start();
  driver_.Choose(form_->lstJobs, LineOf("A"));
  driver_.Press(form_->cmdJorrel);
  driver_.Choose(form_->lstJobs, LineOf("B"));
  driver_.Press(form_->cmdJorrel);
  EXPECT_EQ(ViewerArguments(), "c:\\vendrake\\user\\prod\\job7\\tape\\A1.TAP\n");
  usleep(200000);
  EXPECT_FALSE(std::filesystem::exists(stub_.string() + ".args"));
  EXPECT_TRUE(driver_.Failures().empty());
}

}  // namespace
}  // namespace korv

namespace korv {
namespace {

// A new shop floor's manager has written no job, so no current drive is
// saved: its first Add opens on the site's drive, DefaultDrive (N: on a
// shared installation), with that drive's directories listed and no box.
TEST_F(ManagerTest, TheFirstAddOpensOnTheSitesDrive) {
  tmp_.Map("N:", c_.string());
  Settings("[JobQueue]\r\nDefaultDrive=n:\r\n[QueueNames]\r\nBurny=1\r\n");
  Queue("[System]\r\nFileVersion=1\r\n\r\n[Burny]\r\n");
  Start();
  const size_t boxes = ShownMessageBoxes().size();
  FrmEdit& editor = app_.Editor();
  bool shown = false;
  driver_.ScriptForm("frmEdit", [&](Form&) {
    shown = true;
    EXPECT_EQ(editor.drvList.Drive(), "n:");
    std::vector<std::string> directories;
    for (int i = 0; i < editor.cmbDirectory.ListCount(); ++i) directories.push_back(editor.cmbDirectory.List(i));
    std::sort(directories.begin(), directories.end());
    EXPECT_EQ(directories, (std::vector<std::string>{"job7", "job8"}));
    driver_.Press(editor.cmdCancel);
  });
  driver_.Press(form_->cmdAdd);
  EXPECT_TRUE(shown);
  EXPECT_EQ(ShownMessageBoxes().size(), boxes);
  EXPECT_TRUE(driver_.Failures().empty()) << ::testing::PrintToString(driver_.Failures());
}

}  // namespace
}  // namespace korv

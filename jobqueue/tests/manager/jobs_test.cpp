// Adding, editing and deleting jobs through the manager's windows; the job
// queue file compared with golden files, the wall clock fixed for the stamps.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "jobqueue/editor/edit_form.h"
#include "jobqueue/manager/delete_form.h"
#include "jobqueue/tests/manager/manager_fixture.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/file_lock.h"
#include "platform/fs/write_faults.h"
#include "platform/forms/runtime/job_line.h"
#include "platform/testing/high_byte_names.h"

namespace korv {
namespace {

using testing::ReadFileBytes;
using testing::TestDataPath;
using testing::WriteFileBytes;

class JobsTest : public testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    Settings("[JobQueue]\r\nTransactionLogging=-1\r\nCurrentDrive=c:\r\n[QueueNames]\r\nBurny=1\r\n");
    std::filesystem::copy_file(TestDataPath("jobqueue/manager_five.dat"), queueFile_);
    for (const char* tape : {"t1.tap", "t2.tap", "t3.tap", "t4.tap"}) {
      WriteFileBytes(c_ / "vendrake" / "user" / "prod" / "job7" / "tape" / tape, "%\n");
    }
    std::filesystem::create_directories(c_ / "free");
    WriteFileBytes(c_ / "free" / "t5.tap", "%\n");
    Start();
  }
  void ExpectQueue(const char* golden) { EXPECT_EQ(QueueText(), ReadFileBytes(TestDataPath(golden))) << QueueText(); }
  // Selects the jobs at these list positions, as ctrl-clicks would.
  void Select(std::initializer_list<int> lines) {
    bool first = true;
    for (int line : lines) {
      driver_.Choose(form_->lstJobs, line, first ? 0 : kCtrlKey);
      first = false;
    }
  }
};

TEST_F(JobsTest, AddAndEditWithRename) {
  ASSERT_EQ(form_->lstJobs.ListCount(), 5);
  FrmEdit& editor = app_.Editor();
  driver_.ScriptForm("frmEdit", [&](Form&) {
    EXPECT_EQ(editor.Caption(), "Add Job Queue Entry");
    EXPECT_EQ(editor.txtNoTx.Text(), "0");
    driver_.SetText(editor.txtJobName, "J6");
    driver_.SetText(editor.cmbDirectory, "job8");
    driver_.SetText(editor.cmbTapeFile, "n6.tap");
    driver_.Press(editor.cmdOK);
  });
  driver_.Press(form_->cmdAdd);
  EXPECT_EQ(form_->lstJobs.ListCount(), 6);
  EXPECT_EQ(form_->lblJobCount.Caption(), "6");
  EXPECT_GE(LineOf("J6"), 0);

  // Rename JOB1 to JOB9: the old key goes, the new one takes its sorted place.
  driver_.Choose(form_->lstJobs, LineOf("JOB1"));
  driver_.ScriptForm("frmEdit", [&](Form&) {
    EXPECT_EQ(editor.Caption(), "Edit Job Queue Entry");
    EXPECT_EQ(editor.cmbDirectory.Text(), "job7");
    EXPECT_EQ(editor.cmbTapeFile.Text(), "t1.tap");
    EXPECT_FALSE(editor.cmdAutoAssign.Enabled());
    driver_.SetText(editor.txtJobName, "JOB9");
    driver_.Press(editor.cmdOK);
  });
  driver_.Press(form_->cmdEdit);
  EXPECT_EQ(LineOf("JOB1"), -1);
  EXPECT_EQ(LineOf("JOB9"), form_->lstJobs.ListCount() - 1);
  EXPECT_FALSE(form_->cmdEdit.Enabled());
  ExpectQueue("jobqueue/manager_added_edited.dat");

  // Cancel leaves the file alone.
  driver_.ScriptForm("frmEdit", [&](Form&) { driver_.Press(editor.cmdCancel); });
  driver_.Press(form_->cmdAdd);
  ExpectQueue("jobqueue/manager_added_edited.dat");
  EXPECT_NE(LogText().find("(JQM) Added/Updated Queue: Burny Job: JOB9"), std::string::npos);
  EXPECT_TRUE(driver_.Failures().empty());
}

// The DNC server sends and stamps the job while the editor is open on it:
// OK writes back only what the user changed, from the job as the file holds
// it then, so the count of the transmission is not lost; the job takes the
// time of the edit as its stamp, renamed or not, as an added job takes the
// time it was added.
TEST_F(JobsTest, EditingKeepsATransmissionCountedWhileTheEditorWasOpenAndStampsTheEdit) {
  const std::string sent = "c:\\vendrake\\user\\prod\\job7\\tape\\t1.tap,1,261213091000";
  const std::string five = ReadFileBytes(TestDataPath("jobqueue/manager_five.dat"));
  FrmEdit& editor = app_.Editor();
  struct Case {
    const char* what;
    const char* name;   // typed over the job name; none: left
    const char* count;  // typed over the transmissions; none: left
    const char* tape;   // typed over the tape; none: left
    const char* key;
    const char* value;
  } cases[] = {
      {"nothing changed", nullptr, nullptr, nullptr, "JOB1", "c:\\vendrake\\user\\prod\\job7\\tape\\t1.tap, 1,261213093015"},
      {"the count shown typed again", nullptr, "0", nullptr, "JOB1",
       "c:\\vendrake\\user\\prod\\job7\\tape\\t1.tap, 1,261213093015"},
      {"a new count, stamped now", nullptr, "5", nullptr, "JOB1",
       "c:\\vendrake\\user\\prod\\job7\\tape\\t1.tap, 5,261213093015"},
      {"another tape", nullptr, nullptr, "t3.tap", "JOB1",
       "c:\\vendrake\\user\\prod\\job7\\tape\\t3.tap, 1,261213093015"},
      {"renamed", "JOB9", nullptr, nullptr, "JOB9", "c:\\vendrake\\user\\prod\\job7\\tape\\t1.tap, 1,261213093015"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Queue(five);
    driver_.Press(form_->cmdUpdate);
    driver_.Choose(form_->lstJobs, LineOf("JOB1"));
    driver_.ScriptForm("frmEdit", [&](Form&) {
      EXPECT_EQ(editor.txtNoTx.Text(), "0");
      LargeIni server([](int, const std::string&) {});
      ASSERT_GT(server.LWPPIni("Burny", "JOB1", sent, queueFile_.string()), 0);
      if (c.name) driver_.SetText(editor.txtJobName, c.name);
      if (c.count) driver_.SetText(editor.txtNoTx, c.count);
      if (c.tape) driver_.SetText(editor.cmbTapeFile, c.tape);
      driver_.Press(editor.cmdOK);
    });
    driver_.Press(form_->cmdEdit);
    const std::string text = QueueText();
    EXPECT_NE(text.find("\r\n" + std::string(c.key) + "=" + c.value + "\r\n"), std::string::npos) << text;
    if (std::string(c.key) != "JOB1") {
      EXPECT_EQ(text.find("\r\nJOB1="), std::string::npos) << text;
    }
    EXPECT_NE(text.find("\r\nJOB2=c:\\vendrake\\user\\prod\\job7\\tape\\t2.tap, 1,261201080100\r\n"),
              std::string::npos);
  }
  EXPECT_TRUE(driver_.Failures().empty());
}

// Two days after the jobs were queued, an edit with nothing changed and a
// rename each show the time of the edit in the job's list line, as the file
// holds it.
TEST_F(JobsTest, AnEditedJobsListLineShowsTheTimeOfTheEdit) {
  app_.settings.jobListFormat = "JN DD/MM/YY hh:mm";
  driver_.Press(form_->cmdUpdate);
  FrmEdit& editor = app_.Editor();
  auto lineOf = [&](const std::string& job) {
    for (const std::string& line : JobLines()) {
      if (line.rfind("\xA0" + job + "\xA0", 0) == 0) return line;
    }
    return std::string();
  };
  ASSERT_EQ(lineOf("JOB1"), "\xA0JOB1\xA0 01/12/26 08:00");
  struct Case {
    const char* what;
    const char* job;
    const char* renamed;  // typed over the job name; none: left
    LocalDateTime at;
    const char* line;
    const char* stamp;
  } cases[] = {
      {"nothing changed", "JOB1", nullptr, {2026, 12, 15, 14, 5, 9, 0}, "\xA0JOB1\xA0 15/12/26 14:05", "261215140509"},
      {"renamed", "JOB2", "JOB7", {2026, 12, 15, 16, 45, 0, 0}, "\xA0JOB7\xA0 15/12/26 16:45", "261215164500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    driver_.Clock().SetLocal(c.at);
    int line = -1;
    for (int i = 0; i < form_->lstJobs.ListCount(); ++i) {
      if (form_->lstJobs.List(i) == lineOf(c.job)) line = i;
    }
    ASSERT_GE(line, 0);
    driver_.Choose(form_->lstJobs, line);
    driver_.ScriptForm("frmEdit", [&](Form&) {
      if (c.renamed) driver_.SetText(editor.txtJobName, c.renamed);
      driver_.Press(editor.cmdOK);
    });
    driver_.Press(form_->cmdEdit);
    const std::string name = c.renamed ? c.renamed : c.job;
    EXPECT_EQ(lineOf(name), c.line);
    EXPECT_NE(QueueText().find("\r\n" + name + "="), std::string::npos);
    EXPECT_NE(QueueText().find("," + std::string(c.stamp) + "\r\n"), std::string::npos) << QueueText();
  }
  EXPECT_TRUE(driver_.Failures().empty());
}

// Each dialog, closed by OK, Yes or Cancel, leaves the keys with the job
// list, its current line on the job the dialog was about (the line that
// took a deleted job's place, or the one before it at the end of the list)
// and nothing selected: Edit is off until a job is picked. From there the
// arrow key picks the next job, and typing a job's name picks that job.
TEST_F(JobsTest, EveryDialogLeavesTheKeysWithTheJobListOnItsJob) {
  FrmEdit& editor = app_.Editor();
  auto onEditor = [&](const char* name, bool ok) {
    return [&, name, ok] {
      driver_.ScriptForm("frmEdit", [&, name, ok](Form&) {
        if (name) {
          driver_.SetText(editor.txtJobName, name);
          driver_.SetText(editor.cmbDirectory, "job7");
          driver_.SetText(editor.cmbTapeFile, "t2.tap");
        }
        driver_.Press(ok ? editor.cmdOK : editor.cmdCancel);
      });
    };
  };
  auto onDelete = [&](bool yes) {
    return [&, yes] {
      driver_.ScriptForm("frmDelete", [&, yes](Form& form) {
        auto& dialog = static_cast<FrmDelete&>(form);
        driver_.Press(yes ? dialog.Command_Yes : dialog.Command_Cancel);
      });
    };
  };
  struct Case {
    const char* what;
    const char* picked;  // the job chosen first; none: none
    CommandButton* button;
    std::function<void()> script;
    const char* after;  // the job the current line is on
  } cases[] = {
      {"added", nullptr, &form_->cmdAdd, onEditor("J6", true), "J6"},
      {"add cancelled", "JOB3", &form_->cmdAdd, onEditor(nullptr, false), "JOB3"},
      {"edit cancelled", "JOB3", &form_->cmdEdit, onEditor(nullptr, false), "JOB3"},
      {"renamed", "JOB3", &form_->cmdEdit, onEditor("JOB8", true), "JOB8"},
      {"delete cancelled", "JOB4", &form_->cmdDelete, onDelete(false), "JOB4"},
      {"deleted", "JOB2", &form_->cmdDelete, onDelete(true), "JOB4"},
      {"the last deleted", "JOB8", &form_->cmdDelete, onDelete(true), "JOB5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.picked) driver_.Choose(form_->lstJobs, LineOf(c.picked));
    c.script();
    driver_.Press(*c.button);
    EXPECT_TRUE(form_->lstJobs.HasFocus());
    EXPECT_EQ(form_->lstJobs.ListIndex(), LineOf(c.after));
    EXPECT_EQ(form_->lstJobs.SelCount(), 0);
    EXPECT_FALSE(form_->cmdEdit.Enabled());
  }
  // The jobs now: J6, JOB1, JOB4, JOB5, the current line on JOB5.
  driver_.PressKey(VK_UP);
  EXPECT_EQ(form_->lstJobs.ListIndex(), LineOf("JOB4"));
  EXPECT_TRUE(form_->lstJobs.Selected(LineOf("JOB4")));
  EXPECT_TRUE(form_->cmdEdit.Enabled());
  driver_.Type("job1");
  EXPECT_EQ(form_->lstJobs.ListIndex(), LineOf("JOB1"));
  EXPECT_EQ(form_->lstJobs.SelCount(), 1);
  EXPECT_TRUE(form_->lstJobs.Selected(LineOf("JOB1")));
  EXPECT_EQ(app_.selectedJob, "JOB1");
  EXPECT_TRUE(driver_.Failures().empty());
}

// Another program holds the job queue file's lock through every retry, as
// after a lock time-out: Add and Edit say so, list nothing new and leave the
// file as it was; the renamed job keeps its old name.
TEST_F(JobsTest, AJobThatCannotBeWrittenIsReportedAndNotListed) {
  app_.store->ini().SetBusyWaitMs(1);
  FileLock other;
  ASSERT_EQ(other.TryAcquire(queueFile_), LockState::kAcquired);
  const std::vector<std::string> listed = JobLines();
  FrmEdit& editor = app_.Editor();
  struct Case {
    const char* what;
    CommandButton* button;
    const char* selected;  // the job edited; none: added
    const char* typed;
  } cases[] = {
      {"add", &form_->cmdAdd, nullptr, "J6"},
      {"edit", &form_->cmdEdit, "JOB2", "JOB2"},
      {"rename", &form_->cmdEdit, "JOB1", "JOB9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.selected) driver_.Choose(form_->lstJobs, LineOf(c.selected));
    driver_.ScriptForm("frmEdit", [&](Form&) {
      driver_.SetText(editor.txtJobName, c.typed);
      if (!c.selected) {
        driver_.SetText(editor.cmbDirectory, "job8");
        driver_.SetText(editor.cmbTapeFile, "n6.tap");
      }
      driver_.Press(editor.cmdOK);
    });
    const size_t boxes = ShownMessageBoxes().size();
    ScriptMessageBoxAnswer(kAnswerOk);
    driver_.Press(*c.button);
    ASSERT_EQ(ShownMessageBoxes().size(), boxes + 1);
    EXPECT_EQ(ShownMessageBoxes().back().text, "Job " + std::string(c.typed) +
                                                   " Not Stored - Job Queue File Can Not Be Updated\n" +
                                                   app_.store->jobQueueFile() + ": in use by another program");
    EXPECT_EQ(ShownMessageBoxes().back().caption, "Job Queue Manager - 3.01");
    EXPECT_EQ(ShownMessageBoxes().back().type, static_cast<unsigned>(kMsgOkOnly | kMsgExclamation));
    EXPECT_EQ(JobLines(), listed);
    EXPECT_EQ(form_->lblJobCount.Caption(), "5");
    ExpectQueue("jobqueue/manager_five.dat");
    // The log tells of the canceled update, not of a job added or updated.
    EXPECT_EQ(LogText().find("Added/Updated Queue: Burny Job: " + std::string(c.typed)), std::string::npos)
        << LogText();
    EXPECT_NE(LogText().find("**** Out of Retries, Update Canceled"), std::string::npos) << LogText();
  }
  // Once the file is free again the same rename goes through.
  other.Release();
  driver_.Choose(form_->lstJobs, LineOf("JOB1"));
  driver_.ScriptForm("frmEdit", [&](Form&) {
    driver_.SetText(editor.txtJobName, "JOB9");
    driver_.Press(editor.cmdOK);
  });
  driver_.Press(form_->cmdEdit);
  EXPECT_EQ(LineOf("JOB1"), -1);
  EXPECT_GE(LineOf("JOB9"), 0);
  EXPECT_TRUE(driver_.Failures().empty());
}

// A rename whose write fails at any step keeps the job in the file under
// its old name or its new one, never under neither.
TEST_F(JobsTest, ARenameThatFailsAtAnyStepKeepsTheJob) {
  FrmEdit& editor = app_.Editor();
  auto rename = [&] {
    driver_.Choose(form_->lstJobs, LineOf("JOB1"));
    driver_.ScriptForm("frmEdit", [&](Form&) {
      driver_.SetText(editor.txtJobName, "JOB9");
      driver_.Press(editor.cmdOK);
    });
    driver_.Press(form_->cmdEdit);
  };
  const std::string five = ReadFileBytes(TestDataPath("jobqueue/manager_five.dat"));
  WriteFaultPlan counted;
  {
    ScopedWriteFaultPlan installed(counted);
    rename();
  }
  ASSERT_FALSE(counted.steps.empty());
  for (int step = 1; step <= static_cast<int>(counted.steps.size()); ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    Queue(five);
    driver_.Press(form_->cmdUpdate);
    ASSERT_GE(LineOf("JOB1"), 0);
    const size_t boxes = ShownMessageBoxes().size();
    ScriptMessageBoxAnswer(kAnswerOk);
    WriteFaultPlan plan;
    plan.failAtStep = step;
    plan.failErrno = ENOSPC;
    {
      ScopedWriteFaultPlan installed(plan);
      rename();
    }
    // Past the rename the job is renamed, and the box says the drive
    // reported an error after it: the list shows the job as the file has it.
    const WriteStep failed = plan.steps.back();
    const bool afterTheRename = failed == WriteStep::kClose || failed == WriteStep::kSyncFolder;
    EXPECT_EQ(ShownMessageBoxes().size(), boxes + 1);
    if (ShownMessageBoxes().size() > boxes) {
      EXPECT_EQ(ShownMessageBoxes().back().text,
                afterTheRename ? "Job JOB9 Stored - The Drive Reported an Error\n" + app_.store->jobQueueFile() +
                                     " was written, but the drive reported an error after it: No space left on device"
                               : "Job JOB9 Not Stored - Job Queue File Can Not Be Updated\n" +
                                     app_.store->jobQueueFile() + ": No space left on device");
    }
    const std::string text = QueueText();
    const bool old = text.find("\r\nJOB1=") != std::string::npos;
    const bool renamed = text.find("\r\nJOB9=") != std::string::npos;
    EXPECT_TRUE(old != renamed) << text;
    EXPECT_EQ(renamed, afterTheRename) << text;
    EXPECT_EQ(LineOf("JOB9") >= 0, renamed);
  }
  EXPECT_TRUE(driver_.Failures().empty());
}

// Jobs queued by the nesting program's post under program ids that hold,
// together, every byte from 0x80 to 0xFF a job name takes, each as long as
// a nest keeps an id (14 bytes), on a site whose editor takes ids that long:
// the list shows each under its own name, the editor opens each and writes
// it back under that name, and the delete dialog removes them all, naming
// each in the log.
TEST_F(JobsTest, JobsNamedWithHighBytesAreListedEditedAndDeleted) {
  Settings(SettingsText() + "[Burny]\r\nProgIDLen=14\r\n");
  const std::vector<std::string> names = testing::HighByteJobNames(14);
  const std::string tape = "c:\\vendrake\\user\\prod\\job7\\tape\\t1.tap";
  std::string queue = "[System]\r\nFileVersion=1\r\n\r\n[Burny]\r\n";
  for (const std::string& name : names) queue += name + "=" + JobLineValue(tape, 0, "261201080000") + "\r\n";
  Queue(queue);
  driver_.Press(form_->cmdUpdate);
  ASSERT_EQ(form_->lstJobs.ListCount(), static_cast<int>(names.size()));
  FrmEdit& editor = app_.Editor();
  for (const std::string& name : names) {
    SCOPED_TRACE(::testing::PrintToString(name));
    ASSERT_GE(LineOf(name), 0);
    driver_.Choose(form_->lstJobs, LineOf(name));
    driver_.ScriptForm("frmEdit", [&](Form&) {
      EXPECT_EQ(editor.txtJobName.Text(), name);
      EXPECT_EQ(editor.cmbTapeFile.Text(), "t1.tap");
      driver_.SetText(editor.txtNoTx, "2");
      driver_.Press(editor.cmdOK);
    });
    driver_.Press(form_->cmdEdit);
    EXPECT_NE(QueueText().find("\r\n" + name + "=" + tape + ", 2,261213093015\r\n"), std::string::npos)
        << QueueText();
    EXPECT_GE(LineOf(name), 0);
  }
  EXPECT_EQ(form_->lstJobs.ListCount(), static_cast<int>(names.size()));

  bool first = true;
  for (int line = 0; line < form_->lstJobs.ListCount(); ++line) {
    driver_.Choose(form_->lstJobs, line, first ? 0 : kCtrlKey);
    first = false;
  }
  driver_.ScriptForm("frmDelete", [&](Form& form) { driver_.Press(static_cast<FrmDelete&>(form).Command_YesToAll); });
  driver_.Press(form_->cmdDelete);
  EXPECT_EQ(form_->lstJobs.ListCount(), 0);
  EXPECT_EQ(QueueText(), "[System]\r\nFileVersion=1\r\n\r\n[Burny]\r\n");
  for (const std::string& name : names) {
    EXPECT_NE(LogText().find("(JQM) Delete Queue: Burny Job: " + name + ", Tape File Kept: " + tape + "\r\n"),
              std::string::npos)
        << ::testing::PrintToString(name);
  }
  EXPECT_EQ(names.size(), 10u);
  EXPECT_TRUE(driver_.Failures().empty()) << ::testing::PrintToString(driver_.Failures());
}

TEST_F(JobsTest, DeleteYesThenNo) {
  Select({1, 3});
  FrmDelete* seen = nullptr;
  driver_.ScriptForm("frmDelete", [&](Form& form) {
    auto& dialog = static_cast<FrmDelete&>(form);
    seen = &dialog;
    EXPECT_TRUE(dialog.Command_YesToAll.Enabled());
    EXPECT_EQ(dialog.lblQueue.Caption(), "Burny");
    EXPECT_EQ(dialog.lblJob.Caption(), "\xA0JOB2\xA0");
    driver_.Tick(dialog.chkDelTape);
    driver_.Press(dialog.Command_Yes);
    EXPECT_EQ(dialog.lblJob.Caption(), "\xA0JOB4\xA0");
    driver_.Press(dialog.Command_No);
  });
  driver_.Press(form_->cmdDelete);
  ASSERT_NE(seen, nullptr);
  ExpectQueue("jobqueue/manager_deleted_2.dat");
  EXPECT_EQ(form_->lstJobs.ListCount(), 4);
  EXPECT_EQ(form_->lblJobCount.Caption(), "4");
  EXPECT_FALSE(std::filesystem::exists(c_ / "vendrake" / "user" / "prod" / "job7" / "tape" / "t2.tap"));
  EXPECT_TRUE(std::filesystem::exists(c_ / "vendrake" / "user" / "prod" / "job7" / "tape" / "t4.tap"));
  EXPECT_NE(LogText().find("(JQM) Delete Queue: Burny Job: JOB2 & Tape File: c:\\vendrake\\user\\prod\\job7\\tape\\t2.tap"),
            std::string::npos)
      << LogText();
  // The check box state was saved at once.
  EXPECT_NE(SettingsText().find("DeleteTapeFile=True"), std::string::npos);
  EXPECT_TRUE(driver_.Failures().empty());
}

TEST_F(JobsTest, DeleteYesToAllKeepsTapesOfAvlAndFreeJobs) {
  app_.settings.deleteTapeFile = 1;
  Select({1, 3, 4});
  driver_.ScriptForm("frmDelete", [&](Form& form) {
    auto& dialog = static_cast<FrmDelete&>(form);
    EXPECT_EQ(dialog.chkDelTape.Value(), 1);
    driver_.Press(dialog.Command_YesToAll);
  });
  driver_.Press(form_->cmdDelete);
  ExpectQueue("jobqueue/manager_deleted_all.dat");
  EXPECT_EQ(form_->lstJobs.ListCount(), 2);
  // JOB5 is a Free job: its tape stays, and its log line says so.
  EXPECT_NE(LogText().find("(JQM) Delete Queue: Burny Job: JOB5, Tape File Kept: c:\\free\\t5.tap\r\n"),
            std::string::npos)
      << LogText();
  EXPECT_FALSE(std::filesystem::exists(c_ / "vendrake" / "user" / "prod" / "job7" / "tape" / "t4.tap"));
  EXPECT_TRUE(std::filesystem::exists(c_ / "free" / "t5.tap"));
}

// A delete that cannot be written, by Yes or by Yes to All, whatever the
// cause: one box names the job and the cause, the dialog stays on the job
// (it is not done), the job, its line and its tape stay, and the log tells
// of the canceled update, not of a job deleted. Once the cause is gone, Yes
// on the same job deletes it and the dialog goes on to the next.
TEST_F(JobsTest, ADeleteThatCannotBeWrittenSaysWhyAndKeepsTheJob) {
  app_.settings.deleteTapeFile = 1;
  app_.store->ini().SetBusyWaitMs(1);
  const std::string five = ReadFileBytes(TestDataPath("jobqueue/manager_five.dat"));
  const std::filesystem::path tape = c_ / "vendrake" / "user" / "prod" / "job7" / "tape" / "t2.tap";
  WriteFaultPlan fullDrive;
  std::optional<ScopedWriteFaultPlan> planned;
  auto fillDrive = [&] {
    fullDrive = WriteFaultPlan{};
    fullDrive.failAtStep = 1;  // the new file cannot be made
    fullDrive.failErrno = ENOSPC;
    planned.emplace(fullDrive);
  };
  FileLock other;
  struct Cause {
    const char* what;
    std::function<void()> make;
    std::function<void()> undo;
    const char* text;
  } causes[] = {
      {"a full drive", fillDrive, [&] { planned.reset(); }, "No space left on device"},
      {"a read-only file",
       [&] { std::filesystem::permissions(queueFile_, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove); },
       [&] { std::filesystem::permissions(queueFile_, std::filesystem::perms::owner_write, std::filesystem::perm_options::add); },
       "marked read-only"},
      {"another program's update", [&] { ASSERT_EQ(other.TryAcquire(queueFile_), LockState::kAcquired); },
       [&] { other.Release(); }, "in use by another program"},
  };
  for (const Cause& cause : causes) {
    for (const bool all : {false, true}) {
      SCOPED_TRACE(std::string(cause.what) + (all ? ", Yes to All" : ", Yes"));
      Queue(five);
      WriteFileBytes(tape, "%\n");
      driver_.Press(form_->cmdUpdate);
      const size_t logged = LogText().size();
      const size_t boxes = ShownMessageBoxes().size();
      Select({1, 3});
      bool scripted = false;
      driver_.ScriptForm("frmDelete", [&](Form& form) {
        auto& dialog = static_cast<FrmDelete&>(form);
        scripted = true;
        ScriptMessageBoxAnswer(kAnswerOk);
        cause.make();
        driver_.Press(all ? dialog.Command_YesToAll : dialog.Command_Yes);
        cause.undo();
        ASSERT_EQ(ShownMessageBoxes().size(), boxes + 1);
        const ShownMessageBox box = ShownMessageBoxes().back();
        EXPECT_EQ(box.text, "Job JOB2 Not Deleted - Job Queue File Can Not Be Updated\n" + app_.store->jobQueueFile() +
                                ": " + cause.text);
        EXPECT_EQ(box.caption, "Job Queue Manager - 3.01");
        EXPECT_EQ(box.type, static_cast<unsigned>(kMsgOkOnly | kMsgExclamation));
        EXPECT_TRUE(dialog.Visible());
        EXPECT_EQ(dialog.lblJob.Caption(), "\xA0JOB2\xA0");
        EXPECT_EQ(QueueText(), five);
        EXPECT_TRUE(std::filesystem::exists(tape));
        EXPECT_EQ(form_->lstJobs.ListCount(), 5);
        EXPECT_EQ(form_->lblJobCount.Caption(), "5");
        const std::string log = LogText().substr(logged);
        EXPECT_EQ(log.find("Delete Queue:"), std::string::npos) << log;
        EXPECT_NE(log.find("Update Canceled"), std::string::npos) << log;

        driver_.Press(dialog.Command_Yes);
        EXPECT_EQ(dialog.lblJob.Caption(), "\xA0JOB4\xA0");
        driver_.Press(dialog.Command_Cancel);
      });
      driver_.Press(form_->cmdDelete);
      ASSERT_TRUE(scripted);
      EXPECT_EQ(ShownMessageBoxes().size(), boxes + 1);
      ExpectQueue("jobqueue/manager_deleted_2.dat");
      EXPECT_EQ(form_->lstJobs.ListCount(), 4);
      EXPECT_FALSE(std::filesystem::exists(tape));
      EXPECT_NE(LogText().substr(logged).find("(JQM) Delete Queue: Burny Job: JOB2 & Tape File: "
                                              "c:\\vendrake\\user\\prod\\job7\\tape\\t2.tap\r\n"),
                std::string::npos)
          << LogText().substr(logged);
    }
  }
  EXPECT_TRUE(driver_.Failures().empty()) << ::testing::PrintToString(driver_.Failures());
}

TEST_F(JobsTest, DeleteWithOneJobAndCancel) {
  Select({0});
  driver_.ScriptForm("frmDelete", [&](Form& form) {
    auto& dialog = static_cast<FrmDelete&>(form);
    EXPECT_FALSE(dialog.Command_YesToAll.Enabled());
    driver_.Press(dialog.Command_Cancel);
  });
  driver_.Press(form_->cmdDelete);
  ExpectQueue("jobqueue/manager_five.dat");
  EXPECT_EQ(form_->lstJobs.ListCount(), 5);
}

}  // namespace
}  // namespace korv

namespace korv {
namespace {

// The job queue file written by another program while the manager shows
// its list, as a post writes it: under the file's lock, replaced whole.
void PostWrites(const std::filesystem::path& queueFile, const std::string& text) {
  FileLock lock;
  ASSERT_EQ(lock.TryAcquire(queueFile), LockState::kAcquired);
  ASSERT_TRUE(WriteFileAtomically(queueFile, text));
}

constexpr const char* kTape = "c:\\vendrake\\user\\prod\\job7\\tape\\";

// OK pressed in the job editor while a post writes `posted` into the queue
// file: while the overwrite question is up when `asked` (answered Yes),
// else once OK found the number free. `told`: the box that says the job
// changed meanwhile is answered too.
void PressOkWhileAPostWrites(FormDriver& driver, FrmEdit& editor, const std::filesystem::path& queueFile, bool asked,
                             bool told, const std::string& posted) {
  if (asked) ScriptMessageBoxAnswer(kAnswerYes, [&] { PostWrites(queueFile, posted); });
  if (told) ScriptMessageBoxAnswer(kAnswerOk);
  driver.Press(editor.cmdOK);
  if (!asked) PostWrites(queueFile, posted);
}

// The delete dialog deletes a job only as the list showed it. A post
// between the list's read and Yes that gave the job another tape, or took
// the job off for the tape's new number, leaves everything as the post
// left it; the box says what changed and the dialog shows the job as it
// now is. A job whose line the post only spelt another way is the job
// shown, and goes with its tape.
TEST_F(JobsTest, DeleteActsOnlyOnTheJobAsTheListShowedIt) {
  const std::string head = "[System]\r\nFileVersion=1\r\n\r\n[Burny]\r\n";
  const std::string job1 = std::string("JOB1=") + kTape + "t1.tap, 0,261201080000\r\n";
  const std::filesystem::path tapes = c_ / "vendrake" / "user" / "prod" / "job7" / "tape";
  struct Case {
    const char* what;
    std::string posted;  // the queue file after the post
    std::string box;     // empty: JOB2 deleted with no box
    std::string line;    // the dialog's line for JOB2 after Yes; empty: gone
  } cases[] = {
      {"another tape", head + job1 + "JOB2=" + kTape + "t4.tap, 0,261213092000\r\n",
       std::string("Job JOB2 now names the tape ") + kTape + "t4.tap, not " + kTape + "t2.tap.\nNothing was deleted.",
       "\xA0JOB2\xA0"},
      {"its tape under another number", head + job1 + "JOB9=" + kTape + "T2.TAP, 0,261213092000\r\n",
       "Job JOB2 is no longer queued for Burny.\nIts tape t2.tap is now queued as job JOB9 for Burny.\n"
       "Nothing was deleted.",
       ""},
      {"gone", head + job1, "Job JOB2 is no longer queued for Burny.\nNothing was deleted.", ""},
      {"the same tape spelt another way",
       head + job1 + "JOB2=C:\\VENDRAKE\\USER\\PROD\\JOB7\\TAPE\\T2.TAP, 1,261201080100\r\n", "", ""},
  };
  app_.settings.deleteTapeFile = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Queue(head + job1 + std::string("JOB2=") + kTape + "t2.tap, 1,261201080100\r\n");
    WriteFileBytes(tapes / "t2.tap", "%\n");
    WriteFileBytes(tapes / "t4.tap", "%\n");
    driver_.Press(form_->cmdUpdate);
    const size_t boxes = ShownMessageBoxes().size();
    const size_t logged = LogText().size();
    Select({1});
    bool scripted = false;
    driver_.ScriptForm("frmDelete", [&](Form& form) {
      auto& dialog = static_cast<FrmDelete&>(form);
      scripted = true;
      EXPECT_EQ(dialog.lblJob.Caption(), "\xA0JOB2\xA0");
      PostWrites(queueFile_, c.posted);
      if (!c.box.empty()) ScriptMessageBoxAnswer(kAnswerOk);
      driver_.Press(dialog.Command_Yes);
      if (!c.line.empty()) {
        EXPECT_TRUE(dialog.Visible());
        EXPECT_EQ(dialog.lblJob.Caption(), c.line);
        driver_.Press(dialog.Command_Cancel);
      }
    });
    driver_.Press(form_->cmdDelete);
    ASSERT_TRUE(scripted);
    const std::string log = LogText().substr(logged);
    if (c.box.empty()) {
      EXPECT_EQ(ShownMessageBoxes().size(), boxes);
      EXPECT_EQ(QueueText(), head + job1);
      EXPECT_FALSE(std::filesystem::exists(tapes / "t2.tap"));
      EXPECT_NE(log.find("(JQM) Delete Queue: Burny Job: JOB2 & Tape File: C:\\VENDRAKE\\USER\\PROD\\JOB7\\TAPE\\T2.TAP\r\n"),
                std::string::npos)
          << log;
    } else {
      ASSERT_EQ(ShownMessageBoxes().size(), boxes + 1);
      EXPECT_EQ(ShownMessageBoxes().back().text, c.box);
      EXPECT_EQ(QueueText(), c.posted);
      EXPECT_TRUE(std::filesystem::exists(tapes / "t2.tap"));
      EXPECT_TRUE(std::filesystem::exists(tapes / "t4.tap"));
      EXPECT_EQ(log.find("Delete Queue"), std::string::npos) << log;
    }
    EXPECT_EQ(form_->lstJobs.ListCount(), c.line.empty() ? 1 : 2);
  }
  EXPECT_TRUE(driver_.Failures().empty()) << ::testing::PrintToString(driver_.Failures());
}

// Edit acts on the job only as the list showed it, whether the post came
// before the editor opened or while it was open: nothing is written (a job
// taken off is not put back), the box says what changed, and the list
// shows the job as it now is.
TEST_F(JobsTest, EditActsOnlyOnTheJobAsTheListShowedIt) {
  const std::string head = "[System]\r\nFileVersion=1\r\n\r\n[Burny]\r\n";
  const std::string job1 = std::string("JOB1=") + kTape + "t1.tap, 0,261201080000\r\n";
  const std::string moved = head + job1 + "JOB2=" + kTape + "t4.tap, 0,261213092000\r\n";
  const std::string movedBox =
      std::string("Job JOB2 now names the tape ") + kTape + "t4.tap, not " + kTape + "t2.tap.\nNothing was changed.";
  const std::string goneBox = "Job JOB2 is no longer queued for Burny.\nNothing was changed.";
  FrmEdit& editor = app_.Editor();
  for (const bool whileOpen : {false, true}) {
    for (const std::string& posted : {moved, head + job1}) {
      SCOPED_TRACE(std::string(whileOpen ? "while the editor is open, " : "before the editor opens, ") +
                   (posted == moved ? "another tape" : "gone"));
      Queue(head + job1 + std::string("JOB2=") + kTape + "t2.tap, 1,261201080100\r\n");
      driver_.Press(form_->cmdUpdate);
      const size_t boxes = ShownMessageBoxes().size();
      driver_.Choose(form_->lstJobs, 1);
      if (whileOpen) {
        driver_.ScriptForm("frmEdit", [&](Form&) {
          PostWrites(queueFile_, posted);
          driver_.SetText(editor.txtNoTx, "5");
          driver_.Press(editor.cmdOK);
        });
      } else {
        PostWrites(queueFile_, posted);
      }
      ScriptMessageBoxAnswer(kAnswerOk);
      driver_.Press(form_->cmdEdit);
      EXPECT_EQ(QueueText(), posted);
      ASSERT_EQ(ShownMessageBoxes().size(), boxes + 1);
      EXPECT_EQ(ShownMessageBoxes().back().text, posted == moved ? movedBox : goneBox);
      EXPECT_EQ(form_->lstJobs.ListCount(), posted == moved ? 2 : 1);
    }
  }
  EXPECT_TRUE(driver_.Failures().empty()) << ::testing::PrintToString(driver_.Failures());
}

// Delete Associated Tape File keeps a tape that another queued job names,
// in any queue and however its line spells the tape, and says so; the log
// line names the tape whatever became of it.
TEST_F(JobsTest, DeletingAJobKeepsATapeAnotherQueuedJobNames) {
  tmp_.Map("N:", c_.string());
  const std::filesystem::path prod = c_ / "vendrake" / "user" / "prod";
  std::filesystem::create_directory_symlink(prod / "job7", prod / "link7");
  const std::string head = "[System]\r\nFileVersion=1\r\n\r\n[Burny]\r\n";
  const std::string job2 = std::string("JOB2=") + kTape + "t2.tap, 1,261201080100\r\n";
  struct Case {
    const char* what;
    std::string other;  // the other job's tape; empty: no other job
    bool tapeThere;
  } cases[] = {
      {"other letter case", "C:\\VENDRAKE\\USER\\PROD\\JOB7\\TAPE\\T2.TAP", true},
      {"through ..", "c:\\vendrake\\user\\prod\\job8\\..\\job7\\tape\\t2.tap", true},
      {"through .", "c:\\vendrake\\user\\prod\\job7\\.\\tape\\t2.tap", true},
      {"a doubled separator", "c:\\vendrake\\user\\prod\\job7\\tape\\\\t2.tap", true},
      {"another drive letter of the folder", "n:\\vendrake\\user\\prod\\job7\\tape\\t2.tap", true},
      {"a link inside the share", "c:\\vendrake\\user\\prod\\link7\\tape\\t2.tap", true},
      {"no other job", "", true},
      {"no other job, the tape already gone", "", false},
  };
  app_.settings.deleteTapeFile = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string farley = c.other.empty() ? "" : "\r\n[Farley]\r\n7=" + c.other + ", 0,261201080100\r\n";
    Queue(head + job2 + farley);
    const std::filesystem::path tape = prod / "job7" / "tape" / "t2.tap";
    std::filesystem::remove(tape);
    if (c.tapeThere) WriteFileBytes(tape, "%\n");
    driver_.Press(form_->cmdUpdate);
    const size_t boxes = ShownMessageBoxes().size();
    const size_t logged = LogText().size();
    Select({0});
    driver_.ScriptForm("frmDelete", [&](Form& form) {
      if (!c.other.empty()) ScriptMessageBoxAnswer(kAnswerOk);
      driver_.Press(static_cast<FrmDelete&>(form).Command_Yes);
    });
    driver_.Press(form_->cmdDelete);
    EXPECT_EQ(QueueText(), head + farley);
    const std::string log = LogText().substr(logged);
    std::string logLine = std::string("(JQM) Delete Queue: Burny Job: JOB2");
    if (!c.other.empty()) {
      EXPECT_TRUE(std::filesystem::exists(tape));
      ASSERT_EQ(ShownMessageBoxes().size(), boxes + 1);
      EXPECT_EQ(ShownMessageBoxes().back().text,
                std::string("The tape file ") + kTape + "t2.tap was not deleted: it is queued as job 7 for Farley.");
      logLine += std::string(", Tape File Kept: ") + kTape + "t2.tap (Queued as job 7 for Farley)";
    } else {
      EXPECT_FALSE(std::filesystem::exists(tape));
      EXPECT_EQ(ShownMessageBoxes().size(), boxes);
      logLine += std::string(" & Tape File: ") + kTape + "t2.tap" + (c.tapeThere ? "" : " (Not Found)");
    }
    EXPECT_NE(log.find(logLine + "\r\n"), std::string::npos) << log;
  }
  EXPECT_TRUE(driver_.Failures().empty()) << ::testing::PrintToString(driver_.Failures());
}

// Add writes the job only as the user decided on it. A post writes the
// queue file between the editor's check and the write: while the overwrite
// question is up, or once OK found the number free. A number still free,
// or a job the user agreed to overwrite that still names its tape however
// spelt, is written beside what the post queued; a number taken meanwhile,
// or a job that now names another tape or is gone, is not: the box says
// how the job now is, the list shows it so, and the editor comes back as
// the user left it to decide again.
TEST_F(JobsTest, AddWritesTheJobOnlyAsTheUserDecidedOnIt) {
  const std::string head = "[System]\r\nFileVersion=1\r\n\r\n[Burny]\r\n";
  const std::string job1 = std::string("JOB1=") + kTape + "t1.tap, 0,261201080000\r\n";
  const std::string job2 = std::string("JOB2=") + kTape + "t2.tap, 1,261201080100\r\n";
  const std::string job9 = std::string("JOB9=") + kTape + "t3.tap, 0,261213092000\r\n";  // the post's own job
  const std::string moved = std::string("JOB2=") + kTape + "t4.tap, 0,261213092000\r\n";
  const std::string added = "JOB2=c:\\vendrake\\user\\prod\\job8\\tape\\n6.tap, 0,261213093015\r\n";
  struct Case {
    const char* what;
    bool queued;         // JOB2 is queued when the user adds it: the question comes
    std::string posted;  // the queue file after the post
    std::string box;     // empty: written at once
    std::string final;   // the queue file at the end
  } cases[] = {
      {"free, still free", false, head + job1 + job9, "", head + job1 + job9 + added},
      {"free, taken by a post", false, head + job1 + moved + job9,
       std::string("Job JOB2 is now queued for Burny on the tape ") + kTape + "t4.tap.\nNothing was added.",
       head + job1 + added + job9},
      {"shown, unchanged", true, head + job1 + "JOB2=C:\\VENDRAKE\\USER\\PROD\\JOB7\\TAPE\\T2.TAP, 3,261213092000\r\n" + job9,
       "", head + job1 + added + job9},
      {"shown, another tape", true, head + job1 + moved + job9,
       std::string("Job JOB2 now names the tape ") + kTape + "t4.tap, not " + kTape + "t2.tap.\nNothing was added.",
       head + job1 + added + job9},
      {"shown, removed", true, head + job1 + job9, "Job JOB2 is no longer queued for Burny.\nNothing was added.",
       head + job1 + job9 + added},
  };
  FrmEdit& editor = app_.Editor();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Queue(head + job1 + (c.queued ? job2 : ""));
    driver_.Press(form_->cmdUpdate);
    const size_t boxes = ShownMessageBoxes().size();
    driver_.ScriptForm("frmEdit", [&](Form&) {
      driver_.SetText(editor.txtJobName, "JOB2");
      driver_.SetText(editor.cmbDirectory, "job8");
      driver_.SetText(editor.cmbTapeFile, "n6.tap");
      PressOkWhileAPostWrites(driver_, editor, queueFile_, c.queued, !c.box.empty(), c.posted);
    });
    if (!c.box.empty()) {
      // The editor again, as the user left it, over the file as the post
      // left it and the list showing JOB2 as it now is; OK decides anew.
      driver_.ScriptForm("frmEdit", [&](Form&) {
        EXPECT_EQ(QueueText(), c.posted);
        EXPECT_EQ(ShownMessageBoxes().back().text, c.box);
        EXPECT_EQ(LineOf("JOB2") >= 0, c.posted.find("\r\nJOB2=") != std::string::npos);
        EXPECT_EQ(editor.txtJobName.Text(), "JOB2");
        EXPECT_EQ(editor.cmbTapeFile.Text(), "n6.tap");
        if (c.posted.find("\r\nJOB2=") != std::string::npos) ScriptMessageBoxAnswer(kAnswerYes);
        driver_.Press(editor.cmdOK);
      });
    }
    driver_.Press(form_->cmdAdd);
    EXPECT_EQ(QueueText(), c.final);
    const std::vector<ShownMessageBox> shown = ShownMessageBoxes();
    std::vector<std::string> texts;
    for (size_t i = boxes; i < shown.size(); ++i) texts.push_back(shown[i].text);
    std::vector<std::string> expected;
    if (c.queued) expected.push_back("JOB2 Already Exists - Overwrite?");
    if (!c.box.empty()) expected.push_back(c.box);
    if (!c.box.empty() && c.posted.find("\r\nJOB2=") != std::string::npos) {
      expected.push_back("JOB2 Already Exists - Overwrite?");
    }
    EXPECT_EQ(texts, expected);
    EXPECT_GE(LineOf("JOB2"), 0);
    // An editor or answer left over would act in the next case.
    ASSERT_EQ(UnusedScriptEntries(), 0);
  }
  EXPECT_TRUE(driver_.Failures().empty()) << ::testing::PrintToString(driver_.Failures());
}

// A rename onto a number the user was asked about is written only while
// that number's job is as asked, as an added job: a job that now names
// another tape, or a number taken meanwhile, leaves the file as the post
// left it and brings the editor back; Cancel then keeps the job as it was.
TEST_F(JobsTest, ARenameOverAnotherJobActsOnlyOnThatJobAsAsked) {
  const std::string head = "[System]\r\nFileVersion=1\r\n\r\n[Burny]\r\n";
  const std::string job1 = std::string("JOB1=") + kTape + "t1.tap, 0,261201080000\r\n";
  const std::string job2 = std::string("JOB2=") + kTape + "t2.tap, 1,261201080100\r\n";
  const std::string moved = std::string("JOB2=") + kTape + "t4.tap, 0,261213092000\r\n";
  struct Case {
    const char* what;
    bool queued;  // JOB2 is queued when JOB1 is renamed to it: the question comes
    std::string posted;
    std::string box;  // empty: renamed
  } cases[] = {
      {"asked, unchanged", true, head + job1 + "JOB2=" + kTape + "T2.TAP, 2,261213092000\r\n", ""},
      {"asked, another tape", true, head + job1 + moved,
       std::string("Job JOB2 now names the tape ") + kTape + "t4.tap, not " + kTape + "t2.tap.\nNothing was changed."},
      {"free, taken by a post", false, head + job1 + moved,
       std::string("Job JOB2 is now queued for Burny on the tape ") + kTape + "t4.tap.\nNothing was changed."},
  };
  FrmEdit& editor = app_.Editor();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Queue(head + job1 + (c.queued ? job2 : ""));
    driver_.Press(form_->cmdUpdate);
    driver_.Choose(form_->lstJobs, LineOf("JOB1"));
    driver_.ScriptForm("frmEdit", [&](Form&) {
      driver_.SetText(editor.txtJobName, "JOB2");
      PressOkWhileAPostWrites(driver_, editor, queueFile_, c.queued, !c.box.empty(), c.posted);
    });
    if (!c.box.empty()) {
      driver_.ScriptForm("frmEdit", [&](Form&) {
        EXPECT_EQ(ShownMessageBoxes().back().text, c.box);
        EXPECT_EQ(editor.txtJobName.Text(), "JOB2");
        driver_.Press(editor.cmdCancel);
      });
    }
    driver_.Press(form_->cmdEdit);
    if (c.box.empty()) {
      EXPECT_EQ(QueueText(), head + "JOB2=" + kTape + "t1.tap, 0,261213093015\r\n");
      EXPECT_EQ(LineOf("JOB1"), -1);
    } else {
      EXPECT_EQ(QueueText(), c.posted);
      EXPECT_GE(LineOf("JOB1"), 0);
    }
    EXPECT_GE(LineOf("JOB2"), 0);
    ASSERT_EQ(UnusedScriptEntries(), 0);
  }
  EXPECT_TRUE(driver_.Failures().empty()) << ::testing::PrintToString(driver_.Failures());
}

}  // namespace
}  // namespace korv

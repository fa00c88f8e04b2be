#pragma once
// A fixture installation for the job queue manager: a Windows directory with
// the configuration file and jobqueue.ini, drive C: mapped into a temporary
// folder with the data tree, the job queue file and its production
// directories; the forms runtime scripted and its wall clock fixed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "jobqueue/manager/main_form.h"
#include "platform/forms/app.h"
#include "platform/forms/form_driver.h"
#include "platform/forms/runtime/date_time.h"
#include "platform/testing/scratch_install.h"
#include "platform/testing/test_files.h"
#include "platform/win/test_hooks.h"

namespace korv::testing {

class ManagerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(c_ / "vendrake" / "system");
    for (const char* dir : {"job7", "job8"}) {
      std::filesystem::create_directories(c_ / "vendrake" / "user" / "prod" / dir / "tape");
    }
    WriteFileBytes(win_ / "dedever32.ini", "[system]\r\nNestRootDir=\\vendrake\r\nNestHomeDrive=c:\r\n");
    if (initForms_) {
      static char name[] = "ibrant_test";
      static char* argv[] = {name, nullptr};
      InitForms(1, argv, "ibrant_test");
    }
    driver_.Clock().SetLocal(LocalDateTime{2026, 12, 13, 9, 30, 15, 0});
  }
  void TearDown() override {
    form_.reset();
    // An ended program leaves the quit of its message loop queued; the loop
    // takes it, as the program's own main() would, so the next test's
    // events run.
    if (Ended()) RunForms();
  }

  void Settings(const std::string& text) { WriteFileBytes(win_ / "jobqueue.ini", text); }
  void Queue(const std::string& text) { WriteFileBytes(queueFile_, text); }
  std::string QueueText() { return ReadFileBytes(queueFile_); }
  std::string SettingsText() { return ReadFileBytes(win_ / "jobqueue.ini"); }
  std::string LogText() { return ReadFileBytes(logFile_); }

  // Starts the manager as the program does: loading its main window runs
  // the whole start-up.
  void Start() {
    form_ = std::make_unique<FrmJobQueue>(app_);
    form_->Load();
  }
  std::vector<std::string> JobLines() {
    std::vector<std::string> lines;
    for (int i = 0; i < form_->lstJobs.ListCount(); ++i) lines.push_back(form_->lstJobs.List(i));
    return lines;
  }
  int LineOf(const std::string& job) {
    for (int i = 0; i < form_->lstJobs.ListCount(); ++i) {
      if (form_->lstJobs.List(i) == "\xA0" + job + "\xA0") return i;
    }
    return -1;
  }

  // Tests of the program's own instance record start the runtime themselves.
  bool initForms_ = true;
  ScratchInstall tmp_;
  std::filesystem::path win_ = tmp_.windowsDir();
  std::filesystem::path c_ = tmp_.Drive('c');
  std::filesystem::path queueFile_ = c_ / "vendrake" / "system" / "jobqueue.dat";
  std::filesystem::path logFile_ = c_ / "vendrake" / "YARLOW.LOG";
  FormDriver driver_;
  JobQueueApp app_;
  std::unique_ptr<FrmJobQueue> form_;
};

}  // namespace korv::testing

#pragma once
// A drive C: mapped into a temporary folder, with the data tree's system
// folder, for the job queue store's tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "jobqueue/store/job_queue_store.h"
#include "platform/testing/scratch_install.h"
#include "platform/testing/test_files.h"
#include "formshared/message_sink.h"

namespace korv::testing {

class RecordingMessages : public FormMessageSink {
 public:
  int ShowMessage(const std::string& text, const std::string& caption, unsigned style) override {
    boxes.push_back(caption + "|" + text + "|" + std::to_string(style));
    return kFormAnswerOk;
  }
  void Beep() override { ++beeps; }
  std::vector<std::string> boxes;
  int beeps = 0;
};

class StoreFixture : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(c_ / "vendrake" / "system"); }

  JobQueueConfig Config(int logging = 0) {
    JobQueueConfig config;
    config.transactionLogging = logging;
    config.windowTitle = "Job Queue Manager";
    return config;
  }

  ScratchInstall tmp_;
  std::filesystem::path c_ = tmp_.Drive('c');
  std::filesystem::path queueFile_ = c_ / "vendrake" / "system" / "jobqueue.dat";
  std::filesystem::path counterFile_ = c_ / "vendrake" / "system" / "vodozed.ini";
  std::filesystem::path logFile_ = c_ / "vendrake" / "yarlow.log";
};

}  // namespace korv::testing

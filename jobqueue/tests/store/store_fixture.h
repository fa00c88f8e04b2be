#pragma once
// A drive C: mapped into a temporary folder, with the data tree's system
// folder, for the job queue store's tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "jobqueue/store/job_queue_store.h"
#include "platform/testing/scratch_install.h"
#include "platform/testing/scripted_message_sink.h"
#include "platform/testing/test_files.h"

namespace korv::testing {

// "caption|text|style" of each box the sink was shown.
inline std::vector<std::string> BoxLines(const ScriptedMessageSink& sink) {
  std::vector<std::string> out;
  for (const SinkBox& box : sink.boxes) out.push_back(box.caption + "|" + box.text + "|" + std::to_string(box.style));
  return out;
}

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

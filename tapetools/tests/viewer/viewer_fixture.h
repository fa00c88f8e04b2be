#pragma once
// A viewer started in the test process: a Windows directory and drive C in
// a temporary folder, the tapes the tests open, and the frame loaded with
// the command line a test gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/app.h"
#include "platform/forms/form_driver.h"
#include "platform/testing/scratch_install.h"
#include "platform/testing/test_files.h"
#include "platform/win/test_hooks.h"
#include "tapetools/viewer/jorrel_frame.h"
#include "tapetools/viewer/view_window.h"

namespace korv::testing {

// A cut rectangle from (0, 0) to (1000, 500) with a pierce at the origin.
inline const char* kPlateTape = "7\r\n+10000\r\n+0+5000\r\n-10000\r\n+0-5000\r\n8\r\n";

class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "c" / "TAPES");
    WriteTape("PLATE.TAP", kPlateTape);
  }
  void TearDown() override {
    if (frame_ && !Ended()) End();
    EXPECT_TRUE(driver_.Failures().empty()) << ::testing::PrintToString(driver_.Failures());
  }

  void WriteTape(const std::string& name, const std::string& text) { WriteFileBytes(dir_ / "c" / "TAPES" / name, text); }

  // Starts the viewer as its main does, with these arguments after the name.
  FrmJorrel& Start(std::vector<std::string> arguments = {}) {
    args_ = {"jorrel"};
    for (auto& a : arguments) args_.push_back(a);
    argv_.clear();
    for (auto& a : args_) argv_.push_back(a.data());
    argv_.push_back(nullptr);
    InitForms(static_cast<int>(args_.size()), argv_.data(), "jorrel");
    frame_ = std::make_unique<FrmJorrel>(state_);
    frame_->Show();
    frame_->LoadCommandLineTape();
    driver_.Pump();
    return *frame_;
  }

  ScratchInstall dir_;
  FormDriver driver_;
  JorrelState state_;
  std::unique_ptr<FrmJorrel> frame_;
  std::vector<std::string> args_;
  std::vector<char*> argv_;
};

}  // namespace korv::testing

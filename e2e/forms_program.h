#pragma once
// A form program started in the test's process with its command line, as
// its main() starts it; ended, it is let finish as its main() would.
#include <string>
#include <utility>
#include <vector>

#include "platform/forms/app.h"

namespace korv::e2e {

class FormsProgram {
 public:
  explicit FormsProgram(std::vector<std::string> arguments) : args_(std::move(arguments)) {
    for (std::string& a : args_) argv_.push_back(a.data());
    argv_.push_back(nullptr);
    InitForms(static_cast<int>(args_.size()), argv_.data(), args_[0]);
  }
  ~FormsProgram() {
    // An ended program leaves the quit of its loop queued; the loop takes
    // it, as the program's main() would.
    if (Ended()) RunForms();
  }

 private:
  std::vector<std::string> args_;
  std::vector<char*> argv_;
};

}  // namespace korv::e2e

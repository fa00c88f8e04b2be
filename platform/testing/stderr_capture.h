#pragma once
// Standard error of the test process sent to a file while the object lives,
// for a test of what a program says there when its own files fail.
#include <string>

namespace korv::testing {

class StandardErrorCapture {
 public:
  StandardErrorCapture();
  ~StandardErrorCapture();
  StandardErrorCapture(const StandardErrorCapture&) = delete;
  StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;
  // Everything written to standard error since the capture began.
  std::string Text() const;

 private:
  int saved_ = -1;
  int file_ = -1;
};

}  // namespace korv::testing

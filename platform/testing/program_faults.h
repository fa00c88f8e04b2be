#pragma once
// Faults a program's own checks report (platform/process/program_fault.h)
// fail the test that made them: every test program (korv_add_test) links
// a watch that turns each report into a failure of the running test. A test
// that provokes a fault on purpose takes the reports with
// ExpectedProgramFaults instead, for as long as it holds one, and checks
// them itself.
#include <string>
#include <vector>

#include "platform/process/program_fault.h"

namespace korv::testing {

class ExpectedProgramFaults : public ProgramFaultWatch {
 public:
  void Take(const std::string& text) override { texts.push_back(text); }

  std::vector<std::string> texts;
};

}  // namespace korv::testing

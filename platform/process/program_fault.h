#pragma once
// A check inside a program that finds the program itself at fault (a state
// its own code should never reach, such as a port of the DNC server taking
// a phase its table does not allow) reports the fault and recovers: it
// never stops a program a shop runs. The program keeps its own record of
// the fault (its log) and reports it here as well, where it reaches
// standard error, or the watch a test installed: every test program fails
// a test in which the code under test reported a fault it did not expect
// (platform/testing/program_faults.h).
#include <string>

namespace korv {

// One fault of the program, in a line of text that names what was wrong.
void ReportProgramFault(const std::string& text);

// Takes the process's fault reports while it is installed, in place of
// standard error; the watch that was installed before it comes back when
// it goes.
class ProgramFaultWatch {
 public:
  ProgramFaultWatch();
  virtual ~ProgramFaultWatch();
  ProgramFaultWatch(const ProgramFaultWatch&) = delete;
  ProgramFaultWatch& operator=(const ProgramFaultWatch&) = delete;

  virtual void Take(const std::string& text) = 0;

 private:
  ProgramFaultWatch* previous_;
};

}  // namespace korv

#pragma once
// A CAD program run by a benchmark as a user runs it: started through its
// own start-up (offscreen unless a display platform is chosen) with a
// document named on its command line, driven by menu commands, and shut
// down. Message boxes and dialogs are scripted through the platform's test
// hooks; one nobody expected fails the run instead of waiting for a user.
#include <string>

#include "common/shell/cad_shell.h"

namespace korv::testing {

class CadProgramRun {
 public:
  explicit CadProgramRun(CadShell& shell);
  ~CadProgramRun();
  CadProgramRun(const CadProgramRun&) = delete;
  CadProgramRun& operator=(const CadProgramRun&) = delete;

  // True when the program is ready; what the start-up queued (the first
  // paint of the document among it) has run.
  bool Start(const std::string& commandLine);
  // A menu command as its menu item sends it, and what it queued.
  void Command(int id);
  int Pump();
  // Shuts the program down; 0 when every scripted step went as expected,
  // else 1 with what went wrong on standard error.
  int Finish();

 private:
  void Stop();

  CadShell& shell_;
  bool started_ = false;
};

}  // namespace korv::testing

// The test fixture of a program run: every test of the common test
// programs runs in a program state of its own with the program's services
// put in place through the composition root, as a program's start-up does.
// Nothing a test leaves in program-wide state reaches the next test, in any
// order the tests run.
//
// The fixture is built before each test by a listener that each test
// program links (test_program_listener.cpp for the logic, the cad variant
// for the programs that draw); the services are the stand-ins, with the
// real cutting sequence, which a test replaces for its own length through
// the installers it needs.
#pragma once

#include "common/composition/composition_root.h"
#include "common/program/program_state.h"
#include "common/sequence/cutting_sequence_ends.h"

namespace korv::testing {

class TestProgram {
 public:
  TestProgram() : current_(state_), root_(Services()) {}
  TestProgram(const TestProgram&) = delete;
  TestProgram& operator=(const TestProgram&) = delete;

 private:
  ProgramServices Services() {
    ProgramServices services;
    services.sequence = &sequence_;
    return services;
  }

  CuttingSequenceServices sequence_;
  ProgramState state_;
  ProgramStateScope current_;
  CompositionRoot root_;
};

}  // namespace korv::testing

// The watch every test program runs under (korv_add_test links this file
// into each): a fault the code under test reports of itself fails the test
// that made it, wherever in the program's code the check sits.
#include <gtest/gtest.h>

#include "platform/process/program_fault.h"

namespace korv::testing {
namespace {

class FailingFaultWatch : public ProgramFaultWatch {
 public:
  void Take(const std::string& text) override { ADD_FAILURE() << "the program reported a fault of its own: " << text; }
};

FailingFaultWatch watch;

}  // namespace
}  // namespace korv::testing

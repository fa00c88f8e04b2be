#include "common/program/cad_program.h"
#include "common/tests/support/program_listener.h"

namespace korv::testing {
namespace {

// The stand-in services of a CAD program, with its listeners.
class TestCadProgram : public CadProgram {
 public:
  TestCadProgram() : CadProgram(CadServices{}) {}
};

const bool listening = ListenForTests<TestCadProgram>();

}  // namespace
}  // namespace korv::testing

#include "common/tests/support/program_listener.h"
#include "common/tests/support/test_program.h"

namespace korv::testing {
namespace {

const bool listening = ListenForTests<TestProgram>();

}  // namespace
}  // namespace korv::testing

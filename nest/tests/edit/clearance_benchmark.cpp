// The clearance check of a full plate in the nesting program, once, in a
// fresh process: the program opens the nest (2,000 parts, every seventh
// closer to its neighbour than the clearance; large_nest.h), Nest/Clearance
// Check runs over the whole plate and its report is answered, then one part
// is moved and the check runs again over what the move touched, as the
// automatic check does after a drag. The command line is
// benchmark_program.h's; the input is an installation.
#include <cstdio>

#include "common/model/active_set.h"
#include "common/resource_ids/command_ids.h"
#include "nest/edit/clearance_check.h"
#include "nest/model/nest_model.h"
#include "nest/tests/bench/large_nest.h"
#include "platform/win/test_hooks.h"

namespace korv {
namespace {

// The placed part half way down the nest's list.
Element* MiddlePart(DesignDatabase& nest) {
  const long middle = testing::PlacedParts(nest) / 2;
  long seen = 0;
  for (Element* e = CurrentNestHeader(nest)->nest.first; e != nullptr; e = e->next) {
    if (IsPlacedInstance(e) && seen++ == middle) return e;
  }
  return nullptr;
}

int CheckClearance(testing::LargeNestProgram& program) {
  ScriptMessageBoxAnswer(IDOK);  // the report of parts too close
  program.Command(kCommandClearanceCheck);
  DesignDatabase& nest = program.Nest();
  long tooClose = 0;
  for (const Element* e = CurrentNestHeader(nest)->nest.first; e != nullptr; e = e->next) {
    if (IsClearanceCutPart(e) && e->nestElem.tooClose != 0) ++tooClose;
  }
  Element* moved = MiddlePart(nest);
  if (moved != nullptr) {
    AddToActiveSet(nullptr, nest, moved, false);
    moved->nestElem.position.x += 3;
    CheckNestClearance(nullptr, nest, false, true);
  }
  std::printf("%ld of %ld parts too close\n", tooClose, testing::PlacedParts(nest));
  return 0;
}

}  // namespace
}  // namespace korv

int main(int argc, char** argv) {
  return korv::testing::RunBenchmarkProgram(argc, argv, korv::testing::LargeNestBenchmark(korv::CheckClearance));
}

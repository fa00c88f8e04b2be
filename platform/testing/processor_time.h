#pragma once
// The processor time this process has had so far, user and system, in
// seconds. Work is compared by it rather than by the wall clock: on a busy
// machine the wall time says more about the machine than about the work.
namespace korv::testing {

double ProcessorSeconds();

}  // namespace korv::testing

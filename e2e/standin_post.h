#pragma once
// STAND-IN, to be replaced by the nesting program's own post-processing run
// (Nest/Post Process with the Burny dialect and To Job Queue) as soon as the
// program has it: writes the tape of the road's nest and its job queue
// entry through the post-processor base (tape path, header lines, the
// tape written whole, the entry in the job queue file), with the Burny
// blocks of the placed part spelt out here.
#include <string>

namespace korv::e2e {

struct StandInTape {
  std::string programId;  // the job's key
  std::string tapePath;   // as the queue entry names it
};

// The part's outline and hole where the road placed the part (its lower
// left corner at `x`, `y` on a 1000 x 500 plate).
StandInTape WriteStandInBurnyTape(double x, double y);

}  // namespace korv::e2e

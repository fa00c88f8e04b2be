#pragma once
// The skeleton pieces of a nest as the post-processing run walks them: a
// cut source over a SkeletonCutter built from the nest's parameters.
#include <memory>

#include "common/model/element.h"
#include "nest/postproc/cut_segments.h"

namespace korv {

// The pieces of `nest`'s skeleton, or none when the nest has no skeleton
// parameters. The caller checks the SkeletonCutting setting, as the run
// does before it asks.
std::unique_ptr<CutSegmentSource> MakeSkeletonCutSource(Element* nest);

}  // namespace korv

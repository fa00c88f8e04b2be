#pragma once
// Where a nest keeps its skeleton cutting parameters: the data of its one
// SKELETON element (kind 29) in the nest header's member list. A nest
// without that element has no skeleton cuts.
#include "common/model/design_database.h"

namespace korv {

// Copies the data of the first SKELETON element of the nest's member list
// into `out` and returns that element; none (and `out` untouched) when the
// nest has none or there is no open nest.
Element* GetSkeletonParameters(const DesignDatabase& document, SkeletonParameters& out);

// The defaults of a new nest's parameters: both sets off and placed by
// quantity 1 or size 2000, clearances 15 and 10, minimum length 20. The
// links and the spare word are left as they are.
void SetSkeletonDefaults(SkeletonParameters& parameters);

// Replaces the nest's parameters: the old SKELETON element goes, a new one
// holding `parameters` (linked to the nest header, other links zero) is
// appended to the nest, which marks the nest modified. Returns the new
// element, none without an open nest.
Element* StoreSkeletonParameters(DesignDatabase& document, const SkeletonParameters& parameters);

}  // namespace korv

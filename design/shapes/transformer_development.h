// The transformer developments: the check's work copy developed flat into
// the current design, one closed profile per piece and the fold lines as
// separate lines, by the variant the two outlines make.
#pragma once

#include "common/model/design_database.h"

namespace korv {

// Develops the validated work copy at the reference point (x, y) and drops
// the work copy. 1 (also when there is nothing to develop).
int DevelopTransformer(DrawSink* dc, DesignDatabase& design, double x, double y);

}  // namespace korv

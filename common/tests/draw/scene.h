#pragma once
// Test scenes for the golden pictures: a small text file, one element per
// line, built into a document with the element model's own constructors.
//
//   view x0 y0 x1 y1                 the world window to show
//   point x y | line x1 y1 x2 y2 | xline x1 y1 x2 y2 | circle cx cy r
//   arc cx cy r fromDeg toDeg
//   polygon x y x y ...              a closed profile of lines
//   building x y x y ...             a profile being built (lines)
//   component w h x y lead           a rectangle part with a line (1) or
//                                    arc (2) lead-in, a lead-out and a
//                                    set of round holes with its datum
//   holes kind x y count pitch size1 size2 angle   a set of kind 0..3
//   text x y height angleDeg words...  ("|" starts a new line)
//   dimline x1 y1 x2 y2 ax ay | dimradius cx cy r ax ay
//   dimdiameter cx cy r ax ay | dimangle vx vy r fromDeg toDeg ax ay
//   select                           selects the element made last
//   nest w h | grid columns rows | plate | partdef w h lead
//   part x y angleDeg order          an instance of the last partdef
//   groupdef dx dy                   a group of two of the last partdef
//   group x y angleDeg order         an instance of that group
//   headspacing x y height spacing
//   icm x1 y1 x2 y2 feed | stop x y size | start x y size
//   skeleton pitchX pitchY inset
#include <string>

#include "common/model/design_database.h"
#include "common/model/point.h"

namespace korv::testing {

struct Scene {
  Point lowerLeft{0, 0};
  Point upperRight{100, 100};
  bool nesting = false;
};

// Builds the scene into the document; the error text (empty on success).
std::string BuildScene(DesignDatabase& design, const std::string& text, Scene& scene);

}  // namespace korv::testing

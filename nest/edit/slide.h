#pragma once
// Slide to contact: the selected parts pushed in a direction until the
// leader's outline, grown by the clearance (or by the nozzle size), touches
// another part (its holes too) or the plate's edge; on touching an edge at
// a slant the slide goes on along it. The way parts are packed by hand.
#include "common/model/design_database.h"

namespace korv {

// No contact within this travel counts as nothing ahead.
inline constexpr double kNoContact = 999999.9;
// The slide's steps are bounded, so a slide into a V-shaped notch ends.
inline constexpr int kMaxSlideSteps = 4000;

struct SlideResult {
  Point moved{};   // how far the selection went
  int steps = 0;
  Element* contact = nullptr;  // the part last touched, none for the plate
};

// Slides the selection led by `leader` towards (dx, dy): at the clearance
// plus 0.0005, or at the nest's nozzle size with `useNozzle`. With
// `straight` (ortho on) one step, no sliding along edges. The mouse is
// captured and the wait cursor shown while it runs. With `showBounces` the
// moving outline is drawn at its start and at every position reached, with
// the part touched there, in `contactPen`.
SlideResult SlideToContactCommand(DrawSink* dc, DesignDatabase& document, Element* leader, double dx, double dy,
                                  bool useNozzle, bool straight, bool showBounces,
                                  PenRef contactPen = kPenByState);

// The free travel of the outline of `moving` (a placed part, taken at its
// place plus `shift`) along the unit direction, to the plate's edge or the
// first unselected part; 0 when nothing is met.
double FreeSlideDistance(DesignDatabase& document, Element* moving, const Point& shift, const Point& direction,
                         Element** contact, double* tangentAngle);

}  // namespace korv

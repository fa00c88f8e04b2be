// Drawing a placed instance's lead list: the lead-in and lead-out pieces
// the nesting program builds for each placed part.
#pragma once

#include "common/model/element.h"

namespace korv {

// The pens the lead list is drawn with; the drawing layer maps them.
enum class LeadPen { LeadIn, LeadInAlternative, LeadInSecondAlternative, LeadOut };

class LeadListPainter {
 public:
  virtual ~LeadListPainter() = default;
  virtual void Line(LeadPen pen, const Point& start, const Point& end) = 0;
  // An arc counter-clockwise from start to end about the centre.
  virtual void Arc(LeadPen pen, const Point& centre, double radius, const Point& start, const Point& end) = 0;
  virtual void Circle(LeadPen pen, const Point& centre, double radius) = 0;
};

// Draws every record of the instance's lead list from the first: its
// lead-in piece unless hidden (line pieces with the alternative pen the
// record chooses), then its lead-out piece unless hidden.
void DrawLeadList(LeadListPainter& painter, const Element* instance);

}  // namespace korv

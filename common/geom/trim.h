// Trimming and cutting of free lines and circles.
//
// TrimElement removes the stretch of a line or circle between the nearest
// crossings with other geometry around a pick, or deletes the element when
// nothing cuts it. CutElementToPoint cuts a segment or arc back (or extends
// it) to a point, keeping the picked side; KeepElementBetween keeps the
// stretch between two cuts. Only points, lines and circles of the element
// list cut, hidden ones included.
#pragma once

#include "common/model/element.h"
#include "common/model/services.h"

namespace korv {

struct DesignDatabase;

// Error texts the trim commands show for the results below.
inline constexpr int kErrorTrimToCentre = 50010;       // "Can't trim to Centre point"
inline constexpr int kErrorOneIntersection = 50011;    // "Can't remove element, only one intersection"
inline constexpr int kErrorSamePointTwice = 50600;     // "Can't pick the same point twice"

// 1 when the element was shortened, split or deleted; 0 when nothing was done.
int TrimElement(DrawSink* dc, DesignDatabase& design, Element* element, Point pick);
// Number of cut points found on each side of the pick (0, 1 or 2).
int FindLineTrimPoints(DesignDatabase& design, const Element* line, const Point& pick, Point& a,
                       Point& b);
int FindArcTrimPoints(DesignDatabase& design, const Element* circle, const Point& pick, Point& a,
                      Point& b);
// Removes the stretch between a and b; with neither (null), deletes the element.
void ApplyTrim(DrawSink* dc, DesignDatabase& design, Element* element, const Point& pick,
               const Point* a, const Point* b);
int TrimLineLineCut(const LineData& line, const LineData& other, Point& out);
int TrimLineCircleCuts(const LineData& line, const CircleData& circle, Point& out1, Point& out2);
int TrimCircleCircleCuts(const CircleData& circle, const CircleData& other, Point& out1, Point& out2);
// 1, or 0 when the cut point is a circle's centre.
int CutElementToPoint(Element* element, const Point& keep, Point cut);
// 1, 0 when a cut point is a circle's centre, -1 when the two cuts coincide.
int KeepElementBetween(Element* element, const Point& keep, Point cut1, Point cut2);

}  // namespace korv

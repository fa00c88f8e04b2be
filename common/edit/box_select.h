// Box selection: every element that a dragged box touches (any part inside
// the box or crossing its edge) changes its selection. The per-kind tests
// take an offset added to the stored coordinates: (0, 0) for top-level
// elements, the placed instance's position for the parts of its definition.
#pragma once

#include "common/model/design_database.h"

namespace korv {

// The Shift bit of the mouse key state.
inline constexpr unsigned kMouseKeyShift = 4;

void ActivateBoxedElements(DrawSink* dc, DesignDatabase& design, unsigned keys,
                           const Point& corner1, const Point& corner2);
int IsElementInBox(Element* element, const Point& min, const Point& max);

int LineCrossesBox(const LineData& line, bool isSegment, const Point& p1, const Point& p2,
                   const Point& min, const Point& max);
int IsLineInBox(const LineData& line, bool isSegment, Point p1, Point p2, const Point& min,
                const Point& max, const Point& offset);
int IsArcInBox(const CircleData& circle, bool isArc, const Point& start, const Point& end,
               const Point& min, const Point& max, const Point& offset);
int IsProfileInBox(const Element* profile, const Point& min, const Point& max,
                   const Point& offset);
int IsSetInBox(const Element* set, const Point& min, const Point& max, const Point& offset);
int IsHoleInBox(const Element* hole, const Point& min, const Point& max, const Point& offset);
int IsComponentInBox(const Element* component, const Point& min, const Point& max,
                     const Point& offset);
int IsInstanceInBox(Element* instance, const Point& min, const Point& max);
int IsGroupInBox(Element* group, const Point& min, const Point& max, const Point& offset);
int IsTextInBox(const Element* text, const Point& min, const Point& max, const Point& offset);
int IsHeadSpacingInBox(const Element* marker, const Point& min, const Point& max,
                       const Point& offset);
int IsMarkerInBox(const Element* marker, const Point& min, const Point& max, const Point& offset);
int IsLineDimensionInBox(const Element* dimension, const Point& min, const Point& max);
int IsRadiusDimensionInBox(const Element* dimension, const Point& min, const Point& max);
int IsAngleDimensionInBox(const Element* dimension, const Point& min, const Point& max);
int IsMoveInBox(const Element* move, const Point& min, const Point& max);

}  // namespace korv

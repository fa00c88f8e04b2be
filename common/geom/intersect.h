// Crossings of lines and circles.
//
// The element operations return one crossing, chosen by a reference point
// that the caller stores in the in-out point parameter, and a crossing code:
//   0  no crossing (the point is not written)
//   1  two crossings, the returned one within the spans of both elements
//      (line-line: the crossing lies within both spans)
//   2  two crossings, neither within both spans; the returned one is on the
//      reference point's side (line-line: outside a span)
//  -1  touching in one point within both spans
//  -2  touching in one point outside a span
// A circle of radius below 0.0005 stands for a point.
#pragma once

#include <cstdint>

#include "common/model/element.h"

namespace korv {

inline constexpr std::int16_t kCrossNone = 0;
inline constexpr std::int16_t kCrossOnSpans = 1;
inline constexpr std::int16_t kCrossOffSpans = 2;
inline constexpr std::int16_t kTouchOnSpans = -1;
inline constexpr std::int16_t kTouchOffSpans = -2;

std::int16_t IntersectElements(const Element* first, const Element* second, Point& point);
std::int16_t IntersectLineLine(const LineData& a, const LineData& b, Point& out);
std::int16_t IntersectLineArc(const LineData& line, const CircleData& circle, Point& point);
std::int16_t IntersectArcArc(const CircleData& c1, const CircleData& c2, Point& point);
// Both crossings of an endless line and a full circle: 0, 1 (touching, both
// points equal) or 2; the first at the lower parameter along the line.
std::int16_t IntersectLineCircleBoth(const LineData& line, const CircleData& circle, Point& out1,
                                     Point& out2);
// Both crossings of two full circles: the first left of the axis c1 → c2.
std::int16_t IntersectCircleCircleBoth(const CircleData& c1, const CircleData& c2, Point& out1,
                                       Point& out2);

}  // namespace korv

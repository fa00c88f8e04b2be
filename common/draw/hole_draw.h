#pragma once
// Drill hole sets: every hole as a centre cross with the symbol of the
// set's hole type, turned by the hole's angle; excluded holes hidden, or
// shown in their own colour while the include/exclude command runs.
#include "common/model/point.h"
#include "platform/win/win_types.h"

namespace korv {

struct Element;
struct SetData;

void DrawHoleSets(HDC dc, const Element* set, const Point& offset);
// Erases the excluded holes (the include/exclude command has ended).
void DrawFlaggedHoleSets(HDC dc, const Element* set, const Point& offset);
void DrawHoleSet(HDC dc, const Element* set, const Element* hole, const Point& offset, bool flagged);
// How far a hole's drawing reaches beyond its box, in millimetres: a tapped
// mark and a countersink lie outside the hole itself.
double HoleReach(const SetData& set);

}  // namespace korv

#pragma once
// Operations of the shared editing family that work on the nest list or
// exist only for nests: lengths along a profile, group member and nest
// run list operations, the selection kept over a drag of placed parts, a
// segment's crossings with an element, and the drawing of one placed part
// for the verify display.
#include <vector>

#include "common/model/design_database.h"
#include "platform/win/win_types.h"

namespace korv {

// The length along a profile from its start to the point: mode 1 only the
// elements flagged as cut (pre-cut), mode 2 the rest, any other mode all.
// A profile of one circle measures the angle from its start in its sense.
double ProfileLengthToPoint(const Element* profile, int mode, const Point& point);

// Links the element right after `after` among a group's members (the last
// member when `after` was last) and marks the group changed.
void InsertGroupMemberAfter(Element* group, Element* after, Element* element);

// Takes the consecutive elements first..last out of the nest list (neither
// freed nor counted); the document is modified.
void UnlinkNestRun(DesignDatabase& document, Element* first, Element* last);

// Before a drag of placed parts: selected elements other than placed parts
// and texts leave the selection from the head of the nest list up to the
// first selected part, and from its tail back to the last one.
void TrimSelectionForDrag(DrawSink* dc, DesignDatabase& document);
// Remembers the selection as the drag starts.
void SaveSelectionForDrag(DesignDatabase& document);
// The drag's offset part, freed when the drag ends.
void SetDragOffsetPart(Element* part);
// The end of the drag: abandoned (keep false), the dragged selection is
// deleted and the remembered one selected again; either way the drag's
// offset part is freed and the memory released.
void EndDragRestore(DrawSink* dc, DesignDatabase& document, Element* nestHeader, bool keep);
// What the drag remembered (for the tests).
const std::vector<Element*>& DragSelection();

// The crossings (0 to 2) of the segment a-b with a line or arc profile
// element; when only the second crossing counts it comes first.
int IntersectSegmentElement(const Point& a, const Point& b, const Element* element, const Element* profile,
                            Point& first, Point& second);

// One placed part for the verify display: a group by its members, a
// component by its leads and outline, at its place.
void DrawPlacedInstance(HDC dc, Element* instance);

}  // namespace korv

// Operations on the selection used by the transform and drag commands:
// moving, turning, mirroring and scaling the selected items with their
// inter-cut moves kept attached, the drag frame that follows the mouse, and
// four small selection operations.
#pragma once

#include "common/model/design_database.h"

namespace korv {

// Adds an offset to every selected item's anchor (a move: both ends).
void MoveActivePlacedElements(DesignDatabase& design, const Point& offset, DrawSink* dc);
// Turns every selected item but skip about a centre (radians, counter-clockwise).
void RotateActiveItems(DrawSink* dc, DesignDatabase& design, double angle, const Point& centre,
                       const Element* skip);
// Mirrors every selected item of kinds 9 to 23 but skip about the vertical
// through a point.
void MirrorActiveItems(DrawSink* dc, DesignDatabase& design, const Point& point,
                       const Element* skip);
// Scales the sizes of selected texts and markers.
void ScaleActiveItems(DesignDatabase& design, double factor, const Element* skip);
// Re-attaches an inter-cut move to its unselected neighbours.
void ReconnectMove(DesignDatabase& design, Element* move);

// The box of the selected placed items, texts and markers; the empty box
// when there are none. The drag anchor's offsets are taken
// unscaled.
void GetActiveSetExtents(DesignDatabase& design, Point& bottomLeft, Point& topRight, double scale,
                         const Element* dragAnchor = nullptr);
void InitDragFrame(DrawSink* dc, DesignDatabase& design, double margin, double scale,
                   const Element* dragAnchor = nullptr);
void DrawDragFrame(DrawSink* dc, DesignDatabase& design, bool complete);
void RotateDragFrame(DrawSink* dc, DesignDatabase& design, const Point& centre, double c,
                     double s);
void MirrorDragFrame(DrawSink* dc, DesignDatabase& design, const Point& point);

// Deselects every selected element that is not a TEXT.
void DeselectNonText(DrawSink* dc, DesignDatabase& design);
void DeselectNonTextAfterMove(DrawSink* dc, DesignDatabase& design);
// Selects every LINE and CIRCLE, hidden ones included.
void ActivateAllLinesAndArcs(DesignDatabase& design);
// Deselects duplicate lines and circles (values closer than 0.0005).
void DropDuplicateActiveGeometry(DesignDatabase& design);
// Duplicates the selection in place; returns the copy of element.
Element* DuplicateActiveSet(DesignDatabase& design, DrawSink* dc, Element* element);

}  // namespace korv

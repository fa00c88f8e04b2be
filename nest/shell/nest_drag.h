#pragma once
// The drag, copy and dimension steps of the shared editing code as the
// nesting program's tools use them, behind one narrow header: the tools
// then need none of the editing headers themselves.
#include "common/model/design_database.h"
#include "platform/win/win_types.h"

namespace korv {

// The pick tolerance in world units (the gravity field over the scale).
double NestPickTolerance();

// Starts dragging `element` grabbed at a world point and pixel.
bool NestStartDrag(DrawSink* dc, DesignDatabase& document, Element* element, const Point& grab, int pixelX,
                   int pixelY);
void NestMoveDragImage(DrawSink* dc, int pixelX, int pixelY);
// Applies the drag at its drop.
void NestApplyDrag(DrawSink* dc, DesignDatabase& document, const Point& at, int pixelX, int pixelY);
// Puts the dragged elements back.
void NestCancelDrag(DrawSink* dc, DesignDatabase& document);
// The element being dragged, or none.
Element* NestDraggedElement();

// One step of the copy and move tools (2150 to 2350) and of the dimension
// tools (3150 to 3300): the next step.
int NestCopyStep(HWND window, int command, int step, DrawSink* dc, DesignDatabase& document, const Point& point);
int NestDimensionStep(int command, int step, DrawSink* dc, DesignDatabase& document, int pixelX, int pixelY,
                      const Point& point);

}  // namespace korv

#pragma once
// The two entry points all drawing goes through: RedrawDesign draws the
// whole document, DrawElement one element in the look its state (or the
// pen the caller gives) calls for. A null device context draws nothing.
#include "common/model/point.h"
#include "common/resource_ids/command_ids.h"
#include "platform/win/win_types.h"

namespace korv {

struct DesignDatabase;
struct Element;

inline constexpr char kUnknownKindFormat[] = "DrawElement: Unknown Element Type: %d";
inline constexpr char kUnknownKindCaption[] = "DrawElement";
void RedrawDesign(HDC dc, DesignDatabase& design, bool changedOnly);
// pen null: the look follows the element's state.
void DrawElement(HDC dc, Element* element, HPEN pen);
void DrawContainer(HDC dc, Element* container);

// The cutting-order number of an item at its start point, in black or white.
void DrawCutOrderLabel(HDC dc, const Point& at, int number, bool white);
void DrawOriginMarker(HDC dc);
// Whether the nesting program cuts this element (too-close and dodgy looks).
bool IsCuttingEntity(const Element* element);

}  // namespace korv

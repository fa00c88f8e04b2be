#pragma once
// The placing tools' own steps: the head-spacing pitch picked between two
// copies of a part, Edit Properties (the position and angle of one element
// typed in), and the selection drawn shifted while a pitch is dragged.
#include "common/model/design_database.h"
#include "platform/win/win_types.h"

namespace korv {

inline constexpr int kHeadSpacingPickError = 50290;
inline constexpr int kHeadSpacingFirstPrompt = 13205;
inline constexpr int kHeadSpacingSecondPrompt = 13210;
inline constexpr const char kEditPropertiesTemplate[] = "EDITPROPERTIES";

// The pitch between two picked parts: different instances of one
// definition at the same mirror, x and angle (within 0.0005). 0 and the
// pitch |y1 - y2|, or the error 50290.
int HeadSpacingPitch(const Element* first, const Element* second, double& pitch);
// The head-spacing mark carrying the pitch, at `at`, selected alone.
Element* CreateHeadSpacingMark(DesignDatabase& document, const Point& at, double pitch);

// What Edit Properties shows and takes back.
struct ElementProperties {
  Point position{};
  bool hasAngle = false;
  double angleDegrees = 0.0;
  bool mirrored = false;
  std::string typeLine;  // empty: the element has no properties here
};
ElementProperties PropertiesOf(const Element* element);
// Moves the element so that its reference point lies at the position and
// turns it about that point by the change of angle; a placed part takes
// the mirror state.
void ApplyProperties(DrawSink* dc, DesignDatabase& document, Element* element, const ElementProperties& wanted);
// The dialog for the element (archived elements first leave the
// selection; an element no longer selected is left alone); 1 when changed.
int EditPropertiesCommand(HWND window, DrawSink* dc, DesignDatabase& document, Element* element);

// Every selected element drawn moved by `shift` with the pen.
void DrawSelectionShifted(DrawSink* dc, DesignDatabase& document, const Point& shift, PenRef pen);

}  // namespace korv

#pragma once
// Profiles drawn piece by piece with the current pen triple, the marked
// first and last pieces of a profile being built, cutting-direction arrows
// and the members of a selected profile or component.
#include <cstdint>

#include "common/model/point.h"
#include "common/view/display_switches.h"
#include "platform/win/win_types.h"

namespace korv {

struct Element;

// Modes of DrawProfile (in a component: the member's role).
inline constexpr std::int8_t kProfileModeNormal = 1;
inline constexpr std::int8_t kProfileModePreCutOnly = 2;
inline constexpr std::int8_t kProfileModeOwnDirection = 4;
inline constexpr std::int8_t kProfileModeLeadPen = -2;

void DrawProfile(HDC dc, Element* profile, const Point& offset, bool secondary, std::int8_t sense, bool mirror,
                 std::int8_t mode);
void DrawProfileSegment(HDC dc, const Element* element, const Point& start, const Point& end, const Point& offset,
                        bool fixedEndAsCircle);
void DrawMarkedSegment(HDC dc, const Element* base, const Point& start, const Point& end, std::int8_t direction,
                       bool split);
void DrawMemberElements(HDC dc, Element* element);
void SetAltProfilePen(bool on);

// The placement rule of cutting-direction arrows for element e of profile p;
// ResetArrowPlacement sets the counter back to 1.
void ResetArrowPlacement();
bool AcceptArrow(const Element* profile, const Element* element);
// Two barbs at the tip on the base element (no shaft), with the pen that is
// selected.
void DrawArrowHead(HDC dc, const Element* base, int direction, bool mirror, ArrowHeadPosition position,
                   const Point& offset);
// The same on a tip and unit direction of travel already known.
void DrawArrowBarbs(HDC dc, const Point& tip, const Point& unit);

}  // namespace korv

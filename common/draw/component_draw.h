#pragma once
// Components drawn member by member: each member's profile with the pen its
// role and low-power flag call for, its lead-in and lead-out, the kerf-side
// arrow of an open profile, the stretch an underrun leaves uncut, its drill
// hole sets, and the drilling datum in the design program.
#include <cstdint>

#include "common/model/point.h"
#include "platform/win/win_types.h"

namespace korv {

struct Element;
struct LeadInRecord;
struct LeadOutRecord;

// Lead-in type flags above the low byte.
inline constexpr std::uint16_t kLeadLowPowerPierce = 0x0200;
inline constexpr std::uint16_t kLeadLowPowerCutting = 0x0400;

void DrawComponent(HDC dc, Element* component, const Point& offset, bool firstMemberLeads,
                   const LeadInRecord* instanceLeadIn, bool secondary, std::int8_t sense, bool mirror,
                   bool highlight);
void DrawShiftedShape(HDC dc, const LeadInRecord& leadIn, const Point& offset);
void DrawShiftedShapeWithPen(HDC dc, const LeadInRecord& leadIn, const LeadOutRecord& leadOut, const Point& offset);
// pen null: the current outline pen.
void DrawDirectionArrow(HDC dc, const Element* profile, const LeadInRecord& leadIn, const Point& offset, HPEN pen);
void EraseUncutStretch(HDC dc, const Element* member, const LeadInRecord& leadIn, const LeadOutRecord& leadOut,
                       int side, const Point& offset);
void DrawComponentMarker(HDC dc, const Point& point);

}  // namespace korv

// Where a lead attaches to a profile and where it starts or ends: straight
// leads, arc leads of 90 and 180 degrees, the corner test and the overrun
// walk along the profile past the entry point.
//
// Orientation o of a profile: for lead-ins +1 when open, else the sign of
// its stored area; for lead-outs always the sign of the stored area. While
// an open piece of a major profile is led, the override replaces o.
#pragma once

#include "common/model/design_database.h"

namespace korv {

void SetLeadSideOverride(bool enabled, int value);

int LeadInLinePoint(const Element* element, const Element* profile, LeadInRecord& leadIn, int extensionAllowed,
                    int sign);
int LeadInArcPoints(const Element* element, const Element* profile, LeadInRecord& leadIn, int extensionAllowed,
                    int sign, bool halfCircle);
int LeadOutLinePoint(const Element* element, const Element* profile, const LeadInRecord& leadIn,
                     LeadOutRecord& leadOut, int extensionAllowed, int sign);
int LeadOutArcPoints(const Element* element, const Element* profile, const LeadInRecord& leadIn,
                     LeadOutRecord& leadOut, int extensionAllowed, int sign, bool halfCircle);

// The proximity check of the lead settings on a lead-in whose points are
// built: 0 when the check is off or the pierce point stands more than the
// proximity distance clear of the profile; otherwise the refusal, which
// says which way the lead-in is wrong. kErrLeadInTooShort when a longer
// lead-in takes the pierce point away from the nearest part of the profile
// (the edge it joins, the distance itself included); kErrLeadInTooLong when
// a longer one takes it nearer (across a small hole, say).
int LeadInProximityError(const Element* profile, const LeadInRecord& leadIn);

// Whether a lead may sit at the corner at the end of `corner`, for an
// expected turn of +1 or -1.
bool IsLeadCornerAllowed(const Element* corner, const Element* profile, int expectedTurn);

// The profile element a lead attaches to at the pick (moved onto the
// profile). Null after an error on the status line.
Element* FindLeadElement(DesignDatabase& design, const Element* profile, Point& point, int& cornerFlag,
                         int direction, bool cornerCheck, int expectedTurn, double tolerance);

// Walks the overrun from the entry point and stores the exit (and end)
// point; returns the element where the exit lies, or null for no overrun.
Element* ApplyLeadOutOverrun(DesignDatabase& design, const LeadInRecord& leadIn, LeadOutRecord& leadOut,
                             Element* entryElement, const Element* profile, int role, int& landing);

}  // namespace korv

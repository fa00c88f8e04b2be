#pragma once
// Own lead-ins of placed components: Path/Lead-in gives an instance a
// lead-in of its own at a picked point of its major profile (with Ctrl, the
// lead types and values of the nest's current process), and Path/Direction
// reverses its cutting direction. The lead geometry is the element model's
// lead constructions; here is which record is used, where its point lies
// and when the edit is refused.
#include "common/model/design_database.h"

namespace korv {

inline constexpr int kErrorPreCutLeadIn = 50710;      // "Not possible with pre-cut element(s)"
inline constexpr int kErrorPreCutDirection = 50720;   // "Not possible with pre-cut element(s)"
inline constexpr int kErrorGroupLead = 50750;         // "Not possible with groups"
inline constexpr unsigned kLeadKeyControl = 0x0008;   // Ctrl held with the pick

// What a pick of Path/Lead-in or Path/Direction may work on: 0 when it
// may, else the error to show.
int LeadInPickError(const Element* element);
int DirectionPickError(const Element* element);
// Whether the placed component has a lead-in (its own or its component's).
bool InstanceHasLeadIn(const Element* instance);
bool IsPreCutInstance(const Element* instance);

// Gives the instance its own lead-in at `pick` (on the plate; with
// usePick false, at the source record's point); 1 when set, 0 when refused
// with the records as they were.
int SetInstanceLeadIn(DrawSink* dc, DesignDatabase& design, Element* instance, unsigned keys, const Point& pick,
                      double tolerance, bool usePick);
// Builds the instance's own leads again from its source records; 0 when
// the lead point is no longer on the profile (the lead-in put back).
int RebuildInstanceLeads(DesignDatabase& design, Element* instance, double tolerance);
// Reverses the cutting direction of the instance (taking its component's
// leads as its own first when it has none).
void ToggleCuttingDirection(DrawSink* dc, DesignDatabase& design, Element* instance, double tolerance);

}  // namespace korv

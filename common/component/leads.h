// Lead-ins, lead-outs and cutting sides of the profiles of a component:
// the major profile (leads outside), minor and line-marked profiles (leads
// inside), majors cut in pieces around pre-cut elements, and the rebuild
// of stored leads when a component file is read.
#pragma once

#include "common/model/design_database.h"

namespace korv {

// Key-state bit that asks for the current options instead of the values
// already stored with the profile.
inline constexpr unsigned kKeyControl = 0x0008;

// Command 8300. `profile` null: the profile under the pick. The point
// becomes the exit point. Returns the major's component element or null.
Element* PickMajorProfile(DrawSink* dc, DesignDatabase& design, Element* component, unsigned keyState,
                          Point& point, Element* profile, bool rebuild, double pickTolerance);

// Commands 8350 (role -1) and 8380 (role -2). Null also when the pick
// removed the profile from the component.
Element* PickMinorProfile(DrawSink* dc, DesignDatabase& design, Element* component, unsigned keyState,
                          Point& point, Element* profile, std::int8_t role, bool rebuild, double pickTolerance);

// A major holding pre-cut elements: the outline with role 2 followed by
// one open piece (role 4) per run of elements that are not pre-cut. In the
// nesting program (`nesting`) only the outline is added. Returns 0 when
// there is nothing to cut (every element pre-cut, or no element) and when
// a piece cannot be led.
int BuildPreCutMajor(DrawSink* dc, DesignDatabase& design, Element* component, Element* profile, bool nesting);

// The leads of a profile read from a component file, rebuilt from the
// stored records with the current options saved and restored around it.
// `side` is the lead-in side the profile is led with: for a major the major
// direction becomes its negative (an open piece of a major cut in pieces is
// led with the sign of `side`); for a minor or line-marked profile it is the
// cutting direction (closed) or the kerf side (open). The entry stays where
// the record puts it, though the single it was kept in lies a hair off a
// slanting edge or an arc, so the part saves again as it was read; an entry
// at a corner takes the corner.
Element* RebuildStoredMajorLead(DesignDatabase& design, Element* component, Element* profile,
                                const LeadInRecord& leadIn, const LeadOutRecord& leadOut, int side);
Element* RebuildStoredMinorLead(DesignDatabase& design, Element* component, Element* profile,
                                const LeadInRecord& leadIn, const LeadOutRecord& leadOut, int side,
                                std::int8_t role);

}  // namespace korv

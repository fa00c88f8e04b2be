// A component or group placed several times on a plate is stored once, in
// the orientation of the instance that used it last. Before an instance is
// drawn, tested, boxed or used as a point of the cutting sequence,
// RefreshInstance turns and mirrors the shared definition in place to match
// that instance and computes the instance's extents.
#pragma once

#include "common/model/element.h"
#include "common/model/tolerances.h"
#include "common/program/program_state.h"

namespace korv {

class ProgramHooks;

// The hooks whose geometry-set swap the refresh calls (null: the design
// program's, which changes nothing); returns the hooks they replace.
ProgramHooks* SetRefreshHooks(ProgramHooks* hooks);

void RefreshInstance(Element* element);
void RotateElementOrientation(Element* element, double angle);
void RotateMove(Element* move, const Point& centre, double c, double s);
void RotateComponentDefinition(Element* instance);
void RotateProfileGeometry(Element* profile, double c, double s);
void RotateProfileElement(Element* element, double c, double s);
void RotateSetGeometry(Element* set, double c, double s, double angle);
void RotateHole(Element* hole, double c, double s, double degrees);

// The frame of a placed part, text, head-spacing, stop or start marker;
// other kinds are left as they are.
void GetPlacedExtents(Element* element);

// Calls f on each of the six stored lead points of a lead-in and lead-out
// record pair (entry, pierce, arc centre; end, arc centre, exit).
template <typename F>
void ForEachLeadPoint(LeadInRecord& in, LeadOutRecord& out, F f) {
  f(in.entry);
  f(in.pierce);
  f(in.arcCentre);
  f(out.end);
  f(out.arcCentre);
  f(out.exit);
}

}  // namespace korv

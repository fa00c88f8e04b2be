/*
 * Puts saved lead records back on a placed component by finding the saved point on its major
 * profile and building the geometry there again. The lead-in has to be restored before the
 * lead-out, which takes its start point and side from the instance's lead-in. When the point is
 * not found, the status text is shown and the instance's records stay as they were.
 */
#include "nest/edit/lead_restore.h"

#include "common/component/lead_geometry.h"
#include "common/component/lead_records.h"
#include "common/files/part_files.h"
#include "common/instances/refresh.h"
#include "common/profile/profile_pick.h"
#include "common/tables/material_tables.h"

namespace korv {

namespace {

// The major profile is the target of the component's first element; groups and empty components
// give null.
const Element* MajorProfile(const Element* instance) {
  const Element* definition = instance->nestElem.definition;
  if (definition == nullptr || definition->kind != kComponentKind || definition->cmp.first == nullptr) return nullptr;
  const Element* target = definition->cmp.first->cmpElem.target;
  return target != nullptr && target->kind == kProfileKind ? target : nullptr;
}

int Refuse(DesignDatabase& design) {
  ShowStatusText(design, kPointNotOnMajorText);
  return 0;
}

// Kinds other than arc, A180 and line pass through with the geometry they were saved with.
void BuildIn(const Element* element, const Element* profile, LeadInRecord& in) {
  const int type = in.type & 0xFF;
  if (type == kLeadInArc || type == kLeadInA180) {
    LeadInArcPoints(element, profile, in, 1, 1, type == kLeadInA180);
  } else if (type == kLeadInLine) {
    LeadInLinePoint(element, profile, in, 1, 1);
    in.arcCentre = {};
  }
}

}  // namespace

// The point goes to the snap by reference, so callers pass a local copy and keep their record's
// own point.
Element* MajorProfileElementAt(Element* instance, DesignDatabase& /*design*/, Point& point, int /*side*/,
                               bool /*extension*/, double tolerance) {
  if (instance == nullptr || instance->kind != kNestElemKind) return nullptr;
  RefreshInstance(instance);
  const Element* profile = MajorProfile(instance);
  if (profile == nullptr) return nullptr;
  return pick::SnapToProfileElement(profile, point, tolerance);
}

int RestoreInstanceLeadIn(Element* instance, DesignDatabase& design, const LeadInRecord& saved) {
  Point at = saved.entry;
  Element* element = MajorProfileElementAt(instance, design, at, -saved.side, false, kRestoreLeadTolerance);
  if (element == nullptr) return Refuse(design);
  const Element* profile = MajorProfile(instance);
  LeadInRecord built = saved;
  // The geometry is built from the point found on the profile, not from the saved one, which may
  // lie up to the tolerance away.
  built.entry = at;
  BuildIn(element, profile, built);
  // The stored point stays as it was saved; only the geometry it leads
  // from is new.
  built.entry = saved.entry;
  instance->nestElem.leadIn = built;
  return 1;
}

int RestoreInstanceLeadOut(Element* instance, DesignDatabase& design, const LeadOutRecord& saved) {
  const LeadInRecord& in = instance->nestElem.leadIn;
  Point at = in.entry;
  // The stored entry is the saved one, so it is looked up again with the same tolerance: an entry
  // 0.4 off the profile was accepted for the lead-in and is found here too.
  Element* element = MajorProfileElementAt(instance, design, at, -in.side, false, kRestoreLeadTolerance);
  if (element == nullptr) return Refuse(design);
  const Element* profile = MajorProfile(instance);
  LeadOutRecord built = saved;
  const bool arc = saved.type == kLeadOutArc || saved.type == kLeadOutA180;
  // The file keeps no exit point: the overrun is walked again for every
  // kind, None included, so that the cut ends where it ended when saved.
  if (saved.type == kLeadOutLine || arc || saved.type == kLeadOutNone) {
    // A copy of the lead-in carries the found point into the walk, and the instance's own record
    // keeps its entry.
    LeadInRecord from = in;
    from.entry = at;
    int landing = 0;
    Element* exitElement = ApplyLeadOutOverrun(design, from, built, element, profile, kRoleClosedMajor, landing);
    // Without an element from the overrun, the lead-out is built on the element the lead-in enters
    // at.
    if (exitElement == nullptr) exitElement = element;
    if (saved.type == kLeadOutLine) {
      LeadOutLinePoint(exitElement, profile, from, built, 1, 1);
      built.arcCentre = {};
    } else if (arc) {
      LeadOutArcPoints(exitElement, profile, from, built, 1, 1, saved.type == kLeadOutA180);
    }
  }
  // What the file keeps stays as saved.
  built.end = saved.end;
  instance->nestElem.leadOut = built;
  return 1;
}

bool InstanceLeadPointOnProfile(Element* instance, DesignDatabase& design, double tolerance) {
  Point at{};
  // The instance's own lead-in counts when it has a type, otherwise the component's.
  if ((instance->nestElem.leadIn.type & 0xFF) != 0) {
    at = instance->nestElem.leadIn.entry;
  } else {
    const Element* definition = instance->nestElem.definition;
    // With no component to test against, as for a group, the answer is true, so such an instance
    // is not reported as off its profile.
    if (definition == nullptr || definition->kind != kComponentKind || definition->cmp.first == nullptr) return true;
    at = definition->cmp.first->cmpElem.leadIn.entry;
  }
  return MajorProfileElementAt(instance, design, at, 1, false, tolerance) != nullptr;
}

}  // namespace korv

/*
 * Gives a placed component lead records of its own, or turns its cutting direction, by building
 * the lead geometry again on its major profile. An edit chooses source records, finds the profile
 * element at the lead point, builds the lead-in there and then the lead-out, which starts from the
 * finished lead-in. The pick checks return an error number and change nothing. Toggling negates
 * the side first and then goes through the same rebuild.
 */
#include "nest/edit/lead_edit.h"

#include "common/component/lead_geometry.h"
#include "common/component/lead_records.h"
#include "common/component/lead_settings.h"
#include "common/component/process_leads.h"
#include "common/instances/refresh.h"
#include "common/instances/sequence_services.h"
#include "common/model/point_math.h"
#include "common/resource_ids/message_ids.h"

namespace korv {

namespace {

// Null for a group, whose definition is not a component, so callers test the result before reading
// cmpElem.
const Element* FirstElement(const Element* instance) {
  const Element* definition = instance->nestElem.definition;
  if (definition == nullptr || definition->kind != kComponentKind) return nullptr;
  return definition->cmp.first;
}

const Element* MajorProfile(const Element* instance) {
  const Element* first = FirstElement(instance);
  if (first == nullptr) return nullptr;
  const Element* target = first->cmpElem.target;
  return target != nullptr && target->kind == kProfileKind ? target : nullptr;
}

// The low byte of the lead-in type alone decides this, for the lead-out as well: the edits take
// both records from the same source.
bool HasOwnLeads(const Element* instance) { return (instance->nestElem.leadIn.type & 0xFF) != 0; }

void ShowErrorId(DesignDatabase& design, int id) {
  if (design.program != nullptr && design.program->status != nullptr) design.program->status->ShowError(id);
}

void BuildIn(const Element* element, const Element* profile, LeadInRecord& in) {
  // The mask drops the bits above the low byte for the comparison only; in.type keeps them.
  const int type = in.type & 0xFF;
  if (IsArcLeadIn(type)) {
    LeadInArcPoints(element, profile, in, 1, 1, type == kLeadInA180);
  } else {
    LeadInLinePoint(element, profile, in, 1, 1);
    // Clears a centre that an earlier arc lead may have left in the record.
    in.arcCentre = {};
  }
}

// The lead-out from the lead-in's point: the overrun walked from the entry,
// then the lead of its kind at the exit.
void BuildOut(DesignDatabase& design, Element* entryElement, const Element* profile, const LeadInRecord& in,
              LeadOutRecord& out) {
  if (out.type == 0) return;
  int landing = 0;
  Element* exitElement = ApplyLeadOutOverrun(design, in, out, entryElement, profile, kRoleClosedMajor, landing);
  if (exitElement == nullptr && out.type != kLeadOutNone) {
    // The overrun gave no element, so one is looked for at the exit point. The search gets a copy,
    // which leaves out.exit as it is.
    Point at = out.exit;
    int corner = 0;
    exitElement = FindLeadElement(design, profile, at, corner, -in.side, false, 1, kCoincidenceTolerance);
  }
  if (exitElement == nullptr) return;
  if (out.type == kLeadOutLine) {
    LeadOutLinePoint(exitElement, profile, in, out, 1, 1);
    out.arcCentre = {};
  } else if (out.type == kLeadOutArc || out.type == kLeadOutA180) {
    LeadOutArcPoints(exitElement, profile, in, out, 1, 1, out.type == kLeadOutA180);
  }
}

void Erase(DrawSink* dc, DesignDatabase& design, Element* instance) {
  if (dc != nullptr) dc->DrawElement(design, *instance, dc->ErasePen());
}

void Draw(DrawSink* dc, DesignDatabase& design, Element* instance) {
  if (dc != nullptr) dc->DrawElement(design, *instance, kPenByState);
}

}  // namespace

bool IsPreCutInstance(const Element* instance) {
  const Element* first = FirstElement(instance);
  return first != nullptr && first->cmpElem.role == kRoleMajorWithPreCut;
}

bool InstanceHasLeadIn(const Element* instance) {
  if (HasOwnLeads(instance)) return true;
  const Element* first = FirstElement(instance);
  return first != nullptr && (first->cmpElem.leadIn.type & 0xFF) != 0;
}

int LeadInPickError(const Element* e) {
  // The kind comes first because the tests after it read nestElem.
  if (e == nullptr || e->kind != kNestElemKind) return kErrorNoComponent;
  if (IsGroupInstance(e)) return kErrorGroupLead;
  if (IsPreCutInstance(e)) return kErrorPreCutLeadIn;
  const NestElemData& n = e->nestElem;
  if (!InstanceHasLeadIn(e)) return 0;
  if (n.enslaved != 0 || n.archived != 0) return kErrorNoComponent;
  return 0;
}

int DirectionPickError(const Element* e) {
  if (e == nullptr || e->kind != kNestElemKind) return kErrorNoComponent;
  if (IsGroupInstance(e)) return kErrorGroupLead;
  if (IsPreCutInstance(e)) return kErrorPreCutDirection;
  return 0;
}

int SetInstanceLeadIn(DrawSink* dc, DesignDatabase& design, Element* instance, unsigned keys, const Point& pick,
                      double tolerance, bool usePick) {
  if (instance == nullptr || instance->kind != kNestElemKind || IsPreCutInstance(instance)) return 0;
  RefreshInstance(instance);
  const Element* profile = MajorProfile(instance);
  const Element* first = FirstElement(instance);
  if (profile == nullptr || first == nullptr) return 0;
  NestElemData& n = instance->nestElem;
  // Erased while the old records are still in place, so that the old shape is the one removed.
  // Each return below this point has to draw the instance again.
  Erase(dc, design, instance);
  const LeadInRecord savedIn = n.leadIn;
  const LeadOutRecord savedOut = n.leadOut;
  const bool own = HasOwnLeads(instance);
  // An instance without leads of its own starts from its component's, so the first edit keeps
  // their type and values.
  const LeadInRecord sourceIn = own ? n.leadIn : first->cmpElem.leadIn;
  const LeadOutRecord sourceOut = own ? n.leadOut : first->cmpElem.leadOut;
  const bool control = (keys & kLeadKeyControl) != 0;
  const ProcessParameters& process = GetLeadSettings().process;
  const LeadRecords fromProcess = LeadRecordsFromProcess(process);

  LeadInRecord in{};
  // The four values are copied into an empty record, since entry and geometry are built anew. With
  // Ctrl, or when the source has no lead-in type, the process record is used instead.
  if (!control && (sourceIn.type & 0xFF) != 0) {
    in.type = sourceIn.type;
    in.length = sourceIn.length;
    in.angle = sourceIn.angle;
    in.side = sourceIn.side;
  } else {
    in = fromProcess.in;
    // The side is the opposite sign of the process direction: a majorDirection of 1 gives side -1,
    // and the element search below, which takes the negated side, gets 1.
    in.side = static_cast<std::int8_t>(-process.majorDirection);
  }
  // Lead points are relative to the instance, so a pick on the plate loses the instance's
  // position: a pick at (120, 80) on an instance at (100, 50) becomes (20, 30). The source entry
  // is relative already.
  Point at = usePick ? (pick - n.position) : sourceIn.entry;
  int corner = 0;
  Element* element =
      FindLeadElement(design, profile, at, corner, -in.side, (in.type & kLeadInExtensionBit) != 0, 1, tolerance);
  if (element == nullptr) {
    Draw(dc, design, instance);
    return 0;
  }
  in.entry = at;
  BuildIn(element, profile, in);
  // Tested after BuildIn because it judges the built lead, and before anything is stored in the
  // instance.
  if (const int tooClose = LeadInProximityError(profile, in); tooClose != 0) {
    ShowErrorId(design, tooClose);
    n.leadIn = savedIn;
    n.leadOut = savedOut;
    Draw(dc, design, instance);
    return 0;
  }
  LeadOutRecord out{};
  if (control) {
    out = fromProcess.out;
  } else if (sourceOut.type != 0) {
    // With a source type of 0 the record stays empty, BuildOut returns at once and the instance
    // ends up without a lead-out.
    out = sourceOut;
  }
  BuildOut(design, element, profile, in, out);
  n.leadIn = in;
  n.leadOut = out;
  Draw(dc, design, instance);
  design.modified = 1;
  return 1;
}

// Neither draws nor sets the modified flag; the caller does both, as ToggleCuttingDirection shows.
int RebuildInstanceLeads(DesignDatabase& design, Element* instance, double tolerance) {
  RefreshInstance(instance);
  const Element* profile = MajorProfile(instance);
  const Element* first = FirstElement(instance);
  if (profile == nullptr || first == nullptr) return 0;
  NestElemData& n = instance->nestElem;
  const LeadInRecord saved = n.leadIn;
  const LeadInRecord sourceIn = HasOwnLeads(instance) ? n.leadIn : first->cmpElem.leadIn;
  const LeadOutRecord sourceOut = HasOwnLeads(instance) ? n.leadOut : first->cmpElem.leadOut;
  // Starts from the instance's record, not an empty one, so fields other than the four copied
  // here, the entry and the built geometry carry over.
  LeadInRecord in = n.leadIn;
  in.type = sourceIn.type;
  in.angle = sourceIn.angle;
  in.length = sourceIn.length;
  in.side = sourceIn.side;
  Point at = sourceIn.entry;
  int corner = 0;
  Element* element =
      FindLeadElement(design, profile, at, corner, -in.side, (in.type & kLeadInExtensionBit) != 0, 1, tolerance);
  if (element == nullptr) {
    n.leadIn = saved;
    return 0;
  }
  in.entry = at;
  BuildIn(element, profile, in);
  n.leadIn = in;
  // A source without a lead-out leaves the instance's lead-out record untouched.
  if (sourceOut.type != 0) {
    LeadOutRecord out = sourceOut;
    BuildOut(design, element, profile, in, out);
    n.leadOut = out;
  }
  return 1;
}

void ToggleCuttingDirection(DrawSink* dc, DesignDatabase& design, Element* instance, double tolerance) {
  const Element* first = FirstElement(instance);
  if (first == nullptr) return;
  NestElemData& n = instance->nestElem;
  Erase(dc, design, instance);
  // A side of 0 marks a record not yet filled, and negating it would change nothing, so the
  // component's leads are copied in first.
  if (n.leadIn.side == 0) {
    n.leadIn = first->cmpElem.leadIn;
    n.leadOut = first->cmpElem.leadOut;
  }
  // Has to precede the rebuild, which reads the side from the instance's own record: a typed lead
  // with side 1 becomes -1 here, and the element search then gets 1 where it got -1 before.
  n.leadIn.side = static_cast<std::int8_t>(-n.leadIn.side);
  RebuildInstanceLeads(design, instance, tolerance);
  // Follows the rebuild so that the moves are updated against the new lead records.
  Sequence().UpdateAdjacentMoves(dc, design, instance);
  Draw(dc, design, instance);
  design.modified = 1;
}

}  // namespace korv

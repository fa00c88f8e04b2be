// The passes over the whole nest before the parts are cut: punch the plate
// first, mark the plate first, pre-pierce the plate, and the skeleton cuts.
#include <cmath>

#include "common/instances/refresh.h"
#include "common/model/element.h"
#include "common/model/lead_types.h"
#include "common/model/tolerances.h"
#include "nest/model/nest_model.h"
#include "nest/postproc/cut_segments.h"
#include "nest/postproc/nest_entities.h"
#include "nest/postproc/nest_post_processor.h"

namespace korv {

namespace {

// Calls visit(entity, group instance or null) for every entity after the
// plate that produces cutting output, entering placed groups (visited
// themselves first) with the instance offset at the group's position.
template <typename Visit>
void WalkMembers(NestPostProcessor& pp, Element* first, Element* group, const Point& offset, Visit& visit) {
  for (Element* e = first; e != nullptr; e = e->next) {
    if (!IsCuttableEntity(e)) continue;
    visit(e, group);
    if (IsGroupInstance(e) && e->nestElem.definition->group.first != nullptr) {
      RefreshInstance(e);
      const Point inner{offset.x + e->nestElem.position.x, offset.y + e->nestElem.position.y};
      pp.SetInstanceOffset(inner.x, inner.y);
      WalkMembers(pp, e->nestElem.definition->group.first, e, inner, visit);
      pp.SetInstanceOffset(offset.x, offset.y);
    }
  }
}

template <typename Visit>
void WalkPass(NestPostProcessor& pp, Element* nest, Visit visit) {
  if (nest == nullptr || nest->nest.first == nullptr) return;
  WalkMembers(pp, nest->nest.first->next, nullptr, {0, 0}, visit);
  pp.SetInstanceOffset(0, 0);
}

}  // namespace

void NestPostProcessor::EmitSkeletonCuts(CutSegmentSource& cutter, int pierceOnly) {
  cutter.Restart();
  Point start;
  Point end;
  while (cutter.Next(start, end)) {
    EndOperation();
    if (pierceOnly != 0) {
      PierceAt(start.x, start.y);
    } else {
      MoveTo(start.x, start.y);
      BeginCut(0);
      MoveTo(end.x, end.y);
    }
  }
  EndOperation();
  PumpOrAbandon();
}

void NestPostProcessor::PunchFirstPass(Element* nest) {
  if (IsPunchPlateFirst() == 0) return;
  const bool looping = IsLoopActive() != 0;
  WalkPass(*this, nest, [&](Element* e, Element* group) {
    if (e->kind != kNestElemKind || IsGroupInstance(e)) return;
    const Element* outer = group != nullptr ? group : e;
    const bool firstMember = group == nullptr || group->nestElem.definition->group.first == e;
    const int first = looping && outer == firstCuttable_ && firstMember ? 1 : 0;
    const int last = looping && outer == lastCuttable_ && firstMember ? 1 : 0;
    PunchInstance(e, first, last);
    PumpOrAbandon();
  });
}

void NestPostProcessor::MarkFirstPass(Element* nest) {
  if (IsMarkPlateFirst() == 0) return;
  EndOperation();
  const bool looping = IsLoopActive() != 0;
  bool afterText = false;
  WalkPass(*this, nest, [&](Element* e, Element* group) {
    const Element* outer = group != nullptr ? group : e;
    const bool firstMember = group == nullptr || group->nestElem.definition->group.first == e;
    const int first = looping && outer == firstCuttable_ && firstMember ? 1 : 0;
    const int last = looping && outer == lastCuttable_ && firstMember ? 1 : 0;
    if (IsComponentInstance(e) && FirstElementOfRole(e->nestElem.definition, kRoleLineMarked) != nullptr) {
      if (afterText) SetTextMarkOffset(0);
      afterText = false;
      MarkInstanceProfiles(e, first, last);
    } else if (IsMarkingText(e)) {
      MarkText(e, first, last);
      afterText = true;
    } else {
      return;
    }
    PumpOrAbandon();
    EndOperation();
  });
  EndOperation();
}

void NestPostProcessor::PrePiercePass(Element* nest, CutSegmentSource* skeleton) {
  if (options.prePiercePlate == 0) return;
  // Pre-pierces are at full power unless the machine asks otherwise; every
  // later pierce of the run is then a low-power one.
  if (settings.lowPowerPrePierce == 0) options.prePiercePlate = 0;
  if (skeleton != nullptr) EmitSkeletonCuts(*skeleton, 1);

  const bool looping = IsLoopActive() != 0;
  bool majorPierced = false;
  const Element* previous = nullptr;
  auto lowPower = [this](std::uint16_t leadType, bool openRule) {
    if ((leadType & kLeadInLowPowerPierce) != 0 || openRule) GuardedLowPowerPierce();
    if ((leadType & kLeadInLowPowerCut) != 0 || openRule) GuardedLowPowerCut();
  };
  auto pierceOf = [](const Element* ce, const LeadInRecord& lead) {
    return IsLeadInType(lead.type & 0xFF) ? lead.pierce : ce->cmpElem.target->profile.startPoint;
  };
  WalkPass(*this, nest, [&](Element* e, Element* group) {
    const Element* walkedBefore = previous;
    previous = e;
    if (e->kind == kIcmKind) {
      if (e->icm.feed != 0) {
        const bool arrivesCutting = walkedBefore != nullptr &&
                                    (walkedBefore->kind == kNestElemKind ||
                                     (walkedBefore->kind == kIcmKind && walkedBefore->icm.feed != 0));
        if (!arrivesCutting) PierceAt(e->icm.start.x, e->icm.start.y);
      }
      return;
    }
    if (e->kind != kNestElemKind) return;
    if (looping && e == lastCuttable_) return;
    if (IsGroupInstance(e)) {
      if (!GroupHasOwnPath(e)) return;
      bool inRun = false;
      for (const Element* s = e->nestElem.definition->group.pathFirst; s != nullptr; s = s->next) {
        const GroupPathData& g = s->groupPath;
        if (g.flag1 == 0) {
          inRun = false;
          continue;
        }
        if (inRun) continue;
        inRun = true;
        if (g.flag2 == 0) continue;
        if (std::fabs(g.start.x - g.end.x) < kCoincidenceTolerance &&
            std::fabs(g.start.y - g.end.y) < kCoincidenceTolerance) {
          continue;
        }
        EndOperation();
        if (g.pierce != 0) GuardedLowPowerPierce();
        if (g.lowPower != 0) GuardedLowPowerCut();
        PierceAt(g.start.x, g.start.y);
      }
      return;
    }
    if (group != nullptr && looping && group == lastCuttable_) return;
    const Element* component = e->nestElem.definition;
    const Point at = e->nestElem.position;
    RefreshInstance(e);
    bool kerfOff = false;
    for (const Element* ce = component->cmp.first; ce != nullptr; ce = ce->next) {
      if (ce->cmpElem.role != kRoleMinor || ce->cmpElem.target == nullptr) continue;
      if (!kerfOff) GuardedKerfOff();
      kerfOff = true;
      EndOperation();
      const bool openRule = settings.lowPowerPierceOpenMinors != 0 && ce->cmpElem.target->profile.flags == 3;
      lowPower(ce->cmpElem.leadIn.type, openRule);
      const Point p = pierceOf(ce, ce->cmpElem.leadIn);
      PierceAt(p.x + at.x, p.y + at.y);
    }
    const bool inPathGroup = group != nullptr && GroupHasOwnPath(group);
    const bool arrivesCutting = walkedBefore != nullptr &&
                                ((walkedBefore->kind == kIcmKind && walkedBefore->icm.feed != 0) ||
                                 (walkedBefore->kind == kNestElemKind && walkedBefore->nestElem.chain != 0));
    if (inPathGroup || arrivesCutting) return;
    const bool own = UsesOwnLeads(e);
    kerfOff = false;
    for (const Element* ce = component->cmp.first; ce != nullptr; ce = ce->next) {
      const int role = ce->cmpElem.role;
      if ((role != kRoleClosedMajor && role != kRoleOpenMajorPiece) || ce->cmpElem.target == nullptr) continue;
      if (!kerfOff) GuardedKerfOff();
      kerfOff = true;
      EndOperation();
      const LeadInRecord& lead = own ? e->nestElem.leadIn : ce->cmpElem.leadIn;
      lowPower(lead.type, false);
      const Point p = pierceOf(ce, lead);
      PierceAt(p.x + at.x, p.y + at.y);
      majorPierced = true;
    }
  });
  options.prePiercePlate = 1;
  if (majorPierced) ProgramStop();
  PumpOrAbandon();
  SetInstanceOffset(0, 0);
}

}  // namespace korv

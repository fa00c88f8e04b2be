#include "common/instances/sequence_services.h"

#include "common/instances/refresh.h"
#include "common/model/active_set.h"
#include "common/model/cutting_sequence.h"
#include "common/model/design_database.h"
#include "common/program/program_state.h"

namespace korv {

namespace {

struct InstalledSequenceServices {
  SequenceServices* services = nullptr;
};

SequenceServices*& Installed() { return ProgramMember<InstalledSequenceServices>().services; }

SequenceServices& StandIn() { return ProgramMember<SequenceServices>(); }

Point Plus(const Point& a, const Point& b) { return {a.x + b.x, a.y + b.y}; }

// A placed instance has a lead-in of its own unless the low 9 bits of its
// type are 0 or 125.
bool HasOwnLeadIn(const NestElemData& n) {
  unsigned type = n.leadIn.type & 0x1FFu;
  return type != 0 && type != 125;
}

bool HasOwnLeadOut(const NestElemData& n) {
  return n.leadOut.type != 0 && n.leadOut.type != 133;
}

Point StoredPoint(const Element* e, bool end) {
  switch (e->kind) {
    case kHeadSpacingKind:
      return e->headSpacing.position;
    case kStopKind:
    case kStartKind:
      return e->marker.position;
    case kDimAngleKind:
      return e->dimAngle.anchor;
    case kDimLineKind:
      return e->dimLine.secondPoint;
    case kDimRadiusKind:
    case kDimDiameterKind:
      return e->dimRadius.centre;
    case kIcmKind:
      return end ? e->icm.end : e->icm.start;
    case kTextKind:
      return e->textData.position;
    case kNestElemKind:
      return e->nestElem.position;
    case kPointKind:
      return e->point.position;
    default:
      return {};
  }
}

bool HasMinorProfiles(const Element* instance) {
  const Element* d = instance->nestElem.definition;
  if (d == nullptr || d->kind != kComponentKind) return false;
  for (const Element* ce = d->cmp.first; ce != nullptr; ce = ce->next) {
    if (ce->cmpElem.role == kRoleMinor) return true;
    if (ce == d->cmp.last) break;
  }
  return false;
}

const Element* SkipMovesForward(const Element* e) {
  for (e = ProfileNextElement(e); e != nullptr && e->kind == kIcmKind; e = ProfileNextElement(e)) {
  }
  return e;
}

const Element* SkipFeedMovesBackward(const Element* e) {
  while (e != nullptr && e->kind == kIcmKind && e->icm.feed != 0) e = ProfilePrevElement(e);
  return e;
}

}  // namespace

SequenceServices& Sequence() { return Installed() != nullptr ? *Installed() : StandIn(); }

SequenceServices* SetSequenceServices(SequenceServices* services) {
  SequenceServices* previous = Installed();
  Installed() = services;
  return previous;
}

Point SequenceServices::GetElementStartPoint(Element* element, int /*firstCut*/) {
  if (element == nullptr) return {};
  if (element->kind != kNestElemKind) return StoredPoint(element, false);
  NestElemData& n = element->nestElem;
  if (HasOwnLeadIn(n)) return Plus(n.leadIn.pierce, n.position);
  if (n.definition == nullptr || n.definition->kind != kComponentKind) return n.position;
  RefreshInstance(element);
  const Element* first = n.definition->cmp.first;
  if (first == nullptr) return n.position;
  return Plus(first->cmpElem.leadIn.pierce, n.position);
}

Point SequenceServices::GetElementEndPoint(Element* element) {
  if (element == nullptr) return {};
  if (element->kind != kNestElemKind) return StoredPoint(element, true);
  NestElemData& n = element->nestElem;
  if (HasOwnLeadOut(n)) return Plus(n.leadOut.end, n.position);
  if (n.definition == nullptr || n.definition->kind != kComponentKind) return n.position;
  RefreshInstance(element);
  const Element* first = n.definition->cmp.first;
  if (first == nullptr) return n.position;
  return Plus(first->cmpElem.leadOut.end, n.position);
}

void SequenceServices::UpdateAdjacentMoves(DrawSink* dc, DesignDatabase& design, Element* element) {
  if (element == nullptr || IsAnnotationElement(element)) return;
  Element* before = ProfilePrevElement(element);
  if (before != nullptr && before->kind == kIcmKind && !IsElementActive(before)) {
    if (dc != nullptr) dc->DrawElement(design, *before, dc->ErasePen());
    before->icm.end = GetElementStartPoint(element, 0);
    UpdateSegmentNormalForm(before);
    if (dc != nullptr) dc->DrawElement(design, *before, kPenByState);
  }
  Element* after = ProfileNextElement(element);
  if (after != nullptr && after->kind == kIcmKind && !IsElementActive(after)) {
    if (dc != nullptr) dc->DrawElement(design, *after, dc->ErasePen());
    after->icm.start = GetElementEndPoint(element);
    UpdateSegmentNormalForm(after);
    if (dc != nullptr) dc->DrawElement(design, *after, kPenByState);
  }
}

bool SequenceServices::IsFeedMovePair(const Element* a, const Element* b) {
  if (a == nullptr || b == nullptr || a->kind != kIcmKind || b->kind != kIcmKind) return false;
  if (a->icm.feed != 0 || b->icm.feed == 0) return false;
  const Element* instance = SkipMovesForward(b);
  if (instance == nullptr || instance->kind != kNestElemKind || !HasMinorProfiles(instance)) {
    return false;
  }
  const Element* m = ProfilePrevElement(instance);
  if (m == nullptr || m->kind != kIcmKind) return false;
  return SkipFeedMovesBackward(m) == a;
}

void MarkInstanceChains(DesignDatabase& design, bool all) {
  if (design.container == nullptr) return;
  Element* e = design.container->nest.last;
  while (e != nullptr && IsAnnotationElement(e)) e = e->prev;
  int flag = 0;
  int instances = 0;
  for (; e != nullptr; e = ProfilePrevElement(e)) {
    if (e->kind == kNestElemKind) {
      NestElemData& n = e->nestElem;
      if (n.enslaved == 0 && n.archived == 0) {
        n.chain = static_cast<std::int8_t>(flag);
        flag = 1;
      } else {
        n.chain = 0;
        flag = 0;
      }
      if (!all && ++instances == 2) break;
    } else if (e->kind == kIcmKind) {
      if (e->icm.feed == 0) flag = 0;
    } else {
      flag = 0;
    }
  }
}

void SequenceServices::MarkInstanceChains(DesignDatabase& design, bool all) { korv::MarkInstanceChains(design, all); }

}  // namespace korv

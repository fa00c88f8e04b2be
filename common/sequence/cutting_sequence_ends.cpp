/*
 * Finds the points where elements of a cutting sequence start and end, and moves the ends of
 * neighbouring moves onto them. Start points depend on the chain marks of placed instances:
 * MarkInstanceChains writes them on a backward scan, and IsPrecededByChainedInstance reads them,
 * so the marks must be up to date before start points are asked for. Points inside a component or
 * group are relative to its placement, and each level adds its own position. The service methods
 * at the end forward to the free functions.
 */
#include "common/sequence/cutting_sequence_ends.h"

#include "common/component/component.h"
#include "common/instances/refresh.h"
#include "common/model/active_set.h"
#include "common/model/cutting_sequence.h"
#include "common/model/hole_sets.h"
#include "common/model/lead_types.h"
#include "common/model/point_math.h"

namespace korv {

namespace {

// Only the low nine bits hold the type, so a value of 0x200 masks to 0 and counts as no lead-in,
// just as kLeadInNone does.
bool HasOwnLeadIn(const NestElemData& n) {
  unsigned type = n.leadIn.type & 0x1FFu;
  return type != 0 && type != kLeadInNone;
}

// The point of a member that is not a placed part.
Point StoredPoint(const Element* e, bool end) {
  // Only a move has two different points, chosen by `end`; the other kinds give one point for
  // both. An unlisted kind gives a value-initialised point.
  switch (e->kind) {
    case kHeadSpacingKind: return e->headSpacing.position;
    case kStopKind:
    case kStartKind: return e->marker.position;
    case kDimAngleKind: return e->dimAngle.anchor;
    case kDimLineKind: return e->dimLine.secondPoint;
    case kDimRadiusKind:
    case kDimDiameterKind: return e->dimRadius.centre;
    case kIcmKind: return end ? e->icm.end : e->icm.start;
    case kTextKind: return e->textData.position;
    case kNestElemKind: return e->nestElem.position;
    case kPointKind: return e->point.position;
    default: return {};
  }
}

const Element* FirstOfRole(const Element* component, int role) {
  for (const Element* e = component->cmp.first; e != nullptr; e = e->next) {
    if (e->cmpElem.role == role) return e;
  }
  return nullptr;
}

// The first hole of the component's drill set: marked-only holes unless
// any set will do. Null when there is none.
const Element* FirstDrillHole(const Element* component, bool anySet) {
  const Element* record = FindDrillProfileRecord(component, !anySet);
  if (record == nullptr || record->cmpElem.target == nullptr) return nullptr;
  return record->cmpElem.target->set.first;
}

// The start point of a placed component `member` once its kind is known:
// the first minor, line-marked or drilled place when it is cut first, else
// its lead-in; `outer` is the element of the sequence (the member itself,
// or the placed group holding it).
Point ComponentStart(Element* member, const Element* outer, int firstCut, bool minorsOnly, bool drilling,
                     bool anySet) {
  NestElemData& n = member->nestElem;
  const Element* k = n.definition;
  if (k == nullptr || k->kind != kComponentKind) return n.position;
  RefreshInstance(member);
  // The chain is looked up from the outer element, since that is what stands in the sequence when
  // the member lies inside a group.
  bool chained = IsPrecededByChainedInstance(outer) != 0;
  const Element* minor = FirstOfRole(k, kRoleMinor);
  const Element* marked = FirstOfRole(k, kRoleLineMarked);
  // With firstCut 0 the minors count only if no chained instance comes before; with 1 or -1 they
  // count regardless of the chain; another value, say 2, goes straight to the major. A component
  // with neither minor nor line-marked profiles also goes there.
  bool majorOnly = (firstCut == 0 && chained) || (firstCut != 0 && firstCut != 1 && firstCut != -1) ||
                   (minor == nullptr && marked == nullptr);
  if (!majorOnly) {
    if (drilling && !minorsOnly) {
      if (const Element* hole = FirstDrillHole(k, anySet)) return hole->setElem.position + n.position;
    }
    // Line marking wins over a minor unless minorsOnly is set. With minorsOnly and no minor,
    // nothing is chosen and the search falls through to the drill hole or the lead-in below.
    const Element* chosen = !minorsOnly && marked != nullptr ? marked : minor;
    if (chosen != nullptr) return chosen->cmpElem.leadIn.pierce + n.position;
  }
  if (drilling) {
    if (const Element* hole = FirstDrillHole(k, anySet)) return hole->setElem.position + n.position;
  }
  // The instance's own lead-in replaces the one of the definition's first element. For example, a
  // pierce at (3, 4) on an instance placed at (100, 50) gives (103, 54).
  if (HasOwnLeadIn(n)) return n.leadIn.pierce + n.position;
  if (k->cmp.first == nullptr) return n.position;
  return k->cmp.first->cmpElem.leadIn.pierce + n.position;
}

Point ComponentEnd(Element* member) {
  NestElemData& n = member->nestElem;
  // The lead-in type decides here too: an instance with its own lead-in gives its own lead-out,
  // before the definition is looked at.
  if (HasOwnLeadIn(n)) return n.leadOut.end + n.position;
  const Element* k = n.definition;
  if (k == nullptr || k->kind != kComponentKind) return n.position;
  RefreshInstance(member);
  const Element* first = k->cmp.first;
  if (first == nullptr) return n.position;
  const Element* last = first;
  // A major with a pre-cut continues in the open pieces that directly follow it, and the cut ends
  // on the last of that unbroken run. With major, piece, piece, minor, the second piece gives the
  // end.
  if (first->cmpElem.role == kRoleMajorWithPreCut) {
    for (const Element* e = first->next; e != nullptr && e->cmpElem.role == kRoleOpenMajorPiece; e = e->next) last = e;
  }
  return last->cmpElem.leadOut.end + n.position;
}

}  // namespace

// Starts at the neighbour, so the element passed in may itself be a move. The result is null when
// the sequence runs out, which callers must check.
Element* SkipMovesForward(const Element* element) {
  Element* e = ProfileNextElement(element);
  while (IsMove(e)) e = ProfileNextElement(e);
  return e;
}

Element* SkipMovesBackward(const Element* element) {
  Element* e = ProfilePrevElement(element);
  while (IsMove(e)) e = ProfilePrevElement(e);
  return e;
}

// Unlike the two skips above, this tests the element itself first. It stops at the first plain
// move, at something that is not a move, or at null.
Element* SkipFeedMovesBackward(Element* element) {
  Element* e = element;
  while (IsMove(e) && e->icm.feed != 0) e = ProfilePrevElement(e);
  return e;
}

int IsPrecededByChainedInstance(const Element* element) {
  if (element == nullptr) return 0;
  const Element* before = SkipMovesBackward(element);
  return before != nullptr && before->kind == kNestElemKind && before->nestElem.chain != 0 ? 1 : 0;
}

// True when `a` is the plain move that begins the approach to an instance with minors and `b` is a
// feed move of that approach. For plain a, feed f1, feed f2, instance, both (a, f1) and (a, f2)
// pass; a second plain move before f2 makes the backward skip stop there, and `a` no longer
// matches.
int IsFeedMovePair(const Element* a, const Element* b) {
  if (!IsMove(a) || !IsMove(b) || a->icm.feed != 0 || b->icm.feed == 0) return 0;
  const Element* instance = SkipMovesForward(b);
  if (instance == nullptr || HasMinorProfiles(instance) == 0) return 0;
  Element* m = ProfilePrevElement(instance);
  if (!IsMove(m)) return 0;
  return SkipFeedMovesBackward(m) == a ? 1 : 0;
}

Point GetElementStartPoint(Element* element, int firstCut, bool minorsOnly, bool drilling, bool anySet) {
  if (element == nullptr) return {};
  if (element->kind != kNestElemKind) return StoredPoint(element, false);
  NestElemData& n = element->nestElem;
  if (!IsGroupInstance(element)) return ComponentStart(element, element, firstCut, minorsOnly, drilling, anySet);
  RefreshInstance(element);
  const Element* group = n.definition;
  if (group->group.flagC != 0) {
    // For a group with flagC set, its minors come first only if it has some and no chained
    // instance precedes it. Otherwise the group path's start is used, whatever firstCut says.
    bool minorsFirst = HasMinorProfiles(element) != 0 && IsPrecededByChainedInstance(element) == 0;
    if (!minorsFirst) {
      if (group->group.pathFirst == nullptr) return n.position;
      return group->group.pathFirst->groupPath.start + n.position;
    }
    for (Element* m = group->group.first; m != nullptr; m = m->next) {
      if (m->kind == kNestElemKind && HasMinorProfiles(m) != 0) {
        return ComponentStart(m, element, firstCut, minorsOnly, drilling, anySet) + n.position;
      }
    }
    return n.position;
  }
  // Without flagC, the first stop or placed member decides and other kinds are passed over.
  // Offsets add up: a pierce at (1, 2) in a member at (10, 0) of a group at (100, 50) gives (111,
  // 52).
  for (Element* m = group->group.first; m != nullptr; m = m->next) {
    if (m->kind == kStopKind) return m->marker.position + n.position;
    if (m->kind == kNestElemKind) {
      return ComponentStart(m, element, firstCut, minorsOnly, drilling, anySet) + n.position;
    }
  }
  return n.position;
}

Point GetElementEndPoint(Element* element) {
  if (element == nullptr) return {};
  if (element->kind != kNestElemKind) return StoredPoint(element, true);
  NestElemData& n = element->nestElem;
  if (!IsGroupInstance(element)) return ComponentEnd(element);
  RefreshInstance(element);
  const Element* group = n.definition;
  if (group->group.flagC != 0) {
    if (group->group.pathLast == nullptr) return n.position;
    return group->group.pathLast->groupPath.end + n.position;
  }
  // Mirrors the start search from the other end: the last stop or placed member gives the end
  // point, and a group with neither falls back to its own position.
  for (Element* m = group->group.last; m != nullptr; m = m->prev) {
    if (m->kind == kStopKind) return m->marker.position + n.position;
    if (m->kind == kNestElemKind) return ComponentEnd(m) + n.position;
  }
  return n.position;
}

void UpdateAdjacentMoves(DrawSink* dc, DesignDatabase& design, Element* element) {
  if (element == nullptr || IsAnnotationElement(element)) return;
  // Called once before a move changes and once after, because the old line can be erased only
  // while the move still holds its old points. With a null dc the geometry is updated without
  // drawing.
  auto redraw = [&](Element* move, bool erase) {
    if (dc != nullptr) dc->DrawElement(design, *move, erase ? dc->ErasePen() : kPenByState);
  };
  Element* before = element->prev != nullptr ? ProfilePrevElement(element) : nullptr;
  if (IsMove(before)) {
    bool second = HasMinorProfiles(element) != 0 && IsPrecededByChainedInstance(element) == 0 &&
                  before->icm.feed != 0;
    const Element* previous = SkipMovesBackward(element);
    // Right after a start or stop, the feed move counts as the second of a pair only if a plain
    // move lies between that marker and it. Start, feed, feed, instance has none, so `second` is
    // cleared.
    if (second && previous != nullptr && (previous->kind == kStartKind || previous->kind == kStopKind)) {
      bool plainMove = false;
      for (const Element* m = ProfileNextElement(previous); m != nullptr && m != before; m = ProfileNextElement(m)) {
        if (IsMove(m) && m->icm.feed == 0) plainMove = true;
      }
      second = plainMove;
    }
    // Active moves keep their points, here and in the two updates below.
    if (!IsElementActive(before)) {
      redraw(before, true);
      before->icm.end = GetElementStartPoint(element, second ? 1 : 0, false, false, false);
      UpdateSegmentNormalForm(before);
      redraw(before, false);
    }
    if (second) {
      // Goes back over the feed moves to the plain move that opens the approach. If the run ends
      // at something else, there is no first move to update.
      Element* first = SkipFeedMovesBackward(before);
      if (IsMove(first) && !IsElementActive(first)) {
        redraw(first, true);
        first->icm.end = GetElementStartPoint(element, -1, false, false, false);
        UpdateSegmentNormalForm(first);
        redraw(first, false);
      }
    }
  }
  Element* after = element->next != nullptr ? ProfileNextElement(element) : nullptr;
  if (IsMove(after) && !IsElementActive(after)) {
    redraw(after, true);
    after->icm.start = GetElementEndPoint(element);
    UpdateSegmentNormalForm(after);
    redraw(after, false);
  }
}

// Scans backward, with `flag` telling whether the instance just met runs on into the one after it.
// A plain move, or an element that is neither instance nor move, breaks the link. For A, feed
// move, B, plain move, C the marks are C 0, B 0, A 1.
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
        // An enslaved or archived instance is never chained, and it also cuts the link for the
        // instance before it.
        n.chain = 0;
        flag = 0;
      }
      // Without `all`, only the last two placed instances are marked again, enslaved and archived
      // ones counting towards the two; earlier marks stay as they were.
      if (!all && ++instances == 2) break;
    } else if (e->kind == kIcmKind) {
      if (e->icm.feed == 0) flag = 0;
    } else {
      flag = 0;
    }
  }
}

Point CuttingSequenceServices::GetElementStartPoint(Element* element, int firstCut) {
  return korv::GetElementStartPoint(element, firstCut, false, false, false);
}

// The korv:: prefix is needed: inside the class the bare name finds this method, which would then
// call itself.
Point CuttingSequenceServices::GetElementEndPoint(Element* element) { return korv::GetElementEndPoint(element); }

void CuttingSequenceServices::UpdateAdjacentMoves(DrawSink* dc, DesignDatabase& design, Element* element) {
  korv::UpdateAdjacentMoves(dc, design, element);
}

bool CuttingSequenceServices::IsFeedMovePair(const Element* a, const Element* b) {
  return korv::IsFeedMovePair(a, b) != 0;
}

void CuttingSequenceServices::MarkInstanceChains(DesignDatabase& design, bool all) {
  korv::MarkInstanceChains(design, all);
}

}  // namespace korv

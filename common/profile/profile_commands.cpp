#include "common/profile/profile_commands.h"

#include <vector>

#include "common/geom/intersect.h"
#include "common/geom/predicates.h"
#include "common/model/active_set.h"
#include "common/model/containers.h"
#include "common/profile/profile.h"
#include "common/profile/profile_messages.h"
#include "common/profile/profile_pick.h"
#include "common/resource_ids/message_ids.h"

namespace korv {

namespace {

bool OnPoint(const Element* e) {
  return e != nullptr && e->pfElem.base != nullptr && e->pfElem.base->kind == kPointKind;
}

std::vector<Element*> ActiveProfiles(const DesignDatabase& design) {
  std::vector<Element*> out;
  for (int i = 0; i < design.activeSet.count; ++i) {
    Element* e = design.activeSet.entries[static_cast<std::size_t>(i)];
    if (e != nullptr && e->kind == kProfileKind) out.push_back(e);
  }
  return out;
}

void Draw(DrawSink* dc, DesignDatabase& design, Element* e) {
  if (dc != nullptr && e != nullptr) dc->DrawElement(design, *e, kPenByState);
}

}  // namespace

int ExtendProfileAtPoint(DrawSink* dc, DesignDatabase& design, Element* profile, const Point& point,
                         double pickTolerance) {
  Element* picked = pick::FindProfileAtPoint(design, point, pickTolerance);
  if (picked == nullptr || picked == profile) {
    Element* element = pick::FindElementAtPoint(design, point, pickTolerance);
    if (element == nullptr || (element->kind != kLineKind && element->kind != kCircleKind)) {
      ShowStatusError(design, kErrorNoElement);
      return 0;
    }
    Point q = point;
    ProjectPointOnElement(element, q, -1.0);
    if (JoinElementToProfile(dc, design, profile, element, q, true) == nullptr) {
      ShowStatusError(design, kErrorNoIntersection);
    }
    return 0;
  }
  if ((picked->profile.flags & kProfileComplete) != 0) {
    ShowStatusError(design, kErrClosedIntoProfile);
    return 0;
  }
  if (profile->profile.first == nullptr) {
    ReleaseElement(design, profile);
    ClearActiveSet(dc, design);
    AddToActiveSet(dc, design, picked, false);
    return 1;
  }
  if (JoinProfiles(design, profile, picked) != 0) Draw(dc, design, profile);
  return 0;
}

int BreakProfile(DrawSink* dc, DesignDatabase& design, const Point& point, double pickTolerance) {
  Element* profile = pick::FindProfileAtPoint(design, point, pickTolerance);
  if (profile == nullptr) {
    ShowStatusError(design, kErrorNoProfile);
    return 0;
  }
  if (!IsElementActive(profile)) {
    ShowStatusError(design, kErrProfileNotActive);
    return 0;
  }
  ProfileData& p = profile->profile;
  bool open = (p.flags & kProfileOpen) != 0;
  bool closed = IsClosedProfile(profile);

  Element* cornerAfter = pick::FindProfileCorner(profile, point, pickTolerance);
  Element* split = nullptr;
  Point splitAt = point;
  Element* removeCorner = nullptr;
  if (cornerAfter == nullptr) {
    Element* e = pick::SnapToProfileElement(profile, splitAt, pickTolerance);
    if (e == nullptr) {
      ShowStatusError(design, kErrorNoProfile);
      return 0;
    }
    if (e->kind == kProfileElemKind) {
      split = e;
    } else {
      removeCorner = e;
      cornerAfter = e->prev != nullptr ? e->prev : (closed ? p.last : nullptr);
    }
  }
  if (open) {
    bool atEnd = (split != nullptr && (split == p.first || split == p.last)) ||
                 (cornerAfter != nullptr &&
                  (cornerAfter == p.first || cornerAfter == p.last || cornerAfter->next == p.last));
    if (atEnd) {
      ShowStatusError(design, kErrBreakAtEnd);
      return 0;
    }
  }
  if (removeCorner != nullptr) {
    Element* before = cornerAfter;
    Element* after = removeCorner->next != nullptr ? removeCorner->next : (closed ? p.first : nullptr);
    if (before == nullptr || after == nullptr || before == removeCorner || after == removeCorner) {
      ShowStatusError(design, kErrBreakAtEnd);
      return 0;
    }
    Point x = ElementStartPoint(profile, removeCorner);
    if (IntersectElements(before->pfElem.base, after->pfElem.base, x) == kCrossNone) {
      ShowStatusError(design, kErrorNoIntersection);
      return 0;
    }
    RemoveFromActiveSet(dc, design, profile);
    if (dc != nullptr) dc->DrawElement(design, *profile, dc->ErasePen());
    ReleaseProfileElement(design, profile, removeCorner, true);
    before->pfElem.destination = x;
  } else {
    RemoveFromActiveSet(dc, design, profile);
    if (dc != nullptr) dc->DrawElement(design, *profile, dc->ErasePen());
  }
  if (split != nullptr) {
    // The base carries one element in each piece.
    Element* second = AllocateElement(design, kProfileElemKind);
    second->pfElem = split->pfElem;
    second->pfElem.fileWord = 0;
    ++split->pfElem.base->useCount;
    split->pfElem.destination = splitAt;
    second->next = split->next;
    second->prev = split;
    if (split->next != nullptr) split->next->prev = second;
    split->next = second;
    if (p.last == split) p.last = second;
    ++p.count;
    cornerAfter = split;
  }
  Point k = cornerAfter->pfElem.destination;
  if (!open) {
    if (cornerAfter != p.last) {
      p.last->next = p.first;
      p.first->prev = p.last;
      p.first = cornerAfter->next;
      p.first->prev = nullptr;
      p.last = cornerAfter;
      cornerAfter->next = nullptr;
    }
    p.startPoint = k;
    p.flags = 0;
    p.area = 0.0;
    p.perimeter = 0.0;
    p.firstJoint = p.first->pfElem.destination;
    p.lastJoint = ElementStartPoint(profile, p.last);
    if (!OnPoint(p.first)) p.first->pfElem.base->hidden = 0;
    UpdateProfileBox(profile);
    Draw(dc, design, profile);
  } else {
    Element* piece = CreateProfile(design);
    ProfileData& q = piece->profile;
    q.first = p.first;
    q.last = cornerAfter;
    q.startPoint = p.startPoint;
    p.first = cornerAfter->next;
    p.first->prev = nullptr;
    cornerAfter->next = nullptr;
    p.startPoint = k;
    CountProfileElements(piece);
    CountProfileElements(profile);
    for (Element* part : {piece, profile}) {
      ProfileData& d = part->profile;
      bool fixed = OnPoint(d.first) || OnPoint(d.last);
      d.flags = fixed ? kProfileOpen : 0;
      d.area = 0.0;
      d.perimeter = 0.0;
      d.firstJoint = d.first->pfElem.destination;
      d.lastJoint = ElementStartPoint(part, d.last);
      if (!OnPoint(d.first)) d.first->pfElem.base->hidden = 0;
      UpdateProfileBox(part);
      Draw(dc, design, part);
    }
  }
  design.modified = 1;
  return 1;
}

int TogglePreCutAtPoint(DrawSink* dc, DesignDatabase& design, const Point& point, double pickTolerance) {
  Element* profile = GetFirstActive(design, kProfileKind);
  if (profile == nullptr || (profile->profile.flags & kProfileOpen) != 0) {
    ShowStatusError(design, kErrorNoProfile);
    return 0;
  }
  Point q = point;
  Element* e = pick::SnapToProfileElement(profile, q, pickTolerance);
  if (e == nullptr) {
    ShowStatusError(design, kErrorNoElement);
    return 0;
  }
  ProfileData& p = profile->profile;
  if (e->kind == kFilletElem3Kind || e->kind == kChamferElem2Kind) {
    std::uint8_t kind = e->kind;
    // Back to the start of the run, wrapping from the first to the last.
    Element* start = e;
    for (int guard = 0; guard < p.count; ++guard) {
      Element* before = start->prev != nullptr ? start->prev : p.last;
      if (before == e || before->kind != kind) break;
      start = before;
    }
    Element* walk = start;
    for (int guard = 0; guard < p.count && walk->kind == kind; ++guard) {
      walk->pfElem.preCut ^= 1u;
      walk = walk->next != nullptr ? walk->next : p.first;
      if (walk == start) break;
    }
  } else {
    e->pfElem.preCut ^= 1u;
  }
  Draw(dc, design, profile);
  design.modified = 1;
  return 1;
}

int FixEndPointCommand(DrawSink* dc, DesignDatabase& design, const Point& point, double pickTolerance) {
  Element* profile = GetFirstActive(design, kProfileKind);
  if (profile == nullptr) {
    ShowStatusError(design, kErrorNoProfile);
    return -1;
  }
  if (FixProfileEndPoint(dc, design, profile, point, pickTolerance) == 0) return -1;
  return profile->profile.flags;
}

int FreeEndPointCommand(DrawSink* dc, DesignDatabase& design, const Point& point, bool doubleClick) {
  Element* profile = GetFirstActive(design, kProfileKind);
  if (profile == nullptr || (profile->profile.flags & kProfileOpen) == 0) {
    ShowStatusError(design, kErrorNoProfile);
    return -1;
  }
  bool onlyPoints = true;
  for (const Element* e = profile->profile.first; e != nullptr; e = e->next) onlyPoints = onlyPoints && OnPoint(e);
  if (dc != nullptr) dc->DrawElement(design, *profile, dc->ErasePen());
  if (FreeProfileEndPoint(design, profile, point, doubleClick) == 0) {
    ShowStatusError(design, kErrorNoPoint);
    Draw(dc, design, profile);
    return -1;
  }
  if (onlyPoints && doubleClick) return 0;
  Draw(dc, design, profile);
  return profile->profile.flags;
}

void CloseActiveProfiles(DrawSink* dc, DesignDatabase& design) {
  for (Element* profile : ActiveProfiles(design)) {
    if (CloseProfile(dc, design, profile, nullptr, kCoincidenceTolerance) != 0) {
      ShowStatusPrompt(design, kStatusProfileCompleted);
    } else {
      ShowStatusError(design, kErrorNoIntersection);
    }
  }
}

void ReverseActiveProfiles(DrawSink* dc, DesignDatabase& design) {
  for (Element* profile : ActiveProfiles(design)) {
    ReverseProfile(design, profile, false);
    Draw(dc, design, profile);
  }
}

void RetraceActiveProfiles(DrawSink* dc, DesignDatabase& design) {
  for (Element* profile : ActiveProfiles(design)) RetraceProfile(dc, design, profile);
}

}  // namespace korv

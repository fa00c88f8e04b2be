#include "common/profile/profile_pick.h"

#include <algorithm>

#include "common/geom/numeric.h"
#include "common/geom/predicates.h"
#include "common/profile/profile.h"

namespace korv::pick {

int OnElementSpan(const Element* profile, const Element* element, const Point& point, double tol) {
  const Element* base = element->pfElem.base;
  if (base == nullptr) return 0;
  Point from = ElementStartPoint(profile, element);
  const Point& to = element->pfElem.destination;
  if (base->kind == kLineKind) return LineSpanTest(point, base->line, from, to, tol);
  if (base->kind == kCircleKind) {
    if (profile->profile.count == 1 && PointsCoincide(from, to, kCoincidenceTolerance)) {
      CircleData full = base->circle;
      full.arc = 0;
      return PointOnCircleTest(point, full, tol, false) != kPosOff;
    }
    return ArcSpanTest(point, base->circle, from, to, element->pfElem.direction, tol) != kPosOff;
  }
  if (base->kind == kPointKind) return PointsCoincide(point, base->point.position, tol);
  return 0;
}

Element* FindProfileAtPoint(DesignDatabase& design, const Point& point, double tol, const Element* skip) {
  for (Element* e = design.last; e != nullptr; e = e->prev) {
    if (e->kind != kProfileKind || e->hidden != 0 || e == skip) continue;
    for (const Element* pe = e->profile.first; pe != nullptr; pe = pe->next) {
      if (OnElementSpan(e, pe, point, tol)) return e;
    }
  }
  return nullptr;
}

Element* FindElementAtPoint(DesignDatabase& design, const Point& point, double tol) {
  for (Element* e = design.last; e != nullptr; e = e->prev) {
    if (e->hidden != 0) continue;
    if (e->kind == kPointKind && PointsCoincide(point, e->point.position, tol)) return e;
    if (e->kind == kLineKind && PointOnLineTest(point, e->line, tol) != kPosOff) return e;
    if (e->kind == kCircleKind && PointOnCircleTest(point, e->circle, tol, false) != kPosOff) return e;
  }
  return nullptr;
}

Element* FindTextAtPoint(DesignDatabase& design, const Point& point, double tol) {
  for (Element* e = design.last; e != nullptr; e = e->prev) {
    if (e->hidden != 0 || e->kind != kTextKind) continue;
    const TextData& t = e->textData;
    Point low = t.position, high = t.position;
    for (const Point& corner : {t.bottomLeft, t.bottomRight, t.topLeft, t.topRight}) {
      low = {std::min(low.x, t.position.x + corner.x), std::min(low.y, t.position.y + corner.y)};
      high = {std::max(high.x, t.position.x + corner.x), std::max(high.y, t.position.y + corner.y)};
    }
    if (point.x >= low.x - tol && point.x <= high.x + tol && point.y >= low.y - tol && point.y <= high.y + tol) {
      return e;
    }
  }
  return nullptr;
}

Element* SnapToProfileElement(const Element* profile, Point& point, double tol) {
  if (profile == nullptr) return nullptr;
  for (Element* pe = profile->profile.first; pe != nullptr; pe = pe->next) {
    if (pe->pfElem.base == nullptr || pe->pfElem.base->kind == kPointKind) continue;
    if (!OnElementSpan(profile, pe, point, tol)) continue;
    Point moved = point;
    if (ProjectPointOnElement(pe->pfElem.base, moved, -1.0) != 0) point = moved;
    return pe;
  }
  return nullptr;
}

Element* FindProfileCorner(const Element* profile, const Point& point, double tol) {
  if (profile == nullptr) return nullptr;
  bool closed = (profile->profile.flags & kProfileComplete) != 0 &&
                (profile->profile.flags & kProfileOpen) == 0;
  for (Element* pe = profile->profile.first; pe != nullptr; pe = pe->next) {
    if (pe->next == nullptr && !closed) break;
    if (PointDistance(pe->pfElem.destination, point) <= tol) return pe;
  }
  return nullptr;
}

Element* FindActiveElementAtPoint(DesignDatabase& design, Point& point, double tol, int& end) {
  const ActiveSet& set = design.activeSet;
  for (int i = 0; i < set.count; ++i) {
    Element* e = set.entries[static_cast<std::size_t>(i)];
    Point s{};
    Point f{};
    if (e->kind == kLineKind && e->line.segment != 0) {
      s = e->line.start;
      f = e->line.end;
    } else if (e->kind == kCircleKind && e->circle.arc != 0) {
      s = e->circle.start;
      f = e->circle.end;
    } else {
      continue;
    }
    if (PointDistance(s, point) <= tol) {
      end = 1;
      point = s;
      return e;
    }
    if (PointDistance(f, point) <= tol) {
      end = 2;
      point = f;
      return e;
    }
  }
  return nullptr;
}

}  // namespace korv::pick

/*
 * Puts fillets, reliefs, chamfers and overcuts into the corners of a profile, and resizes or
 * removes them again. A corner is named by the element c that ends at it; n is the element after
 * it, and K their shared point. The two commands pick a corner, ask the dialog, and pass either
 * one corner to InsertKind or ChangeCorner, or the whole profile to ApplyCornersToProfile. The
 * insert functions build the geometry first and link it in after c once it has all been made.
 * Finish then renews the profile's derived values and redraws it, so each successful change must
 * end there.
 */
#include "common/profile_edit/corners.h"

#include <cmath>
#include <vector>

#include "common/geom/circle_construct.h"
#include "common/geom/intersect.h"
#include "common/geom/line_construct.h"
#include "common/geom/numeric.h"
#include "common/geom/predicates.h"
#include "common/model/active_set.h"
#include "common/model/containers.h"
#include "common/model/point_math.h"
#include "common/profile/profile.h"
#include "common/profile/profile_area.h"
#include "common/profile/profile_messages.h"
#include "common/profile/profile_options.h"
#include "common/profile/profile_pick.h"
#include "common/program/program_state.h"
#include "common/resource_ids/message_ids.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

// Accepts a null element and one without a base, so callers can test neighbours directly.
bool OnKind(const Element* e, int kind) { return e != nullptr && e->pfElem.base != nullptr && e->pfElem.base->kind == kind; }
// These two kinds are built as a run of three linked elements; the other corner kinds are a single
// element.
bool IsOvercut(int kind) { return kind == kFilletElem3Kind || kind == kChamferElem2Kind; }


// Unit vector of travel at a point of the element. On a circle it is the radius turned by a right
// angle: a point straight right of the centre gives (0,1) for direction 1 and (0,-1) for -1. At
// the centre itself no direction exists and (1,0) is returned instead of dividing by zero.
Point Travel(const Element* e, const Point& at) {
  const Element* base = e->pfElem.base;
  int dir = e->pfElem.direction;
  if (base->kind == kLineKind) return {dir * base->line.cos, dir * base->line.sin};
  Point r = at - base->circle.centre;
  double len = std::hypot(r.x, r.y);
  if (len == 0.0) return {1.0, 0.0};
  return {-dir * r.y / len, dir * r.x / len};
}

// The point at distance s before (step -1) or after (+1) `at` along the
// element: along a line, or at chord length s on an arc's circle.
Point Along(const Element* e, const Point& at, double s, int step) {
  const Element* base = e->pfElem.base;
  if (base->kind == kLineKind) return at + Travel(e, at) * (step * s);
  double r = base->circle.radius;
  // A chord s subtends the angle 2 asin(s / 2r): r = 10 and s = 10 give the ratio 0.5 and 60
  // degrees. A chord longer than the diameter is cut to a half turn, as asin has no value above 1.
  double ratio = s / (2.0 * r);
  if (ratio > 1.0) ratio = 1.0;
  double angle = 2.0 * std::asin(ratio);
  Point out{};
  RotatePointAbout(at, out, base->circle.centre, step * e->pfElem.direction * angle);
  return out;
}

// Links `element` in behind `after`, which may be the last one, and counts it as a user of its
// base geometry. Geometry with a count of 0 is what ReleaseGeometry may free, so linking by hand
// without the count would break that.
void LinkAfter(Element* profile, Element* after, Element* element) {
  ProfileData& p = profile->profile;
  element->prev = after;
  element->next = after->next;
  if (after->next != nullptr) {
    after->next->prev = element;
  } else {
    p.last = element;
  }
  after->next = element;
  ++p.count;
  if (element->pfElem.base != nullptr) ++element->pfElem.base->useCount;
}

// The new element is not yet in a profile and its base is not yet counted; LinkAfter does both.
Element* NewCornerElement(DesignDatabase& design, int kind, Element* base, const Point& end, int direction) {
  Element* e = AllocateElement(design, kind);
  e->pfElem.base = base;
  e->pfElem.direction = static_cast<std::int8_t>(direction);
  e->pfElem.destination = end;
  return e;
}

void HideAsOption(Element* base) { base->hidden = GetProfileOptions().eraseConstructionLines != 0 ? 1 : 0; }

void Finish(DrawSink* dc, DesignDatabase& design, Element* profile) {
  ProfileData& p = profile->profile;
  if (IsClosedProfile(profile)) {
    // A corner at the closing joint moves the place where the profile ends, so the start must
    // follow before area and perimeter are worked out. InsertFilletArcAlt later relies on the sign
    // of this area.
    p.startPoint = p.last->pfElem.destination;
    p.area = GetProfileArea(profile);
    p.perimeter = GetProfilePerimeter(profile, 0);
    UpdateProfileBox(profile);
  } else if (IsCompleteProfile(profile)) {
    // An open profile encloses nothing, so it gets no area. An unfinished one gets neither value
    // and is just redrawn.
    p.perimeter = GetProfilePerimeter(profile, 0);
    UpdateProfileBox(profile);
  }
  if (dc != nullptr) dc->DrawElement(design, *profile, kPenByState);
  design.modified = 1;
}

// The points `size` back along c and on along n from the corner K they
// share; false, with `error` shown, when either falls off its element.
bool CornerEnds(DesignDatabase& design, Element* profile, Element* c, Element* n, const Point& k, double size,
                int error, Point& a, Point& b) {
  a = Along(c, k, size, -1);
  b = Along(n, k, size, +1);
  if (!pick::OnElementSpan(profile, c, a, kCoincidenceTolerance) ||
      !pick::OnElementSpan(profile, n, b, kCoincidenceTolerance)) {
    ShowStatusError(design, error);
    return false;
  }
  return true;
}

// Links a single corner element in after c, with c now ending where the
// corner begins, and redraws the profile.
int SpliceCorner(DrawSink* dc, DesignDatabase& design, Element* profile, Element* c, Element* corner,
                 const Point& cornerStart) {
  // Erased before the links change, since the old outline can be drawn only from the old elements.
  if (dc != nullptr) dc->DrawElement(design, *profile, dc->ErasePen());
  LinkAfter(profile, c, corner);
  // Only c needs trimming: an element stores its end and not its start, so n now begins where the
  // corner element ends.
  c->pfElem.destination = cornerStart;
  Finish(dc, design, profile);
  return 1;
}

// The touch point of a tangent circle on a base element, nearest `near`.
bool TouchPoint(const Element* circle, const Element* base, const Point& near, Point& out) {
  // `out` goes in as the guess and comes back as the crossing.
  out = near;
  return IntersectElements(circle, base, out) != kCrossNone;
}

void ReleaseGeometry(DesignDatabase& design, Element* e) {
  if (e != nullptr && e->useCount == 0) ReleaseElement(design, e);
}

// Size of an existing corner: the radius of its arc or its corner size.
double CornerSize(const Element* profile, const Element* f) {
  if (f->kind == kChamferElemKind || f->kind == kChamferElem2Kind) return f->pfElem.cornerSize;
  if (f->kind == kFilletElem3Kind) {
    // The arc is the middle element of the run.
    for (const Element* e = f; e != nullptr && e->kind == kFilletElem3Kind; e = NextAroundProfile(profile, e)) {
      if (OnKind(e, kCircleKind)) return e->pfElem.base->circle.radius;
      if (e->next == nullptr) break;
    }
    // When f is the closing line of the run the arc lies behind it, so the search also goes
    // backwards.
    for (const Element* e = f; e != nullptr && e->kind == kFilletElem3Kind; e = e->prev) {
      if (OnKind(e, kCircleKind)) return e->pfElem.base->circle.radius;
    }
    return 0.0;
  }
  return OnKind(f, kCircleKind) ? f->pfElem.base->circle.radius : 0.0;
}

// Dispatches on the element kind, so a corner can be rebuilt from the kind it had. An unknown kind
// inserts nothing and returns 0.
int InsertKind(DrawSink* dc, DesignDatabase& design, Element* profile, Element* corner, double size, int kind) {
  switch (kind) {
    case kFilletElemKind: return InsertFilletArc(dc, design, profile, corner, size);
    case kFilletElem2Kind: return InsertFilletArcAlt(dc, design, profile, corner, size);
    case kFilletElem3Kind: return InsertArcedOvercut(dc, design, profile, corner, size);
    case kChamferElemKind: return InsertChamfer(dc, design, profile, corner, size);
    case kChamferElem2Kind: return InsertTriangularOvercut(dc, design, profile, corner, size);
    default: return 0;
  }
}

// Takes a corner element (the whole run of an overcut) out again and trims
// the elements on both sides to their crossing. Returns the element that
// now ends at the corner, or null when the corner cannot be closed.
Element* RemoveCornerRun(DesignDatabase& design, Element* profile, Element* f) {
  ProfileData& p = profile->profile;
  bool closed = IsClosedProfile(profile);
  std::vector<Element*> run{f};
  if (IsOvercut(f->kind)) {
    Element* start = f;
    // Walks back to the first element of the run, over the closing joint if need be. The guard and
    // the test against f stop the walk on a profile that holds nothing but this kind.
    for (int guard = 0; guard < p.count; ++guard) {
      Element* before = start->prev != nullptr ? start->prev : (closed ? p.last : nullptr);
      if (before == nullptr || before == f || before->kind != f->kind) break;
      start = before;
    }
    run.assign(1, start);
    for (Element* e = NextAroundProfile(profile, start); e != nullptr && e != start && e->kind == f->kind;
         e = NextAroundProfile(profile, e)) {
      run.push_back(e);
    }
  }
  Element* before = run.front()->prev != nullptr ? run.front()->prev : (closed ? p.last : nullptr);
  Element* after = NextAroundProfile(profile, run.back());
  if (before == nullptr || after == nullptr) return nullptr;
  // A neighbour that belongs to the run itself leaves nothing to trim.
  for (Element* e : run) {
    if (e == before || e == after) return nullptr;
  }
  Point x = before->pfElem.destination;
  // An overcut leaves c ending at K, so the corner point is still there. Other corners trimmed c,
  // so its base and that of the next element are crossed, with the trimmed end as the guess.
  // Failure returns here before anything has been released.
  if (!IsOvercut(f->kind) && IntersectElements(before->pfElem.base, after->pfElem.base, x) == kCrossNone) {
    return nullptr;
  }
  for (Element* e : run) {
    // Done before the release, while the element still leads to its base.
    if (e->pfElem.base != nullptr) e->pfElem.base->hidden = 1;
    ReleaseProfileElement(design, profile, e, true);
  }
  // This restores both sides, as the following element starts where this one ends.
  before->pfElem.destination = x;
  return before;
}

}  // namespace

CornerDialogResult ReadCornerDialogOk(std::string_view sizeText, int shape, int application) {
  CornerDialogResult r;
  r.shape = shape;
  r.application = application;
  // Empty text leaves the result at 0, which the dialog treats as Cancel. Otherwise a size below
  // the tolerance, negative ones included, means removal: "0" gives -1 and "2.5" gives 1.
  if (sizeText.empty()) return r;
  r.size = StrToDoubleC(sizeText.substr(0, 40));
  r.result = r.size < kCoincidenceTolerance ? -1 : 1;
  return r;
}

CornerCommandState& GetCornerCommandState() { return ProgramMember<CornerCommandState>(); }

// The following element, going from the last to the first on a closed profile. Null at the end of
// a profile that is not closed, which the insert functions take as no corner.
Element* NextAroundProfile(const Element* profile, const Element* element) {
  if (element->next != nullptr) return element->next;
  return IsClosedProfile(profile) ? profile->profile.first : nullptr;
}

int InsertFilletArc(DrawSink* dc, DesignDatabase& design, Element* profile, Element* c, double radius) {
  Element* n = NextAroundProfile(profile, c);
  if (n == nullptr) return 0;
  const Point k = c->pfElem.destination;
  Point cStart = ElementStartPoint(profile, c);
  bool cLine = OnKind(c, kLineKind);
  bool nLine = OnKind(n, kLineKind);
  // The hints tell the construction which of the possible tangent circles is meant. Two lines use
  // their far ends. A line that meets an arc uses a point nine tenths of the way to K, so a line
  // from (0,0) to (10,0) gives (9,0). An arc uses a point one unit from K along its tangent.
  Point hintC = cLine ? (nLine ? cStart : (cStart + (k - cStart) * 0.9)) : (k - Travel(c, k));
  Point nEnd = n->pfElem.destination;
  Point hintN = nLine ? (cLine ? nEnd : (nEnd + (k - nEnd) * 0.9)) : (k + Travel(n, k));
  Element* circle = CreateCircleTanTanRadius(design, c->pfElem.base, n->pfElem.base, hintC, hintN, radius, nullptr, 0);
  if (circle == nullptr) return 0;
  Point tc{};
  Point tn{};
  bool touches = TouchPoint(circle, c->pfElem.base, k, tc) && TouchPoint(circle, n->pfElem.base, k, tn);
  // The touch points must lie on the elements themselves, not on their extensions. Profiles of two
  // elements are exempt from this test.
  if (!touches || (profile->profile.count > 2 && (!pick::OnElementSpan(profile, c, tc, kCoincidenceTolerance) ||
                                                  !pick::OnElementSpan(profile, n, tn, kCoincidenceTolerance)))) {
    ShowStatusError(design, kErrFilletTooLarge);
    ReleaseElement(design, circle);
    return 0;
  }
  CircleData& arc = circle->circle;
  arc.arc = 1;
  int direction = 1;
  // The fillet takes the shorter way round. Arcs are stored running in direction 1, so a clockwise
  // one has its ends swapped: with tc at 90 degrees and tn at 0 the sweep is 270, so direction is
  // -1 and the arc is stored from 0 to 90.
  if (SweepAngle(DirectionAngle(arc.centre, tc), DirectionAngle(arc.centre, tn), 1) >= PI) {
    direction = -1;
    arc.start = tn;
    arc.end = tc;
  } else {
    arc.start = tc;
    arc.end = tn;
  }
  HideAsOption(circle);
  Element* fillet = NewCornerElement(design, kFilletElemKind, circle, tn, direction);
  return SpliceCorner(dc, design, profile, c, fillet, tc);
}

int InsertFilletArcAlt(DrawSink* dc, DesignDatabase& design, Element* profile, Element* c, double radius) {
  Element* n = NextAroundProfile(profile, c);
  if (n == nullptr) return 0;
  const Point k = c->pfElem.destination;
  Point a{};
  Point b{};
  if (!CornerEnds(design, profile, c, n, k, radius, kErrReliefTooBig, a, b)) return 0;
  bool reverse = false;
  // Both ends lie `radius` from K, so either way round is possible. A closed profile decides by
  // the sign of its area; otherwise the shorter way is taken: a at 180 degrees and b at 90 sweep
  // 270, so the arc is reversed.
  if (IsClosedProfile(profile)) {
    reverse = profile->profile.area > 0.0;
  } else {
    reverse = SweepAngle(DirectionAngle(k, a), DirectionAngle(k, b), 1) > PI;
  }
  Element* arc = reverse ? CreateArcThreePoints(design, k, b, a, radius) : CreateArcThreePoints(design, k, a, b, radius);
  if (arc == nullptr) return 0;
  // Hidden whatever the erase option says, unlike the fillet's circle.
  arc->hidden = 1;
  Element* relief = NewCornerElement(design, kFilletElem2Kind, arc, b, reverse ? -1 : 1);
  return SpliceCorner(dc, design, profile, c, relief, a);
}

// Leaves the profile at K, runs out to a circle, round it and back to K. c and n keep their full
// length, so SpliceCorner, which trims c, is not used.
int InsertArcedOvercut(DrawSink* dc, DesignDatabase& design, Element* profile, Element* c, double radius) {
  Element* n = NextAroundProfile(profile, c);
  if (n == nullptr) return 0;
  const Point k = c->pfElem.destination;
  // Scratch pieces: C carried on beyond K, N carried back before K.
  Element* beyond = AllocateElement(design, 0);
  Element* before = AllocateElement(design, 0);
  Point hint1{};
  Point hint2{};
  constexpr double kThirtyDegrees = PI / 6.0;
  if (OnKind(c, kLineKind)) {
    beyond->kind = kLineKind;
    hint1 = k + Travel(c, k) * radius;
    SetLineFromPoints(beyond->line, k, hint1);
    beyond->line.segment = 1;
  } else {
    beyond->kind = kCircleKind;
    beyond->circle = c->pfElem.base->circle;
    // On an arc the hint lies 30 degrees further along its circle, not at a distance that depends
    // on the radius.
    RotatePointAbout(k, hint1, beyond->circle.centre, c->pfElem.direction * kThirtyDegrees);
  }
  if (OnKind(n, kLineKind)) {
    before->kind = kLineKind;
    hint2 = k - Travel(n, k) * radius;
    SetLineFromPoints(before->line, k, hint2);
    before->line.segment = 1;
  } else {
    before->kind = kCircleKind;
    before->circle = n->pfElem.base->circle;
    RotatePointAbout(k, hint2, before->circle.centre, -n->pfElem.direction * kThirtyDegrees);
  }
  Element* circle = CreateCircleTanTanRadius(design, beyond, before, hint1, hint2, radius, nullptr, 0);
  Point t1{};
  Point t2{};
  // Touch points are taken on the real bases, with the hints choosing the side that lies beyond
  // the corner.
  bool ok = circle != nullptr && TouchPoint(circle, c->pfElem.base, hint1, t1) &&
            TouchPoint(circle, n->pfElem.base, hint2, t2);
  // The scratch pieces are freed before the check, so both outcomes give them back.
  FreeElementRecord(design, beyond);
  FreeElementRecord(design, before);
  if (!ok) {
    if (circle != nullptr) ReleaseElement(design, circle);
    return 0;
  }
  Element* out = CreateLineTwoPoints(design, k, t1, 1);
  Element* back = CreateLineTwoPoints(design, t2, k, 1);
  if (out == nullptr || back == nullptr) {
    // Nothing is linked yet, so whatever was made can be released and the profile stays as it was.
    ReleaseGeometry(design, out);
    ReleaseGeometry(design, back);
    ReleaseElement(design, circle);
    return 0;
  }
  Element* arcElement = NewCornerElement(design, kFilletElem3Kind, circle, t2, 1);
  // The overcut goes the long way round its circle, so the direction found from t1 is negated. The
  // element is made with a provisional direction 1 for this query.
  int shorter = ElementDirectionFrom(t1, arcElement);
  int direction = -shorter;
  CircleData& arc = circle->circle;
  arc.arc = 1;
  // The stored arc runs in direction 1, so for -1 it starts at t2.
  arc.start = direction == 1 ? t1 : t2;
  arc.end = direction == 1 ? t2 : t1;
  arcElement->pfElem.direction = static_cast<std::int8_t>(direction);
  for (Element* g : {out, back, circle}) g->hidden = 1;
  if (dc != nullptr) dc->DrawElement(design, *profile, dc->ErasePen());
  Element* first = NewCornerElement(design, kFilletElem3Kind, out, t1, 1);
  Element* last = NewCornerElement(design, kFilletElem3Kind, back, k, 1);
  // Each link goes behind the one before, giving K to t1, the arc to t2, then t2 to K.
  LinkAfter(profile, c, first);
  LinkAfter(profile, first, arcElement);
  LinkAfter(profile, arcElement, last);
  Finish(dc, design, profile);
  return 1;
}

// The length is measured along each line, not across the cut: 3 at a right angle makes a cut of
// about 4.24. Corners with an arc on either side are refused.
int InsertChamfer(DrawSink* dc, DesignDatabase& design, Element* profile, Element* c, double length) {
  Element* n = NextAroundProfile(profile, c);
  if (n == nullptr || !OnKind(c, kLineKind) || !OnKind(n, kLineKind)) return 0;
  const Point k = c->pfElem.destination;
  Point a{};
  Point b{};
  if (!CornerEnds(design, profile, c, n, k, length, kErrChamferTooLarge, a, b)) return 0;
  Element* line = CreateLineTwoPoints(design, a, b, 1);
  if (line == nullptr) return 0;
  HideAsOption(line);
  Element* chamfer = NewCornerElement(design, kChamferElemKind, line, b, 1);
  // The base is a plain line from which the size could not be read back, so CornerSize takes it
  // from here.
  chamfer->pfElem.cornerSize = length;
  return SpliceCorner(dc, design, profile, c, chamfer, a);
}

int InsertTriangularOvercut(DrawSink* dc, DesignDatabase& design, Element* profile, Element* c, double length) {
  Element* n = NextAroundProfile(profile, c);
  if (n == nullptr || !OnKind(c, kLineKind) || !OnKind(n, kLineKind)) return 0;
  const Point k = c->pfElem.destination;
  // Both points lie beyond the elements, so there is no span test. With c arriving along +x at
  // (0,0), n leaving along +y and length 2, u is (2,0) and v is (0,-2); the triangle runs K, u, v,
  // K.
  Point u = Along(c, k, length, +1);
  Point v = Along(n, k, length, -1);
  Element* l1 = CreateLineTwoPoints(design, k, u, 1);
  Element* l2 = CreateLineTwoPoints(design, u, v, 1);
  Element* l3 = CreateLineTwoPoints(design, v, k, 1);
  if (l1 == nullptr || l2 == nullptr || l3 == nullptr) {
    for (Element* l : {l1, l2, l3}) ReleaseGeometry(design, l);
    return 0;
  }
  if (dc != nullptr) dc->DrawElement(design, *profile, dc->ErasePen());
  Element* after = c;
  const Point ends[] = {u, v, k};
  Element* lines[] = {l1, l2, l3};
  for (int i = 0; i < 3; ++i) {
    HideAsOption(lines[i]);
    Element* e = NewCornerElement(design, kChamferElem2Kind, lines[i], ends[i], 1);
    // Each of the three carries the size, so a pick on any one of them finds it.
    e->pfElem.cornerSize = length;
    LinkAfter(profile, after, e);
    after = e;
  }
  Finish(dc, design, profile);
  return 1;
}

int ChangeCorner(DrawSink* dc, DesignDatabase& design, Element* profile, Element* f, double size, int dialogResult) {
  // Kind and size must be read now, because RemoveCornerRun releases f.
  int kind = f->kind;
  double oldSize = CornerSize(profile, f);
  if (dc != nullptr) dc->DrawElement(design, *profile, dc->ErasePen());
  Element* c = RemoveCornerRun(design, profile, f);
  if (c == nullptr) return 0;
  // Here the corner is already closed up, so a removal needs only the recalculation and redraw.
  if (dialogResult == -1 || size < kCoincidenceTolerance) {
    Finish(dc, design, profile);
    ShowStatusPrompt(design, kMsgFilletRemoved);
    return 1;
  }
  if (InsertKind(dc, design, profile, c, size, kind) == 0) {
    // The new size did not fit: the old one is put back, and Finish brings the profile up to date
    // even if that fails too.
    InsertKind(dc, design, profile, c, oldSize, kind);
    Finish(dc, design, profile);
    return 0;
  }
  ShowStatusPrompt(design, kMsgFilletRadiusChanged);
  return 1;
}

void ApplyCornersToProfile(DrawSink* dc, DesignDatabase& design, Element* profile, double size, int kind,
                           int application) {
  if (!IsCompleteProfile(profile)) return;
  ProfileData& p = profile->profile;
  // Existing corners of the kind: one entry per run.
  bool changeExisting = application == kAllCorners || size == 0.0;
  if (changeExisting) {
    // Collected before any change, because ChangeCorner links and unlinks elements and would upset
    // a walk along the list.
    std::vector<Element*> existing;
    for (Element* e = p.first; e != nullptr; e = e->next) {
      if (e->kind != kind) continue;
      if (IsOvercut(kind) && e->prev != nullptr && e->prev->kind == kind) continue;
      existing.push_back(e);
    }
    if (IsOvercut(kind) && IsClosedProfile(profile) && !existing.empty() && p.first->kind == kind &&
        p.last->kind == kind) {
      existing.erase(existing.begin());  // the run wraps: it was counted at its start
    }
    for (Element* e : existing) ChangeCorner(dc, design, profile, e, size, size == 0.0 ? -1 : 1);
  }
  // After a removal there is nothing to insert.
  if (size == 0.0) return;
  bool chamfer = kind == kChamferElemKind || kind == kChamferElem2Kind;
  std::vector<Element*> corners;
  auto consider = [&](Element* c) {
    Element* n = NextAroundProfile(profile, c);
    // Both sides must be plain elements, so a joint beside an existing corner of whatever kind is
    // skipped. This also keeps corners resized above from being cut again.
    if (n == nullptr || c->kind != kProfileElemKind || n->kind != kProfileElemKind) return;
    if (OnKind(c, kPointKind) || OnKind(n, kPointKind)) return;
    // Elements that meet smoothly have no corner to break.
    if (IsTangentJoint(c, n, c->pfElem.destination) != 0) return;
    if (chamfer && (!OnKind(c, kLineKind) || !OnKind(n, kLineKind))) return;
    corners.push_back(c);
  };
  // The closing joint belongs to the last element; the loop below covers the joints before it and
  // leaves the last element out.
  if (IsClosedProfile(profile)) consider(p.last);
  for (Element* c = p.first; c != nullptr && c != p.last; c = c->next) consider(c);
  // Inserting links new elements behind c and leaves c in place, so the collected pointers stay
  // valid. A corner where the size does not fit is left as it is and the rest go on.
  for (Element* c : corners) InsertKind(dc, design, profile, c, size, kind);
}

namespace {

int KindOfFilletShape(int shape) {
  return shape == kShapeCornerRelief ? kFilletElem2Kind : shape == kShapeArcedOvercut ? kFilletElem3Kind : kFilletElemKind;
}
int ShapeOfKind(int kind) {
  return kind == kFilletElem2Kind ? kShapeCornerRelief : kind == kFilletElem3Kind ? kShapeArcedOvercut : kShapeFillet;
}

// Null for a joint next to a corner element too, so that the commands go on to their branch for
// existing corners.
Element* PlainCorner(const Element* profile, const Point& point, double tol) {
  Element* c = pick::FindProfileCorner(profile, point, tol);
  if (c == nullptr) return nullptr;
  Element* n = NextAroundProfile(profile, c);
  if (n == nullptr || c->kind != kProfileElemKind || n->kind != kProfileElemKind) return nullptr;
  return c;
}

}  // namespace

// Works on the active profile under the point. A plain corner gets a new fillet; otherwise the
// point must lie on an existing one, which is resized or removed. Returns 0 when the command was
// refused or cancelled.
int FilletCommand(DrawSink* dc, DesignDatabase& design, const Point& point, double pickTolerance,
                  CornerDialog& dialog) {
  Element* profile = pick::FindProfileAtPoint(design, point, pickTolerance);
  if (profile == nullptr) {
    ShowStatusError(design, kErrorNoProfile);
    return 0;
  }
  if (!IsElementActive(profile)) {
    ShowStatusError(design, kErrProfileNotActive);
    return 0;
  }
  CornerCommandState& state = GetCornerCommandState();
  // Each use starts again from this corner and the plain fillet, while the last radius is carried
  // over.
  state.application = kThisCornerOnly;
  state.filletShape = kShapeFillet;
  ProfileData& p = profile->profile;
  if (Element* c = PlainCorner(profile, point, pickTolerance)) {
    // The joints next to the ends of an unfinished or open profile are refused. An open one also
    // refuses its last element, which has no corner at its end.
    bool incomplete = !IsCompleteProfile(profile);
    bool open = (p.flags & kProfileOpen) != 0;
    if ((incomplete && (c == p.first || c->next == p.last)) ||
        (open && (c == p.first || c->next == p.last || c == p.last))) {
      ShowStatusError(design, kErrFilletOpenEnd);
      return 0;
    }
    if (IsTangentJoint(c, NextAroundProfile(profile, c), c->pfElem.destination) != 0) {
      ShowStatusError(design, kErrTangentFillet);
      return 0;
    }
    CornerDialogResult r = dialog.Run({false, state.lastFilletRadius, state.filletShape});
    // A result of -1 has no meaning here, as there is no corner to remove yet.
    if (r.result != 1) return 0;
    state.lastFilletRadius = r.size;
    state.filletShape = r.shape;
    state.application = r.application;
    int kind = KindOfFilletShape(r.shape);
    if (r.application == kThisCornerOnly) return InsertKind(dc, design, profile, c, r.size, kind);
    ApplyCornersToProfile(dc, design, profile, r.size, kind, r.application);
    return 1;
  }
  // A copy, because the search moves the point onto the element.
  Point q = point;
  Element* found = pick::SnapToProfileElement(profile, q, pickTolerance);
  if (found == nullptr || (found->kind != kFilletElemKind && found->kind != kFilletElem2Kind &&
                           found->kind != kFilletElem3Kind)) {
    ShowStatusError(design, kErrNoVertex);
    return 0;
  }
  CornerDialogResult r = dialog.Run({true, CornerSize(profile, found), ShapeOfKind(found->kind)});
  if (r.result == 0) return 0;
  // Removal keeps the remembered radius, so it is offered again next time.
  if (r.result == 1) state.lastFilletRadius = r.size;
  state.application = r.application;
  if (r.application == kThisCornerOnly) return ChangeCorner(dc, design, profile, found, r.size, r.result);
  // Removal is passed on as size 0. The kind is that of the picked corner, since the dialog does
  // not let an existing corner change shape. When just the unbroken corners were chosen, a new
  // size leaves the picked corner as it is.
  ApplyCornersToProfile(dc, design, profile, r.result == -1 ? 0.0 : r.size, found->kind, r.application);
  return 1;
}

// Same two branches as the fillet command, but it takes the first active profile and looks for the
// point on that one alone. The chamfer shape is not reset, so the last one chosen is offered
// again.
int ChamferCommand(DrawSink* dc, DesignDatabase& design, const Point& point, double pickTolerance,
                   CornerDialog& dialog) {
  Element* profile = GetFirstActive(design, kProfileKind);
  if (profile == nullptr) {
    ShowStatusError(design, kErrorNoProfile);
    return 0;
  }
  CornerCommandState& state = GetCornerCommandState();
  state.application = kThisCornerOnly;
  ProfileData& p = profile->profile;
  if (Element* c = PlainCorner(profile, point, pickTolerance)) {
    if (!IsCompleteProfile(profile) && (c == p.first || c->next == p.last)) {
      ShowStatusError(design, kErrChamferOpenEnd);
      return 0;
    }
    Element* n = NextAroundProfile(profile, c);
    // InsertChamfer and InsertTriangularOvercut would refuse this as well, but without a message;
    // testing here spares the user the dialog.
    if (!OnKind(c, kLineKind) || !OnKind(n, kLineKind)) {
      ShowStatusError(design, kErrChamferNotLines);
      return 0;
    }
    CornerDialogResult r = dialog.Run({false, state.lastChamferLength, state.chamferShape});
    if (r.result != 1) return 0;
    state.lastChamferLength = r.size;
    state.chamferShape = r.shape;
    state.application = r.application;
    int kind = r.shape == kShapeTriangularOvercut ? kChamferElem2Kind : kChamferElemKind;
    if (r.application == kThisCornerOnly) return InsertKind(dc, design, profile, c, r.size, kind);
    ApplyCornersToProfile(dc, design, profile, r.size, kind, r.application);
    return 1;
  }
  Point q = point;
  Element* found = pick::SnapToProfileElement(profile, q, pickTolerance);
  if (found == nullptr || (found->kind != kChamferElemKind && found->kind != kChamferElem2Kind)) {
    // Nothing to chamfer here: the command did nothing and says so.
    ShowStatusError(design, kErrNoVertex);
    return 0;
  }
  CornerDialogResult r = dialog.Run(
      {true, CornerSize(profile, found), found->kind == kChamferElem2Kind ? kShapeTriangularOvercut : kShapeChamfer});
  if (r.result == 0) return 0;
  if (r.result == 1) state.lastChamferLength = r.size;
  state.application = r.application;
  if (r.application == kThisCornerOnly) return ChangeCorner(dc, design, profile, found, r.size, r.result);
  // As for fillets, size 0 removes the corners of the picked kind throughout the profile.
  ApplyCornersToProfile(dc, design, profile, r.result == -1 ? 0.0 : r.size, found->kind, r.application);
  return 1;
}

}  // namespace korv

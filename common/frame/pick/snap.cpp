/*
 * Turns a click or typed values into an exact point. ActivePointCommand is the entry: it takes a
 * snap mode, works on the point passed by reference and returns 1 when that point may be used, 0
 * when the user must pick or enter again. The geometric modes walk the candidates under the click
 * through ForEachCandidate, test each in its own frame and add the candidate's offset to get back
 * to world coordinates. Prompts, errors and follow-up commands go through the installed
 * SnapServices. Snaps() keeps what must survive between calls: the first pick of an intersection
 * and the typed coordinate values awaiting a reference line.
 */
#include "common/frame/pick/snap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/frame/pick/pick.h"
#include "common/geom/intersect.h"
#include "common/geom/line_construct.h"
#include "common/geom/numeric.h"
#include "common/geom/predicates.h"
#include "common/model/active_point.h"
#include "common/model/active_set.h"
#include "common/model/point_math.h"
#include "common/profile/profile.h"
#include "common/program/program_state.h"
#include "common/resource_ids/message_ids.h"

namespace korv {

namespace {

// Borrowed pointer: nothing here deletes it, so whoever installs the services must keep them alive
// until they are replaced. Null is a valid state, which users of the pointer test for.
struct InstalledSnapServices {
  SnapServices* services = nullptr;
};


// Without a marker the active point is the world origin, so relative entry then gives the same
// result as absolute entry.
Point ActivePoint(const DesignDatabase& doc) { return doc.marker ? doc.marker->point : Point{}; }


// One candidate of the search: an element in the frame of `local`, and the
// offset that takes its points back to world coordinates.
struct Candidate {
  const Element* element = nullptr;
  Point offset{};
};

// The candidates of a snap: in a container the one element the container
// search finds (a profile element standing for its geometry); otherwise the
// element list from the newest.
template <typename Visit>
void ForEachCandidate(DesignDatabase& doc, const Point& p, double tol, bool skipHidden, Visit visit) {
  // The container search gives at most one element, so the visitor's return value has no use in
  // this branch and skipHidden is not consulted.
  if (doc.container != nullptr) {
    Point q = p;
    Point local{};
    Element* found = FindInContainer(doc, q, local, tol);
    if (found == nullptr) return;
    const Element* element = found;
    // The visitors switch on point, line and circle kinds, so a profile element is replaced by the
    // geometry it refers to. One without base geometry yields no candidate.
    if (IsProfileElementKind(found->kind)) element = found->pfElem.base;
    if (element == nullptr) return;
    // q is the point in world coordinates and local the same point in the instance's frame. With q
    // (105, 50) and local (5, 50) the offset is (100, 0); visitors subtract it from the click and
    // add it to their result.
    Point offset = q - local;
    visit(Candidate{element, offset});
    return;
  }
  for (Element* e = doc.last; e != nullptr; e = e->prev) {
    // SnapSearch asks for hidden elements to be skipped; the quadrant, bisector and endpoint snaps
    // walk them too.
    if (skipHidden && e->hidden != 0) continue;
    if (visit(Candidate{e, {}})) return;
  }
}

// A copy of a profile element's line or circle limited to the element's
// own span, standing in for it as an intersection candidate.
Element SpanCopy(const Element* profile, const Element* pe) {
  const Element* base = pe->pfElem.base;
  Element copy;
  copy.kind = base->kind;
  // Only the kind and its own data are copied, not the list links, so the copy must not be used to
  // walk to neighbours.
  std::memcpy(copy.kindBytes, base->kindBytes, KindDataBytes(base->kind));
  // An open profile's first element runs from the profile's start; only a
  // closed one's runs from where its last element ends.
  Point from = ElementStartPoint(profile, pe);
  Point to = pe->pfElem.destination;
  if (base->kind == kLineKind) {
    SetLineFromPoints(copy.line, from, to);
    copy.line.segment = 1;
  } else if (base->kind == kCircleKind) {
    copy.circle.arc = 1;
    // A negative direction swaps the ends: an element travelled from A to B is then stored as an
    // arc from B to A, so the stored arc covers the same span whichever way the profile runs.
    copy.circle.start = pe->pfElem.direction < 0 ? to : from;
    copy.circle.end = pe->pfElem.direction < 0 ? from : to;
  }
  return copy;
}

// Used only to choose the message once two picks gave no crossing. Line ends are compared in
// order, so the same segment drawn the other way round does not match. Arc ends are ignored: two
// different arcs of one circle count as the same.
bool SameGeometry(const Element* a, const Element* b) {
  if (a == b) return true;
  if (a->kind != b->kind) return false;
  if (a->kind == kLineKind) {
    return a->line.start == b->line.start && a->line.end == b->line.end && a->line.d == b->line.d &&
           a->line.sin == b->line.sin && a->line.cos == b->line.cos;
  }
  if (a->kind == kCircleKind) {
    return a->circle.centre == b->circle.centre && a->circle.radius == b->circle.radius;
  }
  if (a->kind == kPointKind) return a->point.position == b->point.position;
  return false;
}

}  // namespace

SnapState& Snaps() { return ProgramMember<SnapState>(); }

// Returns the services installed before, so a caller can put them back afterwards. Passing null
// uninstalls them.
SnapServices* SetSnapServices(SnapServices* services) {
  SnapServices* previous = ProgramMember<InstalledSnapServices>().services;
  ProgramMember<InstalledSnapServices>().services = services;
  return previous;
}
SnapServices* GetSnapServices() { return ProgramMember<InstalledSnapServices>().services; }

// Puts the intersect mode back to waiting for its first element. The pick is a raw pointer held
// between two calls, so code that frees that element in between has to call this.
void ClearIntersectPick() {
  Snaps().intersect.firstPicked = 0;
  Snaps().intersect.first = nullptr;
}

// For these commands ActivePointCommand returns 1 with the click untouched, whatever the mode. The
// dimension line takes a raw point in step 2 only; in its other steps it snaps.
bool CommandTakesRawPoint(int command, int step) {
  switch (command) {
    case 0:
    case kCommandEditIcm:
    case kCommandDrag:
    case kCommandZoomIn:
    case kCommandZoomOut:
    case kCommandTranslate:
    case kCommandPrintArea:
    case kCommandPlaceEntity:
    case kCommandProfileNew:
    case kCommandProfileBreak:
    case kCommandPickPrecut:
    case kCommandFillet:
    case kCommandChamfer:
    case kCommandChangeText:
    case kCommandName:
    case kCommandHeadSpacing:
    case kCommandFill:
    case kCommandChangeCuttingOrder:
    case kCommandCuttingDirection:
    case kCommandRapidFeed:
    case kCommandLeadIn:
      return true;
    case kCommandDimensionLine:
      return step == 2;
    default:
      return false;
  }
}

namespace {

// One run of the search snap over the candidates near a click: a point,
// end, centre, corner or hole found, or the crossing of two elements that
// both pass near the click (the first one met is kept as a copy until a
// second one is).
class SnapSearchRun {
 public:
  SnapSearchRun(DesignDatabase& doc, const Point& click, double tol) : doc_(doc), click_(click), tol_(tol) {}

  // Looks at one candidate; true ends the walk over the candidates.
  bool Visit(const Candidate& cand) {
    // The click is moved into the candidate's frame here, so the handlers compare it directly with
    // the element's own coordinates.
    if (LookAt(cand.element, click_ - cand.offset, cand.offset)) return true;
    if (code != 0) {
      // Recorded at the moment of the find, because SnapSearch reports 2 for a find made with no
      // candidate kept and the find's own code otherwise.
      metCandidateBeforeFind = haveCandidate_;
      return true;
    }
    return false;
  }

  std::int16_t code = 0;  // the find's own code
  bool crossing = false;
  bool metCandidateBeforeFind = false;
  Point result;

 private:
  // True when a crossing was found.
  bool LookAt(const Element* e, const Point& q, const Point& offset) {
    // The kinds that can give a crossing return the result of Offer. The others can only set code,
    // which Visit checks next.
    switch (e->kind) {
      case kPointKind: AtPoint(e, q, offset); return false;
      case kLineKind: return OnLine(e, q, offset);
      case kCircleKind: return OnCircle(e, q, offset);
      case kProfileKind: return OnProfile(e, q, offset);
      case kComponentKind: AtComponentHole(e, q); return false;
      case kSetKind: AtSetHole(e, q, offset); return false;
      case kIcmKind: OnMove(e, q, offset); return false;
      case kSetElemKind: AtSetElement(e, offset); return false;
      default: return false;
    }
  }

  void Found(const Point& at, std::int16_t foundCode) {
    result = at;
    code = foundCode;
  }

  // Keeps the first element passing near the click; with the second, true
  // when the two cross within the tolerance of the click.
  bool Offer(const Element& e, const Point& offset) {
    if (!haveCandidate_) {
      // A copy is needed because OnProfile offers a local SpanCopy that is gone when it returns.
      // The first element stays for the whole walk: later ones are crossed with it, not with each
      // other.
      first_ = e;
      haveCandidate_ = true;
      return false;
    }
    // Both candidates are taken in the same frame: the container search
    // yields one candidate only, so offsets never differ here.
    Point x = click_ - offset;
    // x goes in as the click and comes out as the crossing. Two long lines may both pass near the
    // click yet meet far from it; the distance test rejects such a crossing and the walk goes on.
    std::int16_t c = IntersectElements(&first_, &e, x);
    x = x + offset;
    if (c != 0 && PointDistance(x, click_) < tol_) {
      result = x;
      crossing = true;
      return true;
    }
    return false;
  }

  void AtPoint(const Element* e, const Point& q, const Point& offset) {
    if (PointsCoincide(q, e->point.position, tol_)) Found(e->point.position + offset, 2);
  }

  bool OnLine(const Element* e, const Point& q, const Point& offset) {
    Point r = q;
    int c = SnapToLineEnd(e, r, tol_, false);
    // An end of the line is a find at once; a hit between the ends only makes the line a candidate
    // for a crossing.
    if (c == kPosStart || c == kPosEnd) {
      Found(r + offset, static_cast<std::int16_t>(c));
    } else if (c == kPosBetween) {
      return Offer(*e, offset);
    }
    return false;
  }

  bool OnCircle(const Element* e, const Point& q, const Point& offset) {
    int c = PointOnCircleTest(q, e->circle, tol_, true);
    if (c == kPosStart) {
      Found(e->circle.start + offset, 1);
    } else if (c == kPosEnd) {
      Found(e->circle.end + offset, 2);
    } else if (c == kPosCentre) {
      Found(e->circle.centre + offset, kSnapFoundCentre);
    } else if (c == kPosBetween) {
      return Offer(*e, offset);
    }
    return false;
  }

  // A corner of the profile, else the span of it passing near the click.
  bool OnProfile(const Element* e, const Point& q, const Point& offset) {
    Point r = q;
    if (FindProfileCorner(e, r, tol_) != nullptr) {
      Found(r + offset, 2);
      return false;
    }
    // The corner search takes r by reference, so the span search starts again from the click.
    r = q;
    if (Element* pe = SnapToProfileElement(e, r, tol_, 0)) {
      // Kind 0 also lets point elements through, and these have no span to cross with.
      if (pe->pfElem.base != nullptr && pe->pfElem.base->kind != kPointKind) {
        Element copy = SpanCopy(e, pe);
        return Offer(copy, offset);
      }
    }
    return false;
  }

  // A hole of one of the component's hole sets (outside a container).
  void AtComponentHole(const Element* e, const Point& q) {
    if (doc_.container != nullptr) return;
    for (Element* ce = e->cmp.first; ce != nullptr; ce = ce->next) {
      Point r = q;
      if (ce->cmpElem.target != nullptr && ce->cmpElem.target->kind == kSetKind &&
          FindHoleAtPoint(ce->cmpElem.target, r, tol_) != nullptr) {
        // No offset is added, unlike in the other handlers: outside a container the candidates
        // come with a zero offset.
        Found(r, 2);
        return;
      }
    }
  }

  void AtSetHole(const Element* e, const Point& q, const Point& offset) {
    Point r = q;
    if (FindHoleAtPoint(e, r, tol_) != nullptr) Found(r + offset, 2);
  }

  // An inter-cut move (in a container).
  void OnMove(const Element* e, const Point& q, const Point& offset) {
    if (doc_.container == nullptr) return;
    Point r = q;
    // Mode 1 accepts only an end of the move within the tolerance and leaves that end in r.
    if (HitTestMove(e, r, tol_, 1)) Found(r + offset, 2);
  }

  // A hole of a set, as the container search yields it.
  void AtSetElement(const Element* e, const Point& offset) {
    // No distance test is made, since the element becomes a candidate only when the container
    // search finds it at the click.
    if (doc_.container != nullptr) Found(e->setElem.position + offset, 2);
  }

  DesignDatabase& doc_;
  const Point click_;
  const double tol_;
  bool haveCandidate_ = false;
  Element first_;  // the kept intersection candidate (a copy)
};

}  // namespace

// Tries, in order, the world origin, the active point, the candidates and last a circle's quadrant
// point; the first success wins. Returns 0 with p unchanged when nothing is near.
std::int16_t SnapSearch(DesignDatabase& doc, Point& p, double tol) {
  const Point click = p;
  // The tolerance is applied to each axis by itself, so the catch area is a square: with tol 0.5 a
  // click at (0.4, -0.4) becomes (0, 0).
  if (std::fabs(p.x) <= tol && std::fabs(p.y) <= tol) {
    p = {0.0, 0.0};
    return 2;
  }
  Point active = ActivePoint(doc);
  if (PointsCoincide(p, active, tol)) {
    p = active;
    return 2;
  }

  SnapSearchRun run(doc, click, tol);
  run.result = click;
  ForEachCandidate(doc, click, tol, true, [&run](const Candidate& cand) { return run.Visit(cand); });
  if (run.crossing) {
    p = run.result;
    return kSnapFoundCrossing;
  }
  if (run.code != 0) {
    p = run.result;
    // An arc's start met first returns 2; met after a kept candidate it returns its own code, 1.
    if (!run.metCandidateBeforeFind) return 2;
    return run.code;
  }
  p = click;
  Point quadrant = click;
  // SnapQuadrant accepts a click anywhere on the circle, so its point may be far off. With centre
  // (0, 0), radius 10 and tol 0.5, a click at (7.2, 6.9) gives (10, 0), which is 2.8 away in x and
  // is refused here.
  if (SnapQuadrant(doc, quadrant, tol) != 0 && std::fabs(quadrant.x - click.x) <= tol &&
      std::fabs(quadrant.y - click.y) <= tol) {
    p = quadrant;
    return kSnapFoundCrossing;
  }
  p = click;
  return 0;
}

// Moves p to the top, bottom, left or right point of the first circle hit. Profiles in the element
// list are passed over; in a container a profile element's circle does count.
std::int16_t SnapQuadrant(DesignDatabase& doc, Point& p, double tol) {
  std::int16_t found = 0;
  const Point click = p;
  ForEachCandidate(doc, click, tol, false, [&](const Candidate& cand) -> bool {
    const Element* e = cand.element;
    if (e->kind != kCircleKind) return false;
    Point q = click - cand.offset;
    if (PointOnCircleTest(q, e->circle, tol, true) == kPosOff) return false;
    const Point& c = e->circle.centre;
    double r = std::fabs(e->circle.radius);
    // k is the x distance at which the circle crosses its 45 degree diagonals, so it divides the
    // four quarters. For radius 10 around (0, 0), k is about 7.07: a click near (6, 8) goes to (0,
    // 10), one near (8, 6) to (10, 0).
    double k = r / std::sqrt(2.0);
    Point out = q;
    if (std::fabs(q.x - c.x) <= k) {
      out = q.y > c.y ? Point{c.x, c.y + r} : Point{c.x, c.y - r};
    } else if (q.x < c.x - k) {
      out = {c.x - r, c.y};
    } else {
      out = {c.x + r, c.y};
    }
    p = out + cand.offset;
    found = kSnapFoundCrossing;
    return true;
  });
  return found;
}

// Moves p to the middle of the first segment, arc or, in a container, move that is hit. Unlimited
// lines and full circles have no middle and are passed over. p stays as it was when 0 is returned.
std::int16_t SnapBisector(DesignDatabase& doc, Point& p, double tol) {
  std::int16_t found = 0;
  const Point click = p;
  ForEachCandidate(doc, click, tol, false, [&](const Candidate& cand) -> bool {
    const Element* e = cand.element;
    Point q = click - cand.offset;
    Point out{};
    if (e->kind == kLineKind && e->line.segment != 0 && PointOnLineTest(q, e->line, tol) != kPosOff) {
      MidPoint(out, e->line.start, e->line.end);
    } else if (e->kind == kCircleKind && e->circle.arc != 0 &&
               PointOnCircleTest(q, e->circle, tol, true) != kPosOff) {
      ArcMidPoint(e->circle, e->circle.start, e->circle.end, out);
    } else if (e->kind == kIcmKind && doc.container != nullptr) {
      out = q;
      if (!HitTestMove(e, out, tol, 2)) return false;
    } else {
      return false;
    }
    p = out + cand.offset;
    found = 1;
    return true;
  });
  return found;
}

std::int16_t SnapEndpoint(DesignDatabase& doc, Point& p, double tol) {
  std::int16_t found = 0;
  const Point click = p;
  ForEachCandidate(doc, click, tol, false, [&](const Candidate& cand) -> bool {
    const Element* e = cand.element;
    Point q = click - cand.offset;
    int code = 0;
    if (e->kind == kLineKind && e->line.segment != 0) {
      // The three helpers move q to the chosen end and return non-zero on a hit. That code becomes
      // the return value, so callers should test it against 0, not for 1.
      code = SnapToLineEnd(e, q, tol, true);
    } else if (e->kind == kCircleKind && e->circle.arc != 0) {
      code = SnapToArcEnd(e, q, tol, true);
    } else if (e->kind == kIcmKind && doc.container != nullptr) {
      code = HitTestMove(e, q, tol, 3);
    }
    if (code == 0) return false;
    p = q + cand.offset;
    found = static_cast<std::int16_t>(code);
    return true;
  });
  return found;
}

// Turns two typed values into a point. Returns 0 with p unchanged when a reference line is still
// needed or the angle cannot reach the given distance. A system it does not know returns 1, also
// with p unchanged.
int ComputeEnteredPoint(DesignDatabase& doc, Point& p, const Element* reference, double a, double b,
                        int system) {
  const CoordinateEntryState& st = Snaps().coord;
  Point active = ActivePoint(doc);
  bool rel1 = st.field1 == kField1Relative;
  bool rel2 = st.field2 == kField2Relative;
  if (system == kCoordXY) {
    // Each field is relative on its own: with the active point at (5, 3), a relative 10 and an
    // absolute 2 give (15, 2).
    p = {a + (rel1 ? active.x : 0.0), b + (rel2 ? active.y : 0.0)};
    return 1;
  }
  if (system != kCoordMagAngle && system != kCoordXDistAngle && system != kCoordYDistAngle) return 1;
  double theta = DegreesToRadians(b);
  if (rel2) {
    if (reference == nullptr || reference->kind != kLineKind) {
      // A relative angle needs a line to measure from. The user is sent to pick one, and
      // SetAngleReference then repeats the calculation from the values stored in Snaps().coord.
      if (SnapServices* services = GetSnapServices()) services->SendCommand(kSnapAngleReference);
      return 0;
    }
    // The typed angle is added to the line's: for a line at 45 degrees, typing 30 gives 75
    // degrees.
    theta = QuadrantAtan(reference->line.cos, reference->line.sin) + theta;
  }
  Point q{};
  if (system == kCoordMagAngle) {
    q = {std::cos(theta) * a, std::sin(theta) * a};
  } else if (system == kCoordXDistAngle) {
    // At 90 or 270 degrees the line never meets the given x distance.
    if (std::fabs(std::cos(theta)) < kParallelTolerance) return 0;
    // The first value is the x distance and y follows from the angle: 10 at 45 degrees gives (10,
    // 10).
    q = {a, std::tan(theta) * a};
  } else {
    // At 0 or 180 degrees the line never meets the given y distance.
    if (std::fabs(std::sin(theta)) < kParallelTolerance) return 0;
    q = {a / std::tan(theta), a};
  }
  // In the angle systems a relative first field shifts both coordinates by the active point, not
  // just the one typed.
  if (rel1) q = q + active;
  p = q;
  return 1;
}

// Second half of an entry with a relative angle. It works from the stored values, so these must
// still be those of the entry that asked for the line.
int SetAngleReference(DesignDatabase& doc, const Element* line, Point& p) {
  const CoordinateEntryState& st = Snaps().coord;
  return ComputeEnteredPoint(doc, p, line, st.value1, st.value2, st.system);
}

const char* CoordinateFieldLabel(int field, const CoordinateEntryState& state) {
  bool relative = field == 1 ? state.field1 == kField1Relative : state.field2 == kField2Relative;
  static const char* const kLabels[4][2][2] = {
      {{"X", "dX"}, {"Y", "dY"}},
      {{"M", "dM"}, {"A", "dA"}},
      {{"X", "dX"}, {"A", "dA"}},
      {{"Y", "dY"}, {"A", "dA"}},
  };
  // The row is the distance from kCoordXY, so the table must keep the order of the system
  // constants. The clamp keeps an out-of-range system inside the table. Example: the second row
  // with field 2 relative gives "dA".
  int system = std::clamp(state.system - kCoordXY, 0, 3);
  return kLabels[system][field == 1 ? 0 : 1][relative ? 1 : 0];
}

// With no services installed, or for a command that takes raw points, the click is accepted as it
// is.
int ActivePointCommand(DesignDatabase& doc, Point& p, int mode) {
  SnapServices* s = GetSnapServices();
  if (s == nullptr) return 1;
  int command = s->CurrentCommand();
  if (CommandTakesRawPoint(command, s->CommandStep())) return 1;
  double t = s->Tolerance();
  IntersectPickState& ip = Snaps().intersect;
  switch (mode) {
    case kSnapSearch: {
      std::int16_t code = SnapSearch(doc, p, t);
      // A centre met after an intersection candidate is as good a point as
      // one met before it.
      if (code == 1 || code == 2 || code == 4 || code == kSnapFoundCentre) return 1;
      if (command == kCommandGroupPathEdit) return 1;
      s->ShowError(kErrorNoPoint);
      return 0;
    }
    case kSnapIntersect: {
      // This mode takes two calls. The first stores an element and returns 0 even on success,
      // because there is no point yet; the second computes the crossing.
      if (ip.firstPicked == 0) {
        Element* e = FindElementAtPoint(doc, p, t, 1, 0, 0);
        if (e == nullptr) {
          s->ShowError(kErrorNoElement);
          ClearIntersectPick();
          return 0;
        }
        ip.first = e;
        ProjectPointOnElement(e, p, -1.0);
        s->ShowPrompt(kPromptSecondIntersect);
        ip.firstPicked = 1;
        return 0;
      }
      // The pointer is taken out before the state is cleared. Clearing ahead of the second search
      // means that any failure below starts over with a first pick.
      Element* first = ip.first;
      ClearIntersectPick();
      // Slot 1 keeps a container search from overwriting the copy that first may point to, which
      // was made in slot 0.
      Element* second = FindElementAtPoint(doc, p, t, 1, 0, 1);
      if (second == nullptr || first == nullptr) {
        s->ShowError(kErrorNoElement);
        return 0;
      }
      Point x = p;
      if (IntersectElements(first, second, x) != 0) {
        p = x;
        return 1;
      }
      s->ShowError(SameGeometry(first, second) ? kErrorAlreadyPicked : kErrorNoIntersection);
      return 0;
    }
    case kSnapKeyboard: {
      if (command == kCommandHorizontalLine || command == kCommandVerticalLine) {
        double v = 0.0;
        bool relative = false;
        if (!s->RunDimensionEntry(command, v, relative)) return 0;
        Point active = ActivePoint(doc);
        if (command == kCommandHorizontalLine) {
          // A horizontal line is fixed by its y alone, so x is just 0. With the active y at 20, a
          // relative 5 gives (0, 25).
          p = {0.0, v + (relative ? active.y : 0.0)};
        } else {
          p = {v + (relative ? active.x : 0.0), 0.0};
        }
        return 1;
      }
      return s->RunCoordinateDialog(doc, p);
    }
    case kSnapCentre: {
      if (doc.container != nullptr) {
        Point q = p;
        Point local{};
        Element* e = FindInContainer(doc, q, local, t);
        // Nothing found and an element that is not part of a profile both end as a null base, so
        // one test covers every failure.
        const Element* base = e != nullptr && IsProfileElementKind(e->kind) ? e->pfElem.base : nullptr;
        if (base == nullptr || base->kind != kCircleKind) {
          s->ShowError(kErrorNoCircle);
          return 0;
        }
        // The centre is in the instance's frame; q - local takes it back to world coordinates.
        p = base->circle.centre + (q - local);
        return 1;
      }
      Element* e = FindElementAtPoint(doc, p, t, 1, kCircleKind, 0);
      if (e == nullptr) {
        s->ShowError(kErrorNoCircle);
        return 0;
      }
      p = e->circle.centre;
      return 1;
    }
    case kSnapBisect:
      if (SnapBisector(doc, p, t) != 0) return 1;
      s->ShowError(kErrorNoPoint);
      return 0;
    case kSnapEndpoint:
      if (SnapEndpoint(doc, p, t) != 0) return 1;
      s->ShowError(kErrorNoPoint);
      return 0;
    case kSnapFreehand:
      s->Beep();
      return 1;
    case kSnapPickElement:
      return 1;
    case kSnapQuadrant:
      if (SnapQuadrant(doc, p, t) != 0) return 1;
      s->ShowError(kErrorNoCircle);
      return 0;
    case kSnapAngleReference: {
      Element* e = FindEntityAtPoint(doc, p, t);
      ip.lastFound = e;
      if (e != nullptr && e->kind == kLineKind) {
        // p is replaced by the point computed from the typed values; the click served only to
        // choose the line.
        SetAngleReference(doc, e, p);
        s->SendCommand(kSnapSearch);
        return 1;
      }
      s->Beep();
      // The search mode is restored after a miss as well, so the user does not stay in the
      // reference pick.
      s->SendCommand(kSnapSearch);
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace korv

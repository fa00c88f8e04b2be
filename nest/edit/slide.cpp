#include "nest/edit/slide.h"

#include <cmath>
#include <vector>

#include "common/annot_core/frame_services.h"
#include "common/edit/active_set_ops.h"
#include "common/instances/refresh.h"
#include "common/model/active_set.h"
#include "common/model/point_math.h"
#include "common/model/tolerances.h"
#include "common/settings/settings.h"
#include "nest/edit/offset_part.h"
#include "nest/edit/part_outline.h"
#include "nest/model/nest_model.h"

namespace korv {


namespace {


// Turns a point into the frame in which the slide runs along +x.
struct Frame {
  double c = 1;
  double s = 0;
  Point Turn(const Point& p) const { return {c * p.x - s * p.y, s * p.x + c * p.y}; }
  OutlinePiece Turn(const OutlinePiece& piece, const Point& shift) const {
    OutlinePiece out = piece;
    out.a = Turn(piece.a + shift);
    out.b = Turn(piece.b + shift);
    out.c = Turn(piece.c + shift);
    return out;
  }
};

void WidenByPiece(OutlineBox& box, const OutlinePiece& p) {
  box.Widen(p.a);
  box.Widen(p.b);
  if (!p.arc) return;
  for (const Point& q : {Point{p.c.x + p.r, p.c.y}, Point{p.c.x - p.r, p.c.y}, Point{p.c.x, p.c.y + p.r},
                         Point{p.c.x, p.c.y - p.r}}) {
    if (ArcHolds(p, q, 0)) box.Widen(q);
  }
}

// Every profile of a placed part (holes too), at its place.
void CollectAllProfiles(Element* instance, const Point& at, Outline& out) {
  if (instance->kind != kNestElemKind || instance->nestElem.definition == nullptr) return;
  RefreshInstance(instance);
  const Point here = at + instance->nestElem.position;
  Element* definition = instance->nestElem.definition;
  if (definition->kind == kComponentKind) {
    for (Element* m = definition->cmp.first; m != nullptr; m = m->next) {
      if (m->cmpElem.target != nullptr && m->cmpElem.target->kind == kProfileKind) {
        AppendProfileOutline(m->cmpElem.target, here, out);
      }
      if (m == definition->cmp.last) break;
    }
    return;
  }
  for (Element* m = definition->group.first; m != nullptr; m = m->next) {
    if (m->kind == kNestElemKind) {
      CollectAllProfiles(m, here, out);
      RefreshInstance(instance);
    }
    if (m == definition->group.last) break;
  }
}

// The major outline of the moving part (a group's members').
void CollectMajor(Element* instance, const Point& at, Outline& out) {
  if (instance->kind != kNestElemKind || instance->nestElem.definition == nullptr) return;
  RefreshInstance(instance);
  const Point here = at + instance->nestElem.position;
  Element* definition = instance->nestElem.definition;
  if (definition->kind == kComponentKind) {
    AppendProfileOutline(MajorProfileOf(definition), here, out);
    return;
  }
  for (Element* m = definition->group.first; m != nullptr; m = m->next) {
    if (m->kind == kNestElemKind) CollectMajor(m, here, out);
    if (m == definition->group.last) break;
  }
}

struct Candidate {
  double travel = kNoContact;
  double tangent = 0;  // direction of the touched edge at the contact (turned frame)
  void Offer(double t, double angle) {
    if (t <= -kCoincidenceTolerance || t >= travel) return;
    travel = t;
    tangent = angle;
  }
};

double LineAngle(const OutlinePiece& p) { return std::atan2(p.b.y - p.a.y, p.b.x - p.a.x); }
double ArcTangent(const OutlinePiece& p, const Point& x) { return std::atan2(x.y - p.c.y, x.x - p.c.x) + PI / 2; }

// The point of a segment at the height of p, when the segment crosses that
// height (ends at least 0.0005 above and below it; level and grazing
// segments give nothing).
bool SegmentAtHeight(const OutlinePiece& seg, double y, double& x) {
  const double lo = std::min(seg.a.y, seg.b.y);
  const double hi = std::max(seg.a.y, seg.b.y);
  if (hi - lo < kCoincidenceTolerance || lo > y - kCoincidenceTolerance || hi < y + kCoincidenceTolerance) return false;
  x = seg.a.x + (seg.b.x - seg.a.x) * (y - seg.a.y) / (seg.b.y - seg.a.y);
  return true;
}

// The travel that brings `p` onto the piece ahead (forward), or the piece
// behind onto `p` (backward).
void Cast(const Point& p, const OutlinePiece& piece, bool forward, Candidate& best) {
  if (!piece.arc) {
    double x = 0;
    if (SegmentAtHeight(piece, p.y, x)) best.Offer(forward ? x - p.x : p.x - x, LineAngle(piece));
    return;
  }
  const double dy = p.y - piece.c.y;
  if (std::fabs(dy) > piece.r) return;
  const double w = std::sqrt(piece.r * piece.r - dy * dy);
  for (double x : {piece.c.x - w, piece.c.x + w}) {
    const Point hit{x, p.y};
    if (ArcHolds(piece, hit, kCoincidenceTolerance)) best.Offer(forward ? x - p.x : p.x - x, ArcTangent(piece, hit));
  }
}

// The points of an arc whose tangent runs along a line.
void TangentPoints(const OutlinePiece& arc, const OutlinePiece& line, Point out[2]) {
  const double len = std::hypot(line.b.x - line.a.x, line.b.y - line.a.y);
  const Point n{-(line.b.y - line.a.y) / len, (line.b.x - line.a.x) / len};
  out[0] = {arc.c.x + arc.r * n.x, arc.c.y + arc.r * n.y};
  out[1] = {arc.c.x - arc.r * n.x, arc.c.y - arc.r * n.y};
}

// The first contact of the moving piece k, sliding along +x, with the
// standing piece o: ends of either cast onto the other, tangent points of
// arcs cast onto lines, and the touching of two circles.
void Contact(const OutlinePiece& k, const OutlinePiece& o, Candidate& best) {
  if (!k.full) {
    Cast(k.a, o, true, best);
    Cast(k.b, o, true, best);
  }
  if (!o.full) {
    Cast(o.a, k, false, best);
    Cast(o.b, k, false, best);
  }
  Point points[2];
  if (k.arc && !o.arc && std::hypot(o.b.x - o.a.x, o.b.y - o.a.y) > 0) {
    TangentPoints(k, o, points);
    for (const Point& q : points) {
      if (ArcHolds(k, q, kCoincidenceTolerance)) Cast(q, o, true, best);
    }
  }
  if (o.arc && !k.arc && std::hypot(k.b.x - k.a.x, k.b.y - k.a.y) > 0) {
    TangentPoints(o, k, points);
    for (const Point& q : points) {
      if (ArcHolds(o, q, kCoincidenceTolerance)) Cast(q, k, false, best);
    }
  }
  if (k.arc && o.arc) {
    const double dy = o.c.y - k.c.y;
    for (double reach : {k.r + o.r, std::fabs(k.r - o.r)}) {
      if (reach < kCoincidenceTolerance || std::fabs(dy) > reach) continue;
      const double w = std::sqrt(reach * reach - dy * dy);
      for (double t : {o.c.x - k.c.x - w, o.c.x - k.c.x + w}) {
        const Point kc{k.c.x + t, k.c.y};
        const double dist = std::hypot(o.c.x - kc.x, o.c.y - kc.y);
        if (dist < kCoincidenceTolerance) continue;
        const Point u{(o.c.x - kc.x) / dist, (o.c.y - kc.y) / dist};
        // The touching point: on the far side of the larger circle when
        // one lies inside the other.
        Point x{kc.x + k.r * u.x, kc.y + k.r * u.y};
        if (reach < k.r + o.r - kCoincidenceTolerance && o.r > k.r) x = {kc.x - k.r * u.x, kc.y - k.r * u.y};
        const Point onK{x.x - t, x.y};
        if (ArcHolds(k, onK, kCoincidenceTolerance) &&
            ArcHolds(o, x, kCoincidenceTolerance)) best.Offer(t, ArcTangent(o, x));
      }
    }
  }
}

OutlineBox BoxOf(const Outline& pieces) {
  OutlineBox box;
  for (const OutlinePiece& p : pieces) WidenByPiece(box, p);
  return box;
}

Outline Turned(const Outline& pieces, const Frame& frame, const Point& shift) {
  Outline out;
  out.reserve(pieces.size());
  for (const OutlinePiece& p : pieces) out.push_back(frame.Turn(p, shift));
  return out;
}

double Travel(DesignDatabase& document, const Outline& moving, const Point& shift, const Point& direction,
              Element* movingInstance, Element** contact, double* tangentAngle) {
  Frame frame;
  frame.c = direction.x;
  frame.s = -direction.y;
  const Outline m = Turned(moving, frame, shift);
  const OutlineBox mBox = BoxOf(m);
  Candidate best;
  Element* touched = nullptr;
  Element* nest = document.container;
  Element* plate = nest != nullptr ? nest->nest.first : nullptr;
  if (plate != nullptr && plate->kind == kPlateKind && plate->cmp.first != nullptr) {
    Outline edges;
    AppendProfileOutline(plate->cmp.first->cmpElem.target, Point{0, 0}, edges);
    for (const OutlinePiece& o : Turned(edges, frame, Point{0, 0})) {
      for (const OutlinePiece& k : m) Contact(k, o, best);
    }
  }
  for (Element* e = nest != nullptr ? nest->nest.last : nullptr; e != nullptr; e = e->prev) {
    if (e->kind != kNestElemKind || e == movingInstance || e->nestElem.definition == nullptr) continue;
    RefreshInstance(e);
    if (IsElementActive(e)) continue;
    Outline pieces;
    CollectAllProfiles(e, Point{0, 0}, pieces);
    const Outline o = Turned(pieces, frame, Point{0, 0});
    const OutlineBox box = BoxOf(o);
    if (box.high.y < mBox.low.y || box.low.y > mBox.high.y) continue;
    if (box.high.x < mBox.low.x || box.low.x - mBox.high.x > best.travel) continue;
    const double before = best.travel;
    for (const OutlinePiece& op : o) {
      for (const OutlinePiece& k : m) Contact(k, op, best);
    }
    if (best.travel < before) touched = e;
  }
  if (contact != nullptr) *contact = touched;
  if (tangentAngle != nullptr) *tangentAngle = best.tangent + std::atan2(direction.y, direction.x);
  return best.travel <= 999999 ? std::max(0.0, best.travel) : 0.0;
}

}  // namespace

double FreeSlideDistance(DesignDatabase& document, Element* moving, const Point& shift, const Point& direction,
                         Element** contact, double* tangentAngle) {
  Outline outline;
  CollectMajor(moving, Point{0, 0}, outline);
  return Travel(document, outline, shift, direction, moving, contact, tangentAngle);
}

SlideResult SlideToContactCommand(DrawSink* dc, DesignDatabase& document, Element* leader, double dx, double dy,
                                  bool useNozzle, bool straight, bool showBounces, PenRef contactPen) {
  SlideResult result;
  Element* header = CurrentNestHeader(document);
  const double length = std::hypot(dx, dy);
  if (header == nullptr || leader == nullptr || leader->kind != kNestElemKind || length <= 0) return result;
  // The mouse stays with the window and the wait cursor shows until the
  // slide is over.
  FrameBusy busy(document.program != nullptr ? document.program->status : nullptr);
  const double clearance = std::max(0.0, ProgramConfiguration().user.Nest.Clearance);
  const double d = useNozzle ? header->nest.kerf : clearance + kCoincidenceTolerance;
  Element* m = MakeOffsetPart(document, header, leader, d);
  if (m == nullptr) return result;
  const bool bounces = showBounces && dc != nullptr;
  // Show Bounces: the moving outline at its start and at every position the
  // slide reaches, with the part it touched there.
  auto drawMoving = [&](const Point& at, PenRef pen) {
    const Point kept = m->nestElem.position;
    m->nestElem.position = kept + at;
    dc->DrawElement(document, *m, pen);
    m->nestElem.position = kept;
  };
  if (bounces) drawMoving({0, 0}, kPenByState);
  const double start = std::atan2(dy, dx);
  double angle = start;
  Point moved{0, 0};
  for (int step = 0; step < kMaxSlideSteps; ++step) {
    const Point direction{std::cos(angle), std::sin(angle)};
    Element* touched = nullptr;
    double tangent = 0;
    const double s = FreeSlideDistance(document, m, moved, direction, &touched, &tangent);
    moved = {moved.x + s * direction.x, moved.y + s * direction.y};
    result.steps = step + 1;
    result.contact = touched;
    if (bounces) {
      drawMoving(moved, contactPen);
      if (touched != nullptr) dc->DrawElement(document, *touched, contactPen);
    }
    if (straight || s < kCoincidenceTolerance) break;
    // Go on along the touched edge, the way that keeps closest to the
    // direction the user showed; a head-on contact ends the slide.
    double turn = std::remainder(tangent - start, 2 * PI);
    if (std::fabs(std::fabs(turn) - PI / 2) < kCoincidenceTolerance) break;
    if (std::fabs(turn) > PI / 2) turn = std::remainder(turn + PI, 2 * PI);
    angle = start + turn;
  }
  FreeOffsetPart(document, header, m);
  if (moved.x != 0 || moved.y != 0) MoveActivePlacedElements(document, moved, dc);
  document.modified = 1;
  result.moved = moved;
  return result;
}

}  // namespace korv

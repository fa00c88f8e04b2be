/*
 * Applies moves, turns, mirroring and scaling to the selected elements, and keeps the frame shown
 * while dragging. The transforms walk a copy of the selection; after an element is placed,
 * neighbouring moves are generally updated through the sequence services, while a selected move is
 * transformed itself and then tied back to unselected neighbours. The drag frame is four stored
 * corners, set up by InitDragFrame and afterwards turned or mirrored in place. The remaining
 * functions filter, fill or duplicate the selection.
 */
#include "common/edit/active_set_ops.h"

#include <cmath>

#include "common/annot_core/anchors.h"
#include "common/annot_core/frame_services.h"
#include "common/annot_core/text_frame.h"
#include "common/edit/copy_transform.h"
#include "common/instances/extents.h"
#include "common/instances/mirror.h"
#include "common/instances/refresh.h"
#include "common/instances/sequence_services.h"
#include "common/model/active_set.h"
#include "common/model/cutting_sequence.h"

namespace korv {

namespace {

// A design without a program counts as not suspended, so its moves are updated.
bool MoveUpdateSuspended(const DesignDatabase& design) {
  return design.program != nullptr && design.program->suspendMoveUpdate;
}

void UpdateMovesNextTo(DrawSink* dc, DesignDatabase& design, Element* element) {
  if (!MoveUpdateSuspended(design)) Sequence().UpdateAdjacentMoves(dc, design, element);
}

// The selection's entries, copied first: the operations below may change
// the set while they walk it.
std::vector<Element*> ActiveEntries(const DesignDatabase& design) {
  const ActiveSet& set = design.activeSet;
  return {set.entries.begin(), set.entries.begin() + set.count};
}

void WaitCursor(DesignDatabase& design, bool on) {
  if (design.program != nullptr && design.program->status != nullptr) {
    design.program->status->SetWaitCursor(on);
  }
}

// The comparison is strict: a difference equal to the tolerance no longer matches.
bool Matches(double a, double b) { return std::fabs(a - b) < kCoincidenceTolerance; }

bool PointsMatch(const Point& a, const Point& b) { return Matches(a.x, b.x) && Matches(a.y, b.y); }

// Expects two elements of the same kind, line or circle, because b is read by a's kind. A line
// matches in either orientation. An arc must match end for end, since swapping its ends describes
// the rest of the circle.
bool Duplicates(const Element* a, const Element* b) {
  if (a->kind == kLineKind) {
    const LineData& p = a->line;
    const LineData& q = b->line;
    return (PointsMatch(p.start, q.start) && PointsMatch(p.end, q.end)) ||
           (PointsMatch(p.start, q.end) && PointsMatch(p.end, q.start));
  }
  const CircleData& p = a->circle;
  const CircleData& q = b->circle;
  return Matches(p.radius, q.radius) && PointsMatch(p.centre, q.centre) &&
         PointsMatch(p.start, q.start) && PointsMatch(p.end, q.end);
}

void Widen(Point& bl, Point& tr, const Point& at, double dx, double dy) {
  WidenBox(bl, tr, {at.x + dx, at.y + dy});
}

}  // namespace

// Call after the move's own ends have been transformed. An end next to an unselected element is
// pulled back to that element, which stayed where it was; next to a selected one it keeps the
// transformed point. Feed-move pairs are left alone.
void ReconnectMove(DesignDatabase& /*design*/, Element* move) {
  SequenceServices& sequence = Sequence();
  Element* before = ProfilePrevElement(move);
  if (before != nullptr && !IsElementActive(before) && !sequence.IsFeedMovePair(before, move)) {
    move->icm.start = sequence.GetElementEndPoint(before);
  }
  Element* after = ProfileNextElement(move);
  if (after != nullptr && !IsElementActive(after) && !sequence.IsFeedMovePair(move, after)) {
    move->icm.end = sequence.GetElementStartPoint(after, 0);
  }
}

void MoveActivePlacedElements(DesignDatabase& design, const Point& offset, DrawSink* dc) {
  for (Element* e : ActiveEntries(design)) {
    if (e == nullptr) continue;
    if (e->kind == kIcmKind) {
      e->icm.start.x += offset.x;
      e->icm.start.y += offset.y;
      e->icm.end.x += offset.x;
      e->icm.end.y += offset.y;
      ReconnectMove(design, e);
      // Derived from the end points, so it has to follow ReconnectMove, which may still change
      // them.
      UpdateSegmentNormalForm(e);
    } else {
      Point anchor = GetItemAnchor(e);
      SetItemAnchor(e, {anchor.x + offset.x, anchor.y + offset.y});
      UpdateMovesNextTo(dc, design, e);
    }
  }
}

// Positive angles turn counter-clockwise in world axes. The element named by skip is left for the
// caller.
void RotateActiveItems(DrawSink* dc, DesignDatabase& design, double angle, const Point& centre,
                       const Element* skip) {
  double c = std::cos(angle);
  double s = std::sin(angle);
  for (Element* e : ActiveEntries(design)) {
    if (e == nullptr || e == skip) continue;
    if (e->kind == kIcmKind) {
      RotateMove(e, centre, c, s);
      ReconnectMove(design, e);
      UpdateSegmentNormalForm(e);
      continue;
    }
    RotateElementOrientation(e, angle);
    Point p = GetItemAnchor(e);
    double x = p.x - centre.x;
    double y = p.y - centre.y;
    // For a quarter turn about (10, 10), an anchor at (15, 10) has x = 5, y = 0, c = 0 and s = 1,
    // and lands on (10, 15).
    SetItemAnchor(e, {centre.x + c * x - s * y, centre.y + s * x + c * y});
    UpdateMovesNextTo(dc, design, e);
  }
}

// Mirrors about the vertical line through point; its y is not used. With point.x = 100, an x of
// 130 becomes 70.
void MirrorActiveItems(DrawSink* dc, DesignDatabase& design, const Point& point,
                       const Element* skip) {
  auto mirrorX = [&](Point& p) { p.x = 2.0 * point.x - p.x; };
  for (Element* e : ActiveEntries(design)) {
    // The range test depends on the order of the kind constants, so a kind added or moved there
    // changes what gets mirrored.
    if (e == nullptr || e == skip || e->kind < kNestElemKind || e->kind > kIcmKind) continue;
    switch (e->kind) {
      case kNestElemKind:
        MirrorInstance(e);
        UpdateMovesNextTo(dc, design, e);
        mirrorX(e->nestElem.position);
        break;
      case kTextKind: {
        TextData& t = e->textData;
        // Copied before MeasureText can replace the corners, because the shift below needs the old
        // one.
        Point corner = t.topRight;
        mirrorX(t.position);
        t.angle = -t.angle;
        // The image of the old top right corner becomes the new position, so the text stays
        // readable. With a mirror at x = 100, position x 130 and a corner offset of (40, 0), x
        // goes to 70 and then 30: the text that spanned 130 to 170 now spans 30 to 70.
        t.position.x -= corner.x;
        t.position.y += corner.y;
        MeasureText(e);
        break;
      }
      case kStopKind:
      case kStartKind:
        mirrorX(e->marker.position);
        break;
      case kIcmKind:
        mirrorX(e->icm.start);
        mirrorX(e->icm.end);
        ReconnectMove(design, e);
        UpdateSegmentNormalForm(e);
        break;
      default:
        break;
    }
  }
}

// Changes label and marker sizes only, leaving positions, nested elements and moves as they are.
// Frame offsets are not measured again here.
void ScaleActiveItems(DesignDatabase& design, double factor, const Element* skip) {
  for (Element* e : ActiveEntries(design)) {
    if (e == nullptr || e == skip) continue;
    switch (e->kind) {
      case kTextKind:
        e->textData.height *= factor;
        break;
      case kHeadSpacingKind:
        e->headSpacing.labelHeight *= factor;
        break;
      case kStopKind:
      case kStartKind:
        e->marker.size *= factor;
        break;
      default:
        break;
    }
  }
}

void GetActiveSetExtents(DesignDatabase& design, Point& bottomLeft, Point& topRight, double scale,
                         const Element* dragAnchor) {
  // An empty selection, or one holding just moves, returns these starting values unchanged.
  bottomLeft = kEmptyBoxLowerLeft;
  topRight = kEmptyBoxUpperRight;
  for (Element* e : ActiveEntries(design)) {
    if (e == nullptr) continue;
    // The scale previews a size change around each element's own position. With scale 2, position
    // 100 and a right frame offset of 15, the edge is at 130; for the drag anchor it stays at 115.
    // Nested elements ignore it.
    double k = e == dragAnchor ? 1.0 : scale;
    switch (e->kind) {
      case kNestElemKind: {
        const NestElemData& n = e->nestElem;
        Widen(bottomLeft, topRight, n.position, n.lowerLeftOffset.x, n.lowerLeftOffset.y);
        Widen(bottomLeft, topRight, n.position, n.upperRightOffset.x, n.upperRightOffset.y);
        break;
      }
      case kTextKind: {
        const TextData& t = e->textData;
        // A turned text can reach furthest with any of its corners, so the four are all tested.
        for (const Point& c : {t.bottomLeft, t.bottomRight, t.topLeft, t.topRight}) {
          Widen(bottomLeft, topRight, t.position, c.x * k, c.y * k);
        }
        break;
      }
      case kHeadSpacingKind: {
        const HeadSpacingData& h = e->headSpacing;
        Widen(bottomLeft, topRight, h.position, h.frameLeft * k, h.frameBottom * k);
        Widen(bottomLeft, topRight, h.position, h.frameRight * k, h.frameTop * k);
        break;
      }
      case kStopKind:
      case kStartKind: {
        const MarkerData& m = e->marker;
        Widen(bottomLeft, topRight, m.position, m.frameLeft * k, m.frameBottom * k);
        Widen(bottomLeft, topRight, m.position, m.frameRight * k, m.frameTop * k);
        break;
      }
      default:
        break;
    }
  }
}

void InitDragFrame(DrawSink* dc, DesignDatabase& design, double margin, double scale,
                   const Element* dragAnchor) {
  Point* frame = design.dragFrame;
  GetActiveSetExtents(design, frame[0], frame[3], scale, dragAnchor);
  const Element* container = design.container;
  // When the kerf is already programmed, it is taken off a positive margin: 5 with a kerf of 2
  // leaves 3.
  if (Frame().settings.allowKerfProg && container != nullptr &&
      container->nest.kerfProgrammed == 1 && margin > 0.0) {
    margin -= container->nest.kerf;
  }
  frame[0].x -= margin;
  frame[0].y -= margin;
  frame[3].x += margin;
  frame[3].y += margin;
  DrawDragFrame(dc, design, true);
}

// Corners are stored as 0 bottom-left, 1 bottom-right, 2 top-left and 3 top-right. complete
// derives 1 and 2 from the other two, which holds only while the frame is parallel to the axes. A
// null dc still updates the corners.
void DrawDragFrame(DrawSink* dc, DesignDatabase& design, bool complete) {
  Point* frame = design.dragFrame;
  if (complete) {
    frame[1] = {frame[3].x, frame[0].y};
    frame[2] = {frame[0].x, frame[3].y};
  }
  if (dc == nullptr) return;
  FrameServices& services = Frame();
  // Bottom-left, bottom-right, top-right, top-left and back.
  Pixel points[5] = {services.WorldToScreen(frame[0]), services.WorldToScreen(frame[1]),
                     services.WorldToScreen(frame[3]), services.WorldToScreen(frame[2]),
                     services.WorldToScreen(frame[0])};
  services.DrawFramePolyline(dc, points, 5);
}

// Turns the stored corners themselves, so successive calls add up and c and s must describe the
// step since the last call.
void RotateDragFrame(DrawSink* dc, DesignDatabase& design, const Point& centre, double c,
                     double s) {
  for (Point& p : design.dragFrame) {
    double x = p.x - centre.x;
    double y = p.y - centre.y;
    p = {x * c - y * s + centre.x, y * c + x * s + centre.y};
  }
  // Passing false keeps the turned corners; rebuilding 1 and 2 here would distort the rectangle.
  DrawDragFrame(dc, design, false);
}

void MirrorDragFrame(DrawSink* dc, DesignDatabase& design, const Point& point) {
  for (Point& p : design.dragFrame) p.x = 2.0 * point.x - p.x;
  DrawDragFrame(dc, design, false);
}

void DeselectNonText(DrawSink* dc, DesignDatabase& design) {
  ActiveSet& set = design.activeSet;
  // Walking backwards keeps the indices still to be visited valid while entries drop out.
  for (int i = set.count - 1; i >= 0; --i) {
    Element* e = set.entries[static_cast<std::size_t>(i)];
    if (e != nullptr && e->kind != kTextKind) RemoveFromActiveSet(dc, design, e);
  }
  // Set even when nothing was deselected.
  design.modified = 1;
}

void DeselectNonTextAfterMove(DrawSink* dc, DesignDatabase& design) { DeselectNonText(dc, design); }

void ActivateAllLinesAndArcs(DesignDatabase& design) {
  WaitCursor(design, true);
  // Starts from an empty selection, so what was selected before does not survive unless it is a
  // line or circle of the design.
  ClearActiveSet(nullptr, design);
  for (Element* e = design.first; e != nullptr; e = e->next) {
    if (e->kind == kLineKind || e->kind == kCircleKind) AddToActiveSet(nullptr, design, e, true);
  }
  WaitCursor(design, false);
}

void DropDuplicateActiveGeometry(DesignDatabase& design) {
  WaitCursor(design, true);
  ActiveSet& set = design.activeSet;
  bool found = true;
  // The search restarts after each removal because the entries and count have changed. Of two
  // duplicates the later entry goes: for A, B, A, A the first pass drops the third entry, the
  // second drops the last, and the third finds nothing and ends the loop.
  while (found) {
    found = false;
    for (int i = 0; i < set.count && !found; ++i) {
      Element* a = set.entries[static_cast<std::size_t>(i)];
      if (a == nullptr || (a->kind != kLineKind && a->kind != kCircleKind)) continue;
      for (int j = i + 1; j < set.count; ++j) {
        Element* b = set.entries[static_cast<std::size_t>(j)];
        if (b == nullptr || b->kind != a->kind || !Duplicates(a, b)) continue;
        // The element leaves the selection through this call, and the loop relies on that to
        // finish.
        RemoveFromActiveSet(nullptr, design, b);
        found = true;
        break;
      }
    }
  }
  WaitCursor(design, false);
}

Element* DuplicateActiveSet(DesignDatabase& design, DrawSink* dc, Element* element) {
  // Must come before the copy and be paired with EndElementDuplicate, which hands back the result.
  // The zero points ask for a copy without displacement.
  BeginElementDuplicate(element);
  Point origin{};
  CopyActiveSet(dc, design, origin, origin, origin, origin, nullptr);
  return EndElementDuplicate();
}

}  // namespace korv

/*
 * Draws what a nest holds: placed components and groups, the plate outline, skeleton cuts and the
 * cell grid. A placed item is drawn from its shared definition, moved by the instance's position,
 * after RefreshInstance has been called on the instance. For a group, DrawPlacedGroup collects
 * device, pen, position and state in a GroupDraw and passes it to one drawer per member kind, then
 * draws the group's own cutting path if it has one. Several steps change shared pens, switches or
 * element positions for a limited scope, so the drawers they call see the temporary value.
 */
#include "common/draw/nest_draw.h"

#include <cmath>
#include <cstdint>

#include "common/draw/component_draw.h"
#include "common/draw/draw_element.h"
#include "common/draw/draw_state.h"
#include "common/draw/primitives.h"
#include "common/draw/profile_draw.h"
#include "common/draw/text_draw.h"
#include "common/geom/numeric.h"
#include "common/instances/refresh.h"
#include "common/instances/sequence_services.h"
#include "common/model/active_set.h"
#include "common/model/design_database.h"
#include "common/model/element.h"
#include "common/model/point_math.h"
#include "common/model/tolerances.h"
#include "common/program/scoped_install.h"
#include "common/ui/ui_resources.h"
#include "common/view/display_switches.h"
#include "platform/win/gdi.h"

namespace korv {

namespace {

// Cuts or grid lines drawn in one direction at most: a damaged pitch or
// count must not stall the window.
constexpr long kMaxLines = 100000;

// The instance's own lead-in side wins; a zero there falls back to the first element of the
// component, and zero is returned when neither gives a side.
std::int8_t LeadSense(const Element* instance) {
  const NestElemData& n = instance->nestElem;
  if (n.leadIn.side != 0) return n.leadIn.side;
  const Element* definition = n.definition;
  if (definition != nullptr && definition->kind == kComponentKind && definition->cmp.first != nullptr) {
    return definition->cmp.first->cmpElem.leadIn.side;
  }
  return 0;
}

void DrawLeadPiece(HDC dc, const LeadPiece& piece, bool lines, const Point& offset) {
  const Point start = piece.start + offset;
  const Point end = piece.end + offset;
  // A piece is a straight chord when lines are asked for, otherwise an arc, or a full circle when
  // its arc flag is zero. The offset moves the points but leaves the radius alone.
  if (lines) {
    DrawLineWorld(dc, start, end);
  } else if (piece.arc != 0) {
    DrawArcWorld(dc, piece.centre + offset, start, end, piece.radius);
  } else {
    DrawCircleWorld(dc, piece.centre + offset, piece.radius);
  }
}

// A group path element as the base element the arrow drawer takes.
bool PathArrowBase(const GroupPathData& p, const Point& g, Element& base, int& direction, bool& sense) {
  const Point start = p.start + g;
  const Point end = p.end + g;
  if (p.segmentType == 2) {
    const double dx = end.x - start.x;
    const double dy = end.y - start.y;
    // A line without length has no direction, and going on would divide by zero below.
    if (std::fabs(dx) < kCoincidenceTolerance && std::fabs(dy) < kCoincidenceTolerance) return false;
    const double length = std::hypot(dx, dy);
    base.kind = kLineKind;
    base.line.segment = 1;
    base.line.start = start;
    base.line.end = end;
    // The arrow drawer gets the direction as cosine and sine: a line from (0, 0) to (3, 4) has
    // length 5 and gives 0.6 and 0.8.
    base.line.cos = dx / length;
    base.line.sin = dy / length;
    direction = 1;
    sense = true;
    return true;
  }
  if (p.segmentType == 3) {
    const Point centre = p.centre + g;
    base.kind = kCircleKind;
    base.circle.arc = 1;
    base.circle.centre = centre;
    base.circle.radius = PointDistance(start, centre);
    base.circle.start = start;
    base.circle.end = end;
    // A dFlag of 1 gives direction -1 and sense true; a dFlag of -1 gives direction 1 and sense
    // false.
    direction = -p.dFlag;
    sense = p.dFlag == 1;
    return true;
  }
  return false;
}

}  // namespace

double NestPlateWidth(const Element& nest) { return nest.nest.size[0]; }
double NestPlateHeight(const Element& nest) { return nest.nest.size[1]; }

void DrawLeadList(HDC dc, const Element* instance, const Point& offset) {
  if (dc == nullptr || instance == nullptr) return;
  const PenTriple& pens = CurrentPens();
  for (const LeadListRecord* r = instance->nestElem.leadFirst; r != nullptr; r = r->next) {
    const bool lines = r->kindWord != 0;
    // The two leads of a record are hidden independently, so one can show without the other.
    if (r->leadInHidden == 0) {
      SelectObject(dc, pens.leadPen);
      DrawLeadPiece(dc, r->leadIn, lines, offset);
    }
    if (r->leadOutHidden == 0) {
      SelectObject(dc, pens.leadPen);
      DrawLeadPiece(dc, r->leadOut, lines, offset);
    }
  }
}

void DrawPlacedComponent(HDC dc, Element* instance) {
  if (dc == nullptr || instance == nullptr) return;
  NestElemData& n = instance->nestElem;
  if (n.definition == nullptr || n.definition->kind != kComponentKind) return;
  // Comes before the lead flag and lead shapes are read; `n` is a reference, so the code below
  // sees the instance as it stands after the call.
  RefreshInstance(instance);
  // An instance with leads of its own replaces those of the definition: they are drawn here, and
  // DrawComponent is told to leave its own leads out and is given the instance's lead-in instead.
  const bool ownLeads = n.leadFlag != 0;
  if (ownLeads) {
    DrawShiftedShape(dc, n.leadIn, n.position);
    DrawShiftedShapeWithPen(dc, n.leadIn, n.leadOut, n.position);
  }
  const std::int8_t sense = LeadSense(instance);
  DrawComponent(dc, n.definition, n.position, !ownLeads, ownLeads ? &n.leadIn : nullptr, n.enslaved != 0, sense,
                n.mirror != 0, false);
  // Follows DrawComponent, because an outline drawn afterwards would cover what was erased.
  if (ownLeads) EraseUncutStretch(dc, n.definition->cmp.first, n.leadIn, n.leadOut, sense, n.position);
  if (n.leadFirst != nullptr) DrawLeadList(dc, instance, n.position);
}

namespace {

// A placed group being drawn: the device, the pen asked for (null: by the
// state of the group), the group's position and how it stands.
struct GroupDraw {
  HDC dc;
  Element* instance;
  Element* group;
  HPEN pen;
  // Already includes the offset given to DrawPlacedGroup; member drawers add only the member's own
  // position to it.
  Point at;
  bool ownPath;  // the group has a cutting path of its own
  bool active;
  bool archived;
  bool enslaved;
};

// A placed component of the group, its leads unless the group's path cuts
// it, and its cut-order label.
void DrawGroupComponent(const GroupDraw& d, Element* m) {
  const UiPens& pens = Pens();
  NestElemData& mn = m->nestElem;
  // With no pen asked for, the one already selected in the device context stays in use.
  if (d.pen != nullptr) SelectObject(d.dc, d.pen);
  RefreshInstance(m);
  const bool memberLeads = mn.leadFlag != 0;
  // Member positions are relative to the group: a member at (20, 5) in a group at (100, 50) is
  // drawn at (120, 55).
  const Point at = d.at + mn.position;
  if (memberLeads && !d.ownPath) {
    DrawShiftedShape(d.dc, mn.leadIn, at);
    DrawShiftedShapeWithPen(d.dc, mn.leadIn, mn.leadOut, at);
  }
  const std::int8_t sense = LeadSense(m);
  {
    DisplaySwitches& switches = Switches();
    // Holds the switch for this block, so that hiding the direction of members cut by the group's
    // path does not reach later elements.
    ScopedValue<bool> direction(switches.showCuttingDirection);
    if (d.ownPath) switches.showCuttingDirection = false;
    const bool highlight = d.ownPath && d.pen != pens.ErasePen;
    if (mn.definition != nullptr && mn.definition->kind == kComponentKind) {
      DrawComponent(d.dc, mn.definition, at, !memberLeads, memberLeads ? &mn.leadIn : nullptr,
                    d.enslaved || mn.enslaved != 0, sense, mn.mirror != 0, highlight);
      if (memberLeads && !d.ownPath) {
        // Needed only where the member's own leads were drawn; with a group path those leads are
        // left out.
        EraseUncutStretch(d.dc, mn.definition->cmp.first, mn.leadIn, mn.leadOut, sense, at);
      }
    }
  }
  if (!Switches().dragging) {
    const HPEN outline = CurrentPens().outlinePen;
    // The label is black only when the outline pen is neither the erase nor the element pen, the
    // group is not enslaved, and it is not both archived and active.
    const bool black = outline != pens.ErasePen && outline != pens.ElementPen && !d.enslaved &&
                       !(d.archived && d.active);
    const Point start = Sequence().GetElementStartPoint(m, 0);
    // The label adds the member's order to that of the group instance: member 2 in an instance of
    // order 5 shows 7. The start point is relative to the group and needs the group's position
    // added.
    DrawCutOrderLabel(d.dc, d.at + start, static_cast<int>(m->order + d.instance->order), !black);
  }
}

void DrawGroupText(const GroupDraw& d, Element* m) {
  const UiPens& pens = Pens();
  const TextData& t = m->textData;
  const Point at = t.position + d.at;
  // Tested before the position is changed below, since the group's position is passed separately
  // here and would otherwise count twice.
  if (!TextMayShow(*m, d.at)) return;
  COLORREF colour = RGB(0, 0, 0);
  // A pen asked for decides the colour before the group's state does. The null tests keep a
  // missing program pen from matching a `d.pen` that is null because none was asked for.
  if (d.pen == pens.ErasePen && d.pen != nullptr) {
    colour = RGB(255, 255, 255);
  } else if (d.pen == pens.PostProcPen && d.pen != nullptr) {
    colour = RGB(0, 127, 0);
  } else if (d.active) {
    colour = RGB(255, 0, 0);
  } else if (d.archived) {
    colour = RGB(127, 191, 191);
  }
  SetTextColor(d.dc, colour);
  // DrawTextElement takes no offset, so the shared definition's text is moved for the length of
  // the call. Without the scope each further drawing would shift it again.
  ScopedValue<Point> placed(m->textData.position, at);
  DrawTextElement(d.dc, m);
}

void DrawGroupStop(const GroupDraw& d, Element* m) {
  if (d.ownPath) return;
  const UiPens& pens = Pens();
  const MarkerData& s = m->marker;
  const Point at = s.position + d.at;
  // The marker's frame is stored relative to its position, and the size serves as margin; its
  // absolute value keeps a negative size from shrinking the box.
  if (!BoxMayShow({at.x + s.frameLeft, at.y + s.frameBottom}, {at.x + s.frameRight, at.y + s.frameTop},
                  std::fabs(s.size))) {
    return;
  }
  if (d.pen != nullptr) {
    // Pen and text colour are set in pairs, so the marker's lines and its lettering match.
    SelectObject(d.dc, d.pen);
    SetTextColor(d.dc, d.pen == pens.ErasePen ? RGB(255, 255, 255)
                                              : d.pen == pens.PostProcPen ? RGB(0, 127, 0) : RGB(0, 0, 0));
  } else if (d.active) {
    SelectObject(d.dc, pens.ActivePen);
    SetTextColor(d.dc, RGB(255, 0, 0));
  } else if (d.archived) {
    SelectObject(d.dc, pens.ElementPen);
    SetTextColor(d.dc, RGB(127, 191, 191));
  } else {
    SelectObject(d.dc, GetStockObject(BLACK_PEN));
    SetTextColor(d.dc, RGB(0, 0, 0));
  }
  // As with texts, the marker is moved only while it is being drawn.
  ScopedValue<Point> placed(m->marker.position, at);
  DrawStopMarker(d.dc, m);
}

void DrawGroupMove(const GroupDraw& d, Element* m) {
  if (d.ownPath || !Switches().showRapids) return;
  const UiPens& pens = Pens();
  IcmData& move = m->icm;
  const bool feed = move.feed == 1;
  HPEN movePen = nullptr;
  if (d.pen != nullptr) {
    // The order of the tests is the precedence: a pen asked for, then the active state, then the
    // too-close mark. Moves that are not feed moves take a dotted pen in each of the last three
    // cases.
    movePen = d.pen;
  } else if (d.active) {
    movePen = feed ? pens.ActivePen : pens.ActiveDotPen;
  } else if (move.tooClose != 0) {
    movePen = feed ? pens.TooClosePen : pens.IcmDotPen;
  } else {
    movePen = feed ? pens.IcmPen : pens.IcmDotPen;
  }
  SelectObject(d.dc, movePen);
  // Moves of archived or enslaved groups are not shown, even when a pen was asked for.
  if (d.archived || d.enslaved) return;
  // Both ends must be moved, as DrawMoveLine reads them straight from the record.
  ScopedValue<Point> start(move.start, move.start + d.at);
  ScopedValue<Point> end(move.end, move.end + d.at);
  DrawMoveLine(d.dc, move);
}

// The group's own cutting path: runs of lines and arcs, each run from a
// pierce circle where the path pierces, low-power runs in their pen.
void DrawGroupPath(const GroupDraw& d) {
  const UiPens& pens = Pens();
  PenTriple& triple = CurrentPens();
  // An element with flag1 zero ends a run and draws nothing itself. With flag1 values 0, 1, 1, 0,
  // 1 the second and fifth elements start runs.
  bool runStart = true;
  bool lowPower = false;
  for (Element* p = d.group->group.pathFirst; p != nullptr; p = p->next) {
    const GroupPathData& path = p->groupPath;
    if (path.flag1 == 0) {
      SelectObject(d.dc, triple.outlinePen);
      runStart = true;
      lowPower = false;
    } else {
      const Point start = path.start + d.at;
      const Point end = path.end + d.at;
      if (runStart) {
        if (path.flag2 != 0 && path.pierce != 0) {
          // The pierce circle has a quarter of the first element's length as radius: 20 gives 5.
          // An element whose ends coincide would give no circle, so it gets a radius of 1.
          double r = PointDistance(start, end) / 4.0;
          if (std::fabs(r) <= kCoincidenceTolerance) r = 1.0;
          DrawCircleWorld(d.dc, start, r);
        }
        // Read from the run's first element only and kept until the run ends, so a run is drawn in
        // one pen throughout.
        lowPower = path.lowPower != 0;
        runStart = false;
      }
      // The path takes its pen from the shared triple, not from `d.pen`, whose only part here is
      // to keep the low-power pen from replacing the outline pen. The scope ends with each
      // element, so the low-power pen does not leak into the next one.
      ScopedValue<HPEN> outline(triple.outlinePen);
      if (lowPower && d.pen == nullptr) triple.outlinePen = pens.LowPowerPen;
      SelectObject(d.dc, triple.outlinePen);
      if (path.segmentType == 2) {
        DrawLineWorld(d.dc, start, end);
      } else if (path.segmentType == 3) {
        const Point centre = path.centre + d.at;
        const double radius = PointDistance(start, centre);
        // DrawArcWorld runs counter-clockwise from its first to its second end, so an arc of the
        // other sense is passed with its ends swapped and covers the same points.
        if (path.dFlag == 1) {
          DrawArcWorld(d.dc, centre, start, end, radius);
        } else {
          DrawArcWorld(d.dc, centre, end, start, radius);
        }
      }
    }
    if (p == d.group->group.pathLast) break;
  }
}

void DrawGroupPathArrows(const GroupDraw& d) {
  const ArrowHeadPosition head = Switches().arrowHead;
  for (Element* p = d.group->group.pathFirst; p != nullptr; p = p->next) {
    if (AcceptGroupPathArrow(d.group, p)) {
      Element base;
      int direction = 1;
      bool sense = true;
      if (PathArrowBase(p->groupPath, d.at, base, direction, sense)) {
        // The base element already carries the group's position, hence the zero offset.
        DrawArrowHead(d.dc, &base, direction, sense, head, {0.0, 0.0});
      }
    }
    if (p == d.group->group.pathLast) break;
  }
}

}  // namespace

void DrawPlacedGroup(HDC dc, Element* instance, const Point& offset, HPEN pen) {
  if (dc == nullptr || instance == nullptr) return;
  NestElemData& n = instance->nestElem;
  Element* group = n.definition;
  if (group == nullptr || group->kind != kGroupKind) return;
  // The instance stands at its shifted position until this function returns, so the refresh, the
  // member drawers and the label code work with the same place.
  ScopedValue<Point> placed(n.position, n.position + offset);
  RefreshInstance(instance);
  // Built after the refresh; position and flags are copies, so later changes to the instance would
  // not reach the member drawers.
  const GroupDraw d{dc,
                    instance,
                    group,
                    pen,
                    n.position,
                    group->group.flagC != 0,
                    IsElementActive(instance),
                    n.archived != 0,
                    n.enslaved != 0};
  for (Element* m = group->group.first; m != nullptr; m = m->next) {
    switch (m->kind) {
      case kNestElemKind: DrawGroupComponent(d, m); break;
      case kTextKind: DrawGroupText(d, m); break;
      case kStopKind: DrawGroupStop(d, m); break;
      case kIcmKind: DrawGroupMove(d, m); break;
      default: break;
    }
    if (m == group->group.last) break;
  }
  if (!d.ownPath) return;
  // The path comes after the members, so it lies over their outlines.
  DrawGroupPath(d);
  if (Switches().showCuttingDirection) DrawGroupPathArrows(d);
}

bool AcceptGroupPathArrow(const Element* group, const Element* element) {
  if (group == nullptr || element == nullptr || group->group.flagC == 0) return false;
  const GroupPathData& d = element->groupPath;
  const bool feedCut = d.flag1 != 0 && d.flag2 == 0;
  switch (Switches().arrowPlacement) {
    case ArrowPlacement::kAllElements: return feedCut;
    case ArrowPlacement::kFirstElement: {
      // The path's first element counts as having no predecessor, whatever its prev link holds.
      // Only a cut that directly follows an element with flag2 set gets the arrow.
      const Element* previous = element == group->group.pathFirst ? nullptr : element->prev;
      return feedCut && previous != nullptr && previous->groupPath.flag2 != 0;
    }
    case ArrowPlacement::kUpToN: return Switches().arrowPlaces > 1;
  }
  return false;
}

void DrawPlate(HDC dc, Element* plate) {
  if (dc == nullptr || plate == nullptr) return;
  const Element* member = plate->cmp.first;
  if (member == nullptr) return;
  const Element* profile = member->cmpElem.target;
  if (profile == nullptr || profile->profile.first == nullptr) return;
  // A segment stores only its destination, so its start is the destination of the one before.
  // Starting from the last segment closes the outline; a profile with a first segment must
  // therefore have a last one.
  Point previous = profile->profile.last->pfElem.destination;
  for (const Element* e = profile->profile.first; e != nullptr; e = e->next) {
    DrawProfileSegment(dc, e, previous, e->pfElem.destination, {0.0, 0.0}, false);
    previous = e->pfElem.destination;
    if (e == profile->profile.last) break;
  }
}

void DrawSkeleton(HDC dc, Element* skeleton) {
  if (dc == nullptr || skeleton == nullptr) return;
  SelectObject(dc, Pens().ElementDotPen);
  const SkeletonParameters& s = skeleton->skeleton;
  if (s.nest == nullptr) return;
  const double plate[2] = {NestPlateWidth(*s.nest), NestPlateHeight(*s.nest)};
  const double i = s.externalClearance;
  // The horizontal set divides the plate's X extent with lines of constant
  // x, the vertical set its Y extent with lines of constant y.
  struct CutSet {
    std::uint8_t flags;
    std::int32_t quantity;
    double size;
  };
  const CutSet sets[2] = {{s.horizontalFlags, s.horizontalQuantity, s.horizontalSize},
                          {s.verticalFlags, s.verticalQuantity, s.verticalSize}};
  // The index picks both the plate extent and the cut set, so direction 0 pairs the X extent with
  // the horizontal set.
  for (int dir = 0; dir < 2; ++dir) {
    const CutSet& set = sets[dir];
    if ((set.flags & kSkeletonSetOn) == 0) continue;
    const double extent = plate[dir];
    double spacing = 0.0;
    long count = 0;
    if ((set.flags & kSkeletonBySize) != 0) {
      // A size of 0 (or below) asks for no cuts.
      if (!(set.size > 0.0)) continue;
      spacing = set.size;
      // An extent of 1000 with size 300 gives 3 cuts, at 300, 600 and 900, and the rest stays
      // uncut. The negated comparison below also turns away a quotient that is not a number, and
      // the limit is applied before the cast because a value too large for long has no defined
      // result.
      const double cuts = std::trunc(extent / spacing);
      if (!(cuts >= 1.0)) continue;
      count = cuts > kMaxLines ? kMaxLines : static_cast<long>(cuts);
    } else {
      if (set.quantity < 1) continue;
      // The given number of cuts makes one more strip than cuts: 3 cuts on 1000 lie 250 apart, at
      // 250, 500 and 750.
      spacing = extent / (set.quantity + 1);
      count = set.quantity;
    }
    if (count > kMaxLines) count = kMaxLines;
    for (long k = 1; k <= count; ++k) {
      const double at = k * spacing;
      if (dir == 0) {
        // The cuts stop short of both plate edges by the external clearance.
        DrawLineWorld(dc, {at, plate[1] - i}, {at, i});
      } else {
        DrawLineWorld(dc, {plate[0] - i, at}, {i, at});
      }
    }
  }
}

void DrawPlateGrid(HDC dc, Element* container) {
  if (dc == nullptr || container == nullptr) return;
  // The nest's cutting pattern; a switched-off pattern has negated counts.
  const std::int32_t c = container->nest.patternColumns;
  const std::int32_t r = container->nest.patternRows;
  if (c <= 0 || r <= 0 || c > kMaxLines || r > kMaxLines) return;
  SelectObject(dc, Pens().ElementDotPen);
  const DesignDatabase* design = Drawing().document;
  // Without a document the cells are spaced by 10.
  const double g = design != nullptr ? design->program->clearance : 10.0;
  const double width = NestPlateWidth(*container);
  const double height = NestPlateHeight(*container);
  // The gap lies before, between and after the cells, one more time than there are cells. A width
  // of 1000 with 3 columns and a gap of 10 leaves cells of 320.
  const double w = (width - (c + 1) * g) / c;
  const double h = (height - (r + 1) * g) / r;
  for (int k = 1; k <= c; ++k) {
    // Left and right edge of column k. With cells of 320 and gaps of 10, column 2 runs from 340 to
    // 660 and column 3 ends at 990, one gap short of the edge.
    const double x1 = k * g + (k - 1) * w;
    const double x2 = k * (g + w);
    DrawLineWorld(dc, {x1, 0.0}, {x1, height});
    DrawLineWorld(dc, {x2, 0.0}, {x2, height});
  }
  for (int k = 1; k <= r; ++k) {
    const double y1 = k * g + (k - 1) * h;
    const double y2 = k * (g + h);
    DrawLineWorld(dc, {0.0, y1}, {width, y1});
    DrawLineWorld(dc, {0.0, y2}, {width, y2});
  }
}

}  // namespace korv

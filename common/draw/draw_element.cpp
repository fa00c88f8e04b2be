/*
 * Draws a design's elements in the look their state calls for. RedrawDesign takes the clip box,
 * and DrawDesignWithin stores it with its world limits in the shared redraw state before walking
 * the container's list or the design's own. Both walks hand elements to DrawElement, which puts a
 * pen given by the caller first, then the active look, then the other states. Simple kinds get
 * their pen selected into the device context; profiles, components, groups and hole sets take
 * theirs from the shared triple of outline, lead and pre-cut pens, which must therefore be set
 * before the shape routine is called.
 */
#include "common/draw/draw_element.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/draw/component_draw.h"
#include "common/draw/dc_sink.h"
#include "common/draw/dimension_draw.h"
#include "common/draw/draw_state.h"
#include "common/draw/hole_draw.h"
#include "common/draw/nest_draw.h"
#include "common/draw/primitives.h"
#include "common/draw/profile_draw.h"
#include "common/draw/text_draw.h"
#include "common/instances/refresh.h"
#include "common/instances/sequence_services.h"
#include "common/model/active_point.h"
#include "common/model/active_set.h"
#include "common/model/design_database.h"
#include "common/model/element.h"
#include "common/model/placed_lead_in.h"
#include "common/program/scoped_install.h"
#include "common/ui/ui_resources.h"
#include "common/view/display_switches.h"
#include "common/view/view_mapping.h"
#include "platform/text/c_locale.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/window.h"

namespace korv {

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kPostProcGreen = RGB(0, 127, 0);
constexpr COLORREF kArchivedColour = RGB(127, 191, 191);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

COLORREF TextColour() { return UiResources().textColour; }
COLORREF BackgroundColour() { return UiResources().colours[kColourBackground]; }

void SetTriple(HPEN outline, HPEN lead, HPEN preCut) { CurrentPens() = {outline, lead, preCut}; }

// Without the active look the triple stays as it was.
void SetStateTriple(bool activeLook, bool tooClose) {
  UiPens& p = Pens();
  if (activeLook) {
    if (tooClose) {
      SetTriple(p.ActiveTooClosePen, p.ActiveTooCloseDotPen, p.ActiveTooCloseDashPen);
    } else {
      SetTriple(p.ActiveThickPen, p.ActiveDotPen, p.ActiveDashPen);
    }
  }
}

// Whether a point, line segment, circle or arc can reach the window of a
// full redraw: most elements of a design zoomed in lie far off it, and
// passing over them here spares the mapping and clipping of each of their
// ends. Lines without ends are left to their own clipping.
bool SimpleElementMayShow(const Element& e) {
  switch (e.kind) {
    case kPointKind: {
      // The cross reaches three pixels from the point.
      const double d = 3.0 / View().scale;
      const Point& q = e.point.position;
      return BoxMayShow(q, q, std::fabs(d));
    }
    case kLineKind: {
      const LineData& l = e.line;
      if (l.segment == 0) return true;
      return BoxMayShow({std::min(l.start.x, l.end.x), std::min(l.start.y, l.end.y)},
                        {std::max(l.start.x, l.end.x), std::max(l.start.y, l.end.y)}, 0.0);
    }
    case kCircleKind: {
      const CircleData& c = e.circle;
      double reach = std::fabs(c.radius);
      // The sum of the two distances is never less than the straight one and needs no square root:
      // an offset of (3, 4) gives 7 against 5.
      if (c.arc != 0) {
        // Chords of an arc run from its start turned about the centre to its
        // end, which need not lie on the radius exactly.
        reach = std::max({reach, std::fabs(c.start.x - c.centre.x) + std::fabs(c.start.y - c.centre.y),
                          std::fabs(c.end.x - c.centre.x) + std::fabs(c.end.y - c.centre.y)});
      }
      return BoxMayShow(c.centre, c.centre, reach);
    }
    default: return true;
  }
}

// During a full redraw: whether a cutting-order label whose text hangs
// right and down from p can reach the clip box. Each digit is narrower than
// the font's cell is high.
bool LabelMayShow(PixelPoint p, std::size_t digits, double height) {
  const RedrawState& redraw = Redraw();
  // Outside a full redraw the stored clip box does not describe the current drawing, so the label
  // counts as visible.
  if (!redraw.fullRedraw) return true;
  const double cell = std::max(WorldTextHeightToPixels(height, 0.0), 1) + 1.0;
  const double slack = kCullSlackPixels;
  const RECT& c = redraw.clipBox;
  // The label is passed over only when it lies wholly beyond one side. With p.x at -50, two digits
  // and a cell of 11, it reaches at most to -17 before the slack is added.
  return !(p.x + (static_cast<double>(digits) + 1.0) * cell + slack < c.left || p.x - cell - slack > c.right ||
           p.y + 2.0 * cell + slack < c.top || p.y - cell - slack > c.bottom);
}

// Asks for an element's header and the start of its kind data ahead of
// drawing it: a design of many elements lies in memory the caches do not
// hold, and most elements off the window cost little more than reading them.
// A prefetch reads nothing: any element the links lead to will do.
void PrefetchElement(const Element* e) {
  // Null is normal here: callers pass a link two elements ahead, which runs out at the end of a
  // list.
  if (e == nullptr) return;
  __builtin_prefetch(e);
  const unsigned char* data = e->kindBytes;
  __builtin_prefetch(data);
  __builtin_prefetch(data + 64);
}

// Retry and Ignore both simply return: the element stays undrawn and the redraw goes on with the
// next one.
void ReportUnknownKind(int kind) {
  const std::string text = FormatC(kUnknownKindFormat, kind);
  const int answer =
      MessageBox(nullptr, text.c_str(), kUnknownKindCaption, MB_ICONSTOP | MB_ABORTRETRYIGNORE | MB_TASKMODAL);
  // Abort ends the program at once; nothing is saved.
  if (answer == IDABORT) std::_Exit(EXIT_FAILURE);
}

void DrawPlacedItem(HDC dc, Element* e, HPEN pen) {
  // Not passed over by the item's box: its leads, arrows and cutting-order
  // label reach beyond it. Each shape is culled on its own.
  NestElemData& n = e->nestElem;
  UiPens& p = Pens();
  // An item picked for reordering takes the active look as well.
  const bool active = IsElementActive(e) || IsReorderPick(e);
  const bool archived = n.archived != 0;
  const bool enslaved = n.enslaved != 0;
  const bool tooClose = n.tooClose != 0;
  Element* definition = n.definition;
  if (definition == nullptr) return;
  // The order of the tests ranks the states: a given pen, then active, archived, enslaved, too
  // close and dodgy. An item that is both enslaved and too close shows as enslaved.
  if (definition->kind == kGroupKind) {
    bool componentTriple = false;
    if (pen != nullptr) {
      SetTriple(pen, pen, pen);
    } else if (active) {
      SetStateTriple(true, tooClose);
    } else if (archived) {
      if (enslaved) {
        SetTriple(p.ElementDotPen, p.ElementDotPen, p.ElementDashPen);
      } else {
        SetTriple(p.ElementPen, p.ElementDotPen, p.ElementDashPen);
      }
    } else if (enslaved) {
      SetTriple(p.BlackDotPen, p.BlackDotPen, p.BlackDotPen);
    } else if (tooClose) {
      SetTriple(p.TooClosePen, p.TooCloseDotPen, p.TooCloseDashPen);
    } else if (definition->group.dodgy != 0) {
      SetTriple(p.DodgyCompPen, p.DodgyCompDotPen, p.DodgyCompDashPen);
    } else {
      SetTriple(p.ComponentPen, p.BlackDotPen, p.ComponentDashPen);
      componentTriple = true;
    }
    // Low-power stretches of a group show in the state's pen.
    ScopedValue<HPEN> lowPower(p.LowPowerPen);
    // Read after the triple is set, so the low-power pen follows the look just chosen. A single
    // given pen, such as the erase pen, thus covers those stretches too; only the plain look keeps
    // the separate pen.
    if (!componentTriple) p.LowPowerPen = CurrentPens().outlinePen;
    DrawPlacedGroup(dc, e, {0.0, 0.0}, pen);
    return;
  }
  if (definition->kind != kComponentKind) return;
  // Too close and dodgy show only on items that are cut. An enslaved component, or one without a
  // lead-in, falls through to the plain look.
  const bool cutting = IsCuttingEntity(e);
  if (pen != nullptr) {
    SetTriple(pen, pen, pen);
  } else if (active) {
    SetStateTriple(true, tooClose);
  } else if (archived) {
    SetTriple(p.ElementPen, p.ElementDotPen, p.ElementDashPen);
  } else if (tooClose && cutting) {
    SetTriple(p.TooClosePen, p.TooCloseDotPen, p.TooCloseDashPen);
  } else if (definition->cmp.dodgy != 0 && cutting) {
    SetTriple(p.DodgyCompPen, p.DodgyCompDotPen, p.DodgyCompDashPen);
  } else {
    SetTriple(p.ComponentPen, p.BlackDotPen, p.ComponentDashPen);
  }
  DrawPlacedComponent(dc, e);
  if (!Switches().dragging) {
    // Read back after the branches above. ElementPen stands for an archived item here; an active
    // archived one has an active pen instead, which is why the last test asks for it separately.
    const HPEN outline = CurrentPens().outlinePen;
    const bool white = outline == p.ErasePen || outline == p.ElementPen || enslaved || (archived && IsElementActive(e));
    DrawCutOrderLabel(dc, Sequence().GetElementStartPoint(e, 0), static_cast<int>(e->order), white);
  }
}

// DrawElement passes reorderCounts as true for stop markers and false for start markers, so only a
// stop picked for reordering shows as active.
void DrawMarkerElement(HDC dc, Element* e, HPEN pen, bool reorderCounts) {
  const MarkerData& m = e->marker;
  UiPens& p = Pens();
  const bool archived = m.archived != 0;
  // The label stands beside the marker's frame: it may show when the
  // marker does not.
  if (!BoxMayShow({m.position.x + m.frameLeft, m.position.y + m.frameBottom},
                  {m.position.x + m.frameRight, m.position.y + m.frameTop}, std::fabs(m.size))) {
    if (!Switches().dragging) {
      DrawCutOrderLabel(dc, e->marker.position, static_cast<int>(e->order), pen == p.ErasePen || archived);
    }
    return;
  }
  if (pen != nullptr) {
    SelectObject(dc, pen);
    // Text takes its colour from the device context and not from the pen, so the colour is matched
    // to the pen; for the erase pen it is the background colour.
    SetTextColor(dc, pen == p.ErasePen ? BackgroundColour() : pen == p.PostProcPen ? kPostProcGreen : TextColour());
  } else if (IsElementActive(e) || (reorderCounts && IsReorderPick(e))) {
    SelectObject(dc, p.ActivePen);
    SetTextColor(dc, kRed);
  } else if (archived) {
    SelectObject(dc, p.ElementPen);
    SetTextColor(dc, kArchivedColour);
  } else {
    SelectObject(dc, p.TextPen);
    SetTextColor(dc, TextColour());
  }
  if (e->kind == kStopKind) {
    DrawStopMarker(dc, e);
  } else {
    DrawStartMarker(dc, e);
  }
  if (!Switches().dragging) {
    DrawCutOrderLabel(dc, e->marker.position, static_cast<int>(e->order), pen == p.ErasePen || archived);
  }
}

}  // namespace

bool IsCuttingEntity(const Element* e) {
  if (e == nullptr) return false;
  switch (e->kind) {
    case kNestElemKind: {
      const NestElemData& n = e->nestElem;
      if (n.enslaved != 0 || n.archived != 0 || n.definition == nullptr) return false;
      // A placed group counts without a look at lead-ins; only a single component is asked for
      // one.
      if (n.definition->kind == kGroupKind) return true;
      // The parts the clearance check counts: a component with a lead-in.
      return PlacedComponentHasLeadIn(e);
    }
    case kTextKind:
      // Only text that begins with an exclamation mark and has something after it counts: "!A"
      // does, "!" alone does not.
      return e->text.size() > 1 && e->text[0] == '!' && e->textData.archived == 0 &&
             Switches().lineMarkingAvailable;
    case kStopKind:
    case kStartKind: return e->marker.archived == 0;
    case kIcmKind: return true;
    default: return false;
  }
}

void DrawCutOrderLabel(HDC dc, const Point& at, int number, bool white) {
  if (dc == nullptr || !Switches().showCuttingOrder) return;
  const double height = Switches().cutOrderTextHeight;
  HFONT font = CreateWorldFont(height, 0.0);
  HGDIOBJ oldFont = SelectObject(dc, font);
  const std::string text = FormatC("%d", number);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, white ? kWhite : kBlack);
  // The text hangs down from this point, so it is raised by most of its height: at (0, 0) with
  // height 10 it starts at (1, 9).
  const PixelPoint p = WorldToScreen({at.x + 1.0, at.y + 0.9 * height});
  // Tested after the font is selected, not by an early return, so the clean-up below runs either
  // way.
  if (!PixelFarOff(p) && LabelMayShow(p, text.size(), height)) {
    // A box of one pixel is enough, because DT_NOCLIP lets the text run beyond it.
    RECT box{p.x, p.y, AddPixels(p.x, 1), AddPixels(p.y, 1)};
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_LEFT | DT_NOCLIP | DT_NOPREFIX | DT_EXPANDTABS);
  }
  // The font can be deleted only once it is no longer selected.
  SelectObject(dc, oldFont);
  DeleteObject(font);
}

void DrawOriginMarker(HDC dc) {
  if (dc == nullptr) return;
  // One pixel in world units, which keeps the marker the same size on screen at any zoom. At scale
  // 2 it is 0.5, and the circle's radius 2.5.
  const double px = 1.0 / View().scale;
  SelectObject(dc, Pens().ComponentDashPen);
  DrawLineWorld(dc, {-7 * px, 0.0}, {8 * px, 0.0});
  DrawLineWorld(dc, {0.0, -7 * px}, {0.0, 8 * px});
  DrawCircleWorld(dc, {0.0, 0.0}, 5 * px);
}

void DrawElement(HDC dc, Element* e, HPEN pen) {
  if (dc == nullptr || e == nullptr) return;
  UiPens& p = Pens();
  const bool active = IsElementActive(e);
  switch (e->kind) {
    case kPointKind:
    case kLineKind:
    case kCircleKind:
      SelectObject(dc, pen != nullptr ? pen : active ? p.ActivePen : p.ElementPen);
      if (!SimpleElementMayShow(*e)) return;
      if (e->kind == kPointKind) {
        DrawPointCross(dc, e->point.position);
      } else if (e->kind == kLineKind) {
        DrawInfiniteLine(dc, e->line);
      } else {
        DrawCircleElement(dc, e->circle);
      }
      return;
    case kProfileKind:
      if (pen != nullptr) {
        SetTriple(pen, pen, pen);
      } else if (active) {
        SetStateTriple(true, false);
      } else if (e->profile.users > 0) {
        return;  // its component draws it
      } else {
        SetTriple(p.ProfilePen, p.ProfileDotPen, p.ProfileDashPen);
      }
      DrawProfile(dc, e, {0.0, 0.0}, false, 0, true, kProfileModeNormal);
      return;
    case kComponentKind:
      if (pen != nullptr) {
        SetTriple(pen, pen, pen);
      } else if (active) {
        SetStateTriple(true, false);
      } else {
        SetTriple(p.ComponentPen, p.BlackDotPen, p.ComponentDashPen);
      }
      DrawComponent(dc, e, {0.0, 0.0}, true, nullptr, false, 0, false, false);
      return;
    case kNestElemKind: DrawPlacedItem(dc, e, pen); return;
    case kPlateKind:
      SelectObject(dc, pen != nullptr ? pen : p.ElementPen);
      DrawPlate(dc, e);
      return;
    case kTextKind: {
      if (!TextMayShow(*e, {0.0, 0.0})) return;
      const TextData& t = e->textData;
      COLORREF colour = TextColour();
      // For text the pen is never selected; it only decides the colour.
      if (pen != nullptr && pen == p.ErasePen) {
        colour = BackgroundColour();
      } else if (pen != nullptr && pen == p.PostProcPen) {
        // A reorder pick turns text red only while the command that changes the cutting order is
        // running.
        colour = kPostProcGreen;
      } else if (active || (Drawing().currentCommand == kCommandChangeCuttingOrder && IsReorderPick(e))) {
        colour = kRed;
      } else if (t.archived != 0) {
        colour = kArchivedColour;
      }
      SetTextColor(dc, colour);
      DrawTextElement(dc, e);
      return;
    }
    case kHeadSpacingKind:
      if (pen != nullptr) {
        SelectObject(dc, pen);
        SetTextColor(dc, pen == p.ErasePen ? BackgroundColour() : pen == p.PostProcPen ? kPostProcGreen : TextColour());
      } else if (active) {
        SelectObject(dc, p.ActivePen);
        SetTextColor(dc, kRed);
      } else if (e->headSpacing.archived != 0) {
        SelectObject(dc, p.ElementPen);
        SetTextColor(dc, kArchivedColour);
      } else {
        SelectObject(dc, p.ComponentDashPen);
        SetTextColor(dc, kArchivedColour);
      }
      DrawHeadSpacing(dc, e);
      return;
    case kStopKind: DrawMarkerElement(dc, e, pen, true); return;
    case kStartKind: DrawMarkerElement(dc, e, pen, false); return;
    case kDimLineKind:
    case kDimRadiusKind:
    case kDimAngleKind:
    case kDimDiameterKind:
      // With dimensions switched off this returns before the pen is looked at, so an erase call
      // draws nothing either.
      if (!ProgramDisplay().showDimensions) return;
      if (pen != nullptr) {
        SelectObject(dc, pen);
        if (pen == p.ErasePen) SetTextColor(dc, BackgroundColour());
      } else if (active) {
        SelectObject(dc, p.ActivePen);
        SetTextColor(dc, kRed);
      } else {
        SelectObject(dc, p.TextPen);
        SetTextColor(dc, TextColour());
      }
      DrawDimension(dc, e);
      return;
    case kIcmKind: {
      if (!Switches().showRapids) return;
      // Feed moves take solid pens and other moves dotted ones.
      const bool feed = e->icm.feed == 1;
      HPEN movePen = pen;
      if (movePen == nullptr) {
        if (active || IsReorderPick(e)) {
          movePen = feed ? p.ActivePen : p.ActiveDotPen;
        } else if (e->icm.tooClose != 0) {
          // Of the moves that are too close, only feed moves change their look; the others keep
          // the usual dotted pen.
          movePen = feed ? p.TooClosePen : p.IcmDotPen;
        } else {
          movePen = feed ? p.IcmPen : p.IcmDotPen;
        }
      }
      SelectObject(dc, movePen);
      if (e->icm.archived != 0) return;
      DrawMoveLine(dc, e->icm);
      return;
    }
    case kSetKind: {
      // The box is widened by the reach of the holes, so a set stays visible when only the rim of
      // a hole shows.
      if (!BoxMayShow(e->set.lowerLeft, e->set.upperRight, HoleReach(e->set))) return;
      if (pen != nullptr) {
        SetTriple(pen, pen, pen);
      } else if (active) {
        SetTriple(p.ActivePen, p.ActiveDotPen, p.ActiveDashPen);
      } else if (e->set.params.holeKind == 0) {
        SetTriple(p.ElementPen, p.BlackDotPen, p.ComponentDashPen);
      } else if (e->set.users <= 0) {
        SetTriple(p.SetPen, p.BlackDotPen, p.ComponentDashPen);
      }
      DrawHoleSets(dc, e, {0.0, 0.0});
      return;
    }
    case kSkeletonKind:
      if (!Switches().skeletonCutting) return;
      SelectObject(dc, pen != nullptr ? pen : p.ElementPen);
      DrawSkeleton(dc, e);
      return;
    case kGroupKind: return;  // drawn through its placed instances
    default: ReportUnknownKind(e->kind); return;
  }
}

void DrawContainer(HDC dc, Element* container) {
  if (dc == nullptr || container == nullptr) return;
  const bool changedOnly = Redraw().changedOnly;
  // The grid is left out when only changes are drawn, as it does not depend on the too-close
  // state.
  if (!changedOnly) DrawPlateGrid(dc, container);
  // In a changed-only redraw, placed items and moves whose too-close flag equals the previous one
  // are passed over. Other kinds have no such flag here and are drawn again.
  auto skipped = [&](const Element* e) {
    if (!changedOnly) return false;
    if (e->kind == kNestElemKind) return e->nestElem.tooClose == e->nestElem.previousTooClose;
    if (e->kind == kIcmKind) return e->icm.tooClose == e->icm.previousTooClose;
    return false;
  };
  std::vector<Element*> deferred;
  // A negative count would turn into a huge size in the cast, so it is raised to 0 first.
  deferred.reserve(static_cast<std::size_t>(std::max(container->nest.count, 0)));
  for (Element* e = container->nest.first; e != nullptr; e = e->next) {
    if (e != container->nest.last && e->next != nullptr) PrefetchElement(e->next->next);
    // Turned instances wait until the list is done, so they are painted over the unturned ones
    // whatever their place in the list.
    if (e->kind == kNestElemKind && std::fabs(e->nestElem.angle) >= kAngleTolerance) {
      deferred.push_back(e);
    } else if (!skipped(e)) {
      DrawElement(dc, e, nullptr);
    }
    // The container's stretch ends at its last element, even if that element's link leads on.
    if (e == container->nest.last) break;
  }
  // Instances of one angle follow one another, so a shared definition is
  // turned once per angle.
  while (!deferred.empty()) {
    // Each pass takes the angle of the first item left. With 90, 45, 90 the first pass draws both
    // at 90 and the second the one at 45. The first item matches its own angle, so the list
    // shrinks and the loop ends.
    const double angle = deferred.front()->nestElem.angle;
    std::vector<Element*> rest;
    for (Element* e : deferred) {
      if (std::fabs(e->nestElem.angle - angle) < kAngleTolerance) {
        if (!skipped(e)) DrawElement(dc, e, nullptr);
      } else {
        rest.push_back(e);
      }
    }
    deferred.swap(rest);
  }
}

namespace {

// Draws what of the design reaches into `box` (pixels), with the origin
// marker and the active-point marker.
void DrawDesignWithin(HDC dc, DesignDatabase& design, const RECT& box) {
  RedrawState& state = Redraw();
  // Set before anything is drawn, because the dimension code reads its style and number format
  // from here.
  Drawing().document = &design;
  state.fullRedraw = true;
  state.clipBox = box;
  // World y grows upwards while pixel y grows downwards, so the lower world corner comes from the
  // bottom of the box.
  state.clipMin = ScreenToWorld({state.clipBox.left, state.clipBox.bottom});
  state.clipMax = ScreenToWorld({state.clipBox.right, state.clipBox.top});
  const ViewMapping& v = View();
  // The slack is given in pixels and becomes a world length here; the absolute value keeps it a
  // widening when the axis factor is negative.
  const double slackX = kCullSlackPixels * std::fabs(v.mmPerPixelX);
  const double slackY = kCullSlackPixels * std::fabs(v.mmPerPixelY);
  state.reachMin = {state.clipMin.x - slackX, state.clipMin.y - slackY};
  state.reachMax = {state.clipMax.x + slackX, state.clipMax.y + slackY};
  DcDrawSink sink(dc);
  if (design.container != nullptr) {
    DrawContainer(dc, design.container);
  } else {
    for (Element* e = design.first; e != nullptr; e = e->next) {
      // Two ahead: the next one's header, asked for a turn ago, is in by now.
      if (e->next != nullptr) PrefetchElement(e->next->next);
      // Active elements are left for DrawActiveSet below, which paints them over the rest.
      if (e->hidden == 0 && !IsElementActive(e)) DrawElement(dc, e, nullptr);
    }
    if (GetActiveCount(design) > 0) DrawActiveSet(&sink, design, kPenByState);
  }
  DrawOriginMarker(dc);
  if (design.marker) DrawMarkerCircle(*design.marker, &sink, true);
  // Cleared so that later draws of single elements are not culled against this window.
  state.fullRedraw = false;
}

}  // namespace

void RedrawDesign(HDC dc, DesignDatabase& design, bool changedOnly) {
  HCURSOR previous = SetCursor(UiResources().waitCursor);
  RedrawState& state = Redraw();
  state.changedOnly = changedOnly;
  // The flag and the cursor are put back on this way out as well.
  if (dc == nullptr) {
    state.changedOnly = false;
    SetCursor(previous);
    return;
  }
  RECT box;
  // The clip box bounds what needs painting, so a paint of a small area draws only the elements
  // that reach into it.
  GetClipBox(dc, &box);
  DrawDesignWithin(dc, design, box);
  // Left set, this would make a later DrawContainer call skip the grid and the unchanged items.
  state.changedOnly = false;
  SetCursor(previous);
}

}  // namespace korv

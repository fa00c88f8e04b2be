/*
 * Drags the selection with the mouse: an image of it follows the cursor while the elements stay at
 * their start, and the displacement goes into the design when the drag is dropped. One shared
 * DragState carries the drag from StartDrag through the move and key handlers to ApplyDrag or
 * CancelDrag, which clear it. Keys that turn, mirror or resize change the grabbed element at once
 * and note what they did. In a single drag the rest of the selection receives those changes at the
 * drop; in a full drag it receives them after each key, through a non-final ApplyDrag. A cancel
 * uses the same notes to undo them.
 */
#include "common/edit/drag.h"

#include <cctype>
#include <cmath>

#include "common/annot/dimensions.h"
#include "common/annot_core/anchors.h"
#include "common/edit/active_set_ops.h"
#include "common/instances/mirror.h"
#include "common/instances/refresh.h"
#include "common/instances/sequence_services.h"
#include "common/model/active_set.h"
#include "common/model/cutting_sequence.h"
#include "common/model/tolerances.h"
#include "common/program/program_state.h"
#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

// The right angle as the turn keys have always used it.

bool IsDimension(const Element* e) { return e != nullptr && IsDimensionKind(e->kind); }

// Reads e without a null test, so callers check first. These are the kinds that have a size to
// change while dragged.
bool IsSymbol(const Element* e) {
  return e->kind == kTextKind || e->kind == kHeadSpacingKind || e->kind == kStopKind ||
         e->kind == kStartKind;
}

Pixel Minus(const Pixel& a, const Pixel& b) { return {a.x - b.x, a.y - b.y}; }

// Takes a snapshot of the first count entries, so a loop stays valid when a call inside it changes
// the selection. Entries can be null, and callers that read them test for that.
std::vector<Element*> ActiveEntries(const DesignDatabase& design) {
  const ActiveSet& set = design.activeSet;
  return {set.entries.begin(), set.entries.begin() + set.count};
}

void DrawByState(DrawSink* dc, DesignDatabase& design, Element* e) {
  if (dc != nullptr && e != nullptr) dc->DrawElement(design, *e, kPenByState);
}

// Call it just for kinds that IsSymbol accepts: any other kind would fall into the default branch
// and be treated as a marker.
double& SymbolSize(Element* e) {
  switch (e->kind) {
    case kTextKind:
      return e->textData.height;
    case kHeadSpacingKind:
      return e->headSpacing.labelHeight;
    default:
      return e->marker.size;
  }
}

// Texts and markers get their frames again after a size change.
void RemeasureSymbols(DesignDatabase& design) {
  for (Element* e : ActiveEntries(design)) {
    if (e != nullptr && IsSymbol(e)) GetPlacedExtents(e);
  }
}

// Gives the point of the element that sits under the cursor, in world coordinates before the move.
// With the anchor at (12, 5) and grabOffset (2, 0) it is (10, 5). Turns and mirrors update anchor
// and offset together so that this point stays put.
Point CurrentGrabPoint(const DragState& s) {
  Point anchor = GetItemAnchor(s.DragAnchorElement);
  return {anchor.x - s.grabOffset.x, anchor.y - s.grabOffset.y};
}

void PlayAtCurrent(DragState& s) {
  // The image was recorded with the elements at their start place, so it is shifted by the
  // distance from the start pixel. Playing it a second time at the same shift takes it off the
  // screen, which is why imageShown and currentPixel must match what is displayed.
  Frame().PlayImage(Minus(s.currentPixel, s.startPixel));
  s.imageShown = true;
}

ProgramHooks& HooksOf(DesignDatabase& design) { return Hooks(design); }

// The grabbed element, or its boundary while one is shown.
void DrawGrabbed(DrawSink* rec, DesignDatabase& design, DragState& s) {
  if (rec == nullptr) return;
  if (s.boundary != nullptr) {
    rec->DrawElement(design, *s.boundary, Frame().BoundaryPen());
  } else {
    rec->DrawElement(design, *s.DragAnchorElement, kPenByState);
  }
}

// How the frame around a multiple selection follows a change: built anew from the elements, or
// taken from the previous frame by a turn or mirror about the grab point.
enum class FramePart { kNone, kFresh, kTurned, kMirrored };

// Records the image of the grabbed element with the frame of the selection
// and plays it where the image stands now.
void RecordSingleImage(DesignDatabase& design, DragState& s, FramePart frame, double c = 1.0,
                       double sn = 0.0, double scale = 1.0) {
  // Expects the previous image to be withdrawn already. The frame is drawn just when more than one
  // element is selected, and gets the clearance as margin while the boundary is shown. For
  // kTurned, c and sn belong to the latest step alone, since the frame already holds the earlier
  // turns.
  FrameServices& services = Frame();
  services.SetTextRendering(false);
  DrawSink* rec = services.BeginImageRecording();
  DrawGrabbed(rec, design, s);
  if (design.activeSet.count > 1) {
    Point grab = CurrentGrabPoint(s);
    double margin = s.boundary != nullptr ? services.settings.clearance : 0.0;
    switch (frame) {
      case FramePart::kFresh:
        InitDragFrame(rec, design, margin, scale, s.DragAnchorElement);
        break;
      case FramePart::kTurned:
        RotateDragFrame(rec, design, grab, c, sn);
        break;
      case FramePart::kMirrored:
        MirrorDragFrame(rec, design, grab);
        break;
      case FramePart::kNone:
        break;
    }
  }
  services.EndImageRecording();
  services.SetTextRendering(true);
  PlayAtCurrent(s);
}

// Uses the same condition as StartDrag, which saves the user's mode just for drags that it
// switches to mode 0. The grabbed element is read here, so this has to run before EndDrag.
void RestoreOrtho(const DragState& s) {
  const Element* e = s.DragAnchorElement;
  if (!Frame().settings.holdDragRestrict && !IsDimension(e)) Frame().SetOrthoMode(s.savedOrtho);
}

void FreeBoundary(DesignDatabase& design, DragState& s) {
  if (s.boundary != nullptr) {
    HooksOf(design).FreeOffsetPart(design, design.container, s.boundary);
    s.boundary = nullptr;
  }
}

void EndDrag(DragState& s) {
  s.DragAnchorElement = nullptr;
  s.design = nullptr;
  s.imageShown = false;
}

// Turns the grabbed element by an angle about the grab point.
void TurnGrabbed(DragState& s, double angle, bool movePosition) {
  Element* e = s.DragAnchorElement;
  RotateElementOrientation(e, angle);
  Point old = s.grabOffset;
  double c = std::cos(angle);
  double sn = std::sin(angle);
  // The vector from grab point to anchor turns with the element, and the anchor then moves by the
  // change in that vector. Example: grab point (10, 5), anchor (12, 5), offset (2, 0). A turn of
  // 90 degrees makes the offset (0, 2) and moves the anchor by (-2, 2) to (10, 7), and (10, 7)
  // minus (0, 2) is again (10, 5).
  s.grabOffset = {old.x * c - old.y * sn, old.x * sn + old.y * c};
  if (movePosition && (e->kind == kNestElemKind || e->kind == kTextKind)) {
    Point anchor = GetItemAnchor(e);
    SetItemAnchor(e, {anchor.x + s.grabOffset.x - old.x, anchor.y + s.grabOffset.y - old.y});
  }
  if (e->kind == kTextKind) GetPlacedExtents(e);
}

void MirrorGrabbed(DragState& s) {
  Element* e = s.DragAnchorElement;
  s.mirrorSign = static_cast<std::int8_t>(-s.mirrorSign);
  s.grabOffset.x = -s.grabOffset.x;
  s.steps.push_back({kDragStepMirror, -1.0});
  MirrorInstance(e);
  // The offset has already changed sign, so twice its new value carries the position across the
  // vertical line through the grab point. With the grab at x = 10 and the position at 13, the
  // offset goes from 3 to -3 and the position moves by -6 to 7.
  e->nestElem.position.x += 2.0 * s.grabOffset.x;
}

}  // namespace

DragState& GetDragState() { return ProgramMember<DragState>(); }

namespace {

struct NameTextHeight {
  double height = -1.0;
};

}  // namespace

// Stays at -1 until ApplyDrag runs on a text under kCommandName, and then holds that text's
// height, including any resizing done during the drag.
double& LastNameTextHeight() { return ProgramMember<NameTextHeight>().height; }

// A selection of one is handled as a single drag even when the setting is on, because there is no
// other element to bring along.
bool IsFullDrag(const DesignDatabase& design) {
  return Frame().settings.fullDrag && design.activeSet.count > 1;
}

// Stores one point for each entry, null entries included, followed by the end point of each
// kIcmKind entry. Three entries with such a move in the middle give four points, the last being
// the move's end. CancelDrag reads the list back by this order, so the two must be changed
// together.
void SaveActiveAnchors(DesignDatabase& design) {
  DragState& s = GetDragState();
  s.savedAnchors.clear();
  std::vector<Element*> active = ActiveEntries(design);
  for (Element* e : active) s.savedAnchors.push_back(GetItemAnchor(e));
  for (Element* e : active) {
    if (e != nullptr && e->kind == kIcmKind) s.savedAnchors.push_back(e->icm.end);
  }
}

void FreeSavedAnchors() { GetDragState().savedAnchors.clear(); }

void FreeDragSteps() { GetDragState().steps.clear(); }

// Records without playing: the caller follows with PlayAtCurrent. In boundary mode each nested
// element is replaced by an offset part, which is kept in s.boundaries until FreeDragBoundaries
// releases it. Other kinds are drawn as they are with the boundary pen, except kIcmKind, which is
// left out.
void RecordFullDragImage(DesignDatabase& design, bool boundaries, bool useNestOffset) {
  FrameServices& services = Frame();
  DragState& s = GetDragState();
  services.SetTextRendering(false);
  DrawSink* rec = services.BeginImageRecording();
  if (boundaries && design.container != nullptr) {
    double distance = useNestOffset ? design.container->nest.offset : services.settings.clearance;
    for (Element* e : ActiveEntries(design)) {
      if (e == nullptr) continue;
      if (e->kind == kNestElemKind) {
        Element* boundary = HooksOf(design).MakeOffsetPart(design, design.container, e, distance);
        if (boundary != nullptr) {
          s.boundaries.push_back(boundary);
          if (rec != nullptr) rec->DrawElement(design, *boundary, services.BoundaryPen());
        }
      } else if (e->kind != kIcmKind && rec != nullptr) {
        rec->DrawElement(design, *e, services.BoundaryPen());
      }
    }
  } else {
    DrawActiveSet(rec, design, kPenByState);
  }
  services.EndImageRecording();
  services.SetTextRendering(true);
}

// With redraw set, the plain image is recorded again but not yet shown. Pass false when the drag
// is ending and no further image is wanted.
void FreeDragBoundaries(DesignDatabase& design, bool redraw) {
  DragState& s = GetDragState();
  for (Element* b : s.boundaries) HooksOf(design).FreeOffsetPart(design, design.container, b);
  s.boundaries.clear();
  if (redraw) RecordFullDragImage(design, false, false);
}

// The selection must be final before this call, because its count decides between single and full
// drag. Returns 0 for a null element and 1 once the drag runs. With quiet set, the selection is
// not erased from the screen first.
int StartDrag(DrawSink* dc, DesignDatabase& design, Element* element, double grabX, double grabY,
              int grabPixelX, int grabPixelY, bool quiet) {
  if (element == nullptr) return 0;
  FrameServices& services = Frame();
  DragState& s = GetDragState();
  bool dimension = IsDimension(element);
  if (!services.settings.holdDragRestrict && !dimension) {
    s.savedOrtho = services.OrthoMode();
    services.SetOrthoMode(0);
  }
  s.turn = 0.0;
  s.scale = 1.0;
  s.mirrorSign = 1;
  s.totalTurn = 0.0;
  s.totalMirror = 1;
  s.totalScale = 1.0;
  s.DragAnchorElement = element;
  s.design = &design;
  s.steps.clear();
  s.boundary = nullptr;
  s.boundaries.clear();
  s.grabPoint = {grabX, grabY};
  s.startAnchor = GetItemAnchor(element);
  s.grabOffset = {s.startAnchor.x - grabX, s.startAnchor.y - grabY};
  // Has to happen before the first key changes anything, since in a full drag these points are
  // what a cancel restores.
  if (IsFullDrag(design)) SaveActiveAnchors(design);
  Pixel anchorPixel = services.WorldToScreen(s.startAnchor);
  s.pixelOffset = {grabPixelX - anchorPixel.x, grabPixelY - anchorPixel.y};
  if (!quiet && dc != nullptr) DrawActiveSet(dc, design, dc->ErasePen());
  s.startPixel = s.currentPixel = {grabPixelX, grabPixelY};
  if (!dimension) {
    if (IsFullDrag(design)) {
      RecordFullDragImage(design, false, false);
      PlayAtCurrent(s);
    } else {
      RecordSingleImage(design, s, FramePart::kFresh);
    }
  } else {
    services.DrawDimensionRubberBand(design, element, {grabPixelX, grabPixelY});
    if (element->kind == kDimLineKind) {
      s.dimensionOrtho = services.OrthoMode();
      const Point& d = element->dimLine.direction;
      int mode = 0;
      // The text of a linear dimension is held to the dimension's own direction: (0, 1) gives mode
      // 2, (1, 0) gives mode 1 and a slanted one gives 0. The mode in force before is kept in
      // dimensionOrtho for the end of the drag.
      if (std::fabs(d.y - 1.0) < kCoincidenceTolerance) {
        mode = 2;
      } else if (std::fabs(d.x - 1.0) < kCoincidenceTolerance) {
        mode = 1;
      }
      services.SetOrthoMode(mode);
    }
  }
  services.ShowValueWindow();
  return 1;
}

void MoveDragImage(DrawSink* /*dc*/, const Pixel& pixel) {
  DragState& s = GetDragState();
  if (s.DragAnchorElement == nullptr) return;
  FrameServices& services = Frame();
  if (!IsDimension(s.DragAnchorElement)) {
    // Takes the image off at its old place before it is shown at the new one. After a withdrawal
    // nothing is displayed, so the first play is skipped; otherwise it would put a stray image on
    // the screen.
    if (s.imageShown) services.PlayImage(Minus(s.currentPixel, s.startPixel));
    services.PlayImage(Minus(pixel, s.startPixel));
    s.imageShown = true;
  } else if (s.design != nullptr) {
    services.DrawDimensionRubberBand(*s.design, s.DragAnchorElement,
                                     {pixel.x + s.pixelOffset.x, pixel.y + s.pixelOffset.y});
  }
  s.currentPixel = pixel;
}

void WithdrawDragImage(DrawSink* /*dc*/, bool final) {
  DragState& s = GetDragState();
  if (s.DragAnchorElement == nullptr) return;
  FrameServices& services = Frame();
  if (IsDimension(s.DragAnchorElement)) {
    services.EraseDimensionRubberBand();
    return;
  }
  // Clearing imageShown makes a second withdrawal harmless. That happens in full drags, where a
  // key handler withdraws the image and the ApplyDrag that follows withdraws again.
  if (s.imageShown) {
    services.PlayImage(Minus(s.currentPixel, s.startPixel));
    services.DeleteImage();
    s.imageShown = false;
  }
  // Key handlers pass false so that a boundary being shown survives into the next recording.
  if (final && s.design != nullptr) {
    FreeBoundary(*s.design, s);
    if (!s.boundaries.empty()) FreeDragBoundaries(*s.design, false);
  }
}

// With final set this is the drop: changes are passed on, the selection moves and the drag ends.
// Without it, a full drag passes the latest key's change to the rest of the selection and goes on.
// The image must already stand at the given pixel, because the withdrawal below plays it there;
// DragCharacter calls MoveDragImage first for this.
void ApplyDrag(DrawSink* dc, DesignDatabase& design, double worldX, double worldY, int pixelX,
               int pixelY, bool final) {
  DragState& s = GetDragState();
  Element* element = s.DragAnchorElement;
  if (element == nullptr) return;
  FrameServices& services = Frame();
  s.currentPixel = {pixelX, pixelY};
  WithdrawDragImage(dc, final);
  if (IsDimension(element)) {
    MoveDimensionText(design, element,
                      {worldX + s.grabOffset.x, worldY + s.grabOffset.y});
    DrawByState(dc, design, element);
    if (element->kind == kDimLineKind) services.SetOrthoMode(s.dimensionOrtho);
    design.modified = 1;
    if (final) EndDrag(s);
    return;
  }
  Point world = services.OrthoConstrainPoint({worldX, worldY}, s.grabPoint);
  Point grab = CurrentGrabPoint(s);
  // Measured from the grab point as it is before the move. Grabbed at (10, 5) and released at (14,
  // 9), the selection moves by (4, 4), unless the ortho constraint changes the released point.
  // Just the final branch uses it.
  Point move{world.x - grab.x, world.y - grab.y};
  bool fullSetting = services.settings.fullDrag;
  // True for a drop without the full drag setting and for an intermediate call with it. With the
  // setting on, the drop must not replay: each key's change has been passed on already and would
  // be applied twice.
  bool replay = !((final && fullSetting) || (!final && !fullSetting));
  if (replay) {
    if (IsFullDrag(design)) {
      // One key's work is pending here at most. Straightening can leave both a mirror and a turn,
      // and it mirrors first, so this order matches. The grabbed element is passed along because
      // the key handler has already changed it.
      if (s.mirrorSign == -1) MirrorActiveItems(dc, design, grab, element);
      if (s.turn != 0.0) RotateActiveItems(dc, design, s.turn, grab, element);
    } else {
      // The steps are replayed singly in the order of the keys, since turns and mirrors do not
      // commute. The point (1, 0) turned by 90 degrees and then mirrored in x ends at (0, 1);
      // mirrored first, it ends at (0, -1).
      for (const DragStep& step : s.steps) {
        double turn = 0.0;
        std::int8_t sign = 1;
        if (step.kind == kDragStepTurn) {
          turn = step.value;
        } else {
          sign = static_cast<std::int8_t>(step.value);
        }
        if (sign == -1) MirrorActiveItems(dc, design, grab, element);
        if (turn != 0.0) RotateActiveItems(dc, design, turn, grab, element);
      }
    }
    if (s.scale != 1.0) {
      ScaleActiveItems(design, s.scale, element);
      RemeasureSymbols(design);
    }
  }
  if (final) {
    MoveActivePlacedElements(design, move, dc);
    DrawActiveSet(dc, design, kPenByState);
    FreeDragSteps();
    FreeSavedAnchors();
  } else {
    // The pending values are folded into the totals and reset, so the next key passes on just its
    // own change. The steps list is kept, because a cancel still has to undo every one of them.
    s.totalTurn += s.turn;
    s.totalScale *= s.scale;
    s.totalMirror = static_cast<std::int8_t>(s.totalMirror * s.mirrorSign);
    s.turn = 0.0;
    s.mirrorSign = 1;
    s.scale = 1.0;
    RecordFullDragImage(design, false, false);
    PlayAtCurrent(s);
  }
  if (services.CurrentCommand() == kCommandName && element->kind == kTextKind) {
    LastNameTextHeight() = element->textData.height;
  }
  RestoreOrtho(s);
  design.modified = 1;
  if (final) EndDrag(s);
}

void CancelDrag(DrawSink* dc, DesignDatabase& design, Element* /*container*/) {
  DragState& s = GetDragState();
  Element* element = s.DragAnchorElement;
  if (element == nullptr) return;
  WithdrawDragImage(dc, false);
  if (IsDimension(element)) {
    DrawByState(dc, design, element);
    // The drag set its own ortho mode for a linear dimension: give the
    // user's mode back.
    if (element->kind == kDimLineKind) Frame().SetOrthoMode(s.dimensionOrtho);
    EndDrag(s);
    return;
  }
  // In a full drag the whole selection has been changed and must be restored. In a single drag the
  // others are untouched until the drop, so the grabbed element alone is put back.
  bool full = IsFullDrag(design) && !s.savedAnchors.empty();
  std::vector<Element*> active = ActiveEntries(design);
  if (!full) {
    SetItemAnchor(element, s.startAnchor);
  } else {
    std::size_t k = 0;
    for (Element* e : active) {
      if (k < s.savedAnchors.size()) SetItemAnchor(e, s.savedAnchors[k]);
      ++k;
    }
    // k continues from the first loop, whose count equals the number of entries, so it now points
    // at the saved end points. A move's normal form depends on both ends and is refreshed after
    // the second one is back.
    for (Element* e : active) {
      if (e == nullptr || e->kind != kIcmKind) continue;
      if (k < s.savedAnchors.size()) e->icm.end = s.savedAnchors[k];
      ++k;
      UpdateSegmentNormalForm(e);
    }
  }
  // Steps are undone from the last to the first: a turn by its negative angle, a mirror by
  // mirroring again. Positions were restored above, so orientation is what remains to be reversed.
  for (auto step = s.steps.rbegin(); step != s.steps.rend(); ++step) {
    std::vector<Element*> targets = full ? active : std::vector<Element*>{element};
    for (Element* e : targets) {
      if (e == nullptr) continue;
      if (step->kind == kDragStepTurn) {
        RotateElementOrientation(e, -step->value);
      } else {
        MirrorInstance(e);
      }
      if (full && e->kind == kNestElemKind) Sequence().UpdateAdjacentMoves(dc, design, e);
    }
  }
  // A single drag keeps its factor in s.scale, while a full drag has moved it to totalScale. Two
  // enlargements in a full drag give 1.25 * 1.25 = 1.5625, and the whole selection is scaled by 1
  // / 1.5625 = 0.64.
  if (s.scale != 1.0) {
    SymbolSize(element) /= s.scale;
  } else if (full && s.totalScale != 1.0) {
    ScaleActiveItems(design, 1.0 / s.totalScale, nullptr);
  }
  RemeasureSymbols(design);
  if (IsSymbol(element)) GetPlacedExtents(element);
  DrawActiveSet(dc, design, kPenByState);
  FreeBoundary(design, s);
  FreeDragSteps();
  if (!s.boundaries.empty()) FreeDragBoundaries(design, false);
  FreeSavedAnchors();
  RestoreOrtho(s);
  design.modified = 1;
  EndDrag(s);
}

// The key must be one of * / + and -. In a full drag the image is withdrawn but not recorded
// again, so the caller has to follow with a non-final ApplyDrag. The same holds for straightening
// and mirroring.
void TurnDraggedElement(DrawSink* dc, DesignDatabase& design, char key) {
  DragState& s = GetDragState();
  Element* element = s.DragAnchorElement;
  if (element == nullptr || IsDimension(element)) return;
  WithdrawDragImage(dc, false);
  double angle = 0.0;
  switch (key) {
    case '*':
      angle = HALF_PI;
      break;
    case '/':
      angle = -HALF_PI;
      break;
    case '+':
      angle = DegreesToRadians(s.stepValue);
      break;
    case '-':
      angle = DegreesToRadians(-s.stepValue);
      break;
    default:
      return;
  }
  s.turn += angle;
  s.steps.push_back({kDragStepTurn, angle});
  TurnGrabbed(s, angle, true);
  if (!IsFullDrag(design)) RecordSingleImage(design, s, FramePart::kTurned, std::cos(angle), std::sin(angle));
}

void StraightenDraggedElement(DrawSink* dc, DesignDatabase& design) {
  DragState& s = GetDragState();
  Element* element = s.DragAnchorElement;
  if (element == nullptr || IsDimension(element)) return;
  WithdrawDragImage(dc, false);
  double angle = 0.0;
  if (element->kind == kNestElemKind) {
    // The mirror comes first and the angle is read afterwards, so the turn cancels the angle the
    // element has once unmirrored. An angle of 30 degrees then becomes a turn of -30.
    if (element->nestElem.mirror < 0) MirrorGrabbed(s);
    angle = -element->nestElem.angle;
  } else if (element->kind == kTextKind) {
    angle = -element->textData.angle;
  }
  if (angle != 0.0) {
    // Texts are recorded too, so a cancel turns them back as well.
    s.turn += angle;
    s.steps.push_back({kDragStepTurn, angle});
    bool lineBreak = element->kind == kTextKind &&
                     element->text.find_first_of("\r\n") != std::string::npos;
    TurnGrabbed(s, angle, !lineBreak);
  }
  if (!IsFullDrag(design)) RecordSingleImage(design, s, FramePart::kFresh);
}

void MirrorDraggedInstance(DrawSink* dc, DesignDatabase& design) {
  DragState& s = GetDragState();
  Element* element = s.DragAnchorElement;
  if (element == nullptr || element->kind != kNestElemKind) return;
  WithdrawDragImage(dc, false);
  MirrorGrabbed(s);
  if (!IsFullDrag(design)) RecordSingleImage(design, s, FramePart::kMirrored);
}

// No step is noted for a resize; the product in s.scale is enough to undo it. The factors are
// inverse to each other: a text height of 4 becomes 5 with page up and 4 again with page down.
void ResizeDraggedSymbol(DrawSink* dc, DesignDatabase& design, const Pixel& /*pixel*/, bool pageUp) {
  DragState& s = GetDragState();
  Element* element = s.DragAnchorElement;
  if (element == nullptr || !IsSymbol(element)) return;
  WithdrawDragImage(dc, false);
  double factor = pageUp ? 1.25 : 0.8;
  s.scale *= factor;
  SymbolSize(element) *= factor;
  GetPlacedExtents(element);
  if (IsFullDrag(design)) {
    RecordFullDragImage(design, false, false);
    PlayAtCurrent(s);
  } else {
    RecordSingleImage(design, s, FramePart::kFresh, 1.0, 0.0, s.scale);
  }
}

// Switches between the plain image and the offset outline. The distance is the container's nest
// offset if asked for, otherwise the clearance; in a single drag a null container also falls back
// to the clearance.
void ToggleDragBoundary(DrawSink* dc, DesignDatabase& design, Element* container,
                        bool useNestOffset) {
  DragState& s = GetDragState();
  Element* element = s.DragAnchorElement;
  if (element == nullptr || IsDimension(element)) return;
  WithdrawDragImage(dc, false);
  FrameServices& services = Frame();
  if (!IsFullDrag(design)) {
    if (s.boundary == nullptr) {
      double distance = useNestOffset && container != nullptr ? container->nest.offset
                                                              : services.settings.clearance;
      s.boundary = HooksOf(design).MakeOffsetPart(design, container, element, distance);
    } else {
      HooksOf(design).FreeOffsetPart(design, container, s.boundary);
      s.boundary = nullptr;
    }
    RecordSingleImage(design, s, FramePart::kFresh);
    return;
  }
  if (s.boundaries.empty()) {
    RecordFullDragImage(design, true, useNestOffset);
  } else {
    FreeDragBoundaries(design, true);
  }
  PlayAtCurrent(s);
}

// Returns true when the character is used up here, even if no drag is running, and false when the
// caller should still handle it, as with digits typed into the value window.
bool DragCharacter(DrawSink* dc, DesignDatabase& design, char character,
                   const std::string& windowText) {
  DragState& s = GetDragState();
  FrameServices& services = Frame();
  char c = UpperAnsiChar(character);
  Element* element = s.DragAnchorElement;
  bool dragging = services.CurrentCommand() == kCommandDrag && element != nullptr;
  bool placedPart =
      dragging && (element->kind == kComponentKind || element->kind == kNestElemKind);
  Pixel cursor = services.CursorPixel();
  Point world = services.CursorWorld();
  bool full = IsFullDrag(design);
  switch (c) {
    case '\t':
    case ' ':
      if (placedPart || (services.CurrentCommand() == kCommandFill && services.CommandStep() != 2)) {
        // Brings the image and currentPixel up to the cursor before the handler withdraws the
        // image and records a new one.
        MoveDragImage(dc, cursor);
        ToggleDragBoundary(dc, design, design.container, c == '\t');
      }
      return true;
    case '\r':
    case '#':
      if (placedPart) {
        s.pitchMode = c == '#' ? 1 : 0;
        services.SetCurrentCommand(kCommandPickPitch);
        services.HideValueWindow();
        // Drops the part where the cursor is and starts the rubber band from the same pixel.
        // Cursor and world point were read once at the top, so both agree. placedPart was also
        // worked out there, before the command changed.
        MoveDragImage(dc, cursor);
        ApplyDrag(dc, design, world.x, world.y, cursor.x, cursor.y, true);
        services.BeginRubberBand(kBandLine, cursor);
      }
      return true;
    case '+':
    case '-':
      // The text is parsed just after new digits were typed, and the step is then kept. Typing 15
      // and pressing + twice turns by 15 degrees each time. A negative entry counts as 0, so the
      // direction comes from the key alone.
      if (s.digitsTyped) {
        double value = StrToDoubleC(windowText.substr(0, 260));
        s.stepValue = value < 0.0 ? 0.0 : value;
        s.digitsTyped = false;
      }
      [[fallthrough]];
    case '*':
    case '/':
      if (!dragging) return true;
      MoveDragImage(dc, cursor);
      TurnDraggedElement(dc, design, c);
      if (full) ApplyDrag(dc, design, world.x, world.y, cursor.x, cursor.y, false);
      design.modified = 1;
      return true;
    case 'K':
    case 'M':
      if (!dragging) return true;
      MoveDragImage(dc, cursor);
      if (c == 'K') {
        StraightenDraggedElement(dc, design);
      } else {
        MirrorDraggedInstance(dc, design);
      }
      if (full) ApplyDrag(dc, design, world.x, world.y, cursor.x, cursor.y, false);
      design.modified = 1;
      return true;
    default:
      if (std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '.') s.digitsTyped = true;
      return false;
  }
}

bool DragKeyDown(DrawSink* dc, DesignDatabase& design, int key, const std::string& windowText) {
  switch (key) {
    case kKeyF5:
      return DragCharacter(dc, design, '/', windowText);
    case kKeyF6:
      return DragCharacter(dc, design, '*', windowText);
    case kKeyF7:
      return DragCharacter(dc, design, '-', windowText);
    case kKeyF8:
      return DragCharacter(dc, design, '+', windowText);
    case kKeyPageUp:
    case kKeyPageDown: {
      FrameServices& services = Frame();
      Pixel cursor = services.CursorPixel();
      ResizeDraggedSymbol(dc, design, cursor, key == kKeyPageUp);
      // The resize changed the grabbed element alone; in a full drag this call scales the rest of
      // the selection by the same factor and records the image again.
      if (IsFullDrag(design)) {
        Point world = services.CursorWorld();
        ApplyDrag(dc, design, world.x, world.y, cursor.x, cursor.y, false);
      }
      return true;
    }
    default:
      return false;
  }
}

// Returns false without starting a drag if nothing was pressed or if the pressed element is not
// selected after the selection has been narrowed. A dimension is dragged alone, so it replaces the
// whole selection.
bool BeginPressDrag(DrawSink* dc, DesignDatabase& design, Element* pressed, const Point& pressPoint,
                    const Pixel& pressPixel, const Pixel& cursor) {
  if (pressed == nullptr) return false;
  if (IsDimension(pressed)) {
    ClearActiveSet(nullptr, design);
    AddToActiveSet(nullptr, design, pressed, false);
  } else {
    DeselectNonTextAfterMove(dc, design);
  }
  if (!IsElementActive(pressed)) return false;
  FrameServices& services = Frame();
  services.SetCurrentCommand(kCommandDrag);
  StartDrag(dc, design, pressed, pressPoint.x, pressPoint.y, pressPixel.x, pressPixel.y, false);
  // The drag starts at the pressed pixel although the mouse has already moved on, so the image is
  // brought to the cursor straight away.
  MoveDragImage(dc, cursor);
  return true;
}

// An unselected element first becomes the selection. Returns the copy being dragged, or null if
// nothing could be copied, in which case no drag starts. CancelDrag puts the copy back at its
// start but does not delete it.
Element* DuplicateAndDrag(DrawSink* dc, DesignDatabase& design, Element* clicked,
                          const Point& clickPoint, const Pixel& clickPixel) {
  if (clicked == nullptr) return nullptr;
  if (!IsElementActive(clicked)) {
    ClearActiveSet(dc, design);
    AddToActiveSet(dc, design, clicked, false);
  }
  DeselectNonText(dc, design);
  if (!IsElementActive(clicked)) return nullptr;
  Element* copy = DuplicateActiveSet(design, dc, clicked);
  if (copy == nullptr) return nullptr;
  FrameServices& services = Frame();
  services.SetCurrentCommand(kCommandDrag);
  StartDrag(dc, design, copy, clickPoint.x, clickPoint.y, clickPixel.x, clickPixel.y, true);
  services.SetModeCursor(kCommandDrag);
  services.CaptureMouse();
  return copy;
}

}  // namespace korv

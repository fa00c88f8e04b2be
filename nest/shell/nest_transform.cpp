/*
 * Turns the open nest on its plate by 90, 180 or 270 degrees and mirrors it left to right. The
 * dialog procedure stores the choice in the running shell, TransformNestCommand reads it back, and
 * TransformNest settles the plate first and then calls RotateNest and MirrorNest. Both walk the
 * nest's element list from the second element on and change positions by kind, recomputing what is
 * derived from them. The order matters: the plate size is swapped before a quarter turn, and the
 * mirror uses the size as it stands after the turn.
 */
#include "nest/shell/nest_transform.h"

#include <cmath>

#include "common/annot/dimensions.h"
#include "common/annot_core/text_frame.h"
#include "common/geom/numeric.h"
#include "common/instances/mirror.h"
#include "common/instances/refresh.h"
#include "common/instances/sequence_services.h"
#include "common/model/containers.h"
#include "common/model/cutting_sequence.h"
#include "common/model/tolerances.h"
#include "common/profile/dialog_place.h"
#include "common/program/program_state.h"
#include "common/resource_ids/command_ids.h"
#include "common/ui/ui_resources.h"
#include "nest/model/nest_model.h"
#include "nest/path/nest_order.h"
#include "nest/shell/document_commands.h"
#include "nest/shell/nest_shell.h"
#include "platform/text/c_locale.h"
#include "platform/win/check_box.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"

namespace korv {

namespace {


struct TransformDialogState {
  DialogPlace place;
  int choice = kTransform0;
};
TransformDialogState& State() { return ProgramMember<TransformDialogState>(); }

// Cosine and sine of a counter-clockwise turn about the origin, with a shift added after it. Apply
// is for points on the plate; Rotate leaves the shift out, for directions and for lead points,
// which turn without it.
struct Turn {
  double c;
  double s;
  Point offset;
  Point Apply(const Point& p) const { return {c * p.x - s * p.y + offset.x, s * p.x + c * p.y + offset.y}; }
  Point Rotate(const Point& p) const { return {c * p.x - s * p.y, s * p.x + c * p.y}; }
};

void RotateLeadPoints(Element* instance, const Turn& t) {
  NestElemData& p = instance->nestElem;
  if ((p.leadIn.type & 0xFF) != 0) {
    p.leadIn.entry = t.Rotate(p.leadIn.entry);
    p.leadIn.pierce = t.Rotate(p.leadIn.pierce);
    p.leadIn.arcCentre = t.Rotate(p.leadIn.arcCentre);
  }
  if (p.leadOut.type != 0 && p.leadOut.type != kLeadOutNone) {
    p.leadOut.end = t.Rotate(p.leadOut.end);
    p.leadOut.arcCentre = t.Rotate(p.leadOut.arcCentre);
    p.leadOut.exit = t.Rotate(p.leadOut.exit);
  }
}

bool HasLineBreak(const Element* text) { return text->text.find_first_of("\r\n") != std::string::npos; }

// Mirrors about the line at x / 2: on a width of 100, 30 becomes 70.
void MirrorX(Point& p, double x) { p.x = x - p.x; }

}  // namespace

// With onPlate set, the turn must be 90, 180 or 270 degrees and the size already that of the
// turned plate. A 100 by 50 plate turned by 90 is 50 by 100 here: the point (10, 20) turns to
// (-20, 10), and the shift of (50, 0) brings it to (30, 10), back on the plate. With onPlate 0 the
// nest turns about the origin, and dimensions stay as they are.
void RotateNest(DesignDatabase& design, Element* header, double a, int onPlate) {
  NestData& n = header->nest;
  Turn t{std::cos(a), std::sin(a), {0, 0}};
  if (onPlate != 0) {
    const double degrees = RadiansToDegrees(a);
    if (std::fabs(degrees - 90) < kAngleTolerance) {
      t.offset = {n.size[0], 0};
    } else if (std::fabs(degrees - 180) < kAngleTolerance) {
      t.offset = {n.size[0], n.size[1]};
    } else {
      t.offset = {0, n.size[1]};
    }
  }
  n.turn += a;
  if (n.first == nullptr) return;
  if (onPlate == 0 && n.first->kind == kPlateKind && n.first->cmp.first != nullptr) {
    RotateProfileGeometry(n.first->cmp.first->cmpElem.target, t.c, t.s);
  }
  for (Element* e = n.first->next; e != nullptr; e = e->next) {
    switch (e->kind) {
      case kNestElemKind: {
        NestElemData& p = e->nestElem;
        p.angle = NormaliseAngle(p.angle + a);
        p.position = t.Rotate(p.position);
        // Refreshed with the new angle and the turned position, before the shift is added; the
        // extents at the end of the case are taken from the final position.
        RefreshInstance(e);
        p.position = {p.position.x + t.offset.x, p.position.y + t.offset.y};
        if (onPlate != 0) {
          RotateLeadPoints(e, t);
          // The segment before this part was already turned on its own visit. Its end is now set
          // to the part's start point, which has to wait until the lead points have turned.
          if (e->prev != nullptr && e->prev->kind == kIcmKind) {
            e->prev->icm.end = Sequence().GetElementStartPoint(e, 0);
            UpdateSegmentNormalForm(e->prev);
          }
        }
        GetPlacedExtents(e);
        break;
      }
      case kTextKind:
        e->textData.position = t.Rotate(e->textData.position);
        // Text with line breaks moves with the nest but keeps its angle.
        if (!HasLineBreak(e)) e->textData.angle = NormaliseAngle(e->textData.angle + a);
        MeasureText(e);
        e->textData.position = {e->textData.position.x + t.offset.x, e->textData.position.y + t.offset.y};
        break;
      case kStopKind:
      case kStartKind:
        e->marker.position = t.Apply(e->marker.position);
        GetPlacedExtents(e);
        break;
      case kDimLineKind:
        if (onPlate == 0) break;
        e->dimLine.firstPoint = t.Apply(e->dimLine.firstPoint);
        e->dimLine.secondPoint = t.Apply(e->dimLine.secondPoint);
        e->dimLine.anchor = t.Apply(e->dimLine.anchor);
        e->dimLine.direction = t.Rotate(e->dimLine.direction);
        RecomputeLineDimension(design, e, e->dimLine.anchor);
        MeasureLineDimension(design, e);
        break;
      case kDimRadiusKind:
      case kDimDiameterKind:
        if (onPlate == 0) break;
        e->dimRadius.centre = t.Apply(e->dimRadius.centre);
        e->dimRadius.anchor = t.Apply(e->dimRadius.anchor);
        e->dimRadius.direction = t.Rotate(e->dimRadius.direction);
        if (e->kind == kDimRadiusKind) {
          RecomputeRadiusDimension(design, e, e->dimRadius.anchor);
          MeasureRadiusDimension(design, e);
        } else {
          RecomputeDiameterDimension(design, e, e->dimRadius.anchor);
          MeasureDiameterDimension(design, e);
        }
        break;
      case kDimAngleKind:
        if (onPlate == 0) break;
        e->dimAngle.anchor = t.Apply(e->dimAngle.anchor);
        e->dimAngle.vertex = t.Apply(e->dimAngle.vertex);
        e->dimAngle.armStart = t.Apply(e->dimAngle.armStart);
        e->dimAngle.armEnd = t.Apply(e->dimAngle.armEnd);
        RecomputeAngleDimension(design, e, e->dimAngle.anchor);
        MeasureAngleDimension(design, e);
        break;
      case kIcmKind:
        e->icm.start = t.Apply(e->icm.start);
        e->icm.end = t.Apply(e->icm.end);
        UpdateSegmentNormalForm(e);
        break;
      default:
        break;
    }
  }
}

// Mirrors about the middle of the plate's current width and leaves y alone. Without an open nest,
// or with an empty element list, it does nothing.
void MirrorNest(DesignDatabase& design) {
  Element* header = CurrentNestHeader(design);
  if (header == nullptr || header->nest.first == nullptr) return;
  const double x = header->nest.size[0];
  for (Element* e = header->nest.first->next; e != nullptr; e = e->next) {
    switch (e->kind) {
      case kNestElemKind:
        MirrorX(e->nestElem.position, x);
        MirrorInstance(e);
        RefreshInstance(e);
        break;
      case kTextKind:
        MirrorX(e->textData.position, x);
        break;
      case kStopKind:
      case kStartKind:
        MirrorX(e->marker.position, x);
        GetPlacedExtents(e);
        break;
      case kDimLineKind: {
        DimLineData& d = e->dimLine;
        MirrorX(d.firstPoint, x);
        MirrorX(d.secondPoint, x);
        MirrorX(d.anchor, x);
        const bool vertical =
            std::fabs(d.direction.x) < kCoincidenceTolerance && std::fabs(d.direction.y - 1) < kCoincidenceTolerance;
        const bool horizontal =
            std::fabs(d.direction.x - 1) < kCoincidenceTolerance && std::fabs(d.direction.y) < kCoincidenceTolerance;
        // A vertical or horizontal direction is kept, since turning (1, 0) into (-1, 0) would give
        // the same line; a slanted (0.6, 0.8) becomes (-0.6, 0.8).
        if (!vertical && !horizontal) d.direction.x = -d.direction.x;
        MeasureLineDimension(design, e);
        break;
      }
      case kDimRadiusKind:
      case kDimDiameterKind:
        MirrorX(e->dimRadius.centre, x);
        MirrorX(e->dimRadius.anchor, x);
        if (e->kind == kDimRadiusKind) {
          RecomputeRadiusDimension(design, e, e->dimRadius.anchor);
        } else {
          RecomputeDiameterDimension(design, e, e->dimRadius.anchor);
        }
        break;
      case kDimAngleKind:
        MirrorX(e->dimAngle.anchor, x);
        MirrorX(e->dimAngle.vertex, x);
        MirrorX(e->dimAngle.armStart, x);
        MirrorX(e->dimAngle.armEnd, x);
        RecomputeAngleDimension(design, e, e->dimAngle.anchor);
        break;
      case kIcmKind:
        MirrorX(e->icm.start, x);
        MirrorX(e->icm.end, x);
        UpdateSegmentNormalForm(e);
        break;
      default:
        break;
    }
  }
}

// OK ends with 1 only when there is something to do: no turn and no mirror give 0, like Cancel.
// Cancel and closing leave the shell's stored choices unchanged.
LRESULT NestTransDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  TransformDialogState& state = State();
  NestShell& shell = NestProgram();
  switch (message) {
    case WM_INITDIALOG:
      state.place.Open(dialog);
      state.choice = kTransform0;
      CheckRadioButton(dialog, kTransform0, kTransform270, kTransform0);
      SetChecked(dialog, kTransformMirror, shell.transformMirror);
      return 1;
    case WM_COMMAND: {
      const int id = static_cast<int>(LOWORD(wParam));
      if (id >= kTransform0 && id <= kTransform270) state.choice = id;
      if (id == IDOK) {
        // The radio buttons need consecutive ids in the order 0, 90, 180, 270: the third one gives
        // 2 * 90 = 180.
        shell.transformAngle = (state.choice - kTransform0) * 90;
        shell.transformMirror = IsChecked(dialog, kTransformMirror);
        state.place.Leave(dialog);
        EndDialog(dialog, shell.transformAngle != 0 || shell.transformMirror ? 1 : 0);
      } else if (id == IDCANCEL) {
        state.place.Leave(dialog);
        EndDialog(dialog, 0);
      }
      return 1;
    }
    case WM_CLOSE:
      state.place.Leave(dialog);
      EndDialog(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

// Returns 0 when no nest is open or the user declines to lose the head spacing, in both cases
// before anything is changed; otherwise 1, even when there was nothing to do.
int TransformNest(HWND window, DesignDatabase& design, int degrees, bool mirror) {
  Element* header = CurrentNestHeader(design);
  if (header == nullptr) return 0;
  bool done = false;
  if (degrees != 0) {
    const bool quarter = degrees == 90 || degrees == 270;
    if (quarter) {
      Element* spacing = nullptr;
      for (Element* e = header->nest.first; e != nullptr; e = e->next) {
        if (e->kind == kHeadSpacingKind) {
          spacing = e;
          break;
        }
      }
      if (spacing != nullptr) {
        const std::string text = FormatC(kHeadSpacingDeletedText, degrees);
        if (MessageBox(window, text.c_str(), kNestTitle, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return 0;
        // The head spacing taken out is deleted.
        ReleaseContainerRecord(design, spacing);
      }
      // Has to precede RotateNest, whose shift uses the new size. The outline is replaced here
      // too, because an on-plate RotateNest leaves it alone.
      std::swap(header->nest.size[0], header->nest.size[1]);
      RemovePlateOutline(design);
      BuildPlateOutline(design);
      MoveArchivedToFront(design);
      SetNestWindowTitle(window, design);
    }
    RotateNest(design, header, DegreesToRadians(degrees), 1);
    done = true;
  }
  // The turn comes first and the mirror uses the resulting width: (30, 10) on a width of 50
  // becomes (20, 10).
  if (mirror) {
    MirrorNest(design);
    done = true;
  }
  if (done) {
    design.modified = 1;
    // Without a window the nest is still changed; only the zoom is skipped.
    if (window != nullptr) SendMessage(window, WM_COMMAND, kCommandZoomAll, 0);
  }
  return 1;
}

void TransformNestCommand(HWND window, DesignDatabase& design) {
  if (DialogBoxFromLibrary(kNestTransformTemplate, window, NestTransDlgProc, 0) != 1) return;
  const NestShell& shell = NestProgram();
  TransformNest(window, design, shell.transformAngle, shell.transformMirror);
}

}  // namespace korv

// The RGTCONE and OBLCONE dialogs.
#include "common/program/program_state.h"
#include "design/shapes/dialogs/shape_dialog_common.h"
#include "design/shapes/dialogs/shape_sketches.h"
#include "design/shapes/layout_helpers.h"
#include "design/shapes/shape_checks.h"
#include "platform/win/gdi.h"

namespace korv {

namespace {

// RGTCONE fields.
constexpr int kTopHigh = 700;
constexpr int kBottomHigh = 701;
constexpr int kTopCut = 702;
constexpr int kBottomCut = 703;
constexpr int kSmall = 704;
constexpr int kLarge = 705;
constexpr int kHeight = 706;
constexpr int kFullBox = 707;
// OBLCONE fields.
constexpr int kObliqueSmall = 600;
constexpr int kObliqueHeight = 601;
constexpr int kObliqueLarge = 602;
constexpr int kObliqueOffset = 605;

ShapeDialogSession<RightConeParameters>& RightSession() {
  return ProgramMember<ShapeDialogSession<RightConeParameters>>();
}
ShapeDialogSession<ObliqueConeParameters>& ObliqueSession() {
  return ProgramMember<ShapeDialogSession<ObliqueConeParameters>>();
}

void NormaliseField(HWND dialog, int id, double& value) {
  NormaliseAngle(value, 0, 360);
  WriteField(dialog, id, value);
}

int RightFocusFor(int code) {
  switch (code) {
    case kErrorTopDiameter:
    case kErrorTopBiggerThanBottom: return kSmall;
    case kErrorBottomDiameter: return kLarge;
    case kErrorThicknessNegative:
    case kErrorThicknessTooBig: return kThicknessField;
    case kErrorCutsIntersect:
    case kErrorTopCut: return kTopCut;
    case kErrorBottomCut: return kBottomCut;
    default: return kHeight;
  }
}

void CheckRight(HWND dialog, bool ok) {
  ShapeLibraryState& s = ShapeState();
  RightConeParameters& p = s.rightCone;
  p.height = ReadField(dialog, kHeight);
  p.smallDiameter = ReadField(dialog, kSmall);
  p.largeDiameter = ReadField(dialog, kLarge);
  p.fullHeight = IsChecked(dialog, kFullBox) ? 1 : 0;
  p.thickness = ReadField(dialog, kThicknessField);
  p.seamAngle = ReadField(dialog, kSeamField);
  p.finishAngle = ReadField(dialog, kFinishField);
  NormaliseField(dialog, kFinishField, p.finishAngle);
  NormaliseField(dialog, kSeamField, p.seamAngle);
  NormaliseField(dialog, kTopHigh, p.topHighAngle);
  NormaliseField(dialog, kBottomHigh, p.bottomHighAngle);
  bool valid = ValidateRightCone(s) == 1;
  RedrawSketches(dialog);
  if (!valid) {
    switch (s.developmentError) {
      case kErrorCutsIntersect: ShowCheckMessage(dialog, kCutsIntersectText); break;
      case kErrorTopCut: ShowCheckMessage(dialog, kTopCutText); break;
      case kErrorBottomCut: ShowCheckMessage(dialog, kBottomCutText); break;
      default: ShowDevelopmentError(dialog);
    }
    FocusField(dialog, RightFocusFor(s.developmentError));
    return;
  }
  if (ok) {
    RightSession().Ok(dialog);
  } else {
    ConfirmCheck(dialog, kRightConeOk, kViewerRightCone);
  }
}

int ObliqueFocusFor(int code) {
  switch (code) {
    case kErrorHeight:
    case 21: return kObliqueHeight;
    case kErrorBottomDiameter: return kObliqueLarge;
    case kErrorThicknessNegative:
    case kErrorThicknessTooBig: return kThicknessField;
    default: return kObliqueSmall;
  }
}

void CheckOblique(HWND dialog, bool ok) {
  ShapeLibraryState& s = ShapeState();
  ObliqueConeParameters& p = s.obliqueCone;
  p.smallDiameter = ReadField(dialog, kObliqueSmall);
  p.height = ReadField(dialog, kObliqueHeight);
  p.largeDiameter = ReadField(dialog, kObliqueLarge);
  p.offset = ReadField(dialog, kObliqueOffset);
  p.thickness = ReadField(dialog, kThicknessField);
  p.seamAngle = ReadField(dialog, kSeamField);
  NormaliseField(dialog, kSeamField, p.seamAngle);
  p.finishAngle = ReadField(dialog, kFinishField);
  NormaliseField(dialog, kFinishField, p.finishAngle);
  bool valid = ValidateObliqueCone(s) == 1;
  RedrawSketches(dialog);
  if (!valid) {
    if (s.developmentError == kErrorBottomDiameter) {
      ShowCheckMessage(dialog, kObliqueConeBaseText);
    } else {
      ShowDevelopmentError(dialog);
    }
    FocusField(dialog, ObliqueFocusFor(s.developmentError));
    return;
  }
  if (ok) {
    ObliqueSession().Ok(dialog);
  } else {
    ConfirmCheck(dialog, kObliqueConeOk, kViewerObliqueCone);
  }
}

}  // namespace

LRESULT RightConeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  ShapeLibraryState& s = ShapeState();
  RightConeParameters& p = s.rightCone;
  switch (message) {
    case WM_INITDIALOG: {
      RightSession().Open(dialog, p);
      RightConeParameters shown = p;
      CheckRadioButton(dialog, kDimensionInside, kDimensionOutside, shown.dimensionSide);
      CheckDlgButton(dialog, kFullBox, shown.fullHeight ? BST_CHECKED : 0);
      WriteField(dialog, kHeight, shown.height);
      WriteField(dialog, kSmall, shown.smallDiameter);
      WriteField(dialog, kLarge, shown.largeDiameter);
      WriteField(dialog, kTopHigh, shown.topHighAngle);
      WriteField(dialog, kBottomHigh, shown.bottomHighAngle);
      WriteField(dialog, kTopCut, shown.topCutAngle);
      WriteField(dialog, kBottomCut, shown.bottomCutAngle);
      WriteField(dialog, kThicknessField, shown.thickness);
      WriteField(dialog, kSeamField, shown.seamAngle);
      WriteField(dialog, kFinishField, shown.finishAngle);
      FocusField(dialog, kHeight);
      PostCommand(dialog, kTopHigh);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(dialog, &paint);
      DrawRightConeSketch(dc, DialogUnitsRect(dialog, 196, 8, 108, 98), p);
      EndPaint(dialog, &paint);
      return 1;
    }
    case WM_COMMAND: {
      int id = static_cast<int>(LOWORD(wParam));
      if (!RightSession().saved) return 0;
      switch (id) {
        case kTopHigh: p.topHighAngle = ReadField(dialog, id); break;
        case kBottomHigh: p.bottomHighAngle = ReadField(dialog, id); break;
        case kTopCut: p.topCutAngle = ReadField(dialog, id); break;
        case kBottomCut: p.bottomCutAngle = ReadField(dialog, id); break;
        case kSmall: p.smallDiameter = ReadField(dialog, id); break;
        case kLarge: p.largeDiameter = ReadField(dialog, id); break;
        case kCheckButton: CheckRight(dialog, false); return 1;
        case IDOK: CheckRight(dialog, true); return 1;
        case IDCANCEL:
          RightSession().Cancel(dialog, p);
          s.rightConeCopy.reset();
          return 1;
        default:
          if (id >= kDimensionInside && id <= kDimensionOutside) p.dimensionSide = id;
          return 1;
      }
      RedrawSketches(dialog);
      return 1;
    }
    case WM_CLOSE:
      RightSession().Cancel(dialog, p);
      s.rightConeCopy.reset();
      return 1;
    default:
      return 0;
  }
}

LRESULT ObliqueConeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  ShapeLibraryState& s = ShapeState();
  ObliqueConeParameters& p = s.obliqueCone;
  switch (message) {
    case WM_INITDIALOG: {
      ObliqueSession().Open(dialog, p);
      ObliqueConeParameters shown = p;
      CheckRadioButton(dialog, kDimensionInside, kDimensionOutside, shown.dimensionSide);
      WriteField(dialog, kObliqueSmall, shown.smallDiameter);
      WriteField(dialog, kObliqueHeight, shown.height);
      WriteField(dialog, kObliqueLarge, shown.largeDiameter);
      WriteField(dialog, kObliqueOffset, shown.offset);
      WriteField(dialog, kThicknessField, shown.thickness);
      WriteField(dialog, kSeamField, shown.seamAngle);
      WriteField(dialog, kFinishField, shown.finishAngle);
      FocusField(dialog, kObliqueSmall);
      PostCommand(dialog, kObliqueSmall);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(dialog, &paint);
      DrawObliqueConeSketch(dc, DialogUnitsRect(dialog, 164, 8, 108, 98), p);
      EndPaint(dialog, &paint);
      return 1;
    }
    case WM_COMMAND: {
      int id = static_cast<int>(LOWORD(wParam));
      if (!ObliqueSession().saved) return 0;
      switch (id) {
        case kObliqueSmall: p.smallDiameter = ReadField(dialog, id); break;
        case kObliqueHeight: p.height = ReadField(dialog, id); break;
        case kObliqueLarge: p.largeDiameter = ReadField(dialog, id); break;
        case kSeamField: p.seamAngle = ReadField(dialog, id); break;
        case kCheckButton: CheckOblique(dialog, false); return 1;
        case IDOK: CheckOblique(dialog, true); return 1;
        case IDCANCEL:
          ObliqueSession().Cancel(dialog, p);
          s.obliqueConeCopy.reset();
          return 1;
        default:
          if (id >= kDimensionInside && id <= kDimensionOutside) {
            p.dimensionSide = id;
            break;
          }
          return 1;
      }
      RedrawSketches(dialog);
      return 1;
    }
    case WM_CLOSE:
      ObliqueSession().Cancel(dialog, p);
      s.obliqueConeCopy.reset();
      return 1;
    default:
      return 0;
  }
}

}  // namespace korv

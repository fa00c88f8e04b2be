// The RGTCYL and OBLCYL dialogs.
#include "common/program/program_state.h"
#include "design/shapes/cylinder_development.h"
#include "design/shapes/dialogs/shape_dialog_common.h"
#include "design/shapes/dialogs/shape_sketches.h"
#include "design/shapes/layout_helpers.h"
#include "design/shapes/shape_checks.h"
#include "platform/win/gdi.h"

namespace korv {

namespace {

// RGTCYL fields.
constexpr int kLength = 420;
constexpr int kDiameter = 421;
constexpr int kAngleA = 450;
constexpr int kAngleA2 = 460;
constexpr int kAngleB = 451;
constexpr int kAngleB2 = 461;
constexpr int kDimC = 452;
constexpr int kDimC2 = 462;
constexpr int kDimD = 453;
constexpr int kDimD2 = 463;
constexpr int kLeftIntersectLabel = 404;
// OBLCYL fields.
constexpr int kXDiameter = 710;
constexpr int kYDiameter = 711;

ShapeDialogSession<RightCylinderParameters>& RightSession() {
  return ProgramMember<ShapeDialogSession<RightCylinderParameters>>();
}
ShapeDialogSession<ObliqueCylinderParameters>& ObliqueSession() {
  return ProgramMember<ShapeDialogSession<ObliqueCylinderParameters>>();
}

// The two preview frames of each template, in dialog units.
RECT SideFrame(HWND dialog, bool right) {
  return right ? DialogUnitsRect(dialog, 332, 8, 108, 68) : DialogUnitsRect(dialog, 272, 8, 108, 68);
}
RECT EndFrame(HWND dialog, bool right) {
  return right ? DialogUnitsRect(dialog, 332, 82, 108, 68) : DialogUnitsRect(dialog, 272, 82, 108, 68);
}

void PaintRight(HWND dialog) {
  const RightCylinderParameters& p = ShapeState().rightCylinder;
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(dialog, &paint);
  DrawCylinderSideSketch(dc, SideFrame(dialog, true), p.angleA, p.angleA2);
  double angles[2] = {p.angleB, p.angleB2};
  DrawCylinderEndSketch(dc, EndFrame(dialog, true), angles, 2);
  EndPaint(dialog, &paint);
}

void PaintOblique(HWND dialog) {
  const ObliqueCylinderParameters& p = ShapeState().obliqueCylinder;
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(dialog, &paint);
  DrawCylinderSideSketch(dc, SideFrame(dialog, false), p.angleA, p.angleA2);
  DrawCylinderEndSketch(dc, EndFrame(dialog, false), &p.seamAngle, 1);
  EndPaint(dialog, &paint);
}

// The contour rule of one end: a plane end measures at 400-402, a
// cylinder end with an offset always at the centre-line intersection.
void ApplyContour(HWND dialog, bool rightEnd, bool cylinder) {
  RightCylinderParameters& p = ShapeState().rightCylinder;
  int base = rightEnd ? kMeasureHighPoint + kRightEndOffset : kMeasureHighPoint;
  int& measuring = rightEnd ? p.rightMeasuringPoint : p.leftMeasuringPoint;
  int cField = rightEnd ? kDimC2 : kDimC;
  int dField = rightEnd ? kDimD2 : kDimD;
  int label = kLeftIntersectLabel + (rightEnd ? kRightEndOffset : 0);
  if (rightEnd) {
    p.rightContour = cylinder ? kRightContourCylinder : kRightContourPlane;
  } else {
    p.leftContour = cylinder ? kLeftContourCylinder : kLeftContourPlane;
  }
  if (!cylinder) {
    if (measuring == base + 3) {
      measuring = base;
      CheckRadioButton(dialog, base, base + 3, base);
    }
    for (int id = base; id <= base + 2; ++id) EnableItem(dialog, id, true);
    for (int id : {base + 3, label, cField, dField}) EnableItem(dialog, id, false);
    return;
  }
  for (int id : {base + 3, label, cField, dField}) EnableItem(dialog, id, true);
  double d = ReadField(dialog, dField);
  (rightEnd ? p.dimD2 : p.dimD) = d;
  if (d == 0) {
    for (int id = base; id <= base + 2; ++id) EnableItem(dialog, id, true);
  } else {
    measuring = base + 3;
    CheckRadioButton(dialog, base, base + 3, base + 3);
    for (int id = base; id <= base + 2; ++id) EnableItem(dialog, id, false);
  }
}

int RightFocusFor(int code) {
  switch (code) {
    case kErrorDiameters: return kDiameter;
    case kErrorLeftConnecting: return kDimC;
    case kErrorRightConnecting: return kDimC2;
    case kErrorThicknessNegative:
    case kErrorThicknessTooBig: return kThicknessField;
    case kErrorLeftAngle: return kAngleA;
    case kErrorRightAngle: return kAngleA2;
    default: return kLength;
  }
}

void NormaliseField(HWND dialog, int id, double& value) {
  NormaliseAngle(value, 0, 360);
  WriteField(dialog, id, value);
}

void CheckRight(HWND dialog, bool ok) {
  ShapeLibraryState& s = ShapeState();
  RightCylinderParameters& p = s.rightCylinder;
  p.length = ReadField(dialog, kLength);
  p.diameter = ReadField(dialog, kDiameter);
  p.thickness = ReadField(dialog, kThicknessField);
  p.finishAngle = ReadField(dialog, kFinishField);
  NormaliseField(dialog, kFinishField, p.finishAngle);
  p.seamAngle = ReadField(dialog, kSeamField);
  NormaliseField(dialog, kSeamField, p.seamAngle);
  NormaliseField(dialog, kAngleB, p.angleB);
  NormaliseField(dialog, kAngleB2, p.angleB2);
  p.dimC = ReadField(dialog, kDimC);
  p.dimD = ReadField(dialog, kDimD);
  p.dimC2 = ReadField(dialog, kDimC2);
  p.dimD2 = ReadField(dialog, kDimD2);
  RightCylinderWork work;
  bool valid = ValidateRightCylinder(s, p, work) == 1;
  RedrawSketches(dialog);
  if (!valid) {
    ShowCylinderError(dialog, s.developmentError);
    FocusField(dialog, RightFocusFor(s.developmentError));
    return;
  }
  if (ok) {
    RightSession().Ok(dialog);
  } else {
    ConfirmCheck(dialog, kRightCylinderOk, kViewerRightCylinder);
  }
}

int ObliqueFocusFor(int code) {
  switch (code) {
    case kErrorThicknessNegative:
    case kErrorThicknessTooBig: return kThicknessField;
    case kErrorXDiameter: return kXDiameter;
    case kErrorYDiameter: return kYDiameter;
    case kErrorLeftAngle: return kAngleA;
    case kErrorRightAngle: return kAngleA2;
    default: return kLength;
  }
}

void CheckOblique(HWND dialog, bool ok) {
  ShapeLibraryState& s = ShapeState();
  ObliqueCylinderParameters& p = s.obliqueCylinder;
  p.length = ReadField(dialog, kLength);
  p.xDiameter = ReadField(dialog, kXDiameter);
  p.yDiameter = ReadField(dialog, kYDiameter);
  p.thickness = ReadField(dialog, kThicknessField);
  p.seamAngle = ReadField(dialog, kSeamField);
  NormaliseField(dialog, kSeamField, p.seamAngle);
  bool valid = ValidateObliqueCylinder(s) == 1;
  RedrawSketches(dialog);
  if (!valid) {
    if (s.developmentError == kErrorLength) {
      ShowCheckMessage(dialog, kObliqueCylinderLengthText);
    } else {
      ShowDevelopmentError(dialog);
    }
    FocusField(dialog, ObliqueFocusFor(s.developmentError));
    return;
  }
  if (ok) {
    ObliqueSession().Ok(dialog);
  } else {
    ConfirmCheck(dialog, kObliqueCylinderOk, kViewerObliqueCylinder);
  }
}

}  // namespace

LRESULT RightCylinderDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  ShapeLibraryState& s = ShapeState();
  RightCylinderParameters& p = s.rightCylinder;
  switch (message) {
    case WM_INITDIALOG: {
      RightSession().Open(dialog, p);
      RightCylinderParameters shown = p;
      CheckRadioButton(dialog, 400, 403, shown.leftMeasuringPoint);
      CheckRadioButton(dialog, 410, 413, shown.rightMeasuringPoint);
      CheckRadioButton(dialog, kLeftContourPlane, kLeftContourCylinder, shown.leftContour);
      CheckRadioButton(dialog, kRightContourPlane, kRightContourCylinder, shown.rightContour);
      CheckRadioButton(dialog, kDimensionInside, kDimensionOutside, shown.dimensionSide);
      WriteField(dialog, kLength, shown.length);
      WriteField(dialog, kDiameter, shown.diameter);
      WriteField(dialog, kThicknessField, shown.thickness);
      WriteField(dialog, kSeamField, shown.seamAngle);
      WriteField(dialog, kFinishField, shown.finishAngle);
      WriteField(dialog, kAngleA, shown.angleA);
      WriteField(dialog, kAngleA2, shown.angleA2);
      WriteField(dialog, kAngleB, shown.angleB);
      WriteField(dialog, kAngleB2, shown.angleB2);
      WriteField(dialog, kDimC, shown.dimC);
      WriteField(dialog, kDimC2, shown.dimC2);
      WriteField(dialog, kDimD, shown.dimD);
      WriteField(dialog, kDimD2, shown.dimD2);
      FocusField(dialog, kLength);
      PostCommand(dialog, p.leftContour);
      PostCommand(dialog, p.rightContour);
      PostCommand(dialog, kAngleB);
      PostCommand(dialog, kAngleA);
      return 0;
    }
    case WM_PAINT:
      PaintRight(dialog);
      return 1;
    case WM_COMMAND: {
      int id = static_cast<int>(LOWORD(wParam));
      if (!RightSession().saved) return 0;  // not yet (or no longer) open
      switch (id) {
        case kLeftContourPlane:
        case kLeftContourCylinder:
          ApplyContour(dialog, false, id == kLeftContourCylinder);
          return 1;
        case kRightContourPlane:
        case kRightContourCylinder:
          ApplyContour(dialog, true, id == kRightContourCylinder);
          return 1;
        case kDimD:
          ApplyContour(dialog, false, p.leftContour == kLeftContourCylinder);
          return 1;
        case kDimD2:
          ApplyContour(dialog, true, p.rightContour == kRightContourCylinder);
          return 1;
        case kAngleA:
          p.angleA = ReadField(dialog, kAngleA);
          RedrawSketches(dialog);
          return 1;
        case kAngleA2:
          p.angleA2 = ReadField(dialog, kAngleA2);
          RedrawSketches(dialog);
          return 1;
        case kAngleB:
          p.angleB = ReadField(dialog, kAngleB);
          RedrawSketches(dialog);
          return 1;
        case kAngleB2:
          p.angleB2 = ReadField(dialog, kAngleB2);
          RedrawSketches(dialog);
          return 1;
        case kCheckButton:
          CheckRight(dialog, false);
          return 1;
        case IDOK:
          CheckRight(dialog, true);
          return 1;
        case IDCANCEL:
          RightSession().Cancel(dialog, p);
          return 1;
        default:
          if (id >= 400 && id <= 403) p.leftMeasuringPoint = id;
          if (id >= 410 && id <= 413) p.rightMeasuringPoint = id;
          if (id >= kDimensionInside && id <= kDimensionOutside) p.dimensionSide = id;
          return 1;
      }
    }
    case WM_CLOSE:
      RightSession().Cancel(dialog, p);
      return 1;
    default:
      return 0;
  }
}

LRESULT ObliqueCylinderDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  ShapeLibraryState& s = ShapeState();
  ObliqueCylinderParameters& p = s.obliqueCylinder;
  switch (message) {
    case WM_INITDIALOG: {
      ObliqueSession().Open(dialog, p);
      ObliqueCylinderParameters shown = p;
      CheckRadioButton(dialog, 400, 402, shown.leftMeasuringPoint);
      CheckRadioButton(dialog, 410, 412, shown.rightMeasuringPoint);
      CheckRadioButton(dialog, kDimensionInside, kDimensionOutside, shown.dimensionSide);
      WriteField(dialog, kLength, shown.length);
      WriteField(dialog, kXDiameter, shown.xDiameter);
      WriteField(dialog, kYDiameter, shown.yDiameter);
      WriteField(dialog, kThicknessField, shown.thickness);
      WriteField(dialog, kSeamField, shown.seamAngle);
      WriteField(dialog, kAngleA, shown.angleA);
      WriteField(dialog, kAngleA2, shown.angleA2);
      FocusField(dialog, kLength);
      PostCommand(dialog, kAngleA);
      PostCommand(dialog, kSeamField);
      return 0;
    }
    case WM_PAINT:
      PaintOblique(dialog);
      return 1;
    case WM_COMMAND: {
      int id = static_cast<int>(LOWORD(wParam));
      if (!ObliqueSession().saved) return 0;
      switch (id) {
        case kSeamField:
          p.seamAngle = ReadField(dialog, kSeamField);
          RedrawSketches(dialog);
          return 1;
        case kAngleA:
          p.angleA = ReadField(dialog, kAngleA);
          RedrawSketches(dialog);
          return 1;
        case kAngleA2:
          p.angleA2 = ReadField(dialog, kAngleA2);
          RedrawSketches(dialog);
          return 1;
        case kCheckButton:
          CheckOblique(dialog, false);
          return 1;
        case IDOK:
          CheckOblique(dialog, true);
          return 1;
        case IDCANCEL:
          ObliqueSession().Cancel(dialog, p);
      s.obliqueCylinderCopy.reset();
          return 1;
        default:
          if (id >= 400 && id <= 402) p.leftMeasuringPoint = id;
          if (id >= 410 && id <= 412) p.rightMeasuringPoint = id;
          if (id >= kDimensionInside && id <= kDimensionOutside) p.dimensionSide = id;
          return 1;
      }
    }
    case WM_CLOSE:
      ObliqueSession().Cancel(dialog, p);
      s.obliqueCylinderCopy.reset();
      return 1;
    default:
      return 0;
  }
}

}  // namespace korv

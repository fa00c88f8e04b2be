// The RGTCYL and OBLCYL dialogs.
#include "design/shapes/cylinder_development.h"
#include "design/shapes/dialogs/shape_dialog_skeleton.h"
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
// The right end's fields are numbered ten above the left end's, as in 450 and 460 for the first
// pair. ApplyContour nevertheless names the C and D fields one by one and does not compute them.
constexpr int kAngleA2 = 460;
constexpr int kAngleB = 451;
constexpr int kAngleB2 = 461;
constexpr int kDimC = 452;
constexpr int kDimC2 = 462;
constexpr int kDimD = 453;
constexpr int kDimD2 = 463;
// Only the left label is named. ApplyContour finds the right one by adding kRightEndOffset, so the
// dialog template has to keep that distance.
constexpr int kLeftIntersectLabel = 404;
// The right end's measuring-point buttons.
constexpr int kRightMeasureHighPoint = kMeasureHighPoint + kRightEndOffset;
// These ids are derived from the left end's, so renumbering the left group moves the right one
// with it, and the template must follow.
constexpr int kRightMeasureMidPoint = kMeasureMidPoint + kRightEndOffset;
constexpr int kRightMeasureCylinderCentre = kMeasureCylinderCentre + kRightEndOffset;
// OBLCYL fields.
constexpr int kXDiameter = 710;
constexpr int kYDiameter = 711;

// The two preview frames of each template, in dialog units.
RECT SideFrame(HWND dialog, bool right) {
  // Here right means the right cylinder's template, not the right end of a cylinder. The two boxes
  // would overlap in one dialog, being 108 units wide and starting only 60 apart.
  return right ? DialogUnitsRect(dialog, 332, 8, 108, 68) : DialogUnitsRect(dialog, 272, 8, 108, 68);
}
RECT EndFrame(HWND dialog, bool right) {
  return right ? DialogUnitsRect(dialog, 332, 82, 108, 68) : DialogUnitsRect(dialog, 272, 82, 108, 68);
}

// The end sketch takes a pointer and a count, so the angles of both ends are gathered into an
// array first. PaintOblique has a single angle to show and passes its address with a count of 1.
void PaintRight(HWND dialog, HDC dc, const RightCylinderParameters& p) {
  DrawCylinderSideSketch(dc, SideFrame(dialog, true), p.angleA, p.angleA2);
  double angles[2] = {p.angleB, p.angleB2};
  DrawCylinderEndSketch(dc, EndFrame(dialog, true), angles, 2);
}

void PaintOblique(HWND dialog, HDC dc, const ObliqueCylinderParameters& p) {
  DrawCylinderSideSketch(dc, SideFrame(dialog, false), p.angleA, p.angleA2);
  DrawCylinderEndSketch(dc, EndFrame(dialog, false), &p.seamAngle, 1);
}

// The contour rule of one end: a plane end measures at its high, low or mid
// point, a cylinder end with an offset always at the centre-line
// intersection.
void ApplyContour(HWND dialog, bool rightEnd, bool cylinder) {
  // One routine serves both ends: the shift turns the left end's button and label ids into the
  // right end's, and the measuring reference writes straight into the matching record member. It
  // stores the contour first, then sets which controls are enabled.
  RightCylinderParameters& p = ShapeState().rightCylinder;
  const int shift = rightEnd ? kRightEndOffset : 0;
  const int high = kMeasureHighPoint + shift;
  const int mid = kMeasureMidPoint + shift;
  const int centre = kMeasureCylinderCentre + shift;
  int& measuring = rightEnd ? p.rightMeasuringPoint : p.leftMeasuringPoint;
  int cField = rightEnd ? kDimC2 : kDimC;
  int dField = rightEnd ? kDimD2 : kDimD;
  int label = kLeftIntersectLabel + shift;
  if (rightEnd) {
    p.rightContour = cylinder ? kRightContourCylinder : kRightContourPlane;
  } else {
    p.leftContour = cylinder ? kLeftContourCylinder : kLeftContourPlane;
  }
  if (!cylinder) {
    // The centre button is about to be disabled, so a plane end that still measures there is moved
    // to the high point, in the record and on screen together. Another choice is left alone.
    if (measuring == centre) {
      measuring = high;
      CheckRadioButton(dialog, high, centre, high);
    }
    // The loop needs the ids from the high to the mid point to be consecutive, with the centre
    // outside that run.
    for (int id = high; id <= mid; ++id) EnableItem(dialog, id, true);
    for (int id : {centre, label, cField, dField}) EnableItem(dialog, id, false);
    return;
  }
  for (int id : {centre, label, cField, dField}) EnableItem(dialog, id, true);
  // The offset is read and stored here because the rule below depends on its current value. The
  // plane branch returns earlier and leaves the stored offset as it was.
  double d = ReadField(dialog, dField);
  (rightEnd ? p.dimD2 : p.dimD) = d;
  // An offset of 0 only gives the other measuring points back and keeps the present choice. Typing
  // 25 selects the centre and disables the rest; clearing the field reads as 0 and enables them
  // again, with the centre still selected.
  if (d == 0) {
    for (int id = high; id <= mid; ++id) EnableItem(dialog, id, true);
  } else {
    measuring = centre;
    CheckRadioButton(dialog, high, centre, centre);
    for (int id = high; id <= mid; ++id) EnableItem(dialog, id, false);
  }
}

// Codes without a case lead to the length. The connecting errors go to the C fields, not to the
// offsets in the D fields.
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

// Stores the normalised angle through the reference and shows the same value in the field, so the
// two agree before validation.
void NormaliseField(HWND dialog, int id, double& value) {
  NormaliseAngle(value, 0, 360);
  WriteField(dialog, id, value);
}

// Brings the record up to date, validates it and then reports, accepts or confirms. The A and B
// angles of both ends are not read here; they come from the record as the field table has kept it.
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
  // Both B angles are normalised as already stored, and the result is written back to their
  // fields.
  NormaliseField(dialog, kAngleB, p.angleB);
  NormaliseField(dialog, kAngleB2, p.angleB2);
  p.dimC = ReadField(dialog, kDimC);
  p.dimD = ReadField(dialog, kDimD);
  p.dimC2 = ReadField(dialog, kDimC2);
  p.dimD2 = ReadField(dialog, kDimD2);
  // The validation needs a work record to fill, but the dialog uses only the verdict and
  // developmentError, so this one is dropped on return.
  RightCylinderWork work;
  bool valid = ValidateRightCylinder(s, p, work) == 1;
  RedrawSketches(dialog);
  if (!valid) {
    ShowCylinderError(dialog, s.developmentError);
    FocusField(dialog, RightFocusFor(s.developmentError));
    return;
  }
  if (ok) {
    ShapeSession<RightCylinderParameters>().Ok(dialog);
  } else {
    ConfirmCheck(dialog, kRightCylinderOk, kViewerRightCylinder);
  }
}

// A general length error and any code without a case end at the length field, while each diameter
// has its own target.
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

// Reads the length, diameters, thickness and seam. The end angles A and A2 are taken from the
// record, which their entries in kObliqueFields must have kept current.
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
    // Only the length error has a special text for this shape.
    if (s.developmentError == kErrorLength) {
      ShowCheckMessage(dialog, kObliqueCylinderLengthText);
    } else {
      ShowDevelopmentError(dialog);
    }
    FocusField(dialog, ObliqueFocusFor(s.developmentError));
    return;
  }
  if (ok) {
    ShapeSession<ObliqueCylinderParameters>().Ok(dialog);
  } else {
    ConfirmCheck(dialog, kObliqueCylinderOk, kViewerObliqueCylinder);
  }
}

using Right = RightCylinderParameters;
using Oblique = ObliqueCylinderParameters;

// The contour buttons and the offset fields follow the contour rule.
bool RightCommand(HWND dialog, int id, Right& p) {
  // Returns true for the commands it has dealt with and false for those left to the skeleton. Each
  // pair of contour buttons shares one call, with the id comparison telling plane from cylinder.
  switch (id) {
    case kLeftContourPlane:
    case kLeftContourCylinder: ApplyContour(dialog, false, id == kLeftContourCylinder); return true;
    case kRightContourPlane:
    case kRightContourCylinder: ApplyContour(dialog, true, id == kRightContourCylinder); return true;
    // A command from an offset field applies the contour already chosen once more, because going
    // to or from an offset of 0 changes which measuring points are allowed.
    case kDimD: ApplyContour(dialog, false, p.leftContour == kLeftContourCylinder); return true;
    case kDimD2: ApplyContour(dialog, true, p.rightContour == kRightContourCylinder); return true;
    default: return false;
  }
}

// The members hold button ids, not indexes: ApplyContour compares and assigns them as ids, and the
// opening step posts the stored contours as commands.
constexpr ShapeRadioGroup<Right> kRightRadios[] = {
    {kMeasureHighPoint, kMeasureCylinderCentre, &Right::leftMeasuringPoint},
    {kRightMeasureHighPoint, kRightMeasureCylinderCentre, &Right::rightMeasuringPoint},
    {kLeftContourPlane, kLeftContourCylinder, &Right::leftContour},
    {kRightContourPlane, kRightContourCylinder, &Right::rightContour},
    {kDimensionInside, kDimensionOutside, &Right::dimensionSide},
};
// The offset fields have no change setting because RightCommand handles their commands and
// ApplyContour stores the value for a cylinder end. CheckRight reads them again in either case.
constexpr ShapeField<Right> kRightFields[] = {
    {.id = kLength, .value = &Right::length},
    {.id = kDiameter, .value = &Right::diameter},
    {.id = kThicknessField, .value = &Right::thickness},
    {.id = kSeamField, .value = &Right::seamAngle},
    {.id = kFinishField, .value = &Right::finishAngle},
    {.id = kAngleA, .value = &Right::angleA, .change = FieldChange::kReadAndRedraw},
    {.id = kAngleA2, .value = &Right::angleA2, .change = FieldChange::kReadAndRedraw},
    {.id = kAngleB, .value = &Right::angleB, .change = FieldChange::kReadAndRedraw},
    {.id = kAngleB2, .value = &Right::angleB2, .change = FieldChange::kReadAndRedraw},
    {.id = kDimC, .value = &Right::dimC},
    {.id = kDimC2, .value = &Right::dimC2},
    {.id = kDimD, .value = &Right::dimD},
    {.id = kDimD2, .value = &Right::dimD2},
};

constexpr ShapeDialogTable<Right> kRightCylinder{
    .record = []() -> Right& { return ShapeState().rightCylinder; },
    .radios = kRightRadios,
    .fields = kRightFields,
    .focus = kLength,
    .opened =
        [](HWND dialog, const Right& p) {
          // Posting the stored contours sends them through RightCommand as clicks would, so
          // ApplyContour sets the enabled controls to match the record. Being queued, the commands
          // are handled after this function has returned.
          PostCommand(dialog, p.leftContour);
          PostCommand(dialog, p.rightContour);
          PostCommand(dialog, kAngleB);
          PostCommand(dialog, kAngleA);
        },
    .paint = PaintRight,
    .command = RightCommand,
    .check = CheckRight,
};

// The oblique cylinder measures at the high, low or mid point only.
constexpr ShapeRadioGroup<Oblique> kObliqueRadios[] = {
    {kMeasureHighPoint, kMeasureMidPoint, &Oblique::leftMeasuringPoint},
    {kRightMeasureHighPoint, kRightMeasureMidPoint, &Oblique::rightMeasuringPoint},
    {kDimensionInside, kDimensionOutside, &Oblique::dimensionSide},
};
// The end angles and the seam are what PaintOblique draws, so only they ask for a redraw. Length,
// diameters and thickness do not appear in either sketch.
constexpr ShapeField<Oblique> kObliqueFields[] = {
    {.id = kLength, .value = &Oblique::length},
    {.id = kXDiameter, .value = &Oblique::xDiameter},
    {.id = kYDiameter, .value = &Oblique::yDiameter},
    {.id = kThicknessField, .value = &Oblique::thickness},
    {.id = kSeamField, .value = &Oblique::seamAngle, .change = FieldChange::kReadAndRedraw},
    {.id = kAngleA, .value = &Oblique::angleA, .change = FieldChange::kReadAndRedraw},
    {.id = kAngleA2, .value = &Oblique::angleA2, .change = FieldChange::kReadAndRedraw},
};

// Needs no command function: with no cylinder contour and no centre point, no control here depends
// on another's value.
constexpr ShapeDialogTable<Oblique> kObliqueCylinder{
    .record = []() -> Oblique& { return ShapeState().obliqueCylinder; },
    .workCopy = [] { return &ShapeState().obliqueCylinderCopy; },
    .radios = kObliqueRadios,
    .fields = kObliqueFields,
    .focus = kLength,
    .opened =
        [](HWND dialog, const Oblique&) {
          // Queues commands for one angle and for the seam, the inputs of the side sketch and the
          // end sketch.
          PostCommand(dialog, kAngleA);
          PostCommand(dialog, kSeamField);
        },
    .paint = PaintOblique,
    .check = CheckOblique,
};

}  // namespace

LRESULT RightCylinderDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return RunShapeDialog(kRightCylinder, dialog, message, wParam);
}

LRESULT ObliqueCylinderDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return RunShapeDialog(kObliqueCylinder, dialog, message, wParam);
}

}  // namespace korv

// The RGTCONE and OBLCONE dialogs.
#include "design/shapes/dialogs/shape_dialog_skeleton.h"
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

// Takes the value by reference into the shared record, so the normalised angle is kept there as
// well as shown in the field. The caller must have put the typed number in the record first,
// because nothing is read here.
void NormaliseField(HWND dialog, int id, double& value) {
  NormaliseAngle(value, 0, 360);
  WriteField(dialog, id, value);
}

// Picks the field the user has to correct for a check code. A top larger than the bottom is put
// down to the small diameter, crossing cuts to the top cut, and a code without a case of its own
// to the height.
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

// Copies the fields into the shared record, validates it, and then either reports the error or
// goes on. The high and cut angles are the exception: they are taken as the record already holds
// them, so a change to how those fields are stored affects this check too.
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
  // The two high angles are normalised from the record without a ReadField, unlike the finish and
  // seam angles above.
  NormaliseField(dialog, kTopHigh, p.topHighAngle);
  NormaliseField(dialog, kBottomHigh, p.bottomHighAngle);
  // The check works on the whole library state and leaves its reason in developmentError, which
  // the message and the focus below both depend on.
  bool valid = ValidateRightCone(s) == 1;
  // Redrawn before the result is looked at, so the sketches are refreshed for a rejected record as
  // well as for an accepted one.
  RedrawSketches(dialog);
  if (!valid) {
    switch (s.developmentError) {
      case kErrorCutsIntersect: ShowCheckMessage(dialog, kCutsIntersectText); break;
      case kErrorTopCut: ShowCheckMessage(dialog, kTopCutText); break;
      case kErrorBottomCut: ShowCheckMessage(dialog, kBottomCutText); break;
      case kErrorTopBiggerThanBottom:
        // Equal diameters are not a top too big but another shape.
        if (RightConeDiametersEqual(p)) {
          ShowCheckMessage(dialog, kEqualConeDiametersText);
          break;
        }
        // Reached only when the diameters differ. A top of 300 on a bottom of 200 gets the general
        // message, while 200 on 200 has already left the switch with its own text.
        [[fallthrough]];
      default: ShowDevelopmentError(dialog);
    }
    FocusField(dialog, RightFocusFor(s.developmentError));
    return;
  }
  // A passed check ends in one of two ways: OK hands the dialog to the session of this record
  // type, while the check button only confirms the result and names the viewer for this shape.
  if (ok) {
    ShapeSession<RightConeParameters>().Ok(dialog);
  } else {
    ConfirmCheck(dialog, kRightConeOk, kViewerRightCone);
  }
}

// Here the default is the small diameter, where the right cone falls back to the height. Codes
// kErrorHeight and 21 share the height field.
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

// Follows the same path as CheckRight, but reads every field in kObliqueFields again, so the
// validated record does not depend on earlier change handling.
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
    // The base diameter error has a text of its own for this shape; the other codes go through the
    // general message.
    if (s.developmentError == kErrorBottomDiameter) {
      ShowCheckMessage(dialog, kObliqueConeBaseText);
    } else {
      ShowDevelopmentError(dialog);
    }
    FocusField(dialog, ObliqueFocusFor(s.developmentError));
    return;
  }
  if (ok) {
    ShapeSession<ObliqueConeParameters>().Ok(dialog);
  } else {
    ConfirmCheck(dialog, kObliqueConeOk, kViewerObliqueCone);
  }
}

using Right = RightConeParameters;
using Oblique = ObliqueConeParameters;

// A radio group is given as its first button, its last button and the record member that holds the
// choice.
constexpr ShapeRadioGroup<Right> kRightRadios[] = {{kDimensionInside, kDimensionOutside, &Right::dimensionSide}};
constexpr ShapeCheckBox<Right> kRightBoxes[] = {{kFullBox, &Right::fullHeight}};
// The high and cut angles need their change setting for more than the sketch: CheckRight never
// reads those four fields, so this table is what brings their typed values into the record.
// Height, thickness, seam and finish have no such setting and are read at the check.
constexpr ShapeField<Right> kRightFields[] = {
    {.id = kHeight, .value = &Right::height},
    {.id = kSmall, .value = &Right::smallDiameter, .change = FieldChange::kReadAndRedraw},
    {.id = kLarge, .value = &Right::largeDiameter, .change = FieldChange::kReadAndRedraw},
    {.id = kTopHigh, .value = &Right::topHighAngle, .change = FieldChange::kReadAndRedraw},
    {.id = kBottomHigh, .value = &Right::bottomHighAngle, .change = FieldChange::kReadAndRedraw},
    {.id = kTopCut, .value = &Right::topCutAngle, .change = FieldChange::kReadAndRedraw},
    {.id = kBottomCut, .value = &Right::bottomCutAngle, .change = FieldChange::kReadAndRedraw},
    {.id = kThicknessField, .value = &Right::thickness},
    {.id = kSeamField, .value = &Right::seamAngle},
    {.id = kFinishField, .value = &Right::finishAngle},
};

// The table is constant, yet the record lives in the library state, so it is reached through
// functions that look it up when called. Designated initialisers must stay in the order in which
// the table type declares its members.
constexpr ShapeDialogTable<Right> kRightCone{
    .record = [] () -> Right& { return ShapeState().rightCone; },
    .workCopy = [] { return &ShapeState().rightConeCopy; },
    .radios = kRightRadios,
    .boxes = kRightBoxes,
    .fields = kRightFields,
    .focus = kHeight,
    .opened = [](HWND dialog, const Right&) { PostCommand(dialog, kTopHigh); },
    .paint = [](HWND dialog, HDC dc, const Right& p) {
      // The frame is given in dialog units and converted for this dialog, so it scales with the
      // dialog font like the controls around it.
      DrawRightConeSketch(dc, DialogUnitsRect(dialog, 196, 8, 108, 98), p);
    },
    .check = CheckRight,
};

constexpr ShapeRadioGroup<Oblique> kObliqueRadios[] = {
    {kDimensionInside, kDimensionOutside, &Oblique::dimensionSide, true}};
// The two diameters and the height redraw the sketch when they change. Offset, thickness and
// finish angle do not, and reach the record at the latest in CheckOblique.
constexpr ShapeField<Oblique> kObliqueFields[] = {
    {.id = kObliqueSmall, .value = &Oblique::smallDiameter, .change = FieldChange::kReadAndRedraw},
    {.id = kObliqueHeight, .value = &Oblique::height, .change = FieldChange::kReadAndRedraw},
    {.id = kObliqueLarge, .value = &Oblique::largeDiameter, .change = FieldChange::kReadAndRedraw},
    {.id = kObliqueOffset, .value = &Oblique::offset},
    {.id = kThicknessField, .value = &Oblique::thickness},
    {.id = kSeamField, .value = &Oblique::seamAngle, .change = FieldChange::kReadAndRedraw},
    {.id = kFinishField, .value = &Oblique::finishAngle},
};

// Has no check boxes, so that member is left at its default. The opening command goes to the same
// field that takes the focus.
constexpr ShapeDialogTable<Oblique> kObliqueCone{
    .record = [] () -> Oblique& { return ShapeState().obliqueCone; },
    .workCopy = [] { return &ShapeState().obliqueConeCopy; },
    .radios = kObliqueRadios,
    .fields = kObliqueFields,
    .focus = kObliqueSmall,
    .opened = [](HWND dialog, const Oblique&) { PostCommand(dialog, kObliqueSmall); },
    .paint = [](HWND dialog, HDC dc, const Oblique& p) {
      DrawObliqueConeSketch(dc, DialogUnitsRect(dialog, 164, 8, 108, 98), p);
    },
    .check = CheckOblique,
};

}  // namespace

// The dialog's behaviour comes from its table; the shared skeleton runs the messages and has no
// use for the last parameter.
LRESULT RightConeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return RunShapeDialog(kRightCone, dialog, message, wParam);
}

LRESULT ObliqueConeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return RunShapeDialog(kObliqueCone, dialog, message, wParam);
}

}  // namespace korv

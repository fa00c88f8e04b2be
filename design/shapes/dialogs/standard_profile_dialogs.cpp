/*
 * Edits the record in ShapeState().standard through five dialogs. Each procedure fills its fields
 * from that record on WM_INITDIALOG, then on IDOK reads them back and checks them. A refused value
 * keeps the dialog open with its field selected; success ends it with 1 and cancelling with 0. The
 * procedures differ in when they store: rectangle and slot before the check, segment after it,
 * cone and ellipse value by value.
 */
#include "design/shapes/dialogs/standard_profile_dialogs.h"

#include <cmath>

#include "common/frame/window/frame_state.h"
#include "common/frame/window/status_window.h"
#include "common/model/tolerances.h"
#include "design/shapes/dialogs/dialog_fields.h"
#include "design/shapes/shape_parameters.h"
#include "design/shapes/standard_profiles.h"
#include "platform/win/check_box.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"
#include "platform/win/center_window.h"

namespace korv {

namespace {

// The templates share these ids, so a name's meaning depends on the dialog: kSecond is the height
// of a rectangle or cone, the width of a slot, the inner diameter of a segment and the secondary
// size of an ellipse.
constexpr int kFirst = kStandardFirstField;
constexpr int kSecond = kStandardSecondField;
constexpr int kCorner = kStandardCornerField;
constexpr int kAngle = kStandardAngleField;
constexpr int kLeftDatum = kStandardLeftDatum;
constexpr int kRadiusEnds = kStandardRadiusEndsBox;
constexpr int kCentreDatum = kStandardCentreDatum;
constexpr int kConeSmall = kStandardConeSmallField;
constexpr int kConeLarge = kStandardConeLargeField;
constexpr int kConePieces = kStandardConePiecesField;

// Callers return 0 from WM_INITDIALOG after this, which tells the dialog manager that the focus is
// already placed; returning 1 would make it set its own default focus.
void Open(HWND dialog, int firstField) {
  CenterWindow(dialog, 0);
  FocusField(dialog, firstField);
}

// A failed check: the message, the field selected, the dialog kept open.
bool Refused(HWND dialog, const StandardCheck& check) {
  // An empty message is the pass result, so a default StandardCheck{} lets the caller go on.
  if (check.message.empty()) return false;
  WarningBox(check.message.c_str());
  FocusField(dialog, check.field);
  return true;
}

// Cancel and the close box end with 0.
bool HandleCancel(HWND dialog, UINT message, int id) {
  // The id means a control only in WM_COMMAND, so the two are tested together. Escape arrives here
  // as well, since the dialog manager turns it into IDCANCEL.
  if (message == WM_CLOSE || (message == WM_COMMAND && id == IDCANCEL)) {
    EndDialog(dialog, 0);
    return true;
  }
  return false;
}

}  // namespace

// The four values reach the shared record before the check, so after a refusal it holds what was
// typed. The datum choice waits until the check has passed.
LRESULT RectangleProfileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  StandardProfileParameters& s = ShapeState().standard;
  int id = static_cast<int>(LOWORD(wParam));
  if (HandleCancel(dialog, message, id)) return 1;
  if (message == WM_INITDIALOG) {
    WriteField(dialog, kFirst, s.rectLength);
    WriteField(dialog, kSecond, s.rectHeight);
    WriteField(dialog, kCorner, s.rectCornerRadius);
    WriteField(dialog, kAngle, s.rectAngle);
    // CheckRadioButton clears the buttons with ids from the second argument to the third, then
    // sets the last one, so the two datum ids have to bound their group.
    CheckRadioButton(dialog, kLeftDatum, kCentreDatum, RectangleCentreDatum() ? kCentreDatum : kLeftDatum);
    Open(dialog, kFirst);
    return 0;
  }
  if (message == WM_COMMAND && id == IDOK) {
    s.rectLength = ReadField(dialog, kFirst);
    s.rectHeight = ReadField(dialog, kSecond);
    s.rectCornerRadius = ReadField(dialog, kCorner);
    s.rectAngle = ReadField(dialog, kAngle);
    if (Refused(dialog, CheckRectangleValues(s.rectLength, s.rectHeight, s.rectCornerRadius))) return 1;
    SetRectangleCentreDatum(IsChecked(dialog, kCentreDatum));
    EndDialog(dialog, 1);
    return 1;
  }
  // Other commands count as handled, while 0 for the remaining messages leaves them to the dialog
  // manager.
  return message == WM_COMMAND ? 1 : 0;
}

LRESULT SlotProfileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  StandardProfileParameters& s = ShapeState().standard;
  int id = static_cast<int>(LOWORD(wParam));
  if (HandleCancel(dialog, message, id)) return 1;
  if (message == WM_INITDIALOG) {
    WriteField(dialog, kFirst, s.slotDistance);
    WriteField(dialog, kSecond, s.slotWidth);
    WriteField(dialog, kAngle, s.slotAngle);
    CheckRadioButton(dialog, kLeftDatum, kCentreDatum, SlotCentreDatum() ? kCentreDatum : kLeftDatum);
    Open(dialog, kFirst);
    return 0;
  }
  if (message == WM_COMMAND && id == IDOK) {
    s.slotDistance = ReadField(dialog, kFirst);
    s.slotWidth = ReadField(dialog, kSecond);
    s.slotAngle = ReadField(dialog, kAngle);
    if (Refused(dialog, CheckSlotValues(s.slotDistance, s.slotWidth))) return 1;
    SetSlotCentreDatum(IsChecked(dialog, kCentreDatum));
    EndDialog(dialog, 1);
    return 1;
  }
  return message == WM_COMMAND ? 1 : 0;
}

LRESULT SegmentProfileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  StandardProfileParameters& s = ShapeState().standard;
  int id = static_cast<int>(LOWORD(wParam));
  if (HandleCancel(dialog, message, id)) return 1;
  if (message == WM_INITDIALOG) {
    // The record holds radii but the fields show diameters: a stored 50 appears as 100, is checked
    // as 100 and goes back as 50.
    WriteField(dialog, kFirst, 2 * s.segmentOuterRadius);
    WriteField(dialog, kSecond, 2 * s.segmentInnerRadius);
    WriteField(dialog, kAngle, s.segmentAngle);
    SetChecked(dialog, kRadiusEnds, s.segmentRadiusEnds);
    Open(dialog, kFirst);
    return 0;
  }
  if (message == WM_COMMAND && id == IDOK) {
    // Locals hold the entries until the check has passed, so a refusal leaves the record as it
    // was.
    double outer = ReadField(dialog, kFirst);
    double inner = ReadField(dialog, kSecond);
    double angle = ReadField(dialog, kAngle);
    bool ends = IsChecked(dialog, kRadiusEnds);
    if (Refused(dialog, CheckSegmentValues(outer, inner, angle, ends))) return 1;
    s.segmentOuterRadius = outer / 2;
    s.segmentInnerRadius = inner / 2;
    s.segmentAngle = angle;
    s.segmentRadiusEnds = ends ? 1 : 0;
    EndDialog(dialog, 1);
    return 1;
  }
  return message == WM_COMMAND ? 1 : 0;
}

LRESULT ConeProfileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  StandardProfileParameters& s = ShapeState().standard;
  int id = static_cast<int>(LOWORD(wParam));
  if (HandleCancel(dialog, message, id)) return 1;
  if (message == WM_INITDIALOG) {
    WriteField(dialog, kConeSmall, s.coneSmallDiameter);
    WriteField(dialog, kConeLarge, s.coneLargeDiameter);
    WriteField(dialog, kSecond, s.coneHeight);
    WriteIntField(dialog, kConePieces, s.conePieces);
    Open(dialog, kConeSmall);
    return 0;
  }
  if (message == WM_COMMAND && id == IDOK) {
    // Each value is kept once it has passed its own test.
    double small = ReadField(dialog, kConeSmall);
    // The arguments not read yet get plain fillers so that the test bears on the small diameter:
    // an entry of 40 is checked as 40, 41, 1, 1. Later calls replace the fillers one by one, and a
    // refused height leaves both new diameters stored.
    if (Refused(dialog, CheckConeValues(small, small + 1, 1, 1))) return 1;
    s.coneSmallDiameter = small;
    double large = ReadField(dialog, kConeLarge);
    if (Refused(dialog, CheckConeValues(small, large, 1, 1))) return 1;
    s.coneLargeDiameter = large;
    double height = ReadField(dialog, kSecond);
    if (Refused(dialog, CheckConeValues(small, large, height, 1))) return 1;
    s.coneHeight = height;
    int pieces = ReadIntField(dialog, kConePieces);
    if (Refused(dialog, CheckConeValues(small, large, height, pieces))) return 1;
    s.conePieces = pieces;
    EndDialog(dialog, 1);
    return 1;
  }
  return message == WM_COMMAND ? 1 : 0;
}

LRESULT EllipseProfileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  StandardProfileParameters& s = ShapeState().standard;
  int id = static_cast<int>(LOWORD(wParam));
  if (HandleCancel(dialog, message, id)) return 1;
  if (message == WM_INITDIALOG) {
    WriteField(dialog, kFirst, s.ellipsePrimary);
    WriteField(dialog, kSecond, s.ellipseSecondary);
    WriteField(dialog, kAngle, s.ellipseAngle);
    Open(dialog, kFirst);
    return 0;
  }
  if (message == WM_COMMAND && id == IDOK) {
    double primary = ReadField(dialog, kFirst);
    if (Refused(dialog, primary <= 0 ? StandardCheck{kPrimaryMessage, kFirst} : StandardCheck{})) return 1;
    s.ellipsePrimary = primary;
    double secondary = ReadField(dialog, kSecond);
    if (Refused(dialog, secondary <= 0 ? StandardCheck{kSecondaryMessage, kSecond} : StandardCheck{})) return 1;
    // Nearly equal sizes are put to the user as a circle. By now the new primary size is stored,
    // while the secondary size and angle keep their former values under either answer; No returns
    // to the primary field.
    if (std::fabs(primary - secondary) <= kCoincidenceTolerance) {
      int answer = MessageBox(Interaction().mainWindow, kCircleQuestion, Interaction().programTitle.c_str(),
                              MB_YESNO | MB_ICONQUESTION);
      if (answer == IDYES) {
        EndDialog(dialog, -1);
      } else {
        FocusField(dialog, kFirst);
      }
      return 1;
    }
    s.ellipseSecondary = secondary;
    s.ellipseAngle = ReadField(dialog, kAngle);
    EndDialog(dialog, 1);
    return 1;
  }
  return message == WM_COMMAND ? 1 : 0;
}

}  // namespace korv

// The LOBSTERBACK dialog.
#include <cmath>

#include "design/shapes/dialogs/shape_dialog_skeleton.h"
#include "design/shapes/dialogs/shape_sketches.h"
#include "design/shapes/shape_checks.h"
#include "platform/win/gdi.h"

namespace korv {

namespace {

constexpr int kDiameter = 630;
constexpr int kPieces = 631;
constexpr int kRadius = 640;
constexpr int kAngle = 660;
// The viewer shows bends of up to ten pieces.
constexpr int kViewerPieceLimit = 11;

// N as the method allows it: at least 1 (3 for the right-cylinder method),
// at most 100, whole.
int ClampPieces(double typed, int method) {
  // Limits the number before the cast, so the conversion to int stays in range. With the
  // right-cylinder method 2.9 becomes 3, 7.8 becomes 7 and 150 becomes 100. The negated comparison
  // also sends a NaN to the lower limit.
  int low = method == kLobsterRightMethod ? 3 : 1;
  if (!(typed >= low)) typed = low;
  if (typed > 100) typed = 100;
  return static_cast<int>(std::trunc(typed));
}

// Stores the limited count but leaves the typed text alone, so an unfinished entry is not
// overwritten. Check later shows the stored count.
void ApplyPieces(HWND dialog) {
  LobsterBackParameters& p = ShapeState().lobsterBack;
  p.pieces = ClampPieces(ReadField(dialog, kPieces), p.method);
  EnableItem(dialog, kSeamAlternate, p.pieces > 1);
  // A single piece cannot alternate its seam, so a stored choice of the button just disabled is
  // moved to the inside seam, in the record and on screen.
  if (p.pieces <= 1 && p.seamOption == kSeamAlternate) {
    p.seamOption = kSeamInside;
    CheckRadioButton(dialog, kSeamInside, kSeamAlternate, kSeamInside);
  }
  RedrawSketches(dialog);
}

// Codes without a case, kErrorLobsterParameters among them, lead to the diameter.
int FocusFor(int code) {
  switch (code) {
    case kErrorThicknessNegative:
    case kErrorThicknessTooBig: return kThicknessField;
    case kErrorLobsterAngle: return kAngle;
    case kErrorLobsterRadius: return kRadius;
    case kErrorLobsterPieces:
    case kErrorLobsterRightPieces: return kPieces;
    default: return kDiameter;
  }
}

// A null result tells Check to use the general message.
const char* OwnText(int code) {
  switch (code) {
    case kErrorLobsterAngle: return kLobsterAngleText;
    case kErrorLobsterRadius: return kLobsterRadiusText;
    case kErrorLobsterParameters: return kLobsterParametersText;
    case kErrorLobsterPieces: return kLobsterPiecesText;
    case kErrorLobsterRightPieces: return kLobsterRightPiecesText;
    default: return nullptr;
  }
}

// Validates the record and reports, accepts or confirms. The piece count runs the other way from
// the other fields: the record is the source and the field is overwritten, so a typed 150 turns
// into the stored 100.
void Check(HWND dialog, bool ok) {
  ShapeLibraryState& s = ShapeState();
  LobsterBackParameters& p = s.lobsterBack;
  WriteIntField(dialog, kPieces, p.pieces);
  p.diameter = ReadField(dialog, kDiameter);
  p.bendRadius = ReadField(dialog, kRadius);
  p.bendAngle = ReadField(dialog, kAngle);
  p.thickness = ReadField(dialog, kThicknessField);
  // Brings the bend angle into 0 to 360 by dropping the sign and capping, not by wrapping round:
  // -90 becomes 90, and both 400 and -400 become 360. The field is rewritten only when the value
  // changed.
  if (p.bendAngle < 0 || p.bendAngle > 360) {
    p.bendAngle = std::fabs(p.bendAngle) > 360 ? 360 : std::fabs(p.bendAngle);
    WriteField(dialog, kAngle, p.bendAngle);
  }
  bool valid = ValidateLobsterBack(s) == 1;
  RedrawSketches(dialog);
  if (!valid) {
    if (const char* text = OwnText(s.developmentError)) {
      ShowCheckMessage(dialog, text);
    } else {
      ShowDevelopmentError(dialog);
    }
    FocusField(dialog, FocusFor(s.developmentError));
    return;
  }
  if (ok) {
    ShapeSession<LobsterBackParameters>().Ok(dialog);
  } else {
    // The last argument is true up to ten pieces and false from eleven on.
    ConfirmCheck(dialog, kLobsterBackOk, kViewerLobsterBack, p.pieces < kViewerPieceLimit);
  }
}

using Lobster = LobsterBackParameters;

// The method decides the least N; N decides whether the seams may alternate.
bool LobsterCommand(HWND dialog, int id, Lobster& p) {
  // The method is stored as the id of its button. It must be set before the piece field is
  // written, because ApplyPieces takes its lower limit from the stored method.
  switch (id) {
    case kLobsterObliqueMethod:
    case kLobsterRightMethod:
      p.method = id;
      if (id == kLobsterRightMethod && p.pieces < 3) {
        p.pieces = 3;
        WriteIntField(dialog, kPieces, 3);  // its change redraws
      } else {
        RedrawSketches(dialog);
      }
      return true;
    case kPieces:
      ApplyPieces(dialog);
      return true;
    default:
      return false;
  }
}

constexpr ShapeRadioGroup<Lobster> kRadios[] = {
    {kLobsterObliqueMethod, kLobsterRightMethod, &Lobster::method},
    {kSeamInside, kSeamAlternate, &Lobster::seamOption},
    {kDimensionInside, kDimensionOutside, &Lobster::dimensionSide},
};
// The piece count is a whole number and is bound through count, where the other fields use value.
constexpr ShapeField<Lobster> kFields[] = {
    {.id = kDiameter, .value = &Lobster::diameter},
    {.id = kThicknessField, .value = &Lobster::thickness},
    {.id = kPieces, .count = &Lobster::pieces},
    {.id = kRadius, .value = &Lobster::bendRadius},
    {.id = kAngle, .value = &Lobster::bendAngle},
};

// The alternate seam button is enabled from the stored count when the dialog is shown. Posting the
// stored method on opening then runs LobsterCommand, which applies the minimum of three pieces to
// a record that holds fewer under the right-cylinder method.
constexpr ShapeDialogTable<Lobster> kLobsterBack{
    .record = []() -> Lobster& { return ShapeState().lobsterBack; },
    .workCopy = [] { return &ShapeState().lobsterBackCopy; },
    .radios = kRadios,
    .fields = kFields,
    .shown = [](HWND dialog, const Lobster& p) { EnableItem(dialog, kSeamAlternate, p.pieces > 1); },
    .focus = kDiameter,
    .opened = [](HWND dialog, const Lobster& p) { PostCommand(dialog, p.method); },
    .paint = [](HWND dialog, HDC dc, const Lobster& p) {
      DrawLobsterBackSketch(dc, DialogUnitsRect(dialog, 164, 8, 108, 98), p);
    },
    .command = LobsterCommand,
    .check = Check,
};

}  // namespace

// Hands each message to the shared skeleton together with this dialog's table.
LRESULT LobsterBackDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return RunShapeDialog(kLobsterBack, dialog, message, wParam);
}

}  // namespace korv

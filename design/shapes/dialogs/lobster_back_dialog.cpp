// The LOBSTERBACK dialog.
#include <cmath>

#include "design/shapes/dialogs/shape_dialog_common.h"
#include "common/program/program_state.h"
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

ShapeDialogSession<LobsterBackParameters>& Session() {
  return ProgramMember<ShapeDialogSession<LobsterBackParameters>>();
}

// N as the method allows it: at least 1 (3 for the right-cylinder method),
// at most 100, whole.
int ClampPieces(double typed, int method) {
  int low = method == kLobsterRightMethod ? 3 : 1;
  if (!(typed >= low)) typed = low;
  if (typed > 100) typed = 100;
  return static_cast<int>(std::trunc(typed));
}

void ApplyPieces(HWND dialog) {
  LobsterBackParameters& p = ShapeState().lobsterBack;
  p.pieces = ClampPieces(ReadField(dialog, kPieces), p.method);
  EnableItem(dialog, kSeamAlternate, p.pieces > 1);
  if (p.pieces <= 1 && p.seamOption == kSeamAlternate) {
    p.seamOption = kSeamInside;
    CheckRadioButton(dialog, kSeamInside, kSeamAlternate, kSeamInside);
  }
  RedrawSketches(dialog);
}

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

void Check(HWND dialog, bool ok) {
  ShapeLibraryState& s = ShapeState();
  LobsterBackParameters& p = s.lobsterBack;
  WriteIntField(dialog, kPieces, p.pieces);
  p.diameter = ReadField(dialog, kDiameter);
  p.bendRadius = ReadField(dialog, kRadius);
  p.bendAngle = ReadField(dialog, kAngle);
  p.thickness = ReadField(dialog, kThicknessField);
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
    Session().Ok(dialog);
  } else {
    ConfirmCheck(dialog, kLobsterBackOk, kViewerLobsterBack, p.pieces < kViewerPieceLimit);
  }
}

}  // namespace

LRESULT LobsterBackDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  ShapeLibraryState& s = ShapeState();
  LobsterBackParameters& p = s.lobsterBack;
  switch (message) {
    case WM_INITDIALOG: {
      Session().Open(dialog, p);
      LobsterBackParameters shown = p;
      CheckRadioButton(dialog, kLobsterObliqueMethod, kLobsterRightMethod, shown.method);
      CheckRadioButton(dialog, kSeamInside, kSeamAlternate, shown.seamOption);
      CheckRadioButton(dialog, kDimensionInside, kDimensionOutside, shown.dimensionSide);
      WriteField(dialog, kDiameter, shown.diameter);
      WriteField(dialog, kThicknessField, shown.thickness);
      WriteIntField(dialog, kPieces, shown.pieces);
      WriteField(dialog, kRadius, shown.bendRadius);
      WriteField(dialog, kAngle, shown.bendAngle);
      EnableItem(dialog, kSeamAlternate, shown.pieces > 1);
      FocusField(dialog, kDiameter);
      PostCommand(dialog, shown.method);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(dialog, &paint);
      DrawLobsterBackSketch(dc, DialogUnitsRect(dialog, 164, 8, 108, 98), p);
      EndPaint(dialog, &paint);
      return 1;
    }
    case WM_COMMAND: {
      int id = static_cast<int>(LOWORD(wParam));
      if (!Session().saved) return 0;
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
          return 1;
        case kPieces:
          ApplyPieces(dialog);
          return 1;
        case kCheckButton:
          Check(dialog, false);
          return 1;
        case IDOK:
          Check(dialog, true);
          return 1;
        case IDCANCEL:
          Session().Cancel(dialog, p);
          s.lobsterBackCopy.reset();
          return 1;
        default:
          if (id >= kSeamInside && id <= kSeamAlternate) p.seamOption = id;
          if (id >= kDimensionInside && id <= kDimensionOutside) p.dimensionSide = id;
          return 1;
      }
    }
    case WM_CLOSE:
      Session().Cancel(dialog, p);
      s.lobsterBackCopy.reset();
      return 1;
    default:
      return 0;
  }
}

}  // namespace korv

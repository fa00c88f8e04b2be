// The TRANSFORMER2 dialog. Its check and development come through the
// shape hooks.
#include <cmath>
#include <string>

#include "design/shapes/dialogs/shape_dialog_skeleton.h"
#include "design/shapes/dialogs/shape_sketches.h"
#include "design/shapes/shape_checks.h"
#include "design/shapes/transformer_check.h"
#include "platform/text/c_locale.h"
#include "platform/win/gdi.h"

namespace korv {

namespace {

constexpr int kHeight = 520;
constexpr int kPiecesCombo = 521;
// The ids from kTopDiameter to kOffsetY have to stay consecutive, because ApplyShapeRule switches
// them with one loop from 530 to 537.
constexpr int kTopDiameter = 530;
constexpr int kBottomDiameter = 531;
constexpr int kTopX = 532;
constexpr int kTopY = 533;
constexpr int kBottomX = 534;
constexpr int kBottomY = 535;
constexpr int kOffsetX = 536;
constexpr int kOffsetY = 537;
constexpr int kSideCut = 538;
constexpr int kCornerRelief = 539;
constexpr int kPlanBox = 540;
constexpr int kReliefSize = 541;
constexpr int kBendRadius = 542;
constexpr int kInclined = 543;
constexpr int kElevationBox = 550;

void FillCombo(HWND dialog, int id, std::initializer_list<const char*> items, int current) {
  for (const char* item : items) SendDlgItemMessage(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  // Selects by text, not index. Given -1, CB_SELECTSTRING searches from the top and matches the
  // start of an item, so a seam of 90 finds "90"; a number that starts no item, such as 3 pieces,
  // selects nothing and ComboNumber then yields 0.
  SendDlgItemMessage(dialog, id, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(FormatC("%d", current).c_str()));
}

// Reads the list item by index, which already gives the new choice during a selection change, when
// the edit part may still show the old one. No selection gives 0.
int ComboNumber(HWND dialog, int id) {
  LRESULT index = SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0);
  if (index < 0) return 0;
  char text[32] = {};
  // CB_GETLBTEXT takes no buffer size, so the array must hold the longest item; the lists here
  // need four characters with the terminator.
  SendDlgItemMessage(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return AtoiIntC(text);
}

// Opens all size fields first and then closes those the variant does not use, so nothing stays
// disabled from an earlier shape. Variant 1 leaves the X and Y sides, 2 the top diameter with the
// bottom sides, 3 both diameters with kBottomX, and 4 both diameters; 1, 2 and 4 also keep the
// offsets.
void ApplyShapeRule(HWND dialog) {
  const TransformerParameters& p = ShapeState().transformer;
  int variant = GetTransformerVariant(p);
  for (int id = kTopDiameter; id <= kOffsetY; ++id) EnableItem(dialog, id, true);
  EnableItem(dialog, kCornerRelief, true);
  EnableItem(dialog, kBendRadius, false);
  EnableItem(dialog, kInclined, variant == 2);
  EnableItem(dialog, kReliefSize, p.cornerRelief != 0);
  auto off = [&](std::initializer_list<int> ids) {
    for (int id : ids) EnableItem(dialog, id, false);
  };
  switch (variant) {
    case 1: off({kTopDiameter, kBottomDiameter}); break;
    case 2: off({kBottomDiameter, kTopX, kTopY}); break;
    case 3: off({kTopX, kTopY, kBottomY, kOffsetX, kOffsetY, kCornerRelief, kReliefSize, kBendRadius}); break;
    case 4: off({kTopX, kTopY, kBottomX, kBottomY}); break;
    default:
      for (int id = kTopDiameter; id <= kOffsetY; ++id) EnableItem(dialog, id, false);
      off({kBendRadius});
  }
  RedrawSketches(dialog);
}

int FocusFor(int code, const TransformerParameters& p) {
  switch (code) {
    // A shape is stored as the id of its radio button, so it serves directly as the control to
    // focus.
    case kErrorNotAvailable: return p.topShape;
    case kErrorTopSides: return kTopX;
    case kErrorBottomSides: return kBottomX;
    case kErrorTopDiameter:
    case kErrorTopBiggerThanBottom: return kTopDiameter;
    case kErrorBottomDiameter:
    case kErrorSlotDiameters: return kBottomDiameter;
    case kErrorThicknessNegative:
    case kErrorThicknessTooBig: return kThicknessField;
    case kErrorBendRadius: return kBendRadius;
    case kErrorInclinedAngle: return kInclined;
    default: return kHeight;
  }
}

// A result above 0 means valid. A failure has to leave its code in developmentError, since Check
// picks the field to focus from it.
int RunCheck(HWND dialog) {
  ShapeLibraryState& s = ShapeState();
  if (ShapeHooks().checkTransformer != nullptr) return ShapeHooks().checkTransformer(dialog);
  // Without the transformer developments every shape is unavailable.
  s.developmentError = kErrorNotAvailable;
  // Drops the copy so that none from an earlier check outlives this failure.
  s.transformerCopy.reset();
  ShowDevelopmentError(dialog);
  return 0;
}

// Serves both a plain check and OK, told apart by the ok flag. The values go straight into the
// live record, where CheckTransformerParameters validates them. The offsets are not read here
// because TransformerCommand stores them.
void Check(HWND dialog, bool ok) {
  TransformerParameters& p = ShapeState().transformer;
  p.height = ReadField(dialog, kHeight);
  p.thickness = ReadField(dialog, kThicknessField);
  p.topDiameter = ReadField(dialog, kTopDiameter);
  p.bottomDiameter = ReadField(dialog, kBottomDiameter);
  p.topX = ReadField(dialog, kTopX);
  p.topY = ReadField(dialog, kTopY);
  p.bottomX = ReadField(dialog, kBottomX);
  p.bottomY = ReadField(dialog, kBottomY);
  p.reliefSize = ReadField(dialog, kReliefSize);
  p.bendRadius = ReadField(dialog, kBendRadius);
  p.inclinedAngle = ReadField(dialog, kInclined);
  // A zero bend radius is derived from the thickness: with thickness 2 it becomes 2 for inside
  // dimensions, 4 for outside and 3 otherwise. A negative entry loses its sign.
  if (p.bendRadius == 0) {
    double factor = p.dimensionSide == kDimensionInside ? 1.0 : (p.dimensionSide == kDimensionOutside ? 2.0 : 1.5);
    p.bendRadius = factor * p.thickness;
  } else if (p.bendRadius < 0) {
    p.bendRadius = std::fabs(p.bendRadius);
  }
  WriteField(dialog, kBendRadius, p.bendRadius);
  bool valid = RunCheck(dialog) > 0;
  if (valid && ok) {
    ShapeSession<TransformerParameters>().Ok(dialog);
    return;
  }
  if (!valid) {
    FocusField(dialog, FocusFor(ShapeState().developmentError, p));
  } else {
    ConfirmCheck(dialog, kTransformerOk, kViewerTransformer);
  }
  // Replays the shape and offset commands, so TransformerCommand reapplies the field rule and
  // redraws the sketches. The OK path returns before this.
  PostCommand(dialog, p.topShape);
  PostCommand(dialog, p.bottomShape);
  PostCommand(dialog, kOffsetX);
}

}  // namespace

// Stands outside the unnamed namespace so that other files can link to it. Returns 1 when valid;
// otherwise it shows the code's own text, or the general development error when
// TransformerCheckText has none, and returns 0.
int CheckTransformerParameters(HWND owner) {
  ShapeLibraryState& s = ShapeState();
  if (ValidateTransformer(s) != 0) return 1;
  if (const char* text = TransformerCheckText(s.developmentError)) {
    ShowCheckMessage(owner, text);
  } else {
    ShowDevelopmentError(owner);
  }
  return 0;
}

namespace {

using Transformer = TransformerParameters;

// The frame of a template's picture box, inside its border.
RECT InsideBox(HWND dialog, HWND box) {
  // GetWindowRect answers in screen coordinates, so the corner is converted and the size carried
  // over. A box of 80 by 60 at client (100, 50) gives (101, 51, 179, 109), sparing a one-pixel
  // border.
  RECT r{};
  GetWindowRect(box, &r);
  POINT tl{r.left, r.top};
  ScreenToClient(dialog, &tl);
  return {tl.x + 1, tl.y + 1, tl.x + (r.right - r.left) - 1, tl.y + (r.bottom - r.top) - 1};
}

void Paint(HWND dialog, HDC dc, const Transformer& p) {
  // The fixed rectangle, in dialog units, serves a template without a plan box; the elevation is
  // skipped when its box is absent.
  RECT plan = DialogUnitsRect(dialog, 328, 8, 108, 78);
  if (HWND box = GetDlgItem(dialog, kPlanBox)) plan = InsideBox(dialog, box);
  DrawTransformerPlanSketch(dc, plan, p);
  if (HWND elevation = GetDlgItem(dialog, kElevationBox)) {
    DrawTransformerElevationSketch(dc, InsideBox(dialog, elevation), p);
  }
}

// The shape buttons, the offsets, the lists and the cut options.
bool TransformerCommand(HWND dialog, int id, Transformer& p) {
  // Returns true for commands dealt with here. The inner test tells top from bottom by id alone,
  // so the top shape ids must lie below the bottom ones.
  if ((id >= kTopCircle && id <= kTopRectangle) || (id >= kBottomSlot && id <= kBottomRectangle)) {
    if (id <= kTopRectangle) {
      p.topShape = id;
    } else {
      p.bottomShape = id;
    }
    ApplyShapeRule(dialog);
    return true;
  }
  switch (id) {
    // Either offset reloads both, so posting kOffsetX alone is enough to refresh the pair.
    case kOffsetX:
    case kOffsetY:
      p.offsetX = ReadField(dialog, kOffsetX);
      p.offsetY = ReadField(dialog, kOffsetY);
      RedrawSketches(dialog);
      return true;
    case kPiecesCombo:
      p.pieces = ComboNumber(dialog, kPiecesCombo);
      return true;
    case kSeamField:
      p.seamAngle = ComboNumber(dialog, kSeamField);
      return true;
    case kSideCut:
      p.sideCut = IsChecked(dialog, kSideCut) ? 1 : 0;
      // Without a side cut the relief controls close but p.cornerRelief keeps its value. Turning
      // the cut on goes through ApplyShapeRule because variant 3 allows no corner relief.
      if (!p.sideCut) {
        EnableItem(dialog, kReliefSize, false);
        EnableItem(dialog, kCornerRelief, false);
      } else {
        ApplyShapeRule(dialog);
      }
      return true;
    case kCornerRelief:
      p.cornerRelief = IsChecked(dialog, kCornerRelief) ? 1 : 0;
      EnableItem(dialog, kReliefSize, p.cornerRelief != 0);
      return true;
    default:
      return false;
  }
}

constexpr ShapeRadioGroup<Transformer> kRadios[] = {
    {kTopCircle, kTopRectangle, &Transformer::topShape},
    {kBottomSlot, kBottomRectangle, &Transformer::bottomShape},
    {kDimensionInside, kDimensionOutside, &Transformer::dimensionSide},
};
constexpr ShapeCheckBox<Transformer> kBoxes[] = {
    {kSideCut, &Transformer::sideCut},
    {kCornerRelief, &Transformer::cornerRelief},
};
constexpr ShapeField<Transformer> kFields[] = {
    {.id = kHeight, .value = &Transformer::height, .change = FieldChange::kRedraw},
    {.id = kThicknessField, .value = &Transformer::thickness},
    {.id = kTopDiameter, .value = &Transformer::topDiameter, .change = FieldChange::kRedraw},
    {.id = kBottomDiameter, .value = &Transformer::bottomDiameter, .change = FieldChange::kRedraw},
    {.id = kTopX, .value = &Transformer::topX, .change = FieldChange::kRedraw},
    {.id = kTopY, .value = &Transformer::topY, .change = FieldChange::kRedraw},
    {.id = kBottomX, .value = &Transformer::bottomX, .change = FieldChange::kRedraw},
    {.id = kBottomY, .value = &Transformer::bottomY, .change = FieldChange::kRedraw},
    {.id = kOffsetX, .value = &Transformer::offsetX},
    {.id = kOffsetY, .value = &Transformer::offsetY},
    {.id = kReliefSize, .value = &Transformer::reliefSize},
    {.id = kBendRadius, .value = &Transformer::bendRadius},
    {.id = kInclined, .value = &Transformer::inclinedAngle, .change = FieldChange::kRedraw},
};

// The lambdas capture nothing and ask ShapeState() afresh at each call, which lets the table be a
// compile-time constant.
constexpr ShapeDialogTable<Transformer> kTransformer{
    .record = []() -> Transformer& { return ShapeState().transformer; },
    .workCopy = [] { return &ShapeState().transformerCopy; },
    .prepare =
        [](HWND dialog, const Transformer& p) {
          FillCombo(dialog, kPiecesCombo, {"1", "2", "4"}, p.pieces);
          FillCombo(dialog, kSeamField, {"0", "90", "180", "270", "360"}, p.seamAngle);
        },
    .radios = kRadios,
    .boxes = kBoxes,
    .fields = kFields,
    .shown =
        [](HWND dialog, const Transformer& p) {
          EnableItem(dialog, kReliefSize, p.cornerRelief != 0);
          EnableItem(dialog, kBendRadius, false);
        },
    .focus = kHeight,
    .opened =
        [](HWND dialog, const Transformer& p) {
          // Sends the stored shapes down the same path as a click, so ApplyShapeRule also sets the
          // fields of a newly opened dialog.
          PostCommand(dialog, p.topShape);
          PostCommand(dialog, p.bottomShape);
          PostCommand(dialog, kOffsetX);
        },
    .paint = Paint,
    .command = TransformerCommand,
    .check = Check,
};

}  // namespace

LRESULT TransformerDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return RunShapeDialog(kTransformer, dialog, message, wParam);
}

}  // namespace korv

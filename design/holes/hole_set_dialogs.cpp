#include "design/holes/hole_set_dialogs.h"

#include <cmath>
#include <string>

#include "common/ui/ui_resources.h"
#include "platform/text/c_locale.h"
#include "platform/win/check_box.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/window.h"
#include "platform/win/center_window.h"

namespace korv {

namespace {

using namespace holeids;

// The values the open dialog edits: a working copy, given back on OK.
struct HoleSetRun {
  HoleSetDialogValues* result = nullptr;
  HoleSetDialogValues work;
  bool filling = false;  // set while the dialog writes its own fields
};

HoleSetRun* RunOf(HWND dialog) { return reinterpret_cast<HoleSetRun*>(GetWindowLongPtr(dialog, DWLP_USER)); }

// Each numeric field and the value it edits.
struct NumberField {
  int id;
  double* value;
};

std::vector<NumberField> NumberFields(HoleSetDialogValues& v) {
  std::vector<NumberField> f;
  switch (v.setKind) {
    case kRectangularSet:
      f = {{kRectLength, &v.rectangular.length}, {kRectHeight, &v.rectangular.height}, {kRectAngle, &v.rectangular.angle}};
      break;
    case kCircularSet:
      f = {{kCircQuantity, &v.circular.quantity}, {kCircPitch, &v.circular.pitch},
           {kCircStart, &v.circular.startAngle}, {kCircRadius, &v.circular.radius}};
      break;
    case kLinearSet:
      f = {{kLinQuantity, &v.linear.quantity}, {kLinPitch, &v.linear.pitch}, {kLinAngle, &v.linear.angle}};
      break;
    case kGridSet:
      f = {{kGridQuantity1, &v.grid.quantity1}, {kGridPitch1, &v.grid.pitch1}, {kGridAngle1, &v.grid.angle1},
           {kGridQuantity2, &v.grid.quantity2}, {kGridPitch2, &v.grid.pitch2}, {kGridAngle2, &v.grid.angle2}};
      break;
    default:
      break;
  }
  HolePartValues& h = v.hole;
  const NumberField hole[] = {{kDiameter, &h.diameter},         {kCsDiameter, &h.countersinkDiameter},
                              {kCsDepth, &h.countersinkDepth},  {kSlotDistance, &h.slotDistance},
                              {kSlotWidth, &h.slotWidth},       {kSlotAngle, &h.slotAngle},
                              {kRectHoleLength, &h.rectLength}, {kRectHoleHeight, &h.rectHeight},
                              {kRectHoleAngle, &h.rectAngle},   {kCornerSize, &h.cornerSize}};
  f.insert(f.end(), std::begin(hole), std::end(hole));
  return f;
}

bool* CentreFlag(HoleSetDialogValues& v) {
  switch (v.setKind) {
    case kRectangularSet:
      return &v.rectangular.centre;
    case kCircularSet:
      return &v.circular.centre;
    case kLinearSet:
      return &v.linear.centre;
    case kGridSet:
      return &v.grid.centre;
    default:
      return nullptr;
  }
}

int FirstField(int setKind) {
  switch (setKind) {
    case kRectangularSet:
      return kRectLength;
    case kCircularSet:
      return kCircQuantity;
    case kLinearSet:
      return kLinQuantity;
    case kGridSet:
      return kGridQuantity1;
    default:
      return kPointsOnly;
  }
}

void Enable(HWND dialog, int id, bool on) {
  if (HWND item = GetDlgItem(dialog, id)) EnableWindow(item, on);
}

// Only the chosen hole kind's controls are live, and none with Points Only.
void ApplyEnabling(HWND dialog, const HolePartValues& h) {
  const bool live = !h.pointsOnly;
  for (int id : {kHole, kSlot, kRectangle}) Enable(dialog, id, live);
  const bool hole = live && h.holeKind == kRoundHole;
  const bool slot = live && h.holeKind == kSlotHole;
  const bool rect = live && h.holeKind == kRectangleHole;
  Enable(dialog, kDiameter, hole && !h.markOnly);
  Enable(dialog, kCountersink, hole && !h.markOnly);
  Enable(dialog, kCsDiameter, hole && h.countersink && !h.markOnly);
  Enable(dialog, kCsDepth, hole && h.countersink && !h.markOnly);
  Enable(dialog, kMarkOnly, hole);
  Enable(dialog, kTapped, false);
  for (int id : {kSlotDistance, kSlotWidth, kSlotAngle}) Enable(dialog, id, slot);
  Enable(dialog, kRotateWithSet, slot || rect);
  for (int id : {kRectHoleLength, kRectHoleHeight, kRectHoleAngle, kSquare, kRadius, kChamfer}) Enable(dialog, id, rect);
  Enable(dialog, kCornerSize, rect && h.corner != kSquareCorner);
}

void Fill(HWND dialog, HoleSetRun& run) {
  run.filling = true;
  HoleSetDialogValues& v = run.work;
  for (const NumberField& f : NumberFields(v)) {
    SetDlgItemText(dialog, f.id, FormatC("%g", *f.value).c_str());
  }
  if (bool* centre = CentreFlag(v)) CheckRadioButton(dialog, kFirstPoint, kSetCentre, *centre ? kSetCentre : kFirstPoint);
  const HolePartValues& h = v.hole;
  SetChecked(dialog, kPointsOnly, h.pointsOnly);
  CheckRadioButton(dialog, kHole, kRectangle, h.holeKind == kSlotHole ? kSlot : h.holeKind == kRectangleHole ? kRectangle : kHole);
  SetChecked(dialog, kTapped, h.tapped);
  SetChecked(dialog, kMarkOnly, h.markOnly);
  SetChecked(dialog, kCountersink, h.countersink);
  SetChecked(dialog, kRotateWithSet, h.rotateWithSet);
  CheckRadioButton(dialog, kSquare, kChamfer, h.corner == kRadiusCorner ? kRadius : h.corner == kChamferCorner ? kChamfer : kSquare);
  ApplyEnabling(dialog, h);
  run.filling = false;
}

void SelectField(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  if (item == nullptr) return;
  SendMessage(item, EM_SETSEL, 0, -1);
  SetFocus(item);
}

void PaintPicture(HWND dialog, const HoleSetRun& run) {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(dialog, &paint);
  HWND box = GetDlgItem(dialog, kPicture);
  // Pictures by set kind: rectangular, linear, circular, random, grid.
  static const int kPictureOf[] = {0, 2, 1, 4, 3};
  const int kind = run.work.setKind >= 0 && run.work.setKind <= 4 ? run.work.setKind : 4;
  HBITMAP picture = UiResources().holeSetPictures[kPictureOf[kind]];
  if (dc != nullptr && box != nullptr) {
    RECT r{};
    GetWindowRect(box, &r);
    POINT topLeft{r.left, r.top};
    ScreenToClient(dialog, &topLeft);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    SIZE size{};
    if (picture != nullptr && GetBitmapSize(picture, &size) && size.cx > 0) {
      // Stretched to the box's width, its aspect kept.
      const int shown = static_cast<int>(std::lround(static_cast<double>(width) * size.cy / size.cx));
      RECT target{topLeft.x, topLeft.y, topLeft.x + width, topLeft.y + std::min(shown, height)};
      DrawBitmap(dc, picture, &target);
    }
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, topLeft.x, topLeft.y, topLeft.x + width, topLeft.y + height);
    SelectObject(dc, oldBrush);
  }
  EndPaint(dialog, &paint);
}

void OnCommand(HWND dialog, HoleSetRun& run, int id, unsigned code) {
  HoleSetDialogValues& v = run.work;
  HolePartValues& h = v.hole;
  for (const NumberField& f : NumberFields(v)) {
    if (f.id == id) {
      // Every notification of a field reads its number back.
      if (!run.filling && code != BN_CLICKED) *f.value = StrToDoubleC(GetDlgItemTextBytes(dialog, id));
      return;
    }
  }
  auto checked = [&](int item) { return IsChecked(dialog, item); };
  switch (id) {
    case kFirstPoint:
    case kSetCentre:
      if (bool* centre = CentreFlag(v)) *centre = checked(kSetCentre);
      return;
    case kPointsOnly:
      h.pointsOnly = checked(kPointsOnly);
      break;
    case kHole:
    case kSlot:
    case kRectangle:
      h.holeKind = checked(kSlot) ? kSlotHole : checked(kRectangle) ? kRectangleHole : kRoundHole;
      break;
    case kTapped:
      h.tapped = checked(kTapped);
      if (h.tapped) {
        h.markOnly = false;
        SetChecked(dialog, kMarkOnly, false);
      }
      break;
    case kMarkOnly:
      h.markOnly = checked(kMarkOnly);
      if (h.markOnly) {
        h.tapped = false;
        SetChecked(dialog, kTapped, false);
      }
      break;
    case kCountersink:
      h.countersink = checked(kCountersink);
      break;
    case kRotateWithSet:
      h.rotateWithSet = checked(kRotateWithSet);
      break;
    case kSquare:
    case kRadius:
    case kChamfer:
      h.corner = checked(kRadius) ? kRadiusCorner : checked(kChamfer) ? kChamferCorner : kSquareCorner;
      break;
    case IDOK: {
      // A field being typed in is read as it stands.
      for (const NumberField& f : NumberFields(v)) *f.value = StrToDoubleC(GetDlgItemTextBytes(dialog, f.id));
      HoleSetProblem problem = CheckHoleSetValues(v);
      if (problem.control != 0) {
        MessageBox(dialog, problem.text.c_str(), HoleSetErrorCaption(v.setKind), MB_OK | MB_ICONEXCLAMATION);
        SelectField(dialog, problem.control);
        return;
      }
      *run.result = v;
      EndDialog(dialog, 1);
      return;
    }
    case IDCANCEL:
      EndDialog(dialog, 0);
      return;
    default:
      return;
  }
  ApplyEnabling(dialog, h);
}

}  // namespace

LRESULT HoleSetDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* run = reinterpret_cast<HoleSetRun*>(lParam);
      SetWindowLongPtr(dialog, DWLP_USER, lParam);
      CenterWindow(dialog, 0);
      Fill(dialog, *run);
      SelectField(dialog, FirstField(run->work.setKind));
      return 0;  // the focus is set
    }
    case WM_COMMAND:
      if (HoleSetRun* run = RunOf(dialog)) OnCommand(dialog, *run, LOWORD(wParam), HIWORD(wParam));
      return 1;
    case WM_PAINT:
      if (HoleSetRun* run = RunOf(dialog)) {
        PaintPicture(dialog, *run);
        return 1;
      }
      return 0;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

int RunHoleSetDialog(HWND owner, HoleSetDialogValues& values) {
  HoleSetRun run;
  run.result = &values;
  run.work = values;
  std::intptr_t result = DialogBoxFromLibrary2(HoleSetTemplate(values.setKind), owner, HoleSetDialogProc,
                                               reinterpret_cast<LPARAM>(&run));
  return result == 1 ? 1 : 0;
}

}  // namespace korv

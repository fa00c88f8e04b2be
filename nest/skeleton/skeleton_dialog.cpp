#include "nest/skeleton/skeleton_dialog.h"

#include "common/frame/window/status_window.h"
#include "common/program/program_state.h"
#include "common/resource_ids/command_ids.h"
#include "common/ui/ui_resources.h"
#include "nest/skeleton/skeleton_parameters.h"
#include "platform/text/c_locale.h"
#include "platform/win/center_window.h"
#include "platform/win/check_box.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"

namespace korv {

namespace {

constexpr std::size_t kFieldLength = 80;

// The parameters the open dialog edits; the nest changes only on OK.
struct SkeletonDialogState {
  SkeletonParameters parameters{};
};
SkeletonParameters& Edited() { return ProgramMember<SkeletonDialogState>().parameters; }

// One set's controls.
struct SetControls {
  int check, byQuantity, bySize, quantity, size;
};
constexpr SetControls kHorizontal{kSkelHorizontal, kSkelHorizontalQty, kSkelHorizontalSize, kSkelHorizontalQuantity,
                                  kSkelHorizontalSpacing};
constexpr SetControls kVertical{kSkelVertical, kSkelVerticalQty, kSkelVerticalSize, kSkelVerticalQuantity,
                                kSkelVerticalSpacing};

void Put(HWND dialog, int id, const std::string& text) { SetDlgItemText(dialog, id, text.c_str()); }
std::string Field(HWND dialog, int id) {
  std::string text = GetDlgItemTextBytes(dialog, id);
  if (text.size() > kFieldLength) text.resize(kFieldLength);
  return text;
}
double Number(HWND dialog, int id) { return StrToDoubleC(Field(dialog, id)); }
std::int32_t Whole(HWND dialog, int id) { return AtoiIntC(Field(dialog, id)); }
void Enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on); }

void ShowSet(HWND dialog, const SetControls& c, std::uint8_t flags, std::int32_t quantity, double size) {
  SetChecked(dialog, c.check, (flags & kSkeletonSetOn) != 0);
  CheckRadioButton(dialog, c.byQuantity, c.bySize, (flags & kSkeletonBySize) != 0 ? c.bySize : c.byQuantity);
  Put(dialog, c.quantity, FormatC("%i", quantity));
  Put(dialog, c.size, FormatC("%g", size));
}

void UpdateSet(HWND dialog, const SetControls& c, std::uint8_t flags) {
  const bool on = (flags & kSkeletonSetOn) != 0;
  const bool bySize = (flags & kSkeletonBySize) != 0;
  Enable(dialog, c.byQuantity, on);
  Enable(dialog, c.bySize, on);
  Enable(dialog, c.quantity, on && !bySize);
  Enable(dialog, c.size, on && bySize);
}

void Refuse(HWND dialog, const char* text, int field) {
  MessageBox(dialog, text, kSkeletonErrorCaption, MB_OK | MB_ICONEXCLAMATION);
  HWND control = GetDlgItem(dialog, field);
  SendMessage(control, EM_SETSEL, 0, -1);
  SetFocus(control);
}

void Accept(HWND dialog) {
  SkeletonParameters& p = Edited();
  p.externalClearance = Number(dialog, kSkelExternal);
  p.internalClearance = Number(dialog, kSkelInternal);
  p.minimumLength = Number(dialog, kSkelMinimum);
  p.horizontalQuantity = Whole(dialog, kSkelHorizontalQuantity);
  p.horizontalSize = Number(dialog, kSkelHorizontalSpacing);
  p.verticalQuantity = Whole(dialog, kSkelVerticalQuantity);
  p.verticalSize = Number(dialog, kSkelVerticalSpacing);
  constexpr std::uint8_t kByQuantity = kSkeletonSetOn;
  constexpr std::uint8_t kBySize = kSkeletonSetOn | kSkeletonBySize;
  struct Check {
    bool failed;
    const char* text;
    int field;
  };
  const Check checks[] = {
      {p.externalClearance < 0, kExternalBelowZeroText, kSkelExternal},
      {p.internalClearance < 0, kInternalBelowZeroText, kSkelInternal},
      {p.minimumLength < 0, kMinimumBelowZeroText, kSkelMinimum},
      {p.horizontalFlags == kByQuantity && p.horizontalQuantity < 1, kHorizontalQuantityText, kSkelHorizontalQuantity},
      {p.horizontalFlags == kBySize && p.horizontalSize <= 0, kHorizontalSizeText, kSkelHorizontalSpacing},
      {p.verticalFlags == kByQuantity && p.verticalQuantity < 1, kVerticalQuantityText, kSkelVerticalQuantity},
      {p.verticalFlags == kBySize && p.verticalSize <= 0, kVerticalSizeText, kSkelVerticalSpacing},
  };
  for (const Check& c : checks) {
    if (c.failed) {
      Refuse(dialog, c.text, c.field);
      return;
    }
  }
  EndDialog(dialog, 1);
}

void SetBit(std::uint8_t& flags, std::uint8_t bit, bool on) {
  flags = static_cast<std::uint8_t>(on ? (flags | bit) : (flags & ~bit));
}

}  // namespace

void UpdateSkeletonControls(HWND dialog) {
  UpdateSet(dialog, kHorizontal, Edited().horizontalFlags);
  UpdateSet(dialog, kVertical, Edited().verticalFlags);
}

LRESULT SkeletonDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  SkeletonParameters& p = Edited();
  switch (message) {
    case WM_INITDIALOG:
      Put(dialog, kSkelExternal, FormatC("%g", p.externalClearance));
      Put(dialog, kSkelInternal, FormatC("%g", p.internalClearance));
      Put(dialog, kSkelMinimum, FormatC("%g", p.minimumLength));
      ShowSet(dialog, kHorizontal, p.horizontalFlags, p.horizontalQuantity, p.horizontalSize);
      ShowSet(dialog, kVertical, p.verticalFlags, p.verticalQuantity, p.verticalSize);
      UpdateSkeletonControls(dialog);
      CenterWindow(dialog, 0);
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kSkelHorizontal:
          SetBit(p.horizontalFlags, kSkeletonSetOn, IsChecked(dialog, kSkelHorizontal));
          UpdateSkeletonControls(dialog);
          break;
        case kSkelVertical:
          SetBit(p.verticalFlags, kSkeletonSetOn, IsChecked(dialog, kSkelVertical));
          UpdateSkeletonControls(dialog);
          break;
        case kSkelHorizontalQty:
        case kSkelHorizontalSize:
          SetBit(p.horizontalFlags, kSkeletonBySize, IsChecked(dialog, kSkelHorizontalSize));
          UpdateSkeletonControls(dialog);
          break;
        case kSkelVerticalQty:
        case kSkelVerticalSize:
          SetBit(p.verticalFlags, kSkeletonBySize, IsChecked(dialog, kSkelVerticalSize));
          UpdateSkeletonControls(dialog);
          break;
        case IDOK:
          Accept(dialog);
          break;
        case IDCANCEL:
          EndDialog(dialog, 2);
          break;
        default:
          break;
      }
      return 1;
    case WM_CLOSE:
      EndDialog(dialog, 2);
      return 1;
    default:
      return 0;
  }
}

int SkeletonOptionsCommand(HWND mainWindow, DesignDatabase& document) {
  ShowStatusText(kSkeletonStatusText);
  SkeletonParameters& p = Edited();
  SetSkeletonDefaults(p);
  GetSkeletonParameters(document, p);
  if (DialogBoxFromLibrary2(kSkeletonTemplate, mainWindow, SkeletonDlgProc, 0) != 1) return 0;
  StoreSkeletonParameters(document, p);
  SendMessage(mainWindow, WM_COMMAND, kCommandRefresh, 0);
  return 1;
}

}  // namespace korv

/*
 * Fills an area or the plate with copies of the selection, or a set number of them, and edits a
 * nest's pattern. The fill dialog writes the shared FillParameters, ComputeFillCounts turns them
 * and the two pitch vectors into a number of columns and rows, and FillOrPattern hands these to
 * the grid copy. For an area, FillAreaAnchor gives the fixed corner and FillAreaVector the size up
 * to the picked point. The pattern dialog works on the nest header alone and shares only controls
 * and helpers with the fill.
 */
#include "nest/edit/fill_pattern.h"

#include <cmath>
#include <cstdlib>

#include "common/edit/active_set_ops.h"
#include "common/edit/copy_transform.h"
#include "common/model/active_set.h"
#include "common/profile/dialog_place.h"
#include "common/program/program_state.h"
#include "common/ui/ui_resources.h"
#include "nest/model/nest_model.h"
#include "platform/text/c_locale.h"
#include "platform/win/check_box.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"

namespace korv {

namespace {

// Control ids, which must match the dialog templates. Both dialogs use 227 to 230; 161 belongs to
// the pattern dialog alone.
constexpr int kHorizontalBox = 227;
constexpr int kVerticalBox = 228;
constexpr int kHorizontalField = 229;
constexpr int kVerticalField = 230;
constexpr int kPatternOnBox = 161;

struct FillDialogs {
  FillParameters parameters;
  DialogPlace fillPlace;
  DialogPlace patternPlace;
  // Set only while RunPatternDialog runs; the dialog procedure gets its nest from here.
  Element* header = nullptr;
};
FillDialogs& Dialogs() { return ProgramMember<FillDialogs>(); }

void Enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on); }
// Text that is no number gives 0, and a fraction is rounded: 2.6 becomes 3.
int Integer(HWND dialog, int id) {
  return static_cast<int>(std::lround(ParseDoubleC(GetDlgItemTextBytes(dialog, id)).value_or(0.0)));
}

void EnableQuantities(HWND dialog) {
  const bool byQuantity = IsChecked(dialog, kFillByQuantity);
  Enable(dialog, kHorizontalField, byQuantity && IsChecked(dialog, kHorizontalBox));
  Enable(dialog, kVerticalField, byQuantity && IsChecked(dialog, kVerticalBox));
}

void Leave(HWND dialog, DialogPlace& place, int result) {
  place.Leave(dialog);
  EndDialog(dialog, result);
}

LRESULT FillDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  FillDialogs& state = Dialogs();
  FillParameters& p = state.parameters;
  switch (message) {
    case WM_INITDIALOG:
      state.fillPlace.Open(dialog);
      SetDlgItemText(dialog, kHorizontalField, FormatC("%d", std::abs(p.horizontalQuantity)).c_str());
      SetDlgItemText(dialog, kVerticalField, FormatC("%d", std::abs(p.verticalQuantity)).c_str());
      SetChecked(dialog, kHorizontalBox, p.horizontal);
      SetChecked(dialog, kVerticalBox, p.vertical);
      // The stored type is itself the id of a radio button, so it can be passed on as the one to
      // check.
      CheckRadioButton(dialog, kFillByQuantity, kFillPlate, p.type);
      EnableQuantities(dialog);
      SetFocus(GetDlgItem(dialog, kHorizontalField));
      // A 0 tells Windows to leave the focus where it was just set.
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kHorizontalBox:
        case kVerticalBox:
        case kFillByQuantity:
        case kFillArea:
        case kFillPlate:
          EnableQuantities(dialog);
          break;
        case IDOK: {
          p.horizontalQuantity = std::abs(Integer(dialog, kHorizontalField));
          p.verticalQuantity = std::abs(Integer(dialog, kVerticalField));
          p.horizontal = IsChecked(dialog, kHorizontalBox);
          p.vertical = IsChecked(dialog, kVerticalBox);
          p.type = IsChecked(dialog, kFillArea)    ? kFillArea
                   : IsChecked(dialog, kFillPlate) ? kFillPlate
                                                   : kFillByQuantity;
          // By quantity with neither direction checked there is nothing to fill, so the result is
          // the same as for Cancel, though the entries are kept.
          Leave(dialog, state.fillPlace, p.type == kFillByQuantity && !p.horizontal && !p.vertical ? 0 : 1);
          break;
        }
        case IDCANCEL:
          Leave(dialog, state.fillPlace, 0);
          break;
        default:
          break;
      }
      return 1;
    case WM_CLOSE:
      Leave(dialog, state.fillPlace, 0);
      return 1;
    default:
      return 0;
  }
}

void EnablePattern(HWND dialog, bool on) {
  for (int id : {kHorizontalBox, kVerticalBox, kHorizontalField, kVerticalField}) Enable(dialog, id, on);
}

void FocusAll(HWND dialog, int id) {
  HWND field = GetDlgItem(dialog, id);
  SetFocus(field);
  // Selects the whole text, so that typing replaces it.
  SendMessage(field, EM_SETSEL, 0, -1);
}

LRESULT PatternDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  FillDialogs& state = Dialogs();
  Element* header = state.header;
  switch (message) {
    case WM_INITDIALOG: {
      state.patternPlace.Open(dialog);
      const NestData& n = header->nest;
      SetDlgItemText(dialog, kHorizontalField, FormatC("%d", std::abs(n.patternColumns)).c_str());
      SetDlgItemText(dialog, kVerticalField, FormatC("%d", std::abs(n.patternRows)).c_str());
      // The sign holds the on state: negative numbers mean the pattern is off but its size is
      // remembered.
      const bool on = n.patternColumns > 0 && n.patternRows > 0;
      SetChecked(dialog, kPatternOnBox, on);
      EnablePattern(dialog, on);
      FocusAll(dialog, kHorizontalField);
      return 0;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kPatternOnBox: {
          const bool on = IsChecked(dialog, kPatternOnBox);
          EnablePattern(dialog, on);
          if (on) {
            FocusAll(dialog, kHorizontalField);
          } else {
            SetFocus(GetDlgItem(dialog, IDOK));
          }
          break;
        }
        case IDOK: {
          NestData& n = header->nest;
          if (IsChecked(dialog, kPatternOnBox)) {
            const int vertical = Integer(dialog, kVerticalField);
            // Zero rows are not taken: the dialog stays open with the field selected, and the
            // header is unchanged.
            if (vertical == 0) {
              FocusAll(dialog, kVerticalField);
              break;
            }
            n.patternRows = std::abs(vertical);
            n.patternColumns = std::abs(Integer(dialog, kHorizontalField));
          } else {
            // Turned off, 4 by 3 is stored as -4 and -3, and the next opening shows 4 and 3 with
            // the box clear. Taking the absolute value first keeps a pattern that is already off
            // from turning on.
            n.patternColumns = -std::abs(n.patternColumns);
            n.patternRows = -std::abs(n.patternRows);
          }
          Leave(dialog, state.patternPlace, 1);
          break;
        }
        case IDCANCEL:
          Leave(dialog, state.patternPlace, 0);
          break;
        default:
          break;
      }
      return 1;
    case WM_CLOSE:
      Leave(dialog, state.patternPlace, 0);
      return 1;
    default:
      return 0;
  }
}

// trunc(room / pitch) + 1, at least 1.
int Count(double room, double pitch) {
  // A pitch of zero would divide by zero, so it gives the one piece that is there.
  if (std::fabs(pitch) <= 0) return 1;
  // The room is what is left beside the first piece, which the added 1 stands for: 35 at a pitch
  // of 10 gives 3 more, so 4. The upper limit below is applied before the cast, so that a tiny
  // pitch can't overflow the int.
  const double n = std::trunc(room / std::fabs(pitch)) + 1;
  return n < 1 ? 1 : n > 1e6 ? 1000000 : static_cast<int>(n);
}

}  // namespace

FillParameters& FillSettings() { return Dialogs().parameters; }

int RunFillDialog(HWND window) {
  return DialogBoxFromLibrary(kFillTemplate, window, FillDialogProc, 0) == 1 ? 1 : 0;
}

int RunPatternDialog(HWND window, Element* header) {
  if (header == nullptr) return 0;
  Dialogs().header = header;
  const int result = DialogBoxFromLibrary(kPatternTemplate, window, PatternDialogProc, 0) == 1 ? 1 : 0;
  // Cleared so that no pointer to the nest outlives the dialog.
  Dialogs().header = nullptr;
  return result;
}

FillCounts ComputeFillCounts(DesignDatabase& document, const Point& h, const Point& v, const Point* area) {
  const FillParameters& p = FillSettings();
  FillCounts counts;
  Point low;
  Point high;
  GetActiveSetExtents(document, low, high, 1.0);
  const double width = high.x - low.x;
  const double height = high.y - low.y;
  switch (p.type) {
    case kFillByQuantity:
      counts.horizontal = p.horizontalQuantity;
      counts.vertical = p.verticalQuantity;
      break;
    case kFillArea:
      if (area != nullptr) {
        counts.horizontal = Count(std::fabs(area->x) - width, h.x);
        counts.vertical = Count(std::fabs(area->y) - height, v.y);
      }
      break;
    case kFillPlate: {
      const Element* header = CurrentNestHeader(document);
      const double plateX = header != nullptr ? header->nest.size[0] : 0.0;
      const double plateY = header != nullptr ? header->nest.size[1] : 0.0;
      // The room runs from the selection's rear edge to the plate's edge in the direction of the
      // pitch. On a plate 100 wide, a selection from 10 to 30 with pitch 25 has 90, less its width
      // 70, which gives 3 columns; a fourth would end at 105. With a negative pitch the room is
      // counted back to the origin.
      const double roomX = h.x >= 0 ? plateX - low.x : high.x;
      const double roomY = v.y >= 0 ? plateY - low.y : high.y;
      counts.horizontal = Count(roomX - width, h.x);
      counts.vertical = Count(roomY - height, v.y);
      break;
    }
    default:
      // The only way to a count of 0, which FillOrPattern takes as nothing to do; the other types
      // are raised to at least 1 below.
      counts = {0, 0};
      return counts;
  }
  if (!p.horizontal) counts.horizontal = 1;
  if (!p.vertical) counts.vertical = 1;
  if (counts.horizontal < 1) counts.horizontal = 1;
  if (counts.vertical < 1) counts.vertical = 1;
  return counts;
}

int FillOrPattern(DrawSink* dc, DesignDatabase& document, const Point& h, const Point& v, const Point* area,
                  void* checkWindow) {
  FillParameters& p = FillSettings();
  const FillCounts counts = ComputeFillCounts(document, h, v, area);
  if (counts.horizontal == 0) return 0;
  // These are the shared copy settings, so each field the grid copy depends on here is set anew
  // and stays set afterwards.
  CopySettings& settings = GetCopySettings();
  settings.command = kCommandCopyGrid;
  settings.scale = 1.0;
  settings.rotation = 0.0;
  settings.mirror = kMirrorNone;
  settings.quantity1 = counts.horizontal;
  settings.quantity2 = counts.vertical;
  const Point origin{0, 0};
  CopyActiveSet(dc, document, origin, h, origin, v, checkWindow);
  // The counts go back into the parameters, so the next fill dialog shows them. A direction that
  // is off keeps its old quantity instead of the 1 used here.
  if (p.horizontal) p.horizontalQuantity = counts.horizontal;
  if (p.vertical) p.verticalQuantity = counts.vertical;
  return counts.horizontal * counts.vertical;
}

bool FillPitchLongEnough(DesignDatabase& document, const Point& pitch, bool horizontal) {
  Point low;
  Point high;
  GetActiveSetExtents(document, low, high, 1.0);
  // The pitch must be at least a tenth of the selection's size along its axis: for a width of 50,
  // 5 passes and 4.9 does not.
  return horizontal ? std::fabs(pitch.x) >= 0.1 * (high.x - low.x) : std::fabs(pitch.y) >= 0.1 * (high.y - low.y);
}

Point FillAreaAnchor(DesignDatabase& document, const Point& h, const Point& v) {
  Point low;
  Point high;
  GetActiveSetExtents(document, low, high, 1.0);
  // The corner at the rear of the fill: with a pitch to the left it is the right edge, from which
  // the area then grows leftwards.
  return {h.x <= 0 ? high.x : low.x, v.y <= 0 ? high.y : low.y};
}

Point FillAreaVector(const Point& anchor, const Point& pick, const Point& h, const Point& v) {
  // Needs the same pitch vectors as the anchor. A pick ahead of the anchor gives a positive size
  // in either direction: with a pitch to the left, anchor 80 and pick 10 give 70.
  return {h.x <= 0 ? anchor.x - pick.x : pick.x - anchor.x, v.y <= 0 ? anchor.y - pick.y : pick.y - anchor.y};
}

}  // namespace korv

/*
 * Measures the pitch between two copies of a part, makes the mark that carries it, edits an
 * element's position and angle, and draws the selection shifted. For an edit,
 * EditPropertiesCommand puts PropertiesOf's result into the shared dialog state, the dialog
 * procedure fills the fields from `shown` and writes `taken` on OK, and ApplyProperties then
 * carries out the change. An empty type line means throughout that the element has nothing to
 * edit. The move itself goes through the copy settings and transform, which are borrowed and put
 * back.
 */
#include "nest/edit/placing_tools.h"

#include <cmath>
#include <vector>

#include "common/annot/texts.h"
#include "common/edit/copy_transform.h"
#include "common/geom/numeric.h"
#include "common/instances/refresh.h"
#include "common/model/active_set.h"
#include "common/model/tolerances.h"
#include "common/profile/dialog_place.h"
#include "common/program/program_state.h"
#include "common/settings/settings.h"
#include "common/ui/ui_resources.h"
#include "nest/edit/cutting_state.h"
#include "nest/edit/selection_filters.h"
#include "platform/text/c_locale.h"
#include "platform/win/check_box.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"

namespace korv {

namespace {


// Control ids in the Edit Properties template; they have to match it.
constexpr int kTypeField = 140;
constexpr int kXField = 157;
constexpr int kYField = 158;
constexpr int kAngleField = 159;
constexpr int kMirrorBox = 160;
constexpr int kAngleLabel = 301;

// Carries values between the command and the dialog procedure: `shown` must be set before the
// dialog opens, and `taken` holds a result only after OK.
struct PropertiesDialog {
  DialogPlace place;
  ElementProperties shown;
  ElementProperties taken;
};
PropertiesDialog& Dialog() { return ProgramMember<PropertiesDialog>(); }

// The element's reference point, for the kinds that have one to move.
Point* PointOf(Element* e) {
  // The pointer leads into the element itself, so writing through it moves the element. Kinds that
  // give null are skipped when the selection is drawn shifted.
  switch (e->kind) {
    case kNestElemKind:
      return &e->nestElem.position;
    case kTextKind:
      return &e->textData.position;
    case kHeadSpacingKind:
      return &e->headSpacing.position;
    case kStopKind:
    case kStartKind:
      return &e->marker.position;
    default:
      return nullptr;
  }
}

LRESULT PropertiesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  PropertiesDialog& state = Dialog();
  switch (message) {
    case WM_INITDIALOG: {
      const ElementProperties& p = state.shown;
      if (p.typeLine.empty()) {
        EndDialog(dialog, 0);
        return 1;
      }
      // Once the place is opened, each way out calls Leave before EndDialog.
      state.place.Open(dialog);
      SetDlgItemText(dialog, kTypeField, p.typeLine.c_str());
      SetDlgItemText(dialog, kXField, FormatC("%.3f", p.position.x).c_str());
      SetDlgItemText(dialog, kYField, FormatC("%.3f", p.position.y).c_str());
      // Elements without an angle show an empty, disabled field, and OK then leaves the angle
      // unread.
      SetDlgItemText(dialog, kAngleField, p.hasAngle ? FormatC("%.3f", p.angleDegrees).c_str() : "");
      EnableWindow(GetDlgItem(dialog, kAngleField), p.hasAngle);
      EnableWindow(GetDlgItem(dialog, kAngleLabel), p.hasAngle);
      SetChecked(dialog, kMirrorBox, p.mirrored);
      // The mirror state can be seen here but not changed.
      EnableWindow(GetDlgItem(dialog, kMirrorBox), false);
      return 1;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        // Starts from the shown values, so the type line and the angle flag carry over and a field
        // that cannot be read as a number keeps its old value.
        ElementProperties taken = state.shown;
        taken.position.x = ParseDoubleC(GetDlgItemTextBytes(dialog, kXField)).value_or(state.shown.position.x);
        taken.position.y = ParseDoubleC(GetDlgItemTextBytes(dialog, kYField)).value_or(state.shown.position.y);
        if (taken.hasAngle) {
          taken.angleDegrees =
              ParseDoubleC(GetDlgItemTextBytes(dialog, kAngleField)).value_or(state.shown.angleDegrees);
        }
        taken.mirrored = IsChecked(dialog, kMirrorBox);
        state.taken = taken;
        state.place.Leave(dialog);
        EndDialog(dialog, 1);
      } else if (LOWORD(wParam) == IDCANCEL) {
        state.place.Leave(dialog);
        EndDialog(dialog, 0);
      }
      return 1;
    case WM_CLOSE:
      state.place.Leave(dialog);
      EndDialog(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

}  // namespace

// Picking the same part twice is an error, not a pitch of 0. The order of picking does not matter:
// y of 120 and 45 give 75 either way. On an error `pitch` is left as it was.
int HeadSpacingPitch(const Element* a, const Element* b, double& pitch) {
  if (a == nullptr || b == nullptr || a == b || a->kind != kNestElemKind || b->kind != kNestElemKind ||
      a->nestElem.definition != b->nestElem.definition || a->nestElem.mirror != b->nestElem.mirror ||
      std::fabs(a->nestElem.position.x - b->nestElem.position.x) > kCoincidenceTolerance ||
      std::fabs(a->nestElem.angle - b->nestElem.angle) > kCoincidenceTolerance) {
    return kHeadSpacingPickError;
  }
  pitch = std::fabs(a->nestElem.position.y - b->nestElem.position.y);
  return 0;
}

Element* CreateHeadSpacingMark(DesignDatabase& document, const Point& at, double pitch) {
  Element* mark = CreateHeadSpacing(document, at, ProgramConfiguration().user.InitTextSize, pitch);
  // The selection is cleared only once the mark exists, so a failure leaves it unchanged.
  if (mark == nullptr) return nullptr;
  ClearActiveSet(nullptr, document);
  AddToActiveSet(nullptr, document, mark, false);
  return mark;
}

ElementProperties PropertiesOf(const Element* e) {
  ElementProperties p;
  switch (e->kind) {
    case kNestElemKind:
      p.position = e->nestElem.position;
      p.hasAngle = true;
      p.angleDegrees = RadiansToDegrees(e->nestElem.angle);
      p.mirrored = e->nestElem.mirror < 0;
      // The prefix keeps the line from being empty even without a definition, so a placed part can
      // still be edited.
      p.typeLine = "Component: " + (e->nestElem.definition != nullptr ? e->nestElem.definition->name.str() : std::string());
      break;
    case kStopKind:
      p.position = e->marker.position;
      p.typeLine = "Stop";
      break;
    case kStartKind:
      p.position = e->marker.position;
      p.typeLine = "Start";
      break;
    // Other kinds keep the empty type line, which stops EditPropertiesCommand before the dialog
    // opens.
    default:
      break;
  }
  return p;
}

void ApplyProperties(DrawSink* dc, DesignDatabase& document, Element* e, const ElementProperties& wanted) {
  const ElementProperties now = PropertiesOf(e);
  double turn = 0.0;
  if (now.hasAngle) {
    turn = NormaliseAngle(DegreesToRadians(wanted.angleDegrees - now.angleDegrees));
    // Takes the shorter way round: from 10 to 350 degrees is a turn of 340, which becomes -20.
    if (turn > PI) turn -= 2 * PI;
  }
  // The element has to be erased before anything in it changes, while it still draws where it
  // stands on the screen.
  if (dc != nullptr) dc->DrawElement(document, *e, dc->ErasePen());
  // The mirror state is set directly, and the transform below runs with kMirrorNone so that it
  // adds no mirroring of its own.
  if (e->kind == kNestElemKind) e->nestElem.mirror = static_cast<std::int8_t>(wanted.mirrored ? -1 : 1);
  CopySettings& settings = GetCopySettings();
  // The settings are reached by reference and shared with the copy commands, so they are saved
  // here and restored straight after the transform.
  const CopySettings saved = settings;
  settings.command = kCommandMove;
  settings.scale = 1.0;
  settings.mirror = kMirrorNone;
  settings.rotation = RadiansToDegrees(turn);
  // Taken by value, because the transform changes the element's own point.
  const Point from = PointOf(e) != nullptr ? *PointOf(e) : Point{};
  BuildCopyTransform(from, wanted.position, from, wanted.position, 1, 0);
  TransformElement(dc, document, e);
  settings = saved;
  RefreshInstance(e);
  if (dc != nullptr) dc->DrawElement(document, *e, kPenByState);
  document.modified = 1;
}

int EditPropertiesCommand(HWND window, DrawSink* dc, DesignDatabase& document, Element* element) {
  // Archived elements leave the selection first, so the test for an active element below turns
  // them away too.
  DeselectArchived(dc, document);
  if (element == nullptr || !IsElementActive(element)) return 0;
  PropertiesDialog& state = Dialog();
  state.shown = PropertiesOf(element);
  // Other kinds (texts among them) have nothing to edit here.
  if (state.shown.typeLine.empty()) return 0;
  // Only OK ends the dialog with 1; Cancel, closing and a dialog that fails to open all leave the
  // element alone.
  if (DialogBoxFromLibrary(kEditPropertiesTemplate, window, PropertiesProc, 0) != 1) return 0;
  ApplyProperties(dc, document, element, state.taken);
  return 1;
}

void DrawSelectionShifted(DrawSink* dc, DesignDatabase& document, const Point& shift, PenRef pen) {
  if (dc == nullptr) return;
  const ActiveSet& set = document.activeSet;
  for (int i = 0; i < set.count; ++i) {
    Element* e = set.entries[static_cast<std::size_t>(i)];
    Point* at = e != nullptr ? PointOf(e) : nullptr;
    if (at == nullptr) continue;
    RefreshInstance(e);
    // The element is moved just for the drawing call and put back at once, so the document keeps
    // its real position.
    const Point kept = *at;
    *at = {kept.x + shift.x, kept.y + shift.y};
    dc->DrawElement(document, *e, pen);
    *at = kept;
  }
}

}  // namespace korv

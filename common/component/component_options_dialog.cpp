/*
 * Runs the modal options dialog that edits the program's shared lead settings. The command first
 * stores the design and its material texts in program state, where the message handlers find them.
 * Radio buttons and the low-power boxes write to the settings as they are clicked, while the text
 * fields, the extension boxes and the proximity values are read on OK; Save reads the texts and
 * extension boxes as well. Loading a table entry or copying the active element changes the
 * settings first and then refills the controls from them.
 */
#include "common/component/component_options_dialog.h"

#include "common/annot_core/frame_services.h"
#include "common/component/lead_records.h"
#include "common/component/lead_settings.h"
#include "common/model/active_set.h"
#include "common/profile/dialog_place.h"
#include "common/program/program_state.h"
#include "common/program/scoped_install.h"
#include "common/resource_ids/dialog_ids.h"
#include "common/settings/settings.h"
#include "common/tables/material_tables.h"
#include "common/ui/ui_resources.h"
#include "platform/text/c_locale.h"
#include "platform/win/check_box.h"
#include "platform/win/dialog.h"

namespace korv {

namespace {

namespace ids = kelvane::ids;

// Text fields are read with at most this many characters.
constexpr std::size_t kFieldLength = 80;
constexpr std::size_t kProcessTextSize = 65;
constexpr std::size_t kThicknessTextSize = 20;

// What the handlers need for the current run. The design is borrowed and is null until a command
// sets it, so handlers test it before use.
struct OpenDialog {
  DesignDatabase* design = nullptr;
  ComponentMaterialTexts material;
};

OpenDialog& Current() { return ProgramMember<OpenDialog>(); }

// ProgramMember is asked by type alone, so this wrapper type gives the dialog a place separate
// from that of other dialogs.
struct ComponentOptionsDialogPlace {
  DialogPlace place;
};

DialogPlace& Place() { return ProgramMember<ComponentOptionsDialogPlace>().place; }

// The 90-degree questions go to a message box owned by the dialog.
class DialogAsker : public MessageSink {
 public:
  explicit DialogAsker(HWND owner) : owner_(owner) {}
  // Naming the dialog as owner keeps it disabled until the question is answered, so its fields
  // cannot change in the middle of a check.
  int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) override {
    return MessageBox(owner_, text.c_str(), caption.c_str(), style);
  }

 private:
  HWND owner_;
};

// A control the template does not have is passed over silently.
void Enable(HWND dialog, int id, bool enable) {
  if (HWND item = GetDlgItem(dialog, id)) EnableWindow(item, enable);
}

void ShowItem(HWND dialog, int id, bool show) {
  if (HWND item = GetDlgItem(dialog, id)) {
    // A control the template leaves invisible is shown and hidden again,
    // so that the windowing layer hides it for certain.
    ShowWindow(item, SW_SHOW);
    if (!show) ShowWindow(item, SW_HIDE);
    // Enabling follows visibility, so a hidden control cannot take the focus or react to a
    // keyboard shortcut.
    EnableWindow(item, show);
  }
}

std::string Field(HWND dialog, int id) { return GetDlgItemTextBytes(dialog, id).substr(0, kFieldLength); }

// Inside this function ids is the parameter, not the namespace alias. Each button is set on its
// own, so a chosen value that matches none clears the whole group.
void CheckRadio(HWND dialog, const int* ids, int count, int chosen) {
  for (int i = 0; i < count; ++i) SetChecked(dialog, ids[i], ids[i] == chosen);
}

// The one active element when it can give its leads to "As Active".
Element* SingleActiveLeadSource(const DesignDatabase& design) {
  // The count is tested before the first entry is read, and a selection of several elements gives
  // no source.
  if (design.activeSet.count != 1) return nullptr;
  Element* e = design.activeSet.entries[0];
  if (e == nullptr || (e->kind != kComponentKind && e->kind != kNestElemKind)) return nullptr;
  return e;
}

// An angle field can be edited just while its lead is a straight line. This must run again
// whenever a lead type changes.
void EnableAngleFields(HWND dialog, const ProcessParameters& p) {
  Enable(dialog, ids::kOptionsLeadInAngle, p.leadInType == kLeadInLine);
  Enable(dialog, ids::kOptionsLeadOutAngle, p.leadOutType == kLeadOutLine);
}

// Fills every field from the current lead settings.
void ShowFields(HWND dialog) {
  const LeadSettings& settings = GetLeadSettings();
  const ProcessParameters& p = settings.process;
  ComponentOptionTexts t = ShowComponentOptions(settings);
  SetDlgItemText(dialog, ids::kOptionsLeadInLength, t.leadInLength.c_str());
  SetDlgItemText(dialog, ids::kOptionsLeadInAngle, t.leadInAngle.c_str());
  SetDlgItemText(dialog, ids::kOptionsLeadOutLength, t.leadOutLength.c_str());
  SetDlgItemText(dialog, ids::kOptionsLeadOutAngle, t.leadOutAngle.c_str());
  SetDlgItemText(dialog, ids::kOptionsOverrun, t.overrun.c_str());
  SetDlgItemText(dialog, ids::kOptionsProximityDistance, t.proximityDistance.c_str());

  // Lead types double as the control ids of their radio buttons, so these arrays hold type
  // constants where the ones below hold ids. Changing a constant means changing the dialog
  // template with it.
  const int leadIns[] = {kLeadInLine, kLeadInArc, kLeadInA180};
  const int leadOuts[] = {kLeadOutLine, kLeadOutArc, kLeadOutA180, kLeadOutNone};
  const int majors[] = {ids::kOptionsMajorAnticlockwise, ids::kOptionsMajorClockwise};
  const int minors[] = {ids::kOptionsMinorAnticlockwise, ids::kOptionsMinorClockwise};
  const int kerfs[] = {ids::kOptionsKerfLeft, ids::kOptionsKerfCentre, ids::kOptionsKerfRight};
  CheckRadio(dialog, leadIns, 3, p.leadInType);
  CheckRadio(dialog, leadOuts, 4, p.leadOutType);
  // Any direction other than 1 shows as clockwise, and the same holds for the minor profiles
  // below.
  CheckRadio(dialog, majors, 2, p.majorDirection == 1 ? majors[0] : majors[1]);
  CheckRadio(dialog, minors, 2, p.minorDirection == 1 ? minors[0] : minors[1]);
  // 1 is left, 0 centre and -1 right. Any other value passes 0, which is none of the three ids, so
  // no button is checked.
  CheckRadio(dialog, kerfs, 3,
             p.minorOpenKerf == 1 ? kerfs[0] : p.minorOpenKerf == 0 ? kerfs[1] : p.minorOpenKerf == -1 ? kerfs[2] : 0);

  SetChecked(dialog, ids::kOptionsLeadInExtensionCheck, p.leadInExtension);
  SetChecked(dialog, ids::kOptionsLeadOutExtensionCheck, p.leadOutExtension);
  SetChecked(dialog, ids::kOptionsProximityCheck, settings.proximityCheck);
  SetChecked(dialog, ids::kOptionsLowPowerPierce, p.lowPowerPierce);
  SetChecked(dialog, ids::kOptionsLowPowerCutting, p.lowPowerCut);

  EnableAngleFields(dialog, p);
  Enable(dialog, ids::kOptionsProximityDistance, settings.proximityCheck != 0);
}

// Collects the raw texts without judging them; checking is left to the store and save routines,
// which report the refused field.
ComponentOptionTexts ReadTexts(HWND dialog) {
  ComponentOptionTexts t;
  t.leadInLength = Field(dialog, ids::kOptionsLeadInLength);
  t.leadInAngle = Field(dialog, ids::kOptionsLeadInAngle);
  t.leadOutLength = Field(dialog, ids::kOptionsLeadOutLength);
  t.leadOutAngle = Field(dialog, ids::kOptionsLeadOutAngle);
  t.overrun = Field(dialog, ids::kOptionsOverrun);
  t.proximityDistance = Field(dialog, ids::kOptionsProximityDistance);
  return t;
}

int FieldId(OptionField field) {
  switch (field) {
    case OptionField::LeadInAngle: return ids::kOptionsLeadInAngle;
    case OptionField::LeadOutAngle: return ids::kOptionsLeadOutAngle;
    case OptionField::LeadInLength: return ids::kOptionsLeadInLength;
    case OptionField::LeadOutLength: return ids::kOptionsLeadOutLength;
    case OptionField::Overrun: return ids::kOptionsOverrun;
    case OptionField::ProximityDistance: return ids::kOptionsProximityDistance;
    case OptionField::None: break;
  }
  return 0;
}

// Puts the user in the refused field with its whole text selected (0 to -1), so typing replaces
// the entry. For None the id is 0 and nothing happens.
void FocusRefusedField(HWND dialog, OptionField field) {
  int id = FieldId(field);
  if (HWND item = id != 0 ? GetDlgItem(dialog, id) : nullptr) {
    SetFocus(item);
    SendMessage(item, EM_SETSEL, 0, -1);
  }
}

void InitDialog(HWND dialog) {
  OpenDialog& open = Current();
  Place().Open(dialog);
  SetDlgItemText(dialog, ids::kOptionsThickness, open.material.thickness.c_str());
  SetDlgItemText(dialog, ids::kOptionsProcess, open.material.process.c_str());
  // The lead-in and lead-out extensions are the two check boxes; the edit
  // fields beside them in the template hold nothing.
  ShowItem(dialog, ids::kOptionsLeadInExtension, false);
  ShowItem(dialog, ids::kOptionsLeadOutExtension, false);
  const SystemSettings& system = ProgramConfiguration().system;
  // The group frame is shown when at least one of its two boxes is, so it never stands empty.
  ShowItem(dialog, ids::kOptionsLowPowerGroup, system.LowPowerPiercing || system.LowPowerCutting);
  ShowItem(dialog, ids::kOptionsLowPowerPierce, system.LowPowerPiercing);
  ShowItem(dialog, ids::kOptionsLowPowerCutting, system.LowPowerCutting);
  // Handlers test the source again when the button is pressed, so this call just sets how the
  // button looks.
  Enable(dialog, ids::kOptionsAsActive, open.design != nullptr && SingleActiveLeadSource(*open.design) != nullptr);
  ShowFields(dialog);
}

// The place is handled before EndDialog, while the window is still fully there. OK, Cancel and the
// close button all end through here.
void Finish(HWND dialog, int result) {
  Place().Leave(dialog);
  EndDialog(dialog, result);
}

void Ok(HWND dialog) {
  LeadSettings& settings = GetLeadSettings();
  DialogAsker asker(dialog);
  OptionField refused = OptionField::None;
  // A result of 0 means the entries were not accepted: the dialog stays open, and the proximity
  // values below are left as they were.
  if (StoreComponentOptions(settings, ReadTexts(dialog), IsChecked(dialog, ids::kOptionsLeadInExtensionCheck),
                            IsChecked(dialog, ids::kOptionsLeadOutExtensionCheck), &asker,
                            Frame().settings.programTitle, &refused) == 0) {
    FocusRefusedField(dialog, refused);
    return;
  }
  settings.proximityDistance = StrToDoubleC(Field(dialog, ids::kOptionsProximityDistance));
  settings.proximityCheck = IsChecked(dialog, ids::kOptionsProximityCheck) ? 1 : 0;
  Finish(dialog, 1);
}

// Tells three outcomes apart: nonzero is success, zero with a refused field is an entry to
// correct, and zero without one is a failure to write the table. The dialog stays open after each
// of them.
void Save(HWND dialog) {
  const ComponentMaterialTexts& material = Current().material;
  DialogAsker asker(dialog);
  OptionField refused = OptionField::None;
  std::string error;
  if (SaveComponentOptions(GetLeadSettings(), ReadTexts(dialog), IsChecked(dialog, ids::kOptionsLeadInExtensionCheck),
                           IsChecked(dialog, ids::kOptionsLeadOutExtensionCheck), &asker, Frame().settings.programTitle,
                           &refused, material.process, material.thickness, &error) != 0) {
    return;
  }
  if (refused != OptionField::None) {
    FocusRefusedField(dialog, refused);
    return;
  }
  // The table could not be written: say so rather than let the user
  // believe the values are kept.
  std::string text = std::string(kCantSaveProcessValues) + error;
  MessageBox(dialog, text.c_str(), Frame().settings.programTitle.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

void Command(HWND dialog, int id) {
  LeadSettings& settings = GetLeadSettings();
  ProcessParameters& p = settings.process;
  switch (id) {
    case kLeadInLine:
    case kLeadInArc:
    case kLeadInA180:
      // The control id is stored directly as the lead type, which is why the cases above are type
      // constants.
      p.leadInType = static_cast<std::uint16_t>(id);
      EnableAngleFields(dialog, p);
      break;
    case kLeadOutLine:
    case kLeadOutArc:
    case kLeadOutNone:
    case kLeadOutA180:
      p.leadOutType = static_cast<std::uint16_t>(id);
      EnableAngleFields(dialog, p);
      break;
    case ids::kOptionsMajorAnticlockwise:
    case ids::kOptionsMajorClockwise:
      // Stored as a sign: 1 for anticlockwise, -1 for clockwise.
      p.majorDirection = id == ids::kOptionsMajorAnticlockwise ? 1 : -1;
      break;
    case ids::kOptionsMinorAnticlockwise:
    case ids::kOptionsMinorClockwise:
      p.minorDirection = id == ids::kOptionsMinorAnticlockwise ? 1 : -1;
      break;
    case ids::kOptionsKerfLeft:
      p.minorOpenKerf = 1;
      break;
    case ids::kOptionsKerfCentre:
      p.minorOpenKerf = 0;
      break;
    case ids::kOptionsKerfRight:
      p.minorOpenKerf = -1;
      break;
    case ids::kOptionsLowPowerPierce:
      p.lowPowerPierce = IsChecked(dialog, id) ? 1 : 0;
      break;
    case ids::kOptionsLowPowerCutting:
      p.lowPowerCut = IsChecked(dialog, id) ? 1 : 0;
      break;
    case ids::kOptionsProximityCheck:
      // Just switches the distance field here; the check itself is stored by Ok together with the
      // distance.
      Enable(dialog, ids::kOptionsProximityDistance, IsChecked(dialog, id));
      break;
    case ids::kOptionsAsActive:
      if (Current().design != nullptr) {
        if (Element* source = SingleActiveLeadSource(*Current().design)) {
          // The active element is the source here and no component is given, the reverse of the
          // call that prepares a new component. ShowFields then replaces whatever was typed in the
          // fields.
          LoadLeadSettings(settings, source, nullptr);
          ShowFields(dialog);
        }
      }
      break;
    case ids::kOptionsSave:
      Save(dialog);
      break;
    case ids::kOptionsLoad:
      // Looks up by process and thickness, the same pair Save writes under, and the fields are
      // refilled whatever the lookup gave.
      LoadComponentOptions(settings, Current().material.process, Current().material.thickness);
      ShowFields(dialog);
      break;
    case IDOK:
      Ok(dialog);
      break;
    // Windows sends this id for the Esc key as well as for the button.
    case IDCANCEL:
      Finish(dialog, 0);
      break;
    default:
      break;
  }
}

}  // namespace

// In the nesting program the material comes from the open nest's material number, elsewhere from
// the first active component. With neither at hand, both texts stay empty.
ComponentMaterialTexts ComponentOptionsMaterial(const DesignDatabase& design) {
  ComponentMaterialTexts texts;
  if (UiResources().host == UiHost::Nesting) {
    const Element* nest = design.container;
    if (nest != nullptr && nest->kind == kNestKind) {
      texts.thickness = GetMaterialThickness(nest->drive, nest->directory, nest->nest.materialNumber,
                                             kThicknessTextSize);
      texts.process = GetMaterialProcess(nest->drive, nest->directory, nest->nest.materialNumber, kProcessTextSize);
    }
  } else if (const Element* component = GetFirstActive(design, kComponentKind)) {
    // The closing null and 0 leave out a third field that is not needed here.
    GetComponentMaterialFields(*component, &texts.process, kProcessTextSize, &texts.thickness, kThicknessTextSize,
                               nullptr, 0);
  }
  return texts;
}

LRESULT ComponentOptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      // Returning 1 for this message lets Windows give the focus to the first control.
      InitDialog(dialog);
      return 1;
    case WM_COMMAND:
      // Just the control id is passed on, not the notification code, so messages from edit fields
      // arrive too and fall through to the default case.
      Command(dialog, static_cast<int>(LOWORD(wParam)));
      return 1;
    case WM_CLOSE:
      Finish(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

int ComponentOptionsCommand(HWND window, DesignDatabase& design) {
  // The nesting program's options belong to a nest: none open, nothing runs.
  if (UiResources().host == UiHost::Nesting && (design.container == nullptr || design.container->kind != kNestKind)) {
    return 0;
  }
  OpenDialog& open = Current();
  // Must be made before the record is filled in below, because it keeps the values as they stand
  // at this point.
  ScopedValue<OpenDialog> keep(open);
  open.design = &design;
  open.material = ComponentOptionsMaterial(design);
  // Results other than 1, including a dialog that could not be opened, count as not confirmed and
  // give 0.
  return DialogBoxFromLibrary("COPTIONS", window, ComponentOptionsDialogProc, 0) == 1 ? 1 : 0;
}

}  // namespace korv

// The profile and component tools: building, breaking, fixing and freeing
// profile ends, pre-cut marks, corners, offsets, lead picks, names and the
// drilling datum.
#include "common/component/component.h"
#include "common/component/leads.h"
#include "common/edit/drag.h"
#include "common/edit/text_commands.h"
#include "common/frame/pick/pick.h"
#include "common/frame/window/snap_window.h"
#include "common/frame/window/status_window.h"
#include "common/holes/hole_set.h"
#include "common/model/active_set.h"
#include "common/model/containers.h"
#include "common/profile/profile.h"
#include "common/profile/profile_commands.h"
#include "common/profile_edit/corner_dialogs.h"
#include "common/profile_edit/corners.h"
#include "common/profile_edit/offset.h"
#include "common/resource_ids/command_ids.h"
#include "common/resource_ids/message_ids.h"
#include "common/resource_ids/prompt_ids.h"
#include "design/shell/command_dispatch.h"
#include "design/shell/tool_click.h"
#include "platform/win/window.h"

namespace korv {

namespace {

// Each click extends the first active profile; when none is active, a new one is created and made
// active first.
void ProfileTool(Click& c) {
  Element* profile = GetFirstActive(c.design, kProfileKind);
  if (profile == nullptr) {
    profile = CreateProfile(c.design);
    AddToActiveSet(c.dc.sink(), c.design, profile, true);
  }
  ExtendProfileAtPoint(c.dc.sink(), c.design, profile, c.point, Tolerance());
  // A profile still without a first element gained nothing from the click. It leaves the active
  // set before it is deleted, so that the set does not keep a pointer to it.
  if (profile->profile.first == nullptr) {
    RemoveFromActiveSet(c.dc.sink(), c.design, profile);
    DeleteProfile(c.design, profile);
  }
  c.design.modified = 1;
}

// A negative result ends the click with no refresh. A result of 3 also ends the tool, while other
// results keep it running for the next click; both refresh the view.
void FixEndTool(Click& c) {
  const int flags = FixEndPointCommand(c.dc.sink(), c.design, c.point, Tolerance());
  if (flags < 0) return;
  if (flags == 3) {
    ReturnToRememberedCommand();
  }
  // SendMessage returns only after the refresh has been handled, so the view is redrawn within
  // this click.
  SendMessage(c.window, WM_COMMAND, kCommandRefresh, 0);
}

// Works like FixEndTool, but here 2 is the one nonnegative result that keeps the tool running. The
// double-click flag is passed on to the command instead of a tolerance.
void FreeEndTool(Click& c) {
  const int flags = FreeEndPointCommand(c.dc.sink(), c.design, c.point, c.doubleClick);
  if (flags < 0) return;
  if (flags != 2) {
    ReturnToRememberedCommand();
  }
  SendMessage(c.window, WM_COMMAND, kCommandRefresh, 0);
}

// Takes two clicks. The first finds the profile and the element of it at the point and keeps both
// in the tool state; the second gives the side, asks for the distance and makes the offset.
void OffsetTool(Click& c) {
  ToolState& t = Tool();
  if (CommandStep() == 0) {
    t.a = c.point;
    ShowPrompt(kPromptOffsetSide);
    Element* profile = FindProfileAtPoint(c.design, t.a, Tolerance());
    // The snap works on a copy, so t.a keeps the point as it was clicked.
    Point p = t.a;
    Element* element = profile != nullptr ? SnapToProfileElement(profile, p, Tolerance(), 0) : nullptr;
    if (profile == nullptr || element == nullptr) {
      // The step stays 0 after a miss, so the next click tries the pick again.
      ShowError(kErrorNoElement);
      return;
    }
    t.element1 = profile;
    t.element2 = element;
    SetCommandStep(1);
    return;
  }
  t.b = c.point;
  ShowPrompt(kPromptOffsetDistance);
  double distance = 0;
  // A zero answer makes no offset. Reset below runs either way, so the next click picks a profile
  // afresh.
  if (AskValue(c, kCommandOffsetProfile, &distance) != 0) {
    Element* made = OffsetProfile(c.design, t.element1, t.element2, t.b, distance);
    if (made != nullptr) {
      c.design.modified = 1;
      // OffsetProfile is given no drawing sink, so the new profile appears through this repaint of
      // the whole window.
      InvalidateRect(c.window, nullptr, true);
    }
  }
  Reset();
}

void CornerTool(Click& c, bool fillet) {
  // The dialog's kind and the command called below must match, so both are chosen by the same
  // flag.
  LibraryCornerDialog dialog(c.window, fillet ? LibraryCornerDialog::Kind::Fillet : LibraryCornerDialog::Kind::Chamfer);
  if (fillet) {
    FilletCommand(c.dc.sink(), c.design, c.point, Tolerance(), dialog);
  } else {
    ChamferCommand(c.dc.sink(), c.design, c.point, Tolerance(), dialog);
  }
}

// Needs an active component and does nothing without one.
void MajorProfileTool(Click& c) {
  Element* component = GetFirstActive(c.design, kComponentKind);
  if (component == nullptr) return;
  Point p = c.point;
  if (PickMajorProfile(c.dc.sink(), c.design, component, c.keys, p, nullptr, false, Tolerance()) != nullptr &&
      Tool().componentBuilding) {
    // While a component is being built, the first successful pick leads on to the minor profiles.
    // The flag is cleared so that this happens once per build, and the command is posted so that
    // it starts after this click is finished.
    Tool().componentBuilding = false;
    PostMessage(c.window, WM_COMMAND, kCommandComponentMinor, 0);
  }
}

// Serves both the minor profile and the line marking commands, which differ only in the role
// passed on.
void MinorProfileTool(Click& c, std::int8_t role) {
  Element* component = GetFirstActive(c.design, kComponentKind);
  if (component == nullptr) return;
  Point p = c.point;
  PickMinorProfile(c.dc.sink(), c.design, component, c.keys, p, nullptr, role, false, Tolerance());
}

// A click on a component places its name text, and a click on a text starts dragging that text.
// Anything else, an empty spot included, shows an error.
void NameTool(Click& c) {
  ToolState& t = Tool();
  Element* e = FindEntityAtPoint(c.design, c.point, Tolerance());
  if (e != nullptr && e->kind == kComponentKind) {
    // The release that ends a drag makes the remembered command current, so the user comes back to
    // this tool and not to plain selection.
    t.rememberedCommand = kCommandName;
    PlaceNameText(c.dc.sink(), c.design, e);
    return;
  }
  if (e != nullptr && e->kind == kTextKind) {
    // The text becomes the only active element before the drag starts.
    ClearActiveSet(c.dc.sink(), c.design);
    AddToActiveSet(c.dc.sink(), c.design, e, true);
    t.rememberedCommand = kCommandName;
    SetCurrentCommand(kCommandDrag);
    StartDrag(c.dc.sink(), c.design, e, c.point.x, c.point.y, c.pixelX, c.pixelY, false);
    return;
  }
  ShowError(kErrorNoComponent);
}

// The datum is set by one click at step 0, after which Select is sent. A click at another step
// only resets the tool.
void DatumTool(Click& c) {
  if (CommandStep() != 0) {
    Reset();
    return;
  }
  Element* component = GetFirstActive(c.design, kComponentKind);
  if (component == nullptr) return;
  SetDrillingDatum(c.dc.sink(), c.design, component, c.point);
  c.design.modified = 1;
  ShowPrompt(kCommandDrillingDatum);
  SendSelect(c.window);
}

}  // namespace

// Returns true for each command listed here, even when the click found nothing or showed an error;
// false means that the command belongs to no tool of this group.
bool RunProfileTool(Click& c, int command) {
  DrawSink* dc = c.dc.sink();
  switch (command) {
    case kCommandProfileNew: ProfileTool(c); return true;
    case kCommandProfileBreak:
      // Select ends the tool only after a successful break, so a miss can be tried again at once.
      if (BreakProfile(dc, c.design, c.point, Tolerance())) SendSelect(c.window);
      return true;
    case kCommandFixEndPoint: FixEndTool(c); return true;
    case kCommandFreeEndPoint: FreeEndTool(c); return true;
    case kCommandPickPrecut:
      // The missing active profile is checked first, so the user learns whether to activate a
      // profile or to click nearer to an element.
      if (GetFirstActive(c.design, kProfileKind) == nullptr) {
        ShowError(kErrorNoProfile);
      } else if (!TogglePreCutAtPoint(dc, c.design, c.point, Tolerance())) {
        ShowError(kErrorNoElement);
      } else {
        SendMessage(c.window, WM_COMMAND, kCommandRefresh, 0);
      }
      return true;
    case kCommandFillet: case kCommandChamfer: CornerTool(c, command == kCommandFillet); return true;
    case kCommandOffsetProfile: OffsetTool(c); return true;
    case kCommandComponentMajor: MajorProfileTool(c); return true;
    case kCommandComponentMinor: MinorProfileTool(c, kRoleMinor); return true;
    case kCommandLineMarking: MinorProfileTool(c, kRoleLineMarked); return true;
    case kCommandHoleSet:
      if (Element* component = GetFirstActive(c.design, kComponentKind)) {
        // The shop is told which set a pick took or took out: sets whose
        // holes lie close look alike on the screen.
        const HoleSetPick pick = PickComponentHoleSet(dc, c.design, component, c.point, Tolerance());
        // ShowStepPrompt shows this note in place of the step's prompt, and the next button press
        // clears it.
        if (pick.set != nullptr) Tool().clickNote = HoleSetPickText(pick.set, pick.takenOut);
      }
      return true;
    case kCommandDrillingDatum: DatumTool(c); return true;
    case kCommandName: NameTool(c); return true;
    default: return false;
  }
}

}  // namespace korv

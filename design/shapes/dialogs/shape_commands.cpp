/*
 * Turns a command number and a clicked point into geometry: each command is looked up in a
 * constant table whose row names the dialog to run and the function that builds the result. Both
 * steps show text on the status line, run the dialog modally and build only after it accepts; the
 * dialogs hand no values back here, so the builders receive just the design and the point. A
 * development may produce several pieces and uses the active set to find them for the zoom,
 * whereas a standard profile returns a single element. Unknown commands leave both steps before
 * anything is shown.
 */
#include "design/shapes/dialogs/shape_commands.h"

#include "common/frame/window/status_window.h"
#include "common/model/active_point.h"
#include "common/model/active_set.h"
#include "common/profile/profile_messages.h"
#include "common/resource_ids/command_ids.h"
#include "common/ui/ui_resources.h"
#include "common/view/view_mapping.h"
#include "design/shapes/cone_development.h"
#include "design/shapes/cylinder_development.h"
#include "design/shapes/dialogs/shape_dialogs.h"
#include "design/shapes/dialogs/shape_messages.h"
#include "design/shapes/dialogs/standard_profile_dialogs.h"
#include "design/shapes/lobster_back.h"
#include "design/shapes/shape_parameters.h"
#include "design/shapes/standard_profiles.h"
#include "platform/win/window.h"

namespace korv {

namespace {

// One row per development: status is shown while the dialog is up, and develop runs only after the
// dialog ends with 1. Its result is nonzero when something was developed.
struct DevelopmentCommand {
  int command;
  const char* status;
  const char* templateName;
  DLGPROC procedure;
  int (*develop)(DrawSink*, DesignDatabase&, double, double);
};

void ShowReliefRefused(HWND owner) {
  char text[260] = {};
  LoadResString(kErrReliefTooBig, text, sizeof text);
  ShowCheckMessage(owner, text);
}

// The hook is looked up at each call, so the constant table can hold this function even though the
// hook is installed at run time. Without a hook it returns 0, which the step treats as nothing
// developed.
int DevelopTransformerThroughHook(DrawSink* dc, DesignDatabase& design, double x, double y) {
  if (ShapeHooks().developTransformer == nullptr) return 0;
  return ShapeHooks().developTransformer(dc, design, x, y);
}

const DevelopmentCommand kDevelopments[] = {
    {kCommandRightCylinder, " Enter Right Cylinder Parameters. ", "RGTCYL", RightCylinderDialogProc,
     DevelopRightCylinder},
    {kCommandObliqueCylinder, " Enter Oblique Cylinder Parameters. ", "OBLCYL", ObliqueCylinderDialogProc,
     DevelopObliqueCylinder},
    {kCommandRightCone, " Enter Right Cone Parameters. ", "RGTCONE", RightConeDialogProc, DevelopRightCone},
    {kCommandObliqueCone, " Enter Oblique Cone Parameters. ", "OBLCONE", ObliqueConeDialogProc, DevelopObliqueCone},
    {kCommandTransformer, " Enter Transformer Parameters. ", "TRANSFORMER2", TransformerDialogProc,
     DevelopTransformerThroughHook},
    {kCommandLobsterBack, " Enter Lobster Back Bend Parameters. ", "LOBSTERBACK", LobsterBackDialogProc,
     DevelopLobsterBack},
};

// The pointer leads into the constant table, so callers may keep it and must not free it. Null
// means the number belongs to no development.
const DevelopmentCommand* FindDevelopment(int command) {
  for (const DevelopmentCommand& d : kDevelopments) {
    if (d.command == command) return &d;
  }
  return nullptr;
}

struct StandardCommand {
  int command;
  const char* templateName;  // null: the circle's radius dialog
  DLGPROC procedure;
  Element* (*build)(DesignDatabase&, double, double);
};

// The circle row has no template, procedure or builder. RunStandardProfileStep must test
// templateName before it touches the other two, which are null as well.
const StandardCommand kStandards[] = {
    {kCommandStandardRectangle, "STDRECT", RectangleProfileDialogProc, BuildRectangleProfile},
    {kCommandStandardCircle, nullptr, nullptr, nullptr},
    {kCommandStandardSlot, "STDOVAL", SlotProfileDialogProc, BuildSlotProfile},
    {kCommandStandardSegment, "STDSEGMENT", SegmentProfileDialogProc, BuildSegmentProfile},
    {kCommandStandardCone, "STDCONE", ConeProfileDialogProc, BuildConeDevelopmentProfile},
    {kCommandStandardEllipse, "STDELLIPSE", EllipseProfileDialogProc, BuildEllipseProfile},
};

const StandardCommand* FindStandard(int command) {
  for (const StandardCommand& s : kStandards) {
    if (s.command == command) return &s;
  }
  return nullptr;
}

// The second prompt of a standard command: its string N + 10.
constexpr int kStandardDialogPrompt = 10;

}  // namespace

bool IsDevelopmentCommand(int command) { return FindDevelopment(command) != nullptr; }
bool IsStandardProfileCommand(int command) { return FindStandard(command) != nullptr; }

// Anything but 1 is folded to 0, including the -1 Windows gives when a dialog cannot be created.
int RunShapeLibraryOptions(HWND owner) {
  return DialogBoxFromLibrary("SDLOPTION", owner, DevelopmentOptionsDialogProc, 0) == 1 ? 1 : 0;
}

int RunDevelopmentStep(int command, HWND owner, DrawSink* dc, DesignDatabase& design, const Point& point) {
  const DevelopmentCommand* d = FindDevelopment(command);
  if (d == nullptr) return 0;
  ShowStatusText(d->status);
  std::intptr_t result = DialogBoxFromLibrary(d->templateName, owner, d->procedure, 0);
  // The marker is drawn again whatever the dialog returned, so a cancelled command also leaves it
  // visible.
  if (design.marker) DrawActivePointMarker(*design.marker, dc, point);
  int developed = 0;
  if (result == 1) {
    // Old selections are dropped first because the zoom below works on the active set; leftovers
    // would widen the view beyond the new pieces.
    ClearActiveSet(nullptr, design);
    // The counter lives in shared state, so it is zeroed here to count only the reliefs refused by
    // this run.
    ShapeState().refusedReliefs = 0;
    developed = d->develop(dc, design, point.x, point.y);
    // Each refused relief put its error on the status line, which the
    // command's prompt below replaces: the box is what the user sees.
    if (ShapeState().refusedReliefs > 0) ShowReliefRefused(owner);
    // The view goes to the new pieces, which the development selected.
    if (developed && GetActiveCount(design) > 0) ZoomExtents(design, true);
    // The selection has served the zoom and is removed, so the new pieces do not stay active. The
    // refresh is posted rather than sent, so it is handled only after this step has returned to
    // the message loop.
    ClearActiveSet(nullptr, design);
    if (owner != nullptr) PostMessage(owner, WM_COMMAND, kCommandRefresh, 0);
  }
  // Reached after OK, Cancel and failure alike, to replace the parameter text put on the status
  // line above.
  ShowPrompt(static_cast<unsigned>(command));
  return developed;
}

Element* RunStandardProfileStep(int command, HWND owner, DrawSink* dc, DesignDatabase& design, const Point& point,
                                const AskRadius& askRadius) {
  const StandardCommand* s = FindStandard(command);
  if (s == nullptr) return nullptr;
  // For command 7250 this shows string 7260.
  ShowPrompt(static_cast<unsigned>(command + kStandardDialogPrompt));
  Element* profile = nullptr;
  if (s->templateName == nullptr) {
    double radius = 0;
    // An empty callback is tested first, since calling an empty std::function throws. Without one,
    // or on Cancel, no profile is built.
    if (askRadius && askRadius(owner, radius)) profile = BuildCircleProfile(design, point.x, point.y, radius);
  } else {
    std::intptr_t result = DialogBoxFromLibrary(s->templateName, owner, s->procedure, 0);
    if (result == 1) {
      // -1 has a meaning only for the ellipse command, which then goes to the circle builder; for
      // the others it ends like Cancel, with null returned.
      profile = s->build(design, point.x, point.y);
    } else if (result == -1 && command == kCommandStandardEllipse) {
      profile = BuildCircleProfile(design, point.x, point.y, 0);
    }
  }
  // A null dc skips only the drawing: the profile is still built and returned.
  if (profile != nullptr && dc != nullptr) dc->DrawElement(design, *profile, kPenByState);
  if (profile != nullptr && design.marker) DrawActivePointMarker(*design.marker, dc, point);
  return profile;
}

}  // namespace korv

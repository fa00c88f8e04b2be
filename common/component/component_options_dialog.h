// The component options dialog COPTIONS: the current lead settings that new
// leads take, shown with the material of the active component (design
// program) or of the nest (nesting program), stored, taken from the active
// component or placed instance, and saved to or loaded from the process
// table.
#pragma once

#include <string>

#include "common/model/design_database.h"
#include "platform/win/win_types.h"

namespace korv {

// Shown when Save cannot write the process table; the reason follows.
inline constexpr char kCantSaveProcessValues[] = "Can't save the process values:\n";

// The thickness text and process name the dialog shows: in the design
// program of the first active component, in the nesting program of the
// nest's material. Empty when there is none.
struct ComponentMaterialTexts {
  std::string thickness;
  std::string process;
};
ComponentMaterialTexts ComponentOptionsMaterial(const DesignDatabase& design);

// Command 16100 "Change component options"; in the nesting program only
// while a nest is open. 1 after OK, 0 after Cancel or closing the window (radio buttons and the low-power checks have acted
// on the lead settings already).
int ComponentOptionsCommand(HWND window, DesignDatabase& design);
LRESULT ComponentOptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace korv

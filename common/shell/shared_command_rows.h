#pragma once
// The command rows both CAD programs serve alike: the shared frame's
// dialogs, texts, toggles and checks, each run on the program's document.
// A program's dispatcher looks a command up in its own table first and then
// here, so a row written here is written once for both programs. The view
// commands are named here as well: both tables route them to the program's
// own view handler, whose zoom tools keep the program's own tool state.
#include "common/model/design_database.h"
#include "platform/win/win_types.h"

namespace korv {

struct SharedCommandRow {
  int command;
  void (*run)(HWND window, DesignDatabase& document);
};

// The row serving `command`, or null when the programs serve it each their
// own way (or not at all).
const SharedCommandRow* FindSharedCommandRow(int command);

// Zoom in and out, the last zoom, real size, pan out, refresh, zoom to all
// and to the active elements, and translate.
bool IsViewCommand(int command);

}  // namespace korv

#pragma once
// Where a control of a dialog template shows on the screen: the desktop
// tests read the templates from the resource libraries the programs load
// and place a control the way the dialog manager does (dialog units of the
// template's font to pixels), so a test clicks "the list of files" and not a
// number copied from a template that may change.
#include <string>

#include "desktop/x_windows.h"

namespace korv::desktop {

// The control `id` of dialog template `templateName` found in the resource
// library `libraryPath`, placed in a dialog window whose client area is
// `dialogClient`. Empty rectangle (width 0) when not found.
ScreenRect ControlRect(const std::string& libraryPath, const std::string& templateName, int id,
                       const ScreenRect& dialogClient);
// The same for the control whose text is `text` (a label or a button).
ScreenRect ControlRectByText(const std::string& libraryPath, const std::string& templateName,
                             const std::string& text, const ScreenRect& dialogClient);

}  // namespace korv::desktop

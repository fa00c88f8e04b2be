#pragma once
// The settings code's windows in a CAD program: its warnings as message
// boxes over the main window with the program's title, and the message
// pump that keeps the windows alive while it waits for a shared file.
#include "common/settings/settings_ui.h"

namespace korv {

SettingsUi WindowSettingsUi();

}  // namespace korv

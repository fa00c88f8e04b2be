#pragma once
// The six window classes each CAD program registers at start-up, in order:
// its main window class (named like its menu resource), the status window,
// the picture button, the toolbar, the tooltips and the preview window.
// Every instance registers its own classes; a failure is reported in a
// message box captioned with the program's title and stops the
// registration there.
#include "platform/win/win_types.h"

namespace korv {

struct MainWindowClass {
  const char* className;  // "Harbisol" or "Vendrake"; also the menu's name
  WNDPROC procedure;
  const char* programTitle;  // caption of the failure boxes
};

inline constexpr const char kMainClassError[] = "Error registering Main Window Class";
inline constexpr const char kStatusClassError[] = "Error registering Status Window Class";
inline constexpr const char kButtonClassError[] = "Error registering Button Window Class";
inline constexpr const char kToolbarClassError[] = "Error registering Toolbar Window Class";
inline constexpr const char kTooltipsClassError[] = "Error registering Tooltips Window Class";
inline constexpr const char kPreviewClassError[] = "Error registering Preview Window Class";

// 1 when all six classes were registered, 0 after the first failure.
int RegisterWindowClasses(HINSTANCE instance, const MainWindowClass& mainClass);
// Unregisters the six classes in the same order.
void UnregisterWindowClasses(HINSTANCE instance, const MainWindowClass& mainClass);

}  // namespace korv

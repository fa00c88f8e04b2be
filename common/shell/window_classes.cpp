#include "common/shell/window_classes.h"

#include "common/frame/window/preview.h"
#include "common/frame/window/status_window.h"
#include "common/frame/window/toolbar.h"
#include "platform/win/picture_button.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"

namespace korv {

namespace {

bool RegisterMainClass(HINSTANCE instance, const MainWindowClass& mainClass) {
  WNDCLASS wc;
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = mainClass.procedure;
  wc.hInstance = instance;
  wc.hIcon = LoadIcon(instance, "APPICON");
  // No cursor and no background: the window procedure sets the cursor and
  // paints the whole client area itself.
  wc.lpszMenuName = mainClass.className;
  wc.lpszClassName = mainClass.className;
  return RegisterClass(wc);
}

int Refuse(const MainWindowClass& mainClass, const char* text) {
  MessageBox(nullptr, text, mainClass.programTitle, MB_ICONEXCLAMATION | MB_TASKMODAL);
  return 0;
}

}  // namespace

int RegisterWindowClasses(HINSTANCE instance, const MainWindowClass& mainClass) {
  if (!RegisterMainClass(instance, mainClass)) return Refuse(mainClass, kMainClassError);
  if (!RegisterStatusClass(instance)) return Refuse(mainClass, kStatusClassError);
  if (!RegisterButtonClass(instance)) return Refuse(mainClass, kButtonClassError);
  if (!RegisterToolbarClass(instance)) return Refuse(mainClass, kToolbarClassError);
  if (!RegisterTooltipClass(instance)) return Refuse(mainClass, kTooltipsClassError);
  if (!RegisterPreviewClass(instance)) return Refuse(mainClass, kPreviewClassError);
  return 1;
}

void UnregisterWindowClasses(HINSTANCE instance, const MainWindowClass& mainClass) {
  // The class icon was loaded for the class; it goes with it.
  WNDCLASS registered;
  const bool known = GetClassInfo(instance, mainClass.className, &registered);
  UnregisterClass(mainClass.className, instance);
  if (known && registered.hIcon != nullptr) DestroyIcon(registered.hIcon);
  UnregisterStatusClass(instance);
  UnregisterButtonClass(instance);
  UnregisterToolbarClass(instance);
  UnregisterTooltipClass(instance);
  UnregisterPreviewClass(instance);
}

}  // namespace korv

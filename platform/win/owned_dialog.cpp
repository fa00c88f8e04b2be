#include "platform/win/owned_dialog.h"

#include <QDialog>

#include "platform/win/window_impl.h"

namespace korv {

QWidget* OwnerFrame(HWND owner) {
  HWND top = IsLive(owner) ? TopLevelOf(owner) : nullptr;
  return IsLive(top) ? top->frame : nullptr;
}

void KeepEnabledOverDisabledOwner(QDialog& dialog) { dialog.setEnabled(true); }

void GiveFocusBack(HWND hadFocus) {
  if (!IsLive(hadFocus) || GetFocus() == hadFocus) return;
  HWND top = TopLevelOf(hadFocus);
  if (top != GetActiveWindow() || !IsWindowVisible(hadFocus) || !IsWindowEnabled(top)) return;
  for (HWND w = hadFocus; w; w = w->parent) {
    if (!IsWindowEnabled(w)) return;
  }
  SetFocus(hadFocus);
}

int ExecOverOwner(QDialog& dialog, HWND owner) {
  HWND hadFocus = GetFocus();
  HWND top = IsLive(owner) ? TopLevelOf(owner) : nullptr;
  bool ownerEnabled = IsLive(top) && IsWindowEnabled(top);
  if (ownerEnabled) EnableWindow(top, false);
  KeepEnabledOverDisabledOwner(dialog);
  int result = dialog.exec();
  // The keys went to the toolkit's dialog, releases among them.
  RefreshKeyState();
  if (ownerEnabled && IsLive(top)) EnableWindow(top, true);
  GiveFocusBack(hadFocus);
  return result;
}

}  // namespace korv

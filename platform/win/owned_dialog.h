#pragma once
// Toolkit dialogs (the common file and print dialogs, message boxes) opened
// for a window of ours. Inside the layer only.
class QDialog;
class QWidget;

#include "platform/win/win_types.h"

namespace korv {

// The toolkit window of `owner`'s top-level window, the parent a toolkit
// dialog opens over: as its toolkit child the dialog is transient for it,
// stays above it and opens centred on it. nullptr when there is none.
QWidget* OwnerFrame(HWND owner);
// Disabling the owner disables its toolkit children, the dialog opened over
// it among them: the dialog, a window of its own, is enabled on its own.
void KeepEnabledOverDisabledOwner(QDialog& dialog);
// Runs `dialog` (made with OwnerFrame(owner) as parent) modally, with the
// owner's top-level window disabled meanwhile; returns the dialog's result
// (what exec would return). An exception thrown while it is up (memory
// running out inside the toolkit) closes it, enables the owner and goes on.
int ExecOverOwner(QDialog& dialog, HWND owner);
// After a toolkit dialog or box: the control that had the focus before it
// (`hadFocus`) takes it back, as the system gives a reactivated window its
// focus back, when it is still there to take it. Disabling the owner took
// the focus away, and the window was never told it lost its activation.
void GiveFocusBack(HWND hadFocus);

}  // namespace korv

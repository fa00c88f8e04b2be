#include "platform/win/owned_dialog.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>

#include "platform/win/window_impl.h"

namespace korv {

QWidget* OwnerFrame(HWND owner) {
  HWND top = IsLive(owner) ? TopLevelOf(owner) : nullptr;
  return IsLive(top) ? top->frame : nullptr;
}

void KeepEnabledOverDisabledOwner(QDialog& dialog) { dialog.setEnabled(true); }

namespace {

// Ends the modal run once the dialog is hidden, however it was closed.
class EndOnHide : public QObject {
 public:
  explicit EndOnHide(QEventLoop& loop) : loop_(loop) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Hide) loop_.quit();
    return false;
  }

 private:
  QEventLoop& loop_;
};

// The dialog run modally in a loop of this function's own, as exec runs it.
// exec keeps a pointer to its loop in the dialog, and when memory runs out
// inside the toolkit while the dialog is up, the exception leaves that loop
// with the pointer left behind: hiding or destroying the dialog then used
// the loop that was gone. Here the dialog is hidden and the exception goes
// on to the handler of the command that opened it.
int RunModal(QDialog& dialog) {
  dialog.setResult(0);
  dialog.setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  EndOnHide endOnHide(loop);
  dialog.installEventFilter(&endOnHide);
  try {
    dialog.show();
    ToolkitEventsScope realInput;
    if (dialog.isVisible()) loop.exec(QEventLoop::DialogExec);
  } catch (...) {
    dialog.removeEventFilter(&endOnHide);
    dialog.hide();
    throw;
  }
  dialog.removeEventFilter(&endOnHide);
  return dialog.result();
}

}  // namespace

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
  auto giveBack = [&] {
    // The keys went to the toolkit's dialog, releases among them.
    RefreshKeyState();
    if (ownerEnabled && IsLive(top)) EnableWindow(top, true);
    GiveFocusBack(hadFocus);
  };
  int result = 0;
  try {
    result = RunModal(dialog);
  } catch (...) {
    giveBack();
    throw;
  }
  giveBack();
  return result;
}

}  // namespace korv

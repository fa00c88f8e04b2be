// The SDLOPTION dialog: the options every development reads.
#include "design/shapes/dialogs/shape_dialog_common.h"
#include "platform/win/check_box.h"

namespace korv {

namespace {

constexpr int kAccuracy = 720;
constexpr int kGap = 721;
constexpr int kTextSize = 722;
constexpr int kShow3D = 723;
constexpr double kSmallestTextSize = 10;

}  // namespace

LRESULT DevelopmentOptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      // Every control is filled from one snapshot of the current options, so the dialog opens on a
      // consistent set.
      CenterWindow(dialog, 0);
      DevelopmentOptions o = CurrentDevelopmentOptions();
      WriteField(dialog, kAccuracy, o.accuracy);
      WriteField(dialog, kGap, o.separationGap);
      WriteField(dialog, kTextSize, o.textSize);
      SetChecked(dialog, kShow3D, o.show3D);
      // The focus is set by hand, and the 0 returned next tells Windows not to move it to the
      // default control.
      FocusField(dialog, kAccuracy);
      return 0;
    }
    case WM_COMMAND: {
      int id = static_cast<int>(LOWORD(wParam));
      if (id == IDOK) {
        DevelopmentOptions o;
        o.accuracy = ReadField(dialog, kAccuracy);
        o.separationGap = ReadField(dialog, kGap);
        o.textSize = ReadField(dialog, kTextSize);
        o.show3D = IsChecked(dialog, kShow3D);
        // These tests are negated so that NaN, which fails every comparison, also falls to the
        // lower bound. A text size of 4 or NaN becomes 10, while 12.5 stays.
        if (!(o.accuracy > 0)) o.accuracy = 0;
        if (!(o.separationGap > 0)) o.separationGap = 0;
        if (!(o.textSize > kSmallestTextSize)) o.textSize = kSmallestTextSize;
        StoreDevelopmentOptions(o);
        // The 1 is the result RunShapeLibraryOptions looks for. Cancel and close end with 0 and
        // store nothing.
        EndDialog(dialog, 1);
      } else if (id == IDCANCEL) {
        EndDialog(dialog, 0);
      }
      return 1;
    }
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

}  // namespace korv

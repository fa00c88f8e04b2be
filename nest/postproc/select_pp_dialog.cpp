// Select Post Processor: the configured machines by name (the kind and the
// cut mode stand far to the right, out of sight), the last one chosen
// preselected.
#include <string>

#include "common/settings/settings.h"
#include "common/ui/ui_resources.h"
#include "nest/postproc/post_dialogs.h"
#include "nest/postproc/post_factory.h"
#include "platform/win/center_window.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"

namespace korv {

namespace {

// The distance is in dialog units. Columns behind the tab are pushed out of view but stay in the
// item's text, where Choose reads them back.
constexpr int kFarTabStop = 1024;

std::string TabsForCommas(std::string text) {
  for (char& c : text) {
    if (c == ',') c = '\t';
  }
  return text;
}

void Choose(HWND dialog) {
  // The list box answers -1 when no item is selected.
  const LRESULT index = SendDlgItemMessage(dialog, kSelectPPList, LB_GETCURSEL, 0, 0);
  // Nothing selected: nothing to do, as Cancel.
  if (index < 0) {
    EndDialog(dialog, 0);
    return;
  }
  const LRESULT length = SendDlgItemMessage(dialog, kSelectPPList, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  // One extra place takes the terminating null that LB_GETTEXT writes: a text of 5 characters gets
  // 6. The resize below drops it again.
  std::string text(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, '\0');
  SendDlgItemMessage(dialog, kSelectPPList, LB_GETTEXT, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(text.data()));
  text.resize(text.find('\0'));
  // The position in the list is stored, not the name, and WM_INITDIALOG selects by it next time.
  // It points to the same machine only while the entries keep their order.
  ProgramConfiguration().user.PostProcess.LastPP = static_cast<int>(index);
  const PostProcessorChoice choice = ParsePostProcessorChoice(text, '\t');
  // The dialog result carries just the kind, so the cut mode goes to the factory before the dialog
  // ends. An entry without a kind ends with 0, the same as Cancel.
  if (choice.hasCutMode) PostFactory().cutMode = choice.cutMode;
  EndDialog(dialog, choice.hasKind ? choice.kind : 0);
}

}  // namespace

LRESULT SelectPPDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      int stop = kFarTabStop;
      SendDlgItemMessage(dialog, kSelectPPList, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
      for (const std::string& entry : ReadPostProcessorEntries()) {
        const std::string shown = TabsForCommas(entry);
        SendDlgItemMessage(dialog, kSelectPPList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
      }
      SendDlgItemMessage(dialog, kSelectPPList, LB_SETCURSEL,
                         static_cast<WPARAM>(ProgramConfiguration().user.PostProcess.LastPP), 0);
      CenterWindow(dialog, 0);
      return 1;
    }
    case WM_COMMAND: {
      const int id = static_cast<int>(LOWORD(wParam));
      // A double click on an entry counts as OK.
      if (id == IDOK || (id == kSelectPPList && HIWORD(wParam) == LBN_DBLCLK)) {
        Choose(dialog);
        return 1;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, 0);
        return 1;
      }
      return 0;
    }
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

int RunSelectPostProcessorDialog(HWND owner) {
  const std::intptr_t result = DialogBoxFromLibrary("SELECTPP", owner, SelectPPDlgProc, 0);
  // Zero means no machine was chosen; a negative result is turned into 0 too.
  return result > 0 ? static_cast<int>(result) : 0;
}

}  // namespace korv

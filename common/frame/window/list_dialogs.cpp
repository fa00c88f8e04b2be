/*
 * Runs one modal list for either components or groups and leaves the chosen line in a shared
 * string. Both dialog procedures pass their element kind to ListProc, which fills the list when
 * the dialog opens and stores the selection before closing with 1. Cancel closes with 0 and leaves
 * the string as it was, so callers should read SharedSelectionText only after a result of 1.
 */
#include "common/frame/window/list_dialogs.h"

#include "common/program/program_state.h"
#include "common/ui/ui_resources.h"
#include "platform/text/c_locale.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"
#include "platform/win/center_window.h"

namespace korv {

namespace {

void FillList(HWND dialog, DesignDatabase& document, int kind) {
  HWND list = GetDlgItem(dialog, kItemListBox);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  int stops[2] = {65, 95};
  SendMessage(list, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops));
  for (Element* e = document.last; e != nullptr; e = e->prev) {
    if (e->kind != kind) continue;
    // The tab is part of the line, so SharedSelectionText later holds name, tab and directory, not
    // the name alone.
    std::string line = e->name + "\t" + e->directory;
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
}

bool TakeSelection(HWND dialog) {
  HWND list = GetDlgItem(dialog, kItemListBox);
  LRESULT index = SendMessage(list, LB_GETCURSEL, 0, 0);
  if (index == LB_ERR) return false;
  LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  // LB_GETTEXTLEN leaves out the terminator, hence the extra byte; an error result counts as
  // length 0. The resize below drops the terminator again.
  std::string text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
  SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::char_traits<char>::length(text.c_str()));
  SharedSelectionText() = text;
  return true;
}

LRESULT ListProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, int kind) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* document = reinterpret_cast<DesignDatabase*>(lParam);
      // Both lists share one dialog template, so the group list has to replace its caption.
      if (kind == kGroupKind) SetWindowText(dialog, kGroupListCaption);
      CenterWindow(dialog, 0);
      if (document != nullptr) FillList(dialog, *document, kind);
      // OK stays disabled until LBN_SELCHANGE reports a selection.
      EnableWindow(GetDlgItem(dialog, IDOK), false);
      return 1;
    }
    case WM_COMMAND: {
      const int id = static_cast<int>(LOWORD(wParam));
      const unsigned code = HIWORD(wParam);
      if (id == kItemListBox) {
        if (code == LBN_SELCHANGE) EnableWindow(GetDlgItem(dialog, IDOK), true);
        // A double click chooses and closes in one step, but only if a selection could be read.
        if (code == LBN_DBLCLK && TakeSelection(dialog)) EndDialog(dialog, 1);
        return 1;
      }
      if (id == IDOK) {
        if (TakeSelection(dialog)) EndDialog(dialog, 1);
        return 1;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, 0);
        return 1;
      }
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace

struct SelectionText {
  std::string text;
};

std::string& SharedSelectionText() { return ProgramMember<SelectionText>().text; }

LRESULT ComponentListProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return ListProc(dialog, message, wParam, lParam, kComponentKind);
}

LRESULT GroupListProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return ListProc(dialog, message, wParam, lParam, kGroupKind);
}

int RunComponentList(HWND owner, DesignDatabase& document) {
  // Any result but 1 counts as no choice.
  return DialogBoxFromLibrary("SHOWCMP", owner, ComponentListProc, reinterpret_cast<LPARAM>(&document)) == 1 ? 1
                                                                                                           : 0;
}

int RunGroupList(HWND owner, DesignDatabase& document) {
  return DialogBoxFromLibrary("SHOWCMP", owner, GroupListProc, reinterpret_cast<LPARAM>(&document)) == 1 ? 1 : 0;
}

}  // namespace korv

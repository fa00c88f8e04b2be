#include "design/import/dxf_import_dialogs.h"

#include <string>
#include <vector>

#include "common/frame/window/main_handlers.h"
#include "common/profile_dialogs/profile_dialogs.h"
#include "common/ui/ui_resources.h"
#include "common/view/view_mapping.h"
#include "platform/text/c_locale.h"
#include "platform/win/center_window.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"

namespace korv {

namespace {

// One tab stop far to the right keeps the index after the tab out of sight.
constexpr int kHiddenTabStop = 1024;

DxfLayerTable* TableOf(HWND dialog) { return reinterpret_cast<DxfLayerTable*>(GetWindowLongPtr(dialog, DWLP_USER)); }

int LineCount(HWND dialog, int list) {
  const LRESULT n = SendDlgItemMessage(dialog, list, LB_GETCOUNT, 0, 0);
  return n < 0 ? 0 : static_cast<int>(n);
}

void ShowCounts(HWND dialog) {
  SetDlgItemText(dialog, kDxfLayersAvailableCount,
                 FormatC(kDxfLayersAvailableFormat, LineCount(dialog, kDxfLayersLeftList)).c_str());
  SetDlgItemText(dialog, kDxfLayersImportCount,
                 FormatC(kDxfLayersImportFormat, LineCount(dialog, kDxfLayersRightList)).c_str());
}

void AddLine(HWND dialog, int list, const std::string& text, LPARAM index) {
  const LRESULT at = SendDlgItemMessage(dialog, list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  if (at >= 0) SendDlgItemMessage(dialog, list, LB_SETITEMDATA, static_cast<WPARAM>(at), index);
}

// Moves the selected lines (or all of them) of one list to the end of the
// other, in their order.
void MoveLines(HWND dialog, int from, int to, bool all) {
  const int count = LineCount(dialog, from);
  std::vector<int> lines;
  if (all) {
    for (int i = 0; i < count; ++i) lines.push_back(i);
  } else {
    lines.resize(static_cast<std::size_t>(count));
    const LRESULT n = count == 0 ? 0
                                 : SendDlgItemMessage(dialog, from, LB_GETSELITEMS, static_cast<WPARAM>(count),
                                                      reinterpret_cast<LPARAM>(lines.data()));
    lines.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  }
  for (int line : lines) {
    const LRESULT length = SendDlgItemMessage(dialog, from, LB_GETTEXTLEN, static_cast<WPARAM>(line), 0);
    std::vector<char> buffer(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, '\0');
    SendDlgItemMessage(dialog, from, LB_GETTEXT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(buffer.data()));
    const LRESULT index = SendDlgItemMessage(dialog, from, LB_GETITEMDATA, static_cast<WPARAM>(line), 0);
    AddLine(dialog, to, std::string(buffer.data()), index);
  }
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    SendDlgItemMessage(dialog, from, LB_DELETESTRING, static_cast<WPARAM>(*it), 0);
  }
  ShowCounts(dialog);
}

void Initialise(HWND dialog, DxfLayerTable* table) {
  SetWindowLongPtr(dialog, DWLP_USER, reinterpret_cast<std::intptr_t>(table));
  CenterWindow(dialog, 0);
  int stops[1] = {kHiddenTabStop};
  for (int list : {kDxfLayersLeftList, kDxfLayersRightList}) {
    SendDlgItemMessage(dialog, list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(stops));
  }
  if (table != nullptr) {
    for (const DxfLayer& layer : table->Layers()) {
      AddLine(dialog, kDxfLayersLeftList, FormatC(kDxfLayerLineFormat, layer.name.c_str(), layer.count, layer.index),
              layer.index);
    }
  }
  ShowCounts(dialog);
}

void ImportChosen(HWND dialog) {
  DxfLayerTable* table = TableOf(dialog);
  if (table == nullptr) return;
  const int count = LineCount(dialog, kDxfLayersRightList);
  for (int line = 0; line < count; ++line) {
    const LRESULT index = SendDlgItemMessage(dialog, kDxfLayersRightList, LB_GETITEMDATA, static_cast<WPARAM>(line), 0);
    // SetImported ignores an index outside the table.
    table->SetImported(static_cast<int>(index), 1);
  }
}

}  // namespace

LRESULT DxfLayersDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      Initialise(dialog, reinterpret_cast<DxfLayerTable*>(lParam));
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kDxfLayersImport:
          MoveLines(dialog, kDxfLayersLeftList, kDxfLayersRightList, false);
          return 1;
        case kDxfLayersImportAll:
          MoveLines(dialog, kDxfLayersLeftList, kDxfLayersRightList, true);
          return 1;
        case kDxfLayersIgnore:
          MoveLines(dialog, kDxfLayersRightList, kDxfLayersLeftList, false);
          return 1;
        case IDOK:
          ImportChosen(dialog);
          EndDialog(dialog, 1);
          return 1;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return 1;
        default:
          return 0;
      }
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

bool DxfImportDialogs::ChooseLayers(HWND owner, DxfLayerTable& layers) {
  return DialogBoxFromLibrary("DXFLAYERS", owner, DxfLayersDlgProc, reinterpret_cast<LPARAM>(&layers)) == 1;
}

int DxfImportDialogs::AskUnsupportedEntity(HWND owner, const std::string& entityName) {
  const std::intptr_t answer = RunMessageDialog(owner, "DXFIMPORT", entityName.c_str());
  if (answer == kDxfIgnoreEntity || answer == kDxfIgnoreAllEntities) return static_cast<int>(answer);
  return kDxfCancelImport;
}

void DxfImportDialogs::ProfileImport(HWND owner, DesignDatabase& design) {
  ZoomExtents(design, false);
  AutoProfileCommand(owner, nullptr, design);
}

}  // namespace korv

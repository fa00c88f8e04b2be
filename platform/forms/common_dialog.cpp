/*
 * Shows the file and printer dialogs for a form, each inside RunWhileModal. The object's
 * properties fill the dialog's structure, and the user's choice is copied back only when the
 * dialog reports success. Otherwise the properties stay as they were, and the result is
 * kErrDialogCancelled or 0, as CancelError says.
 */
#include "platform/forms/common_dialog.h"

#include <vector>

#include "platform/forms/form.h"
#include "platform/forms/forms_state.h"
#include "platform/forms/printer.h"
#include "platform/forms/runtime/runtime_errors.h"
#include "platform/win/file_dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/global_memory.h"
#include "platform/win/print.h"

namespace korv {

CommonDialog::CommonDialog(Form& form, std::string name) : form_(form), name_(std::move(name)) {}

int CommonDialog::ShowOpen() { return ShowFile(false); }
int CommonDialog::ShowFile(bool save) {
  std::string filter = Filter;
  // Closes the last pattern with a bar like the others: "Text|*.txt" becomes "Text|*.txt|".
  if (!filter.empty() && filter.back() != '|') filter += '|';
  std::vector<char> file(1024, '\0');
  // At most 1023 characters are copied, so the buffer keeps its ending zero; a longer name is cut.
  FileName.copy(file.data(), std::min(FileName.size(), file.size() - 1));
  std::vector<char> title(260, '\0');
  OPENFILENAME ofn;
  ofn.hwndOwner = form_.Window();
  ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
  // Filters count from 1, so 0 or a negative index picks the first.
  ofn.nFilterIndex = static_cast<UINT>(FilterIndex < 1 ? 1 : FilterIndex);
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<UINT>(file.size());
  ofn.lpstrFileTitle = title.data();
  ofn.nMaxFileTitle = static_cast<UINT>(title.size());
  ofn.lpstrInitialDir = InitDir.empty() ? nullptr : InitDir.c_str();
  ofn.lpstrTitle = DialogTitle.empty() ? nullptr : DialogTitle.c_str();
  ofn.Flags = Flags;
  ofn.lpstrDefExt = DefaultExt.empty() ? nullptr : DefaultExt.c_str();
  bool chosen = RunWhileModal([&] { return save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn); }) != 0;
  if (!chosen) return CancelError ? kErrDialogCancelled : 0;
  FileName = file.data();
  FileTitle = title.data();
  FilterIndex = static_cast<int>(ofn.nFilterIndex);
  return 0;
}

int CommonDialog::ShowPrinter() {
  PRINTDLG pd;
  pd.hwndOwner = form_.Window();
  pd.Flags = Flags;
  // The dialog opens on what the Printer object prints on now.
  PrinterObject& printer = Printer();
  if (!printer.DeviceName().empty()) {
    pd.hDevNames = MakeDevNames("", printer.DeviceName(), printer.Output());
    if (printer.Settings()) pd.hDevMode = MakeDevMode(*printer.Settings());
  }
  const bool chosen = RunWhileModal([&] { return PrintDlg(&pd) ? 1 : 0; }) != 0;
  if (chosen) {
    // The Printer object takes the printer and its page as the user set
    // them up: paper, orientation and margins.
    const DeviceNames names = ReadDevNames(pd.hDevNames);
    // The pointer holds only while the block is locked, so UseDevice runs before the unlock; it
    // may be null, and UseDevice is then called without a mode.
    const auto* mode = static_cast<const DEVMODE*>(GlobalLock(pd.hDevMode));
    if (!names.device.empty()) printer.UseDevice(names.device, names.output, mode);
    if (mode != nullptr) GlobalUnlock(pd.hDevMode);
  }
  // Freed after a cancel too, since the blocks made above exist either way. The handles are read
  // from the structure again because the dialog may have replaced them.
  if (pd.hDevNames) GlobalFree(pd.hDevNames);
  if (pd.hDevMode) GlobalFree(pd.hDevMode);
  if (pd.hDC) DeleteDC(pd.hDC);
  if (!chosen) return CancelError ? kErrDialogCancelled : 0;
  return 0;
}

}  // namespace korv

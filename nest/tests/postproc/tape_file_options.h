#pragma once
// The Post Processor Options dialog answered as a run that only writes its
// tape file asks: To File checked; no job queue entry, printout, device,
// verification or cutting analysis.
#include "nest/postproc/post_dialogs.h"
#include "platform/win/dialog.h"
#include "platform/win/test_hooks.h"

namespace korv::testing {

// Answers the next PPOPTIONS dialog so.
inline void ScriptTapeFileOnly() {
  ScriptDialog("PPOPTIONS", [](HWND dialog) {
    CheckDlgButton(dialog, kToFileCheck, BST_CHECKED);
    for (int id :
         {kToJobQueueCheck, kToPrinterCheck, kToDeviceCheck, kVerifyCheck, kAnalysisCheck, kExportAnalysisCheck}) {
      CheckDlgButton(dialog, id, BST_UNCHECKED);
    }
    PressDialogButton(dialog, IDOK);
  });
}

}  // namespace korv::testing

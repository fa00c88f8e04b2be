#include "common/shell/save_question.h"

#include "platform/win/dialog.h"
#include "platform/win/window.h"

namespace korv {

int QuerySaveModified(HWND window, DesignDatabase& document, const SaveQuestion& question) {
  auto letGo = [&] {
    if (question.closeDataFile) question.closeDataFile();
  };
  if (!document.modified) {
    letGo();
    return 1;
  }
  switch (MessageBox(window, kSaveModifiedText, question.programTitle, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDCANCEL:
      return 0;
    case IDNO:
      letGo();
      return 1;
    default: {
      int saved = question.save ? question.save(window, document) : 0;
      if (saved == 0) return 0;
      letGo();
      return saved;
    }
  }
}

int ExitCommand(HWND window) {
  SendMessage(window, WM_CLOSE, 0, 0);
  return 1;
}

}  // namespace korv

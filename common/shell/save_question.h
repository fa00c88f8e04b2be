#pragma once
// The question that protects unsaved work before a document is replaced or
// the program closes, and the exit command that leads to it.
#include <functional>

#include "common/model/design_database.h"
#include "platform/win/win_types.h"

namespace korv {

inline constexpr const char kSaveModifiedText[] = "Save Modified Data?";

struct SaveQuestion {
  const char* programTitle;                         // the box's caption
  std::function<int(HWND, DesignDatabase&)> save;   // non-zero when written
  std::function<void()> closeDataFile;              // lets go of the document's held file
};

// 0 when the caller must not go on (Cancel, or Yes and the save failed or
// was cancelled), non-zero when it may. An unmodified document, No, and a
// successful save let go of the held file.
int QuerySaveModified(HWND window, DesignDatabase& document, const SaveQuestion& question);

// Sends WM_CLOSE to the main window, whose close handler asks the question.
int ExitCommand(HWND window);

}  // namespace korv

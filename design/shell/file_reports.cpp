#include "design/shell/file_reports.h"

#include <string>

#include "common/paths/file_dialogs.h"
#include "common/ui/ui_resources.h"
#include "design/shell/design_shell.h"
#include "platform/win/dialog.h"

namespace korv {

namespace {

constexpr unsigned kOutOfMemoryString = 50520;

// The common library's string for why a file could not be opened; 0 when
// the cause has no message of its own.
unsigned OpenErrorString(OpenError error) {
  switch (error) {
    case OpenError::NotFound:
      return 50380;  // "The file could not be located"
    case OpenError::PathNotFound:
      return 50390;  // "All or part of the path is invalid"
    case OpenError::AccessDenied:
      return 50410;  // "The file could not be accessed"
    case OpenError::SharingViolation:
      return 50470;  // "File is already in use by another user"
    default:
      return 0;
  }
}

void ShowHandBox(const std::string& text) {
  MessageBox(nullptr, text.c_str(), kDesignTitle, MB_ICONHAND | MB_TASKMODAL);
}

}  // namespace

void ReportDesignFileError(const DesignFileError& error) {
  const unsigned id = OpenErrorString(error.error());
  if (id != 0) ShowHandBox(GetResString(id));
}

void ReportOutOfMemory(const char* operation) {
  ShowHandBox(FillText(GetResString(kOutOfMemoryString), {operation}));
}

}  // namespace korv

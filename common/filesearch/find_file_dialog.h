#pragma once
// The Find File dialog ("FINDFILE"): searches the data tree of one drive or
// of every fixed drive for design or nest files and hands the chosen one
// back as a drive, a folder and a name.
#include <cstdint>
#include <string>

#include "common/filesearch/file_search.h"
#include "platform/win/win_types.h"

namespace korv {

inline constexpr int kFindDriveCombo = 149;
inline constexpr int kFindSpecField = 1023;
inline constexpr int kFindResultList = 1008;
inline constexpr int kFindSearchButton = 1014;

// The program-wide state of the dialog: the scope ("c:" or "All fixed
// drives") and the line last selected; both keep their values between runs.
struct FindFileState {
  std::string searchScope;
  std::string selectedLine;
};
FindFileState& FindFileProgramState();

// What one run works on: the kind searched (1 or 3) and the found drive,
// folder and name it fills on OK (left empty otherwise).
struct FindFileRun {
  int kind = 1;
  FoundFile found;
  std::vector<FoundFile> results;
};

LRESULT FindFileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the dialog from the common resource library owned by `owner`; the
// result is always 0, the choice is in run.found.
std::intptr_t RunFindFileDialog(HWND owner, FindFileRun& run);

}  // namespace korv

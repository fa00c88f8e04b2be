#pragma once
// The programs' own open-and-save dialog "SAVEAS", which browses the data
// tree instead of the whole disk: drives that hold a data tree, the design
// or production folders, and the files of the chosen kind.
#include <cstdint>
#include <string>

#include "common/model/design_database.h"
#include "platform/win/win_types.h"

namespace korv {

// Controls of the template.
inline constexpr int kSaveAsNameField = 140;
inline constexpr int kSaveAsFolderList = 144;
inline constexpr int kSaveAsDriveList = 149;
inline constexpr int kSaveAsFolderLabel = 151;
inline constexpr int kSaveAsHelp = 152;
inline constexpr int kSaveAsFileList = 153;
inline constexpr int kSaveAsPatternLabel = 161;
inline constexpr int kSaveAsAllFiles = 162;
inline constexpr int kSaveAsRefresh = 163;
inline constexpr int kSaveAsUnitsGroup = 121;
inline constexpr int kSaveAsMillimetres = kUnitsMillimetres;  // the buttons' numbers are the unit codes
inline constexpr int kSaveAsInches = kUnitsInches;
inline constexpr int kSaveAsFind = 1005;

// Modes of the dialog.
inline constexpr int kSaveAsOpen = 1;
inline constexpr int kSaveAsSave = 2;
inline constexpr int kSaveAsNameNew = 4;

// Runs SAVEAS for designs (kind 1) or nests (kind 3). `pattern` holds the
// starting file pattern and receives the chosen name (at most 50
// characters); `title` (up to 80 characters) is the caption; the document
// gives its current name and takes the chosen units. 1 when a name was
// chosen, 0 on Cancel. The current drive and folder the dialog changes stay
// changed, also after Cancel. *placeChosen, when given, tells whether the
// user chose the drive or folder in the dialog (picked, typed or found)
// rather than leaving the ones it opened on, which are the user settings'.
int RunSaveAsDialog(int kind, int mode, std::string& pattern, const std::string& title, DesignDatabase& design,
                    bool* placeChosen = nullptr);

LRESULT SaveAsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Forgets the folder and file lists kept for the remote drive.
void ForgetRemoteDriveLists();

}  // namespace korv

#pragma once
// Directory lists in dialogs: a list box or combo box filled with the
// current folder's files, its sub-folders as "[name]" and the drives as
// "[-c-]", and the helpers that read a chosen entry back. Paths are
// Windows-style and go through platform/fs (current drive and folder
// included).
#include "platform/win/win_types.h"

namespace korv {

inline constexpr UINT DDL_READWRITE = 0x0000;
inline constexpr UINT DDL_READONLY = 0x0001;
inline constexpr UINT DDL_HIDDEN = 0x0002;
inline constexpr UINT DDL_SYSTEM = 0x0004;
inline constexpr UINT DDL_DIRECTORY = 0x0010;
inline constexpr UINT DDL_ARCHIVE = 0x0020;
inline constexpr UINT DDL_DRIVES = 0x4000;
inline constexpr UINT DDL_EXCLUSIVE = 0x8000;

// `pathSpec` ("*.des", "c:\nest\user\*.*", "c:"; none means "*.*") may
// name a folder, which becomes the current one; on return it holds only
// the pattern. The static control `staticPathId` (when not 0) shows the
// current folder. Returns false, changing nothing, when the folder does not
// exist.
bool DlgDirList(HWND dialog, char* pathSpec, int listId, int staticPathId, UINT fileType);
bool DlgDirListComboBox(HWND dialog, char* pathSpec, int comboId, int staticPathId, UINT fileType);
// The selected entry: a drive "[-c-]" gives "c:", a folder "[name]" gives
// "name\" (both answer true), a file its name (false). `size` bytes with
// the terminator; an empty text when nothing is selected.
bool DlgDirSelectEx(HWND dialog, char* out, int size, int listId);
bool DlgDirSelectComboBoxEx(HWND dialog, char* out, int size, int comboId);

}  // namespace korv

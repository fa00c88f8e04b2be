#pragma once
// The open and save-as file dialogs, in Windows-style paths: the initial
// folder and the chosen file are paths on the configured drives.
#include <string>

#include "platform/win/win_types.h"

namespace korv {

inline constexpr UINT OFN_READONLY = 0x1;
inline constexpr UINT OFN_OVERWRITEPROMPT = 0x2;
inline constexpr UINT OFN_HIDEREADONLY = 0x4;
inline constexpr UINT OFN_NOCHANGEDIR = 0x8;
inline constexpr UINT OFN_PATHMUSTEXIST = 0x800;
inline constexpr UINT OFN_FILEMUSTEXIST = 0x1000;
// This layer's own: an open dialog whose file is only read may give a file
// the user chose outside the mapped drives; lpstrFile then holds its host
// path, which begins with "/", where every other choice begins with its
// drive letter (HasDriveLetter).
inline constexpr UINT OFN_OUTSIDEDRIVES = 0x40000000;

struct OPENFILENAME {
  HWND hwndOwner = nullptr;
  // Pairs of description and pattern ("DXF Files (*.dxf)", "*.dxf"),
  // separated by NUL and ended by two NULs, or separated by '|' as the
  // string table keeps them ("DXF Files (*.dxf)|*.dxf|All Files (*.*)|*.*|").
  const char* lpstrFilter = nullptr;
  UINT nFilterIndex = 1;        // 1-based; set to the filter in use on return
  char* lpstrFile = nullptr;    // in: a proposed name; out: the chosen path
  UINT nMaxFile = 0;
  char* lpstrFileTitle = nullptr;  // out: the name alone, when given
  UINT nMaxFileTitle = 0;
  const char* lpstrInitialDir = nullptr;
  const char* lpstrTitle = nullptr;
  UINT Flags = 0;
  unsigned short nFileOffset = 0;  // out: where the name starts in lpstrFile
  unsigned short nFileExtension = 0;
  const char* lpstrDefExt = nullptr;  // appended (with a dot) to a name that has no extension
};

// False when the user cancelled, the buffer is too small or the file is
// not on a configured drive (a message says so) and OFN_OUTSIDEDRIVES does
// not let it be. A drive path typed in full into the dialog's name field
// opens that file (or shows that folder); the drives are offered by their
// letters.
bool GetOpenFileName(OPENFILENAME* settings);
bool GetSaveFileName(OPENFILENAME* settings);

// The Windows-style path of a host path on one of the configured drives
// ("C:\NEST\A.DES"); empty when it lies on none.
std::string WinPathOfHostPath(const std::string& hostPath);

}  // namespace korv

/*
 * Fills a list box or combo box with files, folders and drives, and turns a chosen entry back into
 * a path. The list box and combo box calls share two helpers, which differ only in the table of
 * messages they are given. Filling first moves the process's current folder when the path names
 * one, then lists from there, so a later call with a bare pattern continues in the same folder.
 * The brackets put round folders and drives are what the reading side uses to tell them from
 * files.
 */
#include "platform/win/dir_list.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fs/drive_map.h"
#include "platform/fs/find_file.h"
#include "platform/fs/win_path.h"
#include "platform/text/ansi_case.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"

namespace korv {

namespace {

// The message numbers that differ between the two kinds of control, so that Fill and Select need
// no branches. The order must match the two tables below.
struct ListMessages {
  UINT reset, add, getCurSel, getText, getTextLen;
};

constexpr ListMessages kListBox{LB_RESETCONTENT, LB_ADDSTRING, LB_GETCURSEL, LB_GETTEXT, LB_GETTEXTLEN};
constexpr ListMessages kComboBox{CB_RESETCONTENT, CB_ADDSTRING, CB_GETCURSEL, CB_GETLBTEXT, CB_GETLBTEXTLEN};

std::string Join(const std::string& folder, const std::string& name) {
  // A root such as "c:\" already ends in a separator and gets no second one.
  if (!folder.empty() && (folder.back() == '\\' || folder.back() == ':')) return folder + name;
  return folder + "\\" + name;
}

bool Fill(HWND dialog, char* pathSpec, int id, int staticPathId, UINT fileType, const ListMessages& m) {
  HWND control = GetDlgItem(dialog, id);
  std::string spec = pathSpec && *pathSpec ? pathSpec : "*.*";
  // A folder part moves the current folder first.
  std::size_t cut = spec.find_last_of("\\/:");
  std::string pattern = spec;
  if (cut != std::string::npos) {
    std::string folder = spec.substr(0, cut + 1);
    pattern = spec.substr(cut + 1);
    if (folder.size() == 2 && folder[1] == ':') {
      if (!SetCurrentDrive(folder[0])) return false;
    } else {
      // Drops the closing separator, except from a root like "c:\", where it is part of the name.
      if (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
      if (!SetCurrentDirectory(folder)) return false;
    }
  }
  if (pattern.empty()) pattern = "*.*";
  if (pathSpec && cut != std::string::npos) std::memmove(pathSpec, pattern.c_str(), pattern.size() + 1);
  std::string current = GetCurrentDirectory();
  // Done before the control is looked up, so the path text is updated even when there is no list
  // to fill.
  if (staticPathId) SetDlgItemText(dialog, staticPathId, current.c_str());
  if (!control) return true;
  SendMessage(control, m.reset, 0, 0);
  FindData data;
  FileFinder finder;
  // DDL_EXCLUSIVE together with folders or drives leaves the ordinary files out.
  if (!(fileType & DDL_EXCLUSIVE) || !(fileType & (DDL_DIRECTORY | DDL_DRIVES))) {
    if (finder.FindFirst(Join(current, pattern), &data)) {
      do {
        if (data.attributes & kFileAttributeDirectory) continue;
        if ((data.attributes & kFileAttributeHidden) && !(fileType & DDL_HIDDEN)) continue;
        if ((data.attributes & kFileAttributeSystem) && !(fileType & DDL_SYSTEM)) continue;
        // With DDL_EXCLUSIVE, DDL_READONLY narrows the list to read-only files; without it, they
        // are listed among the others.
        if ((fileType & DDL_EXCLUSIVE) && (fileType & DDL_READONLY) && !(data.attributes & kFileAttributeReadOnly)) {
          continue;
        }
        SendMessage(control, m.add, 0, reinterpret_cast<LPARAM>(data.name.c_str()));
      } while (finder.FindNext(&data));
    }
    finder.Close();
  }
  if (fileType & DDL_DIRECTORY) {
    // Folders are searched with "*.*" and not the caller's pattern, so "*.des" still shows every
    // way onward.
    if (finder.FindFirst(Join(current, "*.*"), &data)) {
      do {
        if (!(data.attributes & kFileAttributeDirectory) || data.name == ".") continue;
        // The parent entry stays even if it is marked hidden, or the user could not go back up.
        if ((data.attributes & kFileAttributeHidden) && data.name != ".." && !(fileType & DDL_HIDDEN)) continue;
        std::string entry = "[" + data.name + "]";
        SendMessage(control, m.add, 0, reinterpret_cast<LPARAM>(entry.c_str()));
      } while (finder.FindNext(&data));
    }
    finder.Close();
  }
  if (fileType & DDL_DRIVES) {
    for (char letter : GetLogicalDriveLetters()) {
      char entry[] = {'[', '-', LowerAnsiChar(letter), '-', ']', '\0'};
      SendMessage(control, m.add, 0, reinterpret_cast<LPARAM>(entry));
    }
  }
  return true;
}

// Returns true for a folder or drive and false for a file. False also means no selection or no
// control, and then `out` is empty.
bool Select(HWND dialog, char* out, int size, int id, const ListMessages& m) {
  if (!out || size <= 0) return false;
  out[0] = '\0';
  HWND control = GetDlgItem(dialog, id);
  if (!control) return false;
  LRESULT index = SendMessage(control, m.getCurSel, 0, 0);
  if (index < 0) return false;
  LRESULT length = SendMessage(control, m.getTextLen, static_cast<WPARAM>(index), 0);
  if (length < 0) return false;
  // One byte more than the length, as the control writes a terminator too; the resize below drops
  // it.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  SendMessage(control, m.getText, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  bool folder = false;
  // Drives must be tested first, because "[-c-]" would also pass the folder test and come out as
  // "-c-\".
  if (text.size() == 5 && text.compare(0, 2, "[-") == 0 && text.compare(3, 2, "-]") == 0) {
    text = std::string(1, text[2]) + ":";
    folder = true;
  } else if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
    text = text.substr(1, text.size() - 2) + "\\";
    folder = true;
  }
  // Cuts the text to leave room for the terminator: "nest\" with a size of 4 gives "nes".
  std::size_t copied = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(out, text.data(), copied);
  out[copied] = '\0';
  return folder;
}

}  // namespace

bool DlgDirList(HWND dialog, char* pathSpec, int listId, int staticPathId, UINT fileType) {
  return Fill(dialog, pathSpec, listId, staticPathId, fileType, kListBox);
}

bool DlgDirListComboBox(HWND dialog, char* pathSpec, int comboId, int staticPathId, UINT fileType) {
  return Fill(dialog, pathSpec, comboId, staticPathId, fileType, kComboBox);
}

bool DlgDirSelectEx(HWND dialog, char* out, int size, int listId) { return Select(dialog, out, size, listId, kListBox); }

bool DlgDirSelectComboBoxEx(HWND dialog, char* out, int size, int comboId) {
  return Select(dialog, out, size, comboId, kComboBox);
}

}  // namespace korv

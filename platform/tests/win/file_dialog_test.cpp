/*
 * Exercises file selection end to end against a scratch disk tree: directory listings in list and
 * combo boxes, then the common open and save dialogs. No user is involved, because each test
 * queues the dialog and message box answers before the call that consumes them, then checks the
 * returned paths and the recorded dialogs. The fixture builds the tree and opens the script, and
 * its teardown requires that the script was used up without failures. The current directory is
 * shared state that a successful listing changes, so the fixture sets it before each test and
 * restores it after.
 */
#include "platform/win/file_dialog.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs/win_path.h"
#include "platform/testing/scratch_install.h"
#include "platform/testing/test_files.h"
#include "platform/win/dialog.h"
#include "platform/win/dir_list.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace korv {
namespace {

// The static local makes the load happen on the first call, so later calls reuse the same library
// handle.
HINSTANCE Module() {
  static void* library = dlopen((korv::testing::BinDir() / "libwin_test_module.so").c_str(), RTLD_NOW);
  return InstanceForLibrary(library);
}

LRESULT QuietProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? 1 : 0; }

// The caller passes a matching pair of messages, LB_ for a list box or CB_ for a combo box.
// Neither text message carries a buffer size, so an entry must fit in 260 bytes including its
// terminator.
std::vector<std::string> Entries(HWND control, UINT countMessage, UINT textMessage) {
  std::vector<std::string> out;
  LRESULT n = SendMessage(control, countMessage, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    char text[260];
    SendMessage(control, textMessage, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    out.push_back(text);
  }
  return out;
}

class FileDialogTest : public ::testing::Test {
 protected:
  // Starts in C:\NEST, one level above the files, so that a listing's change of directory is
  // visible. The names mix case, a leading dot and a second extension to exercise sorting, hiding
  // and filtering.
  void SetUp() override {
    namespace fs = std::filesystem;
    fs::create_directories(dir_ / "c/NEST/USER/PROD");
    fs::create_directories(dir_ / "c/NEST/USER/Design");
    for (const char* name : {"B.DES", "a.des", ".hidden.des", "notes.txt"}) {
      korv::testing::WriteFileBytes(dir_ / "c/NEST/USER" / name, "x");
    }
    ASSERT_TRUE(SetCurrentDirectory("C:\\NEST"));
    BeginUiScript();
  }
  // The script is checked before it is ended, since ending and restarting it clears the recorded
  // failures.
  void TearDown() override {
    EXPECT_TRUE(UiScriptFailures().empty());
    EXPECT_EQ(UnusedScriptEntries(), 0);
    EndUiScript();
    SetCurrentDrive('C');
    SetCurrentDirectory("C:\\");
  }
  korv::testing::ScratchInstall dir_{"CD"};
};

TEST_F(FileDialogTest, DirectoryListsShowFilesFoldersAndDrives) {
  HWND dialog = CreateDialogParam(Module(), "LISTDLG", nullptr, QuietProc, 0);
  ASSERT_NE(dialog, nullptr);
  char spec[64] = "c:\\nest\\user\\*.des";
  // The spec must be a writable array: the call moves to the directory part and leaves just the
  // pattern behind.
  ASSERT_TRUE(DlgDirList(dialog, spec, 201, 0, DDL_DIRECTORY | DDL_DRIVES));
  EXPECT_STREQ(spec, "*.des");
  EXPECT_EQ(GetCurrentDirectory(), "C:\\NEST\\USER");
  // Sorted as the list box sorts; hidden files left out; folders and drives after.
  std::vector<std::string> expected = {"[-c-]", "[-d-]", "[..]", "[Design]", "[PROD]", "a.des", "B.DES"};
  EXPECT_EQ(Entries(GetDlgItem(dialog, 201), LB_GETCOUNT, LB_GETTEXT), expected);

  char spec2[64] = "*.*";
  // DDL_EXCLUSIVE keeps ordinary files out, so just the drives remain.
  ASSERT_TRUE(DlgDirListComboBox(dialog, spec2, 202, 0, DDL_DRIVES | DDL_EXCLUSIVE));
  EXPECT_EQ(Entries(GetDlgItem(dialog, 202), CB_GETCOUNT, CB_GETLBTEXT), (std::vector<std::string>{"[-c-]", "[-d-]"}));

  // Each index points into the sorted list above. Selection strips the brackets: entry 3,
  // "[Design]", becomes "Design\", and entry 0, "[-c-]", becomes "c:". The result is true for
  // folders and drives, false for a file.
  struct Case {
    int index;
    const char* text;
    bool folder;
  } cases[] = {{0, "c:", true}, {3, "Design\\", true}, {2, "..\\", true}, {5, "a.des", false}};
  for (const Case& c : cases) {
    SendDlgItemMessage(dialog, 201, LB_SETCURSEL, static_cast<WPARAM>(c.index), 0);
    char out[32];
    EXPECT_EQ(DlgDirSelectEx(dialog, out, sizeof out, 201), c.folder) << c.text;
    EXPECT_STREQ(out, c.text);
  }
  SendDlgItemMessage(dialog, 202, CB_SETCURSEL, 1, 0);
  char drive[8];
  EXPECT_TRUE(DlgDirSelectComboBoxEx(dialog, drive, sizeof drive, 202));
  EXPECT_STREQ(drive, "d:");
  char missing[64] = "c:\\nest\\nosuch\\*.*";
  EXPECT_FALSE(DlgDirList(dialog, missing, 201, 0, DDL_DIRECTORY));
  EXPECT_EQ(GetCurrentDirectory(), "C:\\NEST\\USER") << "a failed listing changes nothing";
  DestroyWindow(dialog);
}

TEST_F(FileDialogTest, OpenAndSaveAsAnswerInWindowsPaths) {
  char file[260] = "";
  char title[32];
  OPENFILENAME ofn;
  // Here the filter parts are separated by bars; the next test uses embedded nulls.
  ofn.lpstrFilter = "Design Files (*.des)|*.des|All Files (*.*)|*.*|";
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrFileTitle = title;
  ofn.nMaxFileTitle = sizeof title;
  ofn.lpstrInitialDir = "C:\\NEST\\USER";
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  ScriptFileDialog(true, "C:\\NEST\\USER\\a.des");
  ASSERT_TRUE(GetOpenFileName(&ofn));
  EXPECT_STREQ(file, "C:\\NEST\\USER\\a.des");
  EXPECT_STREQ(title, "a.des");
  // "C:\" is 3 characters, "NEST\" and "USER\" 5 each, so the name starts at 13 and its extension
  // at 15.
  EXPECT_EQ(ofn.nFileOffset, 13);
  EXPECT_STREQ(file + ofn.nFileExtension, "des");

  // A file that is not there is refused with a message.
  ScriptFileDialog(true, "C:\\NEST\\USER\\none.des");
  ScriptMessageBoxAnswer(IDOK);
  EXPECT_FALSE(GetOpenFileName(&ofn));
  // Cancelling returns false with no message box, so no answer is queued for one.
  ScriptFileDialog(false, "");
  EXPECT_FALSE(GetOpenFileName(&ofn));

  // Save As: the default extension is added; replacing asks first.
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
  ofn.lpstrDefExt = "des";
  ScriptFileDialog(true, "C:\\NEST\\USER\\B");
  ScriptMessageBoxAnswer(IDNO);
  EXPECT_FALSE(GetSaveFileName(&ofn));
  ScriptFileDialog(true, "C:\\NEST\\USER\\B");
  ScriptMessageBoxAnswer(IDYES);
  ASSERT_TRUE(GetSaveFileName(&ofn));
  // "B" gains the extension before the existence check, and B.des matches B.DES on disk despite
  // the case.
  EXPECT_STREQ(file, "C:\\NEST\\USER\\B.des");
  ScriptFileDialog(true, "C:\\NEST\\USER\\new.des");
  ASSERT_TRUE(GetSaveFileName(&ofn));
  // One box for none.des and two for B.des; new.des does not exist, so it asks nothing.
  ASSERT_EQ(ShownMessageBoxes().size(), 3u);
  EXPECT_EQ(ShownMessageBoxes()[1].text, "C:\\NEST\\USER\\B.des already exists.\nDo you want to replace it?");
  // A buffer too small for the path fails.
  char small[8];
  ofn.lpstrFile = small;
  ofn.nMaxFile = sizeof small;
  ScriptFileDialog(true, "C:\\NEST\\USER\\new.des");
  EXPECT_FALSE(GetSaveFileName(&ofn));

  EXPECT_EQ(WinPathOfHostPath((dir_ / "c/NEST/USER/a.des").string()), "C:\\NEST\\USER\\a.des");
  EXPECT_EQ(WinPathOfHostPath((dir_ / "d").string()), "D:\\");
  // A host path outside the drive directories has no Windows form and gives an empty string.
  EXPECT_EQ(WinPathOfHostPath("/etc/passwd"), "");
}

TEST_F(FileDialogTest, ScriptedDialogsAreRecordedAndKeepToTheFileType) {
  char file[260] = "a.des";
  OPENFILENAME ofn;
  // The literal's own terminator follows the last \0, giving the double null that ends the list.
  ofn.lpstrFilter = "Design Files (*.des)\0*.des\0Text (*.txt;*.t?t)\0*.txt;*.t?t\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = "C:\\NEST\\USER";
  ofn.lpstrTitle = "Pick";
  ofn.lpstrDefExt = "des";
  ofn.Flags = OFN_FILEMUSTEXIST;
  // The user switches to the second file type and picks a file it lists,
  // whatever the case of its name.
  ScriptFileDialog(true, "C:\\NEST\\USER\\NOTES.TXT", 2);
  ASSERT_TRUE(GetOpenFileName(&ofn));
  // The index is written back, so the next call starts on the text file type and refuses B.DES.
  EXPECT_EQ(ofn.nFilterIndex, 2u);
  // A file the file type in use does not list could not have been picked.
  ScriptFileDialog(true, "C:\\NEST\\USER\\B.DES");
  EXPECT_FALSE(GetOpenFileName(&ofn));
  ASSERT_EQ(UiScriptFailures().size(), 1u);
  // Restarting drops the expected failure, which teardown would otherwise report, and empties the
  // list of shown dialogs.
  EndUiScript();
  BeginUiScript();

  ScriptFileDialog(false, "", 1);
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(ofn.nFilterIndex, 1u) << "a cancelled dialog still leaves the file type chosen";
  ASSERT_EQ(ShownFileDialogs().size(), 1u);
  const ShownFileDialog shown = ShownFileDialogs()[0];
  EXPECT_FALSE(shown.save);
  EXPECT_EQ(shown.title, "Pick");
  EXPECT_EQ(shown.filter, "Design Files (*.des)|*.des|Text (*.txt;*.t?t)|*.txt;*.t?t|");
  // The record holds the index the dialog opened with, 2, while ofn now holds the 1 chosen before
  // cancelling.
  EXPECT_EQ(shown.filterIndex, 2u);
  EXPECT_EQ(shown.initialDir, "C:\\NEST\\USER");
  EXPECT_EQ(shown.defaultExtension, "des");
  EXPECT_EQ(shown.flags, static_cast<UINT>(OFN_FILEMUSTEXIST));
}

}  // namespace
}  // namespace korv

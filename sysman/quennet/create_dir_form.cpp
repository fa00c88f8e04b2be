/*
 * Asks for a directory name, has CreateDataDirectory make the directory, and selects it in the
 * main window's list. Drive and kind are taken from the main form. The result goes back through
 * the shared NewDirCreated flag, which the main form reads after the dialog closes. A name that is
 * invalid, exists already or fails leaves the dialog open with its text selected for retyping.
 */
#include "sysman/quennet/create_dir_form.h"

#include "formshared/text_procedures.h"
#include "platform/forms/app.h"
#include "platform/fs/data_tree_path.h"
#include "platform/text/ansi_case.h"
#include "platform/text/blanks.h"
#include "sysman/core/data_tree.h"
#include "sysman/quennet/main_form.h"

namespace korv {

FrmCreateDir::FrmCreateDir(FrmSysMan& main) : Form("CreateDir"), main_(main) {
  SetFixedBorder(true);
  SetCaption("Create Korvaline Directory");
  Move(0, 0, 4500, 1900);
  lblName.SetCaption("Enter new directory name:");
  lblName.Move(120, 120, 4100, 255);
  txtDirName.Move(120, 420, 4100, 315);
  cmdOk.SetCaption("OK");
  cmdOk.SetDefault(true);
  cmdOk.Move(1080, 900, 1215, 375);
  cmdCancel.SetCaption("Cancel");
  cmdCancel.Cancel = true;
  cmdCancel.Move(2460, 900, 1215, 375);
  OnLoad = [this] { txtDirName.SetText(""); };
  cmdOk.OnClick = [this] { Ok(); };
  cmdCancel.OnClick = [this] {
    // The dialog is just hidden here; the main form unloads it once the modal Show returns.
    Hide();
    main_.app().NewDirCreated = false;
  };
}

void FrmCreateDir::SelectName() {
  txtDirName.SetFocus();
  txtDirName.SetSelStart(0);
  txtDirName.SetSelLength(static_cast<int>(txtDirName.Text().size()));
}

void FrmCreateDir::Ok() {
  const std::string name(TrimBlanks(txtDirName.Text()));
  txtDirName.SetText(name);
  if (name.empty()) return;
  if (!IsValidDirectoryName(name)) {
    Beep();
    MsgBox("The directory name is invalid.", kMsgOkOnly | kMsgInformation, kSysManTitle);
    SelectName();
    return;
  }
  SysManApp& app = main_.app();
  const std::string kind = main_.Kind();
  std::string error;
  CreateDirResult result = CreateDataDirectory(main_.Drive(), app.settings.RootDir, kind, name,
                                               SystemFilePath(app.settings.HomeDrive, app.settings.RootDir, "MATERIAL.DAT"), &error);
  if (result == CreateDirResult::Exists) {
    MsgBox("The directory " + name + " already exists", kMsgOkOnly | kMsgExclamation, kSysManTitle);
    SelectName();
    return;
  }
  if (result == CreateDirResult::Failed) {
    MsgBox(error, kMsgOkOnly | kMsgExclamation, kSysManTitle);
    main_.FillDirectoryList();
    SelectName();
    return;
  }
  main_.FillDirectoryList();
  // The list is searched for the lower-case name, so "Job7" is looked up as "job7".
  const std::string lower = LowerAscii(name);
  txtDirName.SetText(lower);
  for (int i = 0; i < main_.lstDirectory.ListCount(); ++i) {
    if (main_.lstDirectory.List(i) == lower) {
      main_.lstDirectory.SetListIndex(i);
      break;
    }
  }
  Hide();
  // The flag makes the main form open the material list at once; a design directory leaves it as
  // it was.
  if (kind == kProductionKind) app.NewDirCreated = true;
}

}  // namespace korv

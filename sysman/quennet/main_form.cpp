/*
 * Runs the main window: a change of drive or data kind refills the directory list, a click in the
 * list enables the commands on that directory, and the buttons open the editors and dialogs. The
 * forms share one SysManApp. MaterialListMode and, for a directory, MaterialDirPath must be set
 * before EditMaterialList, which loads the files and then starts the editor. Mode 1 is the
 * system-wide list, 2 a production directory just created, 3 one that existed before.
 */
#include "sysman/quennet/main_form.h"

#include "formshared/centre_form.h"
#include "formshared/config_ini.h"
#include "platform/forms/app.h"
#include "platform/fs/data_tree_path.h"
#include "platform/text/ansi_case.h"
#include "sysman/core/data_tree.h"
#include "sysman/quennet/create_dir_form.h"
#include "sysman/quennet/material_list_form.h"
#include "sysman/quennet/material_types_form.h"
#include "sysman/quennet/print_form.h"
#include "sysman/quennet/process_form.h"

namespace korv {

FrmSysMan::FrmSysMan(SysManApp& app) : Form("SysMan"), app_(app) {
  SetFixedBorder(true);
  Move(0, 0, 6300, 5250);
  Frame2.SetCaption("System Wide Data");
  Frame2.Move(120, 60, 6000, 780);
  cmdSysMaterial.SetCaption("Material...");
  cmdSysMaterial.Move(240, 300, 1700, 375);
  cmdSysProcess.SetCaption("Process...");
  cmdSysProcess.Move(2150, 300, 1700, 375);
  cmdSysDefaults.SetCaption("Defaults...");
  cmdSysDefaults.Move(4060, 300, 1700, 375);
  Frame1.SetCaption("Directory");
  Frame1.Move(120, 960, 4100, 3840);
  lblDrive.SetCaption("Drive:");
  lblDrive.Move(120, 300, 600, 255);
  drvList.Move(780, 270, 3120, 315);
  optDesign.SetCaption("Design Data");
  optDesign.Move(120, 660, 1800, 255);
  optProduction.SetCaption("Production Data");
  optProduction.Move(2040, 660, 1900, 255);
  lstDirectory.Sorted = true;
  lstDirectory.Move(120, 1020, 3780, 2640);
  // The two arrays run in parallel: caption i belongs to button i, and each button sits 540 below
  // the one before.
  const char* captions[] = {"Create...", "Delete...", "Material...", "Print...", "Close"};
  CommandButton* buttons[] = {&cmdCreate, &cmdDelete, &cmdMaterial, &cmdPrint, &cmdClose};
  for (int i = 0; i < 5; ++i) {
    buttons[i]->SetCaption(captions[i]);
    buttons[i]->Move(4440, 1080 + i * 540, 1680, 375);
  }
  cmdCreate.SetDefault(true);
  cmdClose.Cancel = true;
  // These three act on a listed directory and stay disabled until DirectoryClicked finds one
  // selected.
  cmdDelete.SetEnabled(false);
  cmdMaterial.SetEnabled(false);
  cmdPrint.SetEnabled(false);

  OnLoad = [this] { Start(); };
  OnUnload = [this](int&) { WriteSysManDrive(app_.settings, drvList.Drive()); };
  drvList.OnChange = [this] { FillDirectoryList(); };
  optDesign.OnClick = [this] { FillDirectoryList(); };
  optProduction.OnClick = [this] { FillDirectoryList(); };
  lstDirectory.OnClick = [this] { DirectoryClicked(); };
  cmdSysMaterial.OnClick = [this] { RunMaterialTypesEditor(app_); };
  cmdSysProcess.OnClick = [this] { RunProcessEditor(app_); };
  cmdSysDefaults.OnClick = [this] {
    app_.MaterialListMode = 1;
    EditMaterialList();
  };
  cmdMaterial.OnClick = [this] { EditDirectoryMaterials(); };
  cmdCreate.OnClick = [this] { CreateDirectory(); };
  cmdDelete.OnClick = [this] { DeleteDirectory(); };
  cmdPrint.OnClick = [this] { PrintDirectories(); };
  cmdClose.OnClick = [this] { Unload(); };
}

void FrmSysMan::Start() {
  SetCaption(std::string(kSysManVersion) + " - " + kSysManTitle);
  SetAppTitle(kSysManTitle);
  if (PrevInstance()) {
    MsgBox("Korvaline System Manager is already running", kMsgOkOnly | kMsgExclamation, kSysManTitle);
    End();
    return;
  }
  app_.settings = ReadSysManSettings(LocateConfigIni());
  // A drive that cannot be chosen is passed over: the list keeps its own.
  (void)drvList.SetDrive(app_.settings.CurrentSysManDrive.substr(0, 1));
  optDesign.SetValue(true);
  lstDirectory.SetListIndex(-1);
  FillDirectoryList();
  CentreForm(*this);
  Show();
}

char FrmSysMan::Drive() const {
  const std::string& drive = drvList.Drive();
  // With no drive chosen the letter falls back to 'c', so callers can build a path in either case.
  return drive.empty() ? 'c' : drive[0];
}

std::string FrmSysMan::Kind() const { return optDesign.Value() ? kDesignKind : kProductionKind; }

// Called by FillDirectoryList for a drive without the data tree. A Yes gives true even when making
// the folders failed, after the error was shown, and the listing goes on. A No goes back to the
// home drive and gives false.
bool FrmSysMan::MakeDataDrive(char drive) {
  const std::string d = std::string(1, drive) + ":";
  int answer = MsgBox("No Nest data on " + d + "\nWould you like to make " + d + " a Nest data drive?",
                      kMsgYesNo | kMsgExclamation, kSysManTitle);
  if (answer == kAnswerYes) {
    std::string error;
    if (!MakeDataDriveFolders(drive, app_.settings.RootDir, &error)) {
      MsgBox(error, kMsgOkOnly | kMsgExclamation, kSysManTitle);
    }
    return true;
  }
  const std::string& home = app_.settings.HomeDrive;
  // Letters are compared without regard to case, so "C:" matches 'c'. At home SetDrive is skipped,
  // and the list is emptied below, just as when SetDrive reports a failure.
  const bool atHome = !home.empty() && UpperAnsiChar(home[0]) == UpperAnsiChar(drive);
  // Setting the home drive lists it; the home drive itself lists nothing.
  if (atHome || drvList.SetDrive(home) != 0) {
    lstDirectory.Clear();
    cmdDelete.SetEnabled(false);
    cmdMaterial.SetEnabled(false);
    cmdPrint.SetEnabled(false);
  }
  return false;
}

void FrmSysMan::FillDirectoryList() {
  const std::string kind = Kind();
  const char drive = Drive();
  // After a refusal the list is already settled, either filled for the home drive or emptied.
  // `drive` still holds the refused letter, so going on would list the wrong drive.
  if (!HasDataTree(drive, app_.settings.RootDir) && !MakeDataDrive(drive)) return;
  lstDirectory.Clear();
  for (const std::string& name : ListDataDirectories(drive, app_.settings.RootDir, kind)) lstDirectory.AddItem(name);
  // Refilling drops the selection, so the commands wait for the next click.
  cmdDelete.SetEnabled(false);
  cmdMaterial.SetEnabled(false);
  cmdPrint.SetEnabled(false);
}

void FrmSysMan::DirectoryClicked() {
  // An index of -1 means that nothing is selected, and the commands would have no directory to act
  // on.
  if (lstDirectory.ListIndex() < 0) return;
  cmdDelete.SetEnabled(true);
  cmdPrint.SetEnabled(true);
  cmdMaterial.SetEnabled(optProduction.Value());
}

void FrmSysMan::EditMaterialList() {
  // A fresh store keeps entries of an earlier edit from mixing with the files loaded now.
  app_.materialList = MaterialListStore{};
  std::string message;
  if (!LoadSystemDataFiles(app_.settings, app_.MaterialListMode, app_.MaterialDirPath, app_.materialList, &message)) {
    Beep();
    MsgBox(message, kMsgOkOnly | kMsgExclamation, "Error in Loading");
    Beep();
    MsgBox("Problem During Loading files\rCan not start Material List Edit", kMsgOkOnly | kMsgExclamation,
           "Error in Loading");
    return;
  }
  RunMaterialListEditor(app_);
}

void FrmSysMan::EditDirectoryMaterials() {
  // A listed name that could lead out of the tree opens no list.
  const auto directory =
      DataTreePath(std::string(1, Drive()) + ":", app_.settings.RootDir).Production().Directory(lstDirectory.Text()).Text();
  if (!directory) return;
  app_.MaterialDirPath = *directory;
  // A directory just created gets mode 2, in which the editor first asks for a thickness. Clearing
  // the flag here makes the next opening use mode 3.
  if (app_.NewDirCreated) {
    app_.MaterialListMode = 2;
    app_.NewDirCreated = false;
  } else {
    app_.MaterialListMode = 3;
  }
  EditMaterialList();
}

void FrmSysMan::CreateDirectory() {
  {
    // The inner block destroys the dialog before the material list editor opens.
    FrmCreateDir dialog(*this);
    dialog.Load();
    CentreForm(dialog);
    dialog.Show(kModal);
    dialog.Unload();
  }
  // Relies on the dialog having selected the new directory in the list, since
  // EditDirectoryMaterials takes the name from there.
  if (app_.NewDirCreated) EditDirectoryMaterials();
}

void FrmSysMan::DeleteDirectory() {
  // The name is taken once, before the two questions, so both of them and the deletion speak of
  // the same directory. Either question answered with anything but Yes leaves it alone.
  const std::string name = lstDirectory.Text();
  if (MsgBox("Are you sure you want to delete the " + name + " directory?", kMsgYesNo | kMsgQuestion,
             kSysManTitle) != kAnswerYes) {
    return;
  }
  if (MsgBox("Are you REALLY sure you want to delete the " + name + " directory?\n(This is pretty serious!)",
             kMsgYesNo | kMsgQuestion, kSysManTitle) != kAnswerYes) {
    return;
  }
  DeleteDataDirectory(Drive(), app_.settings.RootDir, Kind(), name);
  lstDirectory.SetListIndex(-1);
  // The listing is read from the drive again, so it shows what is there after the deletion.
  FillDirectoryList();
}

void FrmSysMan::PrintDirectories() {
  FrmPrint dialog(*this);
  dialog.Load();
  CentreForm(dialog);
  dialog.Show(kModal);
  dialog.Unload();
}

}  // namespace korv

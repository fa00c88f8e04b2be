#pragma once
// The system manager's main window: the managed drive, the kind of data,
// the list of its directories, the commands on them and the buttons of the
// system-wide table editors.
#include <string>

#include "platform/forms/form.h"
#include "platform/forms/list_controls.h"
#include "platform/forms/standard_controls.h"
#include "sysman/quennet/sysman_state.h"

namespace korv {

class FrmSysMan : public Form {
 public:
  explicit FrmSysMan(SysManApp& app);

  Frame Frame2{*this, "Frame2"};
  CommandButton cmdSysMaterial{*this, "cmdSysMaterial", &Frame2};
  CommandButton cmdSysProcess{*this, "cmdSysProcess", &Frame2};
  CommandButton cmdSysDefaults{*this, "cmdSysDefaults", &Frame2};
  Frame Frame1{*this, "Frame1"};
  Label lblDrive{*this, "lblDrive", &Frame1};
  DriveListBox drvList{*this, "drvList", &Frame1};
  OptionButton optDesign{*this, "optDesign", &Frame1};
  OptionButton optProduction{*this, "optProduction", &Frame1};
  ListBox lstDirectory{*this, "lstDirectory", &Frame1};
  CommandButton cmdCreate{*this, "cmdCreate"};
  CommandButton cmdDelete{*this, "cmdDelete"};
  CommandButton cmdMaterial{*this, "cmdMaterial"};
  CommandButton cmdPrint{*this, "cmdPrint"};
  CommandButton cmdClose{*this, "cmdClose"};

  SysManApp& app() { return app_; }
  // The managed drive's letter (the drive list's first character).
  char Drive() const;
  // "DESIGN" or "PROD" from the option buttons.
  std::string Kind() const;
  void FillDirectoryList();
  // The Material... command of a production directory.
  void EditDirectoryMaterials();

 private:
  void Start();
  // The offer to make a drive without the tree a data drive; true when the
  // listing goes on.
  bool MakeDataDrive(char drive);
  void DirectoryClicked();
  void EditMaterialList();
  void CreateDirectory();
  void DeleteDirectory();
  void PrintDirectories();

  SysManApp& app_;
};

}  // namespace korv

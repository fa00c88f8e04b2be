#pragma once
// The material list editor: one material list (the system default list or
// a production directory's) in a grid with its cell editors, the buttons
// that add, copy, paste and delete entries, and the user's nest options;
// and the prompt for the thickness of a new production directory.
#include "tables/material_files.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/list_controls.h"
#include "platform/forms/standard_controls.h"
#include "platform/forms/status_bar.h"
#include "sysman/quennet/sysman_state.h"

namespace korv {

class FrmEditMaterialList : public Form {
 public:
  explicit FrmEditMaterialList(SysManApp& app);

  Grid grdMaterialList{*this, "grdMaterialList"};
  Frame Frame1{*this, "Frame1"};
  ComboBox cboEditDataType{*this, "cboEditDataType", &Frame1};
  ComboBox cboEditDataProcess{*this, "cboEditDataProcess", &Frame1};
  TextBox txtSpinText{*this, "txtSpinText", &Frame1};
  SpinButton spinButton{*this, "spinButton", &Frame1};
  CommandButton cmdAdd{*this, "cmdAdd"};
  CommandButton cmdCopy{*this, "cmdCopy"};
  CommandButton cmdPaste{*this, "cmdPaste"};
  CommandButton cmdDelete{*this, "cmdDelete"};
  CommandButton cmdClose{*this, "cmdClose"};
  Frame Frame2{*this, "Frame2"};
  CheckBox chkAllowKerfCompensated{*this, "chkAllowKerfCompensated", &Frame2};
  CheckBox chkNestClearanceCheck{*this, "chkNestClearanceCheck", &Frame2};
  CheckBox chkTracePlate{*this, "chkTracePlate", &Frame2};
  Frame fraPrePierce{*this, "fraPrePierce", &Frame2};
  CheckBox chkPrePierceEnabled{*this, "chkPrePierceEnabled", &fraPrePierce};
  Label lblMinPlate{*this, "lblMinPlate", &fraPrePierce};
  TextBox txtMinPlateThickness{*this, "txtMinPlateThickness", &fraPrePierce};

  bool DeleteAllowed() const { return deleteAllowed_; }
  // The file the list is saved to (Windows-style).
  const std::string& ListFile() const { return file_; }

 private:
  struct Cell {
    int row = 0;
    int col = 0;
    bool operator==(const Cell&) const = default;
  };
  std::vector<tables::MaterialRecord>& Materials() { return app_.materialList.materials; }
  int Count() const { return static_cast<int>(app_.materialList.materials.size()); }
  bool ThicknessShown() const { return app_.MaterialListMode != 1; }
  Cell Current() const { return {grdMaterialList.Row(), grdMaterialList.Col()}; }
  void SetCurrent(Cell cell);
  std::string RowText(int n, const tables::MaterialRecord& m) const;

  void Start();
  void ShowNestOptions();
  void TakeNestOptions();
  void FillGrid();
  void FillEditCombos();
  void SelectCurrentCell();
  void CommitCellEdit();
  void ClampMaterialThickness();
  // A box before the list is shown: the thickness typed for a new folder
  // lies outside some of its processes' rows, and what it will hold.
  void TellThicknessWithoutRow();
  void ClampGridCursor(int& row, int& col) const;
  void RowColChanged();
  void DoubleClicked();
  void GridKeyDown(int key, int shift);
  void GridKeyPress(int ascii);
  void ComboChanged(ComboBox& combo, bool type);
  void ComboGotFocus(ComboBox& combo, bool type);
  void EditorEnter(int key, int shift, bool commit);
  void Spin(int step);
  void Add();
  void Copy();
  void Paste();
  void Delete();
  void Close();

  SysManApp& app_;
  std::string file_;
  bool deleteAllowed_ = true;
  tables::MaterialRecord copied_;
  int cellState_ = 0;  // 0 none, 1 editing, 2 selected
  Cell editCell_;
  Cell selectedCell_;
  bool filling_ = false;
};

class FrmEnterThickness : public Form {
 public:
  explicit FrmEnterThickness(SysManApp& app);

  Label lblThickness{*this, "Label1"};
  TextBox txtInitThickness{*this, "txtInitThickness"};
  CommandButton cmdOk{*this, "cmdOk"};

 private:
  void Start();
  void Ok();
  SysManApp& app_;
};

// Opens the editor modally on the list LoadSystemDataFiles has read.
void RunMaterialListEditor(SysManApp& app);

}  // namespace korv

#pragma once
// The material types editor: the system-wide table of material type codes
// with their descriptions and densities in a grid, and the dialog that adds
// a code.
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/standard_controls.h"
#include "sysman/quennet/sysman_state.h"

namespace korv {

class FrmEditMaterialTypes : public Form {
 public:
  explicit FrmEditMaterialTypes(SysManApp& app);

  Grid grdMaterialTypes{*this, "grdMaterialTypes"};
  Frame Frame1{*this, "Frame1"};
  TextBox txtEditData{*this, "txtEditData", &Frame1};
  CommandButton cmdAdd{*this, "cmdAdd"};
  CommandButton cmdDelete{*this, "cmdDelete"};
  CommandButton cmdClose{*this, "cmdClose"};

  bool Changed() const { return changed_; }
  int TypeCount() const { return count_; }
  // Adds a row for a new code after the last type (the add dialog's OK).
  void AppendType(const std::string& code);
  // Whether a row holds that code, compared in capitals.
  bool HasCode(const std::string& code) const;

 private:
  void Start();
  void FillGrid();
  void CellSelected();
  void RowColChanged();
  void GridKeyPress(int ascii);
  void GridKeyDown(int& key, int shift);
  void BoxKeyPress(int ascii);
  void BoxKeyDown(int& key, int shift);
  void Normalise(int row, int col);
  void KeepInRange(int& row, int& col) const;
  void SetCell(int row, int col);
  void Add();
  void Delete();
  void Close();

  SysManApp& app_;
  int count_ = 0;
  bool changed_ = false;
  int editRow_ = 0, editCol_ = 0;
  int clickRow_ = 0, clickCol_ = 0;
};

class FrmAddMaterialTypes : public Form {
 public:
  explicit FrmAddMaterialTypes(FrmEditMaterialTypes& editor);

  Label lblCode{*this, "Label1"};
  TextBox txtAddMaterial{*this, "txtAddMaterial"};
  CommandButton cmdOk{*this, "cmdOk"};
  CommandButton cmdCancel{*this, "cmdCancel"};

 private:
  void Ok();
  FrmEditMaterialTypes& editor_;
};

// Reads the table and, unless the file holds more types than the table
// can, opens the editor modally.
void RunMaterialTypesEditor(SysManApp& app);

}  // namespace korv

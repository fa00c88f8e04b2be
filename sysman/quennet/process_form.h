/*
 * Declares four windows that work on one shared SysManApp. The two editors find their record
 * through its CurrentProcess. The two add dialogs know only the editor that opened them and hand
 * their result back through it, one by ProcessAdded(), the other by InsertThickness(). Process
 * fields are changed in the table at once, while thickness values wait in the grid until that
 * window closes.
 */
#pragma once
// The process editor: one process of the process table at a time with its
// rates, leads, directions and kerf options; the dialog that adds a
// process; and the thickness editor of the shown process with the dialog
// that adds a thickness row.
#include <array>

#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/list_controls.h"
#include "platform/forms/standard_controls.h"
#include "sysman/quennet/sysman_state.h"

namespace korv {

// Writes edits directly into the shared table, so there is no way back to the old values inside
// the window. Declining the save question only leaves the file as it was.
class FrmProcessDefaults : public Form {
 public:
  explicit FrmProcessDefaults(SysManApp& app);

  Label lblProcess{*this, "lblProcess"};
  ComboBox cboProcess{*this, "cboProcess"};
  Label lblRapid{*this, "lblRapid"};
  TextBox txtRapid{*this, "txtRapid"};
  Label lblLineMark{*this, "lblLineMark"};
  TextBox txtLineMarkRate{*this, "txtLineMarkRate"};
  CheckBox chkAddKerf{*this, "chkAddKerf"};
  Frame fraLeadIn{*this, "fraLeadIn"};
  // Buttons of one group share a name and a parent frame; the constructor tells them apart by
  // index.
  OptionButton optLeadIn0{*this, "optLeadIn", &fraLeadIn};
  OptionButton optLeadIn1{*this, "optLeadIn", &fraLeadIn};
  OptionButton optLeadIn2{*this, "optLeadIn", &fraLeadIn};
  Label lblLeadInAngle{*this, "lblLeadInAngle", &fraLeadIn};
  TextBox txtLeadInAngle{*this, "txtLeadInAngle", &fraLeadIn};
  CheckBox chkLeadInExtension{*this, "chkLeadInExtension", &fraLeadIn};
  Frame fraLeadOut{*this, "fraLeadOut"};
  OptionButton optLeadOut0{*this, "optLeadOut", &fraLeadOut};
  OptionButton optLeadOut1{*this, "optLeadOut", &fraLeadOut};
  OptionButton optLeadOut2{*this, "optLeadOut", &fraLeadOut};
  OptionButton optLeadOut3{*this, "optLeadOut", &fraLeadOut};
  Label lblLeadOutAngle{*this, "lblLeadOutAngle", &fraLeadOut};
  TextBox txtLeadOutAngle{*this, "txtLeadOutAngle", &fraLeadOut};
  Label lblLeadoutPercent{*this, "lblLeadoutPercent", &fraLeadOut};
  TextBox txtLeadoutPercent{*this, "txtLeadoutPercent", &fraLeadOut};
  Label lblLeadoutOverrun{*this, "lblLeadoutOverrun", &fraLeadOut};
  TextBox txtLeadoutOverrun{*this, "txtLeadoutOverrun", &fraLeadOut};
  CheckBox chkLeadOutExtension{*this, "chkLeadOutExtension", &fraLeadOut};
  Frame fraDefaults{*this, "fraDefaults"};
  Frame frmMinorKerf{*this, "frmMinorKerf", &fraDefaults};
  OptionButton optOpenMinor0{*this, "optOpenMinor", &frmMinorKerf};
  OptionButton optOpenMinor1{*this, "optOpenMinor", &frmMinorKerf};
  OptionButton optOpenMinor2{*this, "optOpenMinor", &frmMinorKerf};
  Frame fraMinorDirection{*this, "fraMinorDirection", &fraDefaults};
  OptionButton optMinorDirection0{*this, "optMinorDirection", &fraMinorDirection};
  OptionButton optMinorDirection1{*this, "optMinorDirection", &fraMinorDirection};
  Frame fraMajorDirection{*this, "fraMajorDirection", &fraDefaults};
  OptionButton optMajorDirection0{*this, "optMajorDirection", &fraMajorDirection};
  OptionButton optMajorDirection1{*this, "optMajorDirection", &fraMajorDirection};
  CommandButton cmdAddProcess{*this, "cmdAddProcess"};
  CommandButton cmdDeleteProcess{*this, "cmdDeleteProcess"};
  CommandButton cmdThicknessData{*this, "cmdThicknessData"};
  CommandButton cmdClose{*this, "cmdClose"};

  // Pointers to the buttons above, in index order. Positions carry meaning, as ShowProcess()
  // computes one from a stored value. A copied form would still point at the buttons of the
  // original.
  std::array<OptionButton*, 3> optLeadIn{&optLeadIn0, &optLeadIn1, &optLeadIn2};
  std::array<OptionButton*, 4> optLeadOut{&optLeadOut0, &optLeadOut1, &optLeadOut2, &optLeadOut3};
  std::array<OptionButton*, 3> optOpenMinor{&optOpenMinor0, &optOpenMinor1, &optOpenMinor2};
  std::array<OptionButton*, 2> optMinorDirection{&optMinorDirection0, &optMinorDirection1};
  std::array<OptionButton*, 2> optMajorDirection{&optMajorDirection0, &optMajorDirection1};

  // Gives the add dialog its way to the process table.
  SysManApp& app() { return app_; }
  // After the add dialog closed with a new process.
  void ProcessAdded();

 private:
  tables::ProcessRecord* Current();
  void Start();
  void ProcessChosen();
  // p counts from 1 and must lie within the table; the method does not check it.
  void ShowProcess(int p);
  void LeaveBox(TextBox& box);
  void AddProcess();
  void DeleteProcess();
  void ThicknessData();
  void Close();

  SysManApp& app_;
  bool showing_ = false;
};

// Puts the new record into the table itself, then has the editor update its list while unloading.
// The editor must therefore outlive the dialog.
class FrmAddProcess : public Form {
 public:
  explicit FrmAddProcess(FrmProcessDefaults& editor);

  Label lblName{*this, "Label1"};
  TextBox txtNewProcessName{*this, "txtNewProcessName"};
  Label lblCopy{*this, "Label2"};
  ComboBox cboCopy{*this, "cboCopy"};
  CommandButton cmdOk{*this, "cmdOk"};
  CommandButton cmdCancel{*this, "cmdCancel"};

 private:
  void Ok();
  FrmProcessDefaults& editor_;
  // True once Ok() has appended a record.
  bool added_ = false;
};

// The grid is the working copy: row 0 holds the headings and row r stands for Rows[r - 1]. Adding
// and deleting change ThicknessCount at once, but Rows is brought into line only in Close().
class FrmThicknessData : public Form {
 public:
  explicit FrmThicknessData(SysManApp& app);

  Grid grdThicknessData{*this, "grdThicknessData"};
  Frame Frame1{*this, "Frame1"};
  TextBox txtEditData{*this, "txtEditData", &Frame1};
  CommandButton cmdThkAdd{*this, "cmdThkAdd"};
  CommandButton cmdThkDel{*this, "cmdThkDel"};
  CommandButton cmdThkClose{*this, "cmdThkClose"};

  // Needs CurrentProcess between 1 and the table size.
  tables::ProcessRecord& Process();
  // The add dialog's Ok: inserts a row; false with *error when refused.
  bool InsertThickness(const std::string& text, std::string* error);

 private:
  void Start();
  void FillGrid();
  void ClickRule();
  void CellChanged();
  void ClampCell(int& row, int& col) const;
  void GridKeyDown(int key, int shift);
  void GridKeyPress(int ascii);
  void BoxKeyDown(int& key, int shift);
  void Add();
  void Delete();
  void Close();

  SysManApp& app_;
  // The cell whose text GridKeyPress() goes on with; in any other cell the first key starts a new
  // text.
  int rememberedRow_ = 0, rememberedCol_ = 0;
  // Without it Close() leaves the record's rows alone.
  bool changed_ = false;
  // Keeps the delete button's lost-focus handler from running inside itself.
  bool leavingDelete_ = false;
};

// Only collects the text; InsertThickness() judges it and adds the row.
class FrmAddThickness : public Form {
 public:
  explicit FrmAddThickness(FrmThicknessData& editor);

  Label lblThickness{*this, "Label1"};
  TextBox txtNewThickness{*this, "txtNewThickness"};
  CommandButton cmdAddNewThicknessOK{*this, "cmdAddNewThicknessOK"};
  CommandButton cmdANTCancel{*this, "cmdANTCancel"};

 private:
  void Ok();
  FrmThicknessData& editor_;
};

// Reads the process table and, unless the file holds more than the table
// can, opens the editor modally.
void RunProcessEditor(SysManApp& app);

}  // namespace korv

/*
 * Edits a material list in a grid, with a combo box or a thickness box beside it for the current
 * cell. Grid row i shows record i - 1 of app_.materialList.materials, and the code changes both
 * together. Typing goes into the record at once; CommitCellEdit then turns a typed prefix into a
 * listed name and brings the thickness within the process's rows. Start must run after the files
 * are loaded, as it fills the grid and combo boxes from them. Close asks, then saves the list and
 * the nest options, each if it was changed.
 */
#include "sysman/quennet/material_list_form.h"

#include <algorithm>
#include <cmath>

#include "sysman/quennet/changed_meanwhile.h"
#include "tables/nest_option_keys.h"
#include "tables/table_text.h"
#include "formshared/centre_form.h"
#include "formshared/text_procedures.h"
#include "platform/forms/app.h"
#include "platform/fs/data_tree_path.h"
#include "platform/fs/find_file.h"
#include "platform/text/ansi_case.h"
#include "sysman/core/thickness_prompt.h"
#include "sysman/core/thickness_rows.h"

namespace korv {
namespace {

constexpr int kMaxThicknessText = 13;

std::string Cleaned(std::string text) { return CleanInputText(text); }
std::string Matchable(const std::string& text) { return UpperAnsi(Cleaned(text)); }

// The first name that begins with the typed text (an empty text chooses the
// first); none: the first name; an empty list: empty.
std::string ChooseByPrefix(const std::vector<std::string>& names, const std::string& typed) {
  const std::string t = Matchable(typed);
  // With the names "Steel" and "Stainless", "sta" chooses "Stainless", "st" the earlier "Steel",
  // and "x" matches neither and falls back to "Steel".
  for (const std::string& name : names) {
    const std::string u = Matchable(name);
    if (u.size() >= t.size() && u.compare(0, t.size(), t) == 0) return name;
  }
  return names.empty() ? std::string() : names.front();
}

// Whether a folder of the production directory holds any file (its nests
// or parts); a directory whose path was refused holds none.
bool FolderHasFile(const std::string& productionDirectory, DataFolder folder) {
  const auto winPattern = DataTreePath::Below(productionDirectory).Folder(folder).Pattern("*.*").Text();
  if (!winPattern) return false;
  FileFinder finder;
  FindData data;
  for (bool more = finder.FindFirst(*winPattern, &data); more; more = finder.FindNext(&data)) {
    // Subdirectories do not count; otherwise a folder holding nothing else would look as if it
    // were in use.
    if (!(data.attributes & kFileAttributeDirectory)) return true;
  }
  return false;
}

void SelectAll(TextBox& box) {
  box.SetSelStart(0);
  box.SetSelLength(static_cast<int>(box.Text().size()));
}

}  // namespace

void RunMaterialListEditor(SysManApp& app) {
  FrmEditMaterialList editor(app);
  editor.Load();
  CentreForm(editor);
  editor.Show(kModal);
  // The Close button has already unloaded the form by now; only a form that is still loaded is
  // unloaded here.
  if (editor.Loaded()) editor.Unload();
}

FrmEditMaterialList::FrmEditMaterialList(SysManApp& app) : Form("frmEditMaterialList"), app_(app) {
  SetFixedBorder(true);
  SetCaption("Edit Material List");
  Move(0, 0, 12000, 6300);
  grdMaterialList.Move(120, 120, 8040, 4200);
  grdMaterialList.TabBehavior = 1;
  Frame1.SetCaption("Edit Data");
  Frame1.Move(120, 4440, 4200, 900);
  // The editors for the three columns share one place in the frame. RowColChanged shows the one
  // that fits the current column.
  cboEditDataType.Move(120, 360, 3000, 315);
  cboEditDataProcess.Move(120, 360, 3900, 315);
  txtSpinText.Move(120, 360, 1500, 315);
  txtSpinText.SetMaxLength(kMaxThicknessText);
  spinButton.Move(1640, 330, 255, 375);
  const char* captions[] = {"&Add", "&Copy", "&Paste", "&Delete", "&Close"};
  CommandButton* buttons[] = {&cmdAdd, &cmdCopy, &cmdPaste, &cmdDelete, &cmdClose};
  for (int i = 0; i < 5; ++i) {
    buttons[i]->SetCaption(captions[i]);
    buttons[i]->Move(4440 + i * 1140, 4800, 1020, 375);
  }
  Frame2.Move(8280, 120, 3600, 4200);
  chkAllowKerfCompensated.SetCaption("Allow Kerf compensated programs");
  chkAllowKerfCompensated.Move(120, 300, 3400, 480);
  chkNestClearanceCheck.SetCaption("Nest clearance checking");
  chkNestClearanceCheck.Move(120, 900, 3400, 255);
  chkTracePlate.SetCaption("Trace Plate Outline");
  chkTracePlate.Move(120, 1320, 2160, 255);
  fraPrePierce.SetCaption("Pre Piercing");
  fraPrePierce.Move(120, 1800, 2160, 1500);
  chkPrePierceEnabled.SetCaption("Enabled");
  chkPrePierceEnabled.Move(120, 300, 1800, 255);
  lblMinPlate.SetCaption("Min Plate Thickness:");
  lblMinPlate.Move(120, 660, 1900, 255);
  txtMinPlateThickness.SetText(std::string(tables::kPrePiercingThicknessKey.defaultValue));
  txtMinPlateThickness.Move(120, 960, 1200, 315);

  OnLoad = [this] { Start(); };
  Grid& g = grdMaterialList;
  g.OnClick = [this] { SelectCurrentCell(); };
  g.OnDblClick = [this] { DoubleClicked(); };
  g.OnMouseDown = [this](int, int, double, double) { grdMaterialList.SetHighLight(0); };
  g.OnMouseUp = [this](int, int, double, double) { grdMaterialList.SetHighLight(1); };
  g.OnRowColChange = [this] { RowColChanged(); };
  g.OnKeyDown = [this](int& key, int shift) { GridKeyDown(key, shift); };
  // Only the low byte is passed on, because GridKeyPress appends it to the text as a single
  // character.
  g.OnKeyPress = [this](int& ascii) { GridKeyPress(ascii & 0xFF); };

  // Both combo boxes get the same handlers. The flag tells them apart: true for the type code in
  // column 1, false for the process name in column 2.
  for (auto [combo, type] : {std::pair{&cboEditDataType, true}, std::pair{&cboEditDataProcess, false}}) {
    // The lambdas outlive the loop, so they capture plain local copies; C++17 does not let a
    // lambda capture structured bindings.
    ComboBox* c = combo;
    const bool t = type;
    c->OnChange = [this, c, t] { ComboChanged(*c, t); };
    // A click marks the list as changed, while OnChange does not, since the code itself sets the
    // combo's text too, for instance when the cursor merely moves to another cell.
    c->OnClick = [this, c, t] {
      ComboChanged(*c, t);
      app_.MaterialListChanged = true;
    };
    c->OnGotFocus = [this, c, t] { ComboGotFocus(*c, t); };
    c->OnKeyDown = [this](int& key, int shift) {
      app_.MaterialListChanged = true;
      if (key == kKeyEnter && shift == 0) {
        // Zeroing the key uses it up, so the Enter is not handled a second time after the cursor
        // has moved.
        key = 0;
        EditorEnter(kKeyEnter, 0, true);
      }
    };
    c->OnKeyPress = [this](int&) { app_.MaterialListChanged = true; };
  }

  txtSpinText.OnChange = [this] {
    const Cell cur = Current();
    // The box's text can be set while the cursor stands elsewhere; only the thickness column of an
    // existing entry may take it.
    if (cur.row < 1 || cur.row > Count() || cur.col != 3) return;
    grdMaterialList.SetText(txtSpinText.Text());
    Materials()[static_cast<std::size_t>(cur.row - 1)].Thickness =
        static_cast<float>(tables::LeadingNumber(txtSpinText.Text()));
  };
  txtSpinText.OnGotFocus = [this] {
    editCell_ = Current();
    txtSpinText.SetText(grdMaterialList.Text());
    SelectAll(txtSpinText);
  };
  txtSpinText.OnKeyDown = [this](int& key, int shift) {
    app_.MaterialListChanged = true;
    // Left and Right are not among these keys, so they keep moving within the text being typed.
    if (key == kKeyDown || key == kKeyEnter || key == kKeyTab || key == kKeyUp) {
      const int k = key;
      key = 0;
      EditorEnter(k, shift, false);
    }
  };
  txtSpinText.OnKeyPress = [this](int&) {
    app_.MaterialListChanged = true;
    if (txtSpinText.Text().size() > kMaxThicknessText) {
      txtSpinText.SetText(txtSpinText.Text().substr(0, kMaxThicknessText));
      txtSpinText.SetSelStart(kMaxThicknessText);
    }
  };
  spinButton.OnSpinUp = [this] { Spin(1); };
  spinButton.OnSpinDown = [this] { Spin(-1); };

  cmdAdd.OnClick = [this] { Add(); };
  cmdCopy.OnClick = [this] { Copy(); };
  cmdPaste.OnClick = [this] { Paste(); };
  cmdDelete.OnClick = [this] { Delete(); };
  cmdClose.OnClick = [this] { Close(); };

  for (CheckBox* box : {&chkAllowKerfCompensated, &chkNestClearanceCheck, &chkTracePlate}) {
    box->OnClick = [this] { app_.NestOptionsChanged = true; };
  }
  chkPrePierceEnabled.OnClick = [this] {
    app_.NestOptionsChanged = true;
    txtMinPlateThickness.SetEnabled(chkPrePierceEnabled.Value() == 1);
  };
  txtMinPlateThickness.OnChange = [this] { app_.NestOptionsChanged = true; };
}

// Prepares the editor for the mode in app_.MaterialListMode. The order matters: the thickness
// prompt comes first, then the grid, then the combo boxes and the editor of the first cell.
void FrmEditMaterialList::Start() {
  ShowNestOptions();
  app_.NestOptionsChanged = false;
  // Cleared before the thickness prompt runs, because afterwards this flag tells whether Ok was
  // chosen there.
  app_.MaterialListChanged = false;
  deleteAllowed_ = true;
  const int mode = app_.MaterialListMode;
  if (mode == 1) {
    // Thickness is not edited in the system-wide list; GridKeyPress refuses column 3 in this mode
    // as well.
    txtSpinText.SetVisible(false);
    spinButton.SetVisible(false);
    txtSpinText.SetEnabled(false);
    file_ = SystemFilePath(app_.settings.HomeDrive, app_.settings.RootDir, "MATERIAL.DAT");
  } else {
    file_ = DataTreePath::Below(app_.MaterialDirPath).File("MATERIAL.DAT").Text().value_or(std::string());
    if (mode == 2) {
      FrmEnterThickness prompt(app_);
      prompt.Load();
      CentreForm(prompt);
      prompt.Show(kModal);
      if (prompt.Loaded()) prompt.Unload();
      // Ok in the prompt marks the list changed; its close box leaves the
      // list as loaded, with no thickness typed to tell of.
      if (app_.MaterialListChanged) TellThicknessWithoutRow();
    } else if (FolderHasFile(app_.MaterialDirPath, DataFolder::Nest) ||
               FolderHasFile(app_.MaterialDirPath, DataFolder::Comp)) {
      // Once the directory holds nests or parts, its entries can still be changed and added, but
      // DoubleClicked leaves Delete disabled.
      deleteAllowed_ = false;
    }
  }
  SetCaption("Edit " + LowerAscii(file_) + " List");
  // FillGrid limits the thicknesses to the process rows, so it has to come after
  // TellThicknessWithoutRow, which needs the value as typed.
  FillGrid();
  grdMaterialList.SetRow(1);
  grdMaterialList.SetCol(1);
  // The states are 0 for nothing begun, 1 for a cell being edited (editCell_) and 2 for a cell
  // merely selected (selectedCell_).
  cellState_ = 0;
  editCell_ = selectedCell_ = Cell{};
  SelectCurrentCell();
  // Copy and Delete wait for a double click on a row, Paste for a Copy.
  cmdCopy.SetEnabled(false);
  cmdPaste.SetEnabled(false);
  cmdDelete.SetEnabled(false);
  // The combo boxes must hold their entries before RowColChanged puts the current cell's text into
  // them.
  FillEditCombos();
  RowColChanged();
}

void FrmEditMaterialList::ShowNestOptions() {
  app_.nestOptions = ReadNestOptions(UserFolder(app_.settings));
  const NestOptions& o = app_.nestOptions;
  // A stored value other than 1 shows as unchecked, here and for the three options below.
  chkAllowKerfCompensated.SetValue(o.AllowKerfProg == 1 ? 1 : 0);
  chkNestClearanceCheck.SetValue(o.NestCheck == 1 ? 1 : 0);
  chkTracePlate.SetValue(o.TracePlateOutline == 1 ? 1 : 0);
  chkPrePierceEnabled.SetValue(o.PrePiercingEnabled == 1 ? 1 : 0);
  txtMinPlateThickness.SetText(tables::ShortDecimal(o.PrePiercingThickness));
  txtMinPlateThickness.SetEnabled(chkPrePierceEnabled.Value() == 1);
  // The assignments above go to controls whose handlers set this flag, so it is cleared last;
  // otherwise merely showing the options could count as an edit.
  app_.NestOptionsChanged = false;
}

void FrmEditMaterialList::TakeNestOptions() {
  // Starting from the options as read keeps the values of fields that have no control in this
  // form.
  NestOptions o = app_.nestOptions;
  o.AllowKerfProg = chkAllowKerfCompensated.Value() == 1 ? 1 : 0;
  o.NestCheck = chkNestClearanceCheck.Value() == 1 ? 1 : 0;
  o.TracePlateOutline = chkTracePlate.Value() == 1 ? 1 : 0;
  o.PrePiercingEnabled = chkPrePierceEnabled.Value() == 1 ? 1 : 0;
  o.PrePiercingThickness = static_cast<float>(tables::LeadingNumber(txtMinPlateThickness.Text()));
  // Another user's change since the editor opened, of an option left alone
  // here, stays; one both changed is asked about.
  std::string error;
  NestOptionsSave saved = SaveNestOptions(UserFolder(app_.settings), app_.nestOptions, o, false, &error);
  if (saved == NestOptionsSave::ChangedMeanwhile &&
      MsgBox(ChangedMeanwhileQuestion(UserSettingsFile(app_.settings)), kMsgYesNo | kMsgExclamation,
             kChangedMeanwhileCaption) == kAnswerYes) {
    saved = SaveNestOptions(UserFolder(app_.settings), app_.nestOptions, o, true, &error);
  }
  app_.nestOptions = o;
  // After a No to the question the result is still ChangedMeanwhile, which is the user's choice
  // and is not reported as an error.
  if (saved == NestOptionsSave::Failed) {
    Beep();
    MsgBox("Error during Saving file " + UserSettingsFile(app_.settings) + "\r" + error,
           kMsgOkOnly | kMsgExclamation, "Error in Saving file");
  }
}

// The tabs divide the text into the grid's four columns when it is given to AddItem. Where
// thickness is not shown, the last column stays empty.
std::string FrmEditMaterialList::RowText(int n, const tables::MaterialRecord& m) const {
  return std::to_string(n) + "\t" + m.TypeCode + "\t" + m.ProcessName + "\t" +
         (ThicknessShown() ? ThicknessText(m.Thickness) : std::string());
}

void FrmEditMaterialList::FillGrid() {
  Grid& g = grdMaterialList;
  // The grid begins with the header and one spare row. Each entry is inserted above the spare row,
  // which is pushed down and removed at the end.
  g.SetRows(2);
  g.SetCols(4);
  g.SetFixedRows(1);
  g.SetFixedCols(1);
  g.SetRowHeight(0, std::round(g.Height() / 4));
  g.SetColWidth(0, std::round(g.Width() / 8));
  for (int c = 1; c <= 3; ++c) g.SetColWidth(c, std::round((g.Width() + 500) / 4));
  const char* headers[] = {"Index", "Material Type Code", "Process Name", "Thickness (mm)"};
  for (int c = 0; c < 4; ++c) g.SetTextMatrix(0, c, headers[c]);
  for (int i = 1; i <= Count(); ++i) {
    // The record itself is cleaned and limited, not a copy, so the grid and the list agree from
    // the start.
    tables::MaterialRecord& m = Materials()[static_cast<std::size_t>(i - 1)];
    m.TypeCode = Cleaned(m.TypeCode);
    m.ProcessName = Cleaned(m.ProcessName);
    if (ThicknessShown()) {
      const tables::ProcessSummary* p = FindListedProcess(app_.materialList.processes, m.ProcessName);
      // An entry whose process is not in the table has no range to fit and keeps its thickness.
      if (p != nullptr) m.Thickness = ThicknessWithinRows(m.Thickness, *p);
    }
    g.AddItem(RowText(i, m), i);
  }
  // With three entries the spare row has moved to row 4 and goes. An empty list keeps it, so there
  // is still a row below the header for the cursor.
  if (Count() > 0) g.RemoveItem(Count() + 1);
}

void FrmEditMaterialList::FillEditCombos() {
  // While this is set ComboChanged does nothing; otherwise clearing and filling the boxes could
  // overwrite the current cell and its record.
  filling_ = true;
  cboEditDataType.Clear();
  cboEditDataProcess.Clear();
  for (const std::string& code : app_.materialList.typeCodes) cboEditDataType.AddItem(code);
  for (const tables::ProcessSummary& p : app_.materialList.processes) cboEditDataProcess.AddItem(p.Name);
  filling_ = false;
}

void FrmEditMaterialList::SetCurrent(Cell cell) {
  Grid& g = grdMaterialList;
  // A position outside the grid is moved to its nearest edge, and a coordinate that already fits
  // is not set again, which spares a needless cursor change.
  cell.row = std::clamp(cell.row, 0, g.Rows() - 1);
  cell.col = std::clamp(cell.col, 0, g.Cols() - 1);
  if (g.Row() != cell.row) g.SetRow(cell.row);
  if (g.Col() != cell.col) g.SetCol(cell.col);
}

// Finishes an edit left open in another cell, then marks the current cell as selected. Whole-row
// commands are disabled again, since the selection shrinks to one cell.
void FrmEditMaterialList::SelectCurrentCell() {
  if (Count() == 0) return;
  Grid& g = grdMaterialList;
  // The header row and the index column cannot be selected, so a 0 becomes 1.
  SetCurrent({std::max(g.Row(), 1), std::max(g.Col(), 1)});
  // The row is checked against the list again because entries may have been deleted since
  // editCell_ was noted.
  if (cellState_ == 1 && !(editCell_ == Current()) && editCell_.row >= 1 && editCell_.row <= Count() &&
      editCell_.col >= 1) {
    const Cell back = Current();
    // CommitCellEdit works on the current cell, so the cursor goes to the edited cell for it and
    // then returns.
    SetCurrent(editCell_);
    CommitCellEdit();
    SetCurrent(back);
  }
  g.SetHighLight(1);
  g.SetRowSel(g.Row());
  g.SetColSel(g.Col());
  cmdCopy.SetEnabled(false);
  cmdDelete.SetEnabled(false);
  selectedCell_ = Current();
  cellState_ = 2;
}

// Settles the current cell: a name becomes the first listed one that fits the typed text, and a
// thickness is brought within the process's rows. Callers must have the cursor on the cell
// concerned.
void FrmEditMaterialList::CommitCellEdit() {
  Grid& g = grdMaterialList;
  const Cell cur = Current();
  if (cur.row < 1 || cur.row > Count()) return;
  tables::MaterialRecord& m = Materials()[static_cast<std::size_t>(cur.row - 1)];
  if (cur.col == 1) {
    const std::string chosen = ChooseByPrefix(app_.materialList.typeCodes, g.Text());
    g.SetText(chosen);
    // The grid shows the chosen name in full, while the record takes no more than its field width.
    m.TypeCode = chosen.substr(0, tables::kMaterialTypeCodeWidth);
  } else if (cur.col == 2) {
    std::vector<std::string> names;
    for (const tables::ProcessSummary& p : app_.materialList.processes) names.push_back(p.Name);
    const std::string chosen = ChooseByPrefix(names, g.Text());
    g.SetText(chosen);
    m.ProcessName = chosen.substr(0, tables::kMaterialProcessNameWidth);
    // Another process can have other rows, so the thickness is limited anew at once.
    // ClampMaterialThickness writes into the current cell, hence the step to column 3 and back;
    // without it the number would replace the process name.
    g.SetCol(3);
    ClampMaterialThickness();
    g.SetCol(2);
  } else if (cur.col == 3) {
    ClampMaterialThickness();
  }
}

// Limits the current entry's thickness and shows it in both the box and the grid. The cursor must
// be in column 3, since the text goes into the current cell.
void FrmEditMaterialList::ClampMaterialThickness() {
  if (!ThicknessShown()) return;
  const int row = grdMaterialList.Row();
  if (row < 1 || row > Count()) return;
  tables::MaterialRecord& m = Materials()[static_cast<std::size_t>(row - 1)];
  const tables::ProcessSummary* p = FindListedProcess(app_.materialList.processes, m.ProcessName);
  if (p == nullptr) return;
  m.Thickness = ThicknessWithinRows(m.Thickness, *p);
  const std::string text = ThicknessText(m.Thickness);
  txtSpinText.SetText(text);
  grdMaterialList.SetText(text);
}

void FrmEditMaterialList::TellThicknessWithoutRow() {
  // The prompt gave every entry the thickness typed.
  if (Materials().empty()) return;
  const float typed = Materials().front().Thickness;
  const auto missing = ProcessesWithoutRow(Materials(), app_.materialList.processes, typed);
  if (missing.empty()) return;
  MsgBox(NoThicknessRowText(typed, missing), kMsgOkOnly | kMsgExclamation, kNoThicknessRowCaption);
}

void FrmEditMaterialList::ClampGridCursor(int& row, int& col) const {
  if (grdMaterialList.Rows() < 2) return;
  if (col >= 4) col = 3;
  if (col < 1) col = 1;
  // The lower limit has to come last. With five entries, row 6 becomes 5; with none, it becomes 0
  // here and then 1 below.
  if (row > Count()) row = Count();
  // An empty list keeps the cursor on its one spare row.
  if (row < 1) row = 1;
}

// Follows the cursor: scrolls its row into view and shows the editor that belongs to its column,
// filled with the cell's text.
void FrmEditMaterialList::RowColChanged() {
  Grid& g = grdMaterialList;
  if (g.Row() < 1) return;
  auto hideEditors = [this] {
    cboEditDataType.SetVisible(false);
    cboEditDataProcess.SetVisible(false);
    txtSpinText.SetVisible(false);
    spinButton.SetVisible(false);
  };
  if (Count() == 0) {
    hideEditors();
    return;
  }
  if (g.Rows() > 6) {
    const int t = g.TopRow(), r = g.Row();
    if (t > r) {
      g.SetTopRow(r);
    } else if (t <= r - 5) {
      // Row 8 under top row 3 (3 <= 8 - 5) is to become the top row. If the grid refuses 8, then 7
      // is tried, then 6, and so on, down to row 1 at the latest.
      for (int k = 0; r - k >= 1 && g.SetTopRow(r - k) != 0; ++k) {
      }
    }
  }
  g.Refresh();
  // The editors lie on top of each other, so all are hidden before the fitting one is shown.
  hideEditors();
  if (g.Col() == 1) {
    cboEditDataType.SetText(g.Text());
    cboEditDataType.SetVisible(true);
  } else if (g.Col() == 2) {
    cboEditDataProcess.SetText(g.Text());
    cboEditDataProcess.SetVisible(true);
  } else if (ThicknessShown()) {
    txtSpinText.SetText(g.Text());
    txtSpinText.SetVisible(true);
    spinButton.SetVisible(true);
  }
}

// Selects a whole entry, which is what enables Copy and Delete; SelectCurrentCell disables them
// again. Copy also needs room in the list for one more entry.
void FrmEditMaterialList::DoubleClicked() {
  if (Count() == 0) return;
  Grid& g = grdMaterialList;
  cmdCopy.SetEnabled(Count() < static_cast<int>(tables::kMaxMaterials));
  g.SetHighLight(1);
  // The cursor goes to column 1 before the selection is stretched to column 3, so the whole entry
  // is covered whichever cell was clicked.
  g.SetCol(1);
  g.SetRowSel(g.Row());
  g.SetColSel(3);
  cmdDelete.SetEnabled(deleteAllowed_);
}

void FrmEditMaterialList::GridKeyDown(int key, int shift) {
  // Tab, Enter and the arrow keys are dealt with here; other keys are left to GridKeyPress.
  if (key != kKeyTab && key != kKeyEnter && (key < kKeyLeft || key > kKeyDown)) return;
  editCell_ = Current();
  cellState_ = 1;
  // The cell is settled before the move, while the cursor still stands on it.
  CommitCellEdit();
  bool handled = false;
  int row = grdMaterialList.Row(), col = grdMaterialList.Col();
  // This changes the local row and column; the grid's cursor moves in SetCurrent, after the new
  // position has been limited.
  MoveGridCursorByKey(key, shift, handled, row, col, Count(), 3, 0);
  if (!handled) return;
  ClampGridCursor(row, col);
  SetCurrent({row, col});
  grdMaterialList.SetHighLight(1);
  grdMaterialList.SetRowSel(grdMaterialList.Row());
  grdMaterialList.SetColSel(grdMaterialList.Col());
}

void FrmEditMaterialList::GridKeyPress(int k) {
  Grid& g = grdMaterialList;
  // An empty list has just the header and the spare row, and no record that could take the text.
  if (g.Rows() == 2 && Count() == 0) return;
  if (app_.MaterialListMode == 1 && g.Col() == 3) return;
  // Backspace (8) and printable characters pass. Other control codes, such as those of Tab and
  // Enter, must not end up in the text.
  if (!(k == 8 || (k >= 32 && k <= 126) || (k >= 160 && k <= 255))) return;
  const Cell cur = Current();
  if (cur.row < 1 || cur.row > Count() || cur.col < 1) return;
  // The first key in a newly reached cell replaces its text, later ones add to it. Over a selected
  // "20", typing "1" gives "1" and notes the cell as being edited, so the "2" that follows gives
  // "12". A first Backspace empties the cell.
  const bool fresh = cellState_ == 0 || (cellState_ == 1 && !(editCell_ == cur)) ||
                     (cellState_ == 2 && (cur.row == selectedCell_.row || cur.col == selectedCell_.col));
  std::string text = fresh ? std::string() : g.Text();
  if (k == 8) {
    if (!text.empty()) text.pop_back();
  } else {
    text += static_cast<char>(k);
  }
  if (cur.col == 1 && text.size() > tables::kMaterialTypeCodeWidth) text.resize(tables::kMaterialTypeCodeWidth);
  if (cur.col == 2 && text.size() > tables::kMaterialProcessNameWidth) {
    text.resize(tables::kMaterialProcessNameWidth);
  }
  cellState_ = 1;
  editCell_ = cur;
  app_.MaterialListChanged = true;
  g.SetText(text);
  tables::MaterialRecord& m = Materials()[static_cast<std::size_t>(cur.row - 1)];
  if (cur.col == 1) {
    cboEditDataType.SetText(text);
    // The record takes the unfinished text as it is; CommitCellEdit replaces it with a listed name
    // later.
    m.TypeCode = text;
  } else if (cur.col == 2) {
    cboEditDataProcess.SetText(text);
    m.ProcessName = text;
  } else {
    txtSpinText.SetText(text);
    m.Thickness = static_cast<float>(tables::LeadingNumber(text));
  }
}

void FrmEditMaterialList::ComboChanged(ComboBox& combo, bool type) {
  const Cell cur = Current();
  // Changes made while the boxes are being filled, or while the cursor is in another column, must
  // not reach a record.
  if (filling_ || cur.row < 1 || cur.row > Count() || cur.col != (type ? 1 : 2)) return;
  grdMaterialList.SetText(combo.Text());
  tables::MaterialRecord& m = Materials()[static_cast<std::size_t>(cur.row - 1)];
  if (type) {
    m.TypeCode = combo.Text().substr(0, tables::kMaterialTypeCodeWidth);
  } else {
    m.ProcessName = combo.Text().substr(0, tables::kMaterialProcessNameWidth);
  }
}

// Notes the cell as being edited, so that SelectCurrentCell settles it if the cursor then goes
// elsewhere.
void FrmEditMaterialList::ComboGotFocus(ComboBox& combo, bool type) {
  editCell_ = Current();
  cellState_ = 1;
  combo.SetText(grdMaterialList.Text());
  combo.SetSelStart(0);
  combo.SetSelLength(static_cast<int>(combo.Text().size()));
  if (!type) app_.MaterialListChanged = true;
}

// Leaves an editor for the cell the key leads to and gives the focus back to the grid. The combo
// boxes ask for a commit first, since their text may be just the beginning of a name.
void FrmEditMaterialList::EditorEnter(int key, int shift, bool commit) {
  Grid& g = grdMaterialList;
  if (commit) CommitCellEdit();
  bool handled = false;
  int row = g.Row(), col = g.Col();
  MoveGridCursorByKey(key, shift, handled, row, col, g.Rows() - 1, g.Cols() - 1, 1);
  ClampGridCursor(row, col);
  SetCurrent({row, col});
  g.SetHighLight(1);
  g.SetRowSel(g.Row());
  g.SetColSel(g.Col());
  SelectCurrentCell();
  g.SetFocus();
}

void FrmEditMaterialList::Spin(int step) {
  const double value = tables::LeadingNumber(txtSpinText.Text()) + step;
  // The box's OnChange puts the new value into the record, where ClampMaterialThickness reads it;
  // the clamp must therefore follow. With a last row of 12.5, a step up from 12 gives 13 and is
  // taken back to 12.5.
  txtSpinText.SetText(tables::ShortDecimal(static_cast<float>(value)));
  ClampMaterialThickness();
  SelectAll(txtSpinText);
  app_.MaterialListChanged = true;
}

void FrmEditMaterialList::Add() {
  Grid& g = grdMaterialList;
  // A full list disables Add; Delete enables it again once there is room.
  if (Count() >= static_cast<int>(tables::kMaxMaterials)) {
    cmdAdd.SetEnabled(false);
    g.SetFocus();
    return;
  }
  app_.MaterialListChanged = true;
  const MaterialListStore& store = app_.materialList;
  tables::MaterialRecord m;
  m.TypeCode = store.typeCodes.empty() ? std::string() : Cleaned(store.typeCodes.front());
  m.ProcessName = store.processes.empty() ? std::string() : Cleaned(store.processes.front().Name);
  // Starting at the first process's thinnest row keeps the new entry within the rows from the
  // outset.
  m.Thickness = ThicknessShown() && !store.processes.empty() ? store.processes.front().MinThickness : 0;
  Materials().push_back(m);
  const int n = Count();
  g.AddItem(RowText(n, m), n);
  // The first entry was inserted above the spare row, which now stands at row 2 and is no longer
  // needed.
  if (n == 1) g.RemoveItem(2);
  SetCurrent({n, 1});
  SelectCurrentCell();
  g.SetFocus();
}

void FrmEditMaterialList::Copy() {
  Grid& g = grdMaterialList;
  if (Count() >= 2 && Count() <= 199 && g.Row() >= 1 && g.Row() <= Count()) {
    // This is a copy of the record, so later changes to the row, or its deletion, do not alter
    // what Paste adds.
    copied_ = Materials()[static_cast<std::size_t>(g.Row() - 1)];
    cmdPaste.SetEnabled(true);
    g.SetCol(1);
    g.SetCol(2);
    g.SetCol(3);
  } else {
    cmdCopy.SetEnabled(false);
    cmdPaste.SetEnabled(false);
  }
}

void FrmEditMaterialList::Paste() {
  Grid& g = grdMaterialList;
  if (Count() >= static_cast<int>(tables::kMaxMaterials)) {
    // A full list takes no further entry.
    Beep();
    return;
  }
  copied_.TypeCode = Cleaned(copied_.TypeCode);
  copied_.ProcessName = Cleaned(copied_.ProcessName);
  tables::MaterialRecord m = copied_;
  // The source may carry a thickness that this list does not show, so the new entry is given 0.
  if (!ThicknessShown()) m.Thickness = 0;
  Materials().push_back(m);
  const int n = Count();
  // The entry that fills the list turns off both ways of adding another.
  if (n == static_cast<int>(tables::kMaxMaterials)) {
    cmdPaste.SetEnabled(false);
    cmdAdd.SetEnabled(false);
  }
  g.AddItem(RowText(n, m), n);
  if (n == 1) g.RemoveItem(2);
  SetCurrent({n, 1});
  SelectCurrentCell();
  app_.MaterialListChanged = true;
  g.SetFocus();
}

void FrmEditMaterialList::Delete() {
  Grid& g = grdMaterialList;
  if (Count() == 0) {
    cmdDelete.SetEnabled(false);
    return;
  }
  g.SetHighLight(0);
  // The position is noted now because the cursor is moved to column 0 before the row is removed.
  const int r = g.Row();
  const int c = g.Col();
  cmdCopy.SetEnabled(false);
  if (MsgBox("     Delete Data Index " + std::to_string(r) + "\r      Are You Sure ?", kMsgYesNo,
             "Deleting Processing data") != kAnswerYes) {
    return;
  }
  if (r < 1 || r > Count()) return;
  // Removing the last entry would leave nothing below the header, so an empty spare row is added
  // first, the same state FillGrid gives an empty list.
  if (Count() == 1) g.AddItem("", 2);
  g.SetCol(0);
  g.RemoveItem(r);
  Materials().erase(Materials().begin() + (r - 1));
  // The entries below have moved up and need new numbers: after deleting 2 of 4, the old 3 and 4
  // become 2 and 3.
  for (int i = r; i <= Count(); ++i) g.SetTextMatrix(i, 0, std::to_string(i));
  app_.MaterialListChanged = true;
  cmdDelete.SetEnabled(false);
  cmdAdd.SetEnabled(true);
  // The cursor lands on the entry that moved up into the gap or, when the bottom one was deleted,
  // on the new bottom row.
  SetCurrent({std::min(r, g.Rows() - 1), c});
  SelectCurrentCell();
  g.SetFocus();
}

// One question covers the list and the nest options. Any answer but Yes drops both sets of
// changes, and the form closes in either case.
void FrmEditMaterialList::Close() {
  if (app_.MaterialListChanged || app_.NestOptionsChanged) {
    if (MsgBox("         Save Changes ?", kMsgYesNo, "Save Material List file") == kAnswerYes) {
      if (app_.MaterialListChanged) {
        // Names typed into a cell are stored as typed, so they are cleaned once more before
        // saving.
        for (tables::MaterialRecord& m : Materials()) {
          m.TypeCode = Cleaned(m.TypeCode);
          m.ProcessName = Cleaned(m.ProcessName);
        }
        std::string error;
        // The editor's mode number is passed on as the table's own mode, so the two numberings
        // must agree.
        const auto mode = static_cast<tables::MaterialListMode>(app_.MaterialListMode);
        // materialsAsRead is the base from which this user's changes are worked out, so it must
        // stay as loaded while the editor is open.
        if (!SaveEditedTable(file_, HostPath(file_), tables::MaterialListKind(mode), app_.materialList.materialsAsRead,
                             Materials(), &error)) {
          Beep();
          MsgBox("Error during Saving file " + file_ + "\r" + error, kMsgOkOnly | kMsgExclamation,
                 "Error in Saving file");
        }
      }
      if (app_.NestOptionsChanged) TakeNestOptions();
    }
  }
  Unload();
}

FrmEnterThickness::FrmEnterThickness(SysManApp& app) : Form("frmEnterThickness"), app_(app) {
  SetFixedBorder(true);
  SetCaption("Enter Thickness  ");
  Move(0, 0, 3900, 1800);
  lblThickness.SetCaption("Enter Thickness ?");
  lblThickness.Move(120, 180, 1700, 255);
  txtInitThickness.Move(1900, 120, 1500, 315);
  cmdOk.SetCaption("&Ok");
  cmdOk.Move(1200, 780, 1215, 375);
  OnLoad = [this] { Start(); };
  txtInitThickness.OnGotFocus = [this] { SelectAll(txtInitThickness); };
  txtInitThickness.OnKeyPress = [this](int& ascii) {
    if (ascii != kKeyEnter) return;
    // The Enter is used up here so that it has no further effect in the box.
    ascii = 0;
    cmdOk.SetFocus();
    Ok();
  };
  cmdOk.OnClick = [this] { Ok(); };
}

void FrmEnterThickness::Start() {
  const std::string name = DirectoryNameOf(app_.MaterialDirPath);
  // The caption set in the constructor ends in blanks, so the rest can be added directly.
  if (!name.empty()) SetCaption(Caption() + "for " + name + " Directory");
  const std::string offered = OfferedThickness(app_.MaterialDirPath);
  if (!offered.empty()) {
    txtInitThickness.SetText(offered);
    SelectAll(txtInitThickness);
  }
}

void FrmEnterThickness::Ok() {
  const auto t = static_cast<float>(tables::LeadingNumber(txtInitThickness.Text()));
  // Written this way the test also refuses a value that is not a number, which `t <= 0` would let
  // through. The prompt stays open for another try.
  if (!(t > 0)) {
    MsgBox("Thickness must be bigger than 0", kMsgOkOnly | kMsgExclamation, "Error in Thickness");
    txtInitThickness.SetFocus();
    return;
  }
  // All entries get the same thickness; TellThicknessWithoutRow relies on this when it reads the
  // first entry alone.
  for (tables::MaterialRecord& m : app_.materialList.materials) m.Thickness = t;
  app_.MaterialListChanged = true;
  Unload();
}

}  // namespace korv

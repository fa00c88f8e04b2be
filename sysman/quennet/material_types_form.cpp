/*
 * Lets the user edit the material type table in a grid, through a text box tied to the current
 * cell, with a small dialog for new codes. RunMaterialTypesEditor reads the file into
 * app.materialTypes, and FillGrid copies it to the grid, which is then the working copy until
 * Close turns the rows back into records and saves them. Row i holds type i for i from 1 to
 * count_; an empty list keeps one blank row 1, so code tests count_ and not the number of rows.
 * The edit and click positions decide whether typing extends or replaces a cell.
 */
#include "sysman/quennet/material_types_form.h"

#include <cmath>

#include "sysman/quennet/changed_meanwhile.h"
#include "tables/table_text.h"
#include "formshared/centre_form.h"
#include "formshared/text_procedures.h"
#include "platform/forms/app.h"
#include "platform/fs/data_tree_path.h"
#include "platform/text/ansi_case.h"

namespace korv {
namespace {

// A density typed in the grid is cut to this length after the key; the box is cut when a key press
// finds it already longer.
constexpr int kMaxDensityLength = 10;
constexpr int kMaxCodeLength = 32;

// The density text as the grid shows it: its leading number in short form,
// with a leading zero; "0" for a negative or non-numeric text.
std::string NormalDensity(const std::string& text) {
  return AddLeadingZero(tables::ShortDecimal(static_cast<float>(tables::LeadingNumber(text))));
}

// Puts a "0" before a density strictly between 0 and 1. Unlike NormalDensity it takes the number
// from the table, so there is no text to parse.
std::string DensityCell(float density) {
  std::string s = tables::ShortDecimal(density);
  return density > 0 && density < 1 ? "0" + s : s;
}

}  // namespace

void RunMaterialTypesEditor(SysManApp& app) {
  const std::string file = MaterialTypesFile(app.settings);
  tables::TableReadResult r = tables::ReadMaterialTypes(HostPath(file), app.materialTypes);
  // A missing file is reported but does not end the call: the editor still opens, on what
  // app.materialTypes holds after the read.
  if (r == tables::TableReadResult::NotFound) {
    Beep();
    MsgBox("File MATTYPES.DAT not found\rin " + DataTreePath(app.settings.HomeDrive, app.settings.RootDir).System().AsWritten() + "\\" + DriveProblemLine(file),
           kMsgOkOnly | kMsgExclamation, "Error in loading MATTYPES.DAT");
  } else if (r != tables::TableReadResult::Ok) {
    // A table that cannot hold the whole file is not edited: a save would
    // drop what did not fit.
    Beep();
    MsgBox(TableLoadMessage(file, r), kMsgOkOnly | kMsgExclamation, "Error in loading MATTYPES.DAT");
    return;
  }
  FrmEditMaterialTypes editor(app);
  editor.Load();
  CentreForm(editor);
  editor.Show(kModal);
  // Close normally unloads the form itself; this covers a modal Show that ends with the form still
  // loaded.
  if (editor.Loaded()) editor.Unload();
}

FrmEditMaterialTypes::FrmEditMaterialTypes(SysManApp& app) : Form("frmEditMaterialTypes"), app_(app) {
  SetFixedBorder(true);
  SetCaption("Edit Material Types");
  Move(0, 0, 8400, 5200);
  grdMaterialTypes.Move(120, 120, 8040, 3300);
  grdMaterialTypes.TabBehavior = 1;
  Frame1.SetCaption("Edit Data");
  Frame1.Move(120, 3540, 4800, 780);
  txtEditData.Move(120, 300, 4500, 315);
  cmdAdd.SetCaption("&Add");
  cmdAdd.Move(5160, 3720, 900, 375);
  cmdDelete.SetCaption("&Delete");
  cmdDelete.Move(6180, 3720, 900, 375);
  cmdClose.SetCaption("&Close");
  cmdClose.Cancel = true;
  cmdClose.Move(7200, 3720, 900, 375);

  OnLoad = [this] { Start(); };
  grdMaterialTypes.OnClick = [this] { CellSelected(); };
  grdMaterialTypes.OnRowColChange = [this] { RowColChanged(); };
  grdMaterialTypes.OnKeyPress = [this](int& ascii) { GridKeyPress(ascii); };
  grdMaterialTypes.OnKeyDown = [this](int& key, int shift) { GridKeyDown(key, shift); };
  // Double-clicking marks the whole entry and enables Delete; CellSelected disables it again, so a
  // row has to be picked this way before it can be deleted.
  grdMaterialTypes.OnDblClick = [this] {
    if (count_ == 0) return;
    grdMaterialTypes.SetHighLight(1);
    grdMaterialTypes.SetCol(1);
    grdMaterialTypes.SetColSel(2);
    cmdDelete.SetEnabled(true);
  };
  grdMaterialTypes.OnMouseDown = [this](int, int, double, double) { grdMaterialTypes.SetHighLight(0); };
  grdMaterialTypes.OnMouseUp = [this](int, int, double, double) { grdMaterialTypes.SetHighLight(1); };
  // Box edits reach the cell at once, so no separate commit is needed before Close. changed_ is
  // left alone here and set by the key handlers, because loading the box with another cell's text
  // is not an edit.
  txtEditData.OnChange = [this] { grdMaterialTypes.SetText(txtEditData.Text()); };
  txtEditData.OnGotFocus = [this] {
    txtEditData.SetSelStart(0);
    txtEditData.SetSelLength(static_cast<int>(txtEditData.Text().size()));
  };
  txtEditData.OnKeyPress = [this](int& ascii) { BoxKeyPress(ascii); };
  txtEditData.OnKeyDown = [this](int& key, int shift) { BoxKeyDown(key, shift); };
  cmdAdd.OnClick = [this] { Add(); };
  cmdDelete.OnClick = [this] { Delete(); };
  // Leaving the button withdraws the permission to delete, so the next deletion needs a new
  // double-click.
  cmdDelete.OnLostFocus = [this] {
    cmdDelete.SetEnabled(false);
    grdMaterialTypes.SetHighLight(0);
  };
  cmdClose.OnClick = [this] { Close(); };
}

void FrmEditMaterialTypes::Start() {
  FillGrid();
  cmdDelete.SetEnabled(false);
  changed_ = false;
  // Row 0 is the heading, so this matches no editable cell and the first character typed replaces
  // the cell's text.
  editRow_ = editCol_ = 0;
  grdMaterialTypes.SetRow(1);
  grdMaterialTypes.SetCol(1);
  RowColChanged();
}

void FrmEditMaterialTypes::FillGrid() {
  Grid& g = grdMaterialTypes;
  // One heading row and one blank row. The blank row stays in place while types are inserted above
  // it, and remains as row 1 if there are none.
  g.SetRows(2);
  g.SetCols(3);
  g.SetFixedRows(1);
  g.SetFixedCols(1);
  const double w = g.Width();
  g.SetColWidth(0, std::round((w - 400) / 6));
  g.SetColWidth(1, std::round((w - 400) * 2 / 3));
  g.SetColWidth(2, std::round((w - 400) / 6 + 10));
  g.SetRowHeight(0, std::round(g.Height() / 5));
  g.SetTextMatrix(0, 0, "Code");
  g.SetTextMatrix(0, 1, "Description");
  g.SetTextMatrix(0, 2, "Density");
  count_ = static_cast<int>(app_.materialTypes.size());
  for (int i = 1; i <= count_; ++i) {
    tables::MaterialTypeRecord& t = app_.materialTypes[static_cast<std::size_t>(i - 1)];
    const std::string code = CleanInputText(t.Code);
    const std::string description = CleanInputText(t.Description);
    // Inserting at index i pushes the blank row down: after three types it stands at row 4, which
    // is count_ + 1, and is removed below.
    g.AddItem(code + "\t" + description + "\t" + DensityCell(t.Density), i);
  }
  if (count_ > 0) g.RemoveItem(count_ + 1);
}

void FrmEditMaterialTypes::Normalise(int row, int col) {
  if (col != 2) return;
  grdMaterialTypes.SetTextMatrix(row, col, NormalDensity(grdMaterialTypes.TextMatrix(row, col)));
}

// Makes the grid's current cell the selected one and loads it into the box. The previously
// selected cell becomes the edit position, so typing into a newly reached cell starts afresh,
// while selecting the same cell twice makes typing append to it.
void FrmEditMaterialTypes::CellSelected() {
  if (count_ == 0) return;
  Grid& g = grdMaterialTypes;
  if (g.Row() < 1) g.SetRow(1);
  if (g.Col() < 1) g.SetCol(1);
  editRow_ = clickRow_;
  editCol_ = clickCol_;
  // Tidies the density being left, before the click position is overwritten and the box is loaded.
  // The row test matters after a deletion: with three types, deleting row 3 leaves Rows() at 3,
  // and the remembered row 3 no longer exists.
  if (clickCol_ == 2 && clickRow_ >= 1 && clickRow_ < g.Rows()) Normalise(clickRow_, clickCol_);
  clickRow_ = g.Row();
  clickCol_ = g.Col();
  g.SetHighLight(1);
  txtEditData.SetEnabled(true);
  txtEditData.SetText(g.Text());
  cmdDelete.SetEnabled(false);
  g.SetFocus();
  g.Refresh();
}

void FrmEditMaterialTypes::RowColChanged() {
  Grid& g = grdMaterialTypes;
  if (g.Row() == 1 && count_ == 0) {
    txtEditData.SetEnabled(false);
    txtEditData.SetText("");
    return;
  }
  txtEditData.SetEnabled(true);
  txtEditData.SetText(g.Text());
  // Scrolling is only handled from six types upwards, counting the heading row. With TopRow 3,
  // rows 3 to 8 count as in view, and row 9 triggers the scroll.
  if (g.Rows() >= 7) {
    const int row = g.Row();
    if (row < g.TopRow()) {
      g.SetTopRow(row);
    } else if (row >= g.TopRow() + 6) {
      // A nonzero result is taken as a refused top row, so the row itself is tried first, then the
      // ones above it, down to row 1.
      for (int k = 0; row - k >= 1 && g.SetTopRow(row - k) != 0; ++k) {
      }
    }
  }
  g.Refresh();
}

void FrmEditMaterialTypes::GridKeyPress(int ascii) {
  if (count_ == 0) return;
  if (ascii != 8 && (ascii < 32 || ascii > 126)) return;
  Grid& g = grdMaterialTypes;
  // Going from row 1 to row 2 and typing "A" then "B" gives "A", which replaces the old text, then
  // "AB", because the first key moves the edit position here. For the same reason Backspace in a
  // newly reached cell clears it entirely.
  std::string text = g.Row() == editRow_ && g.Col() == editCol_ ? g.Text() : std::string();
  if (ascii == 8) {
    if (!text.empty()) text.pop_back();
  } else {
    text += static_cast<char>(ascii);
  }
  if (g.Col() == 2 && text.size() > kMaxDensityLength) text.resize(kMaxDensityLength);
  g.SetText(text);
  txtEditData.SetText(text);
  editRow_ = g.Row();
  editCol_ = g.Col();
  changed_ = true;
}

// The upper limit is applied to the row before the lower one, so an empty list gives row 1, the
// blank row. std::clamp would not do for the row, since its bounds would be 1 and 0 then.
void FrmEditMaterialTypes::KeepInRange(int& row, int& col) const {
  col = std::clamp(col, 1, 2);
  if (row > count_) row = count_;
  if (row < 1) row = 1;
}

void FrmEditMaterialTypes::SetCell(int row, int col) {
  grdMaterialTypes.SetRow(row);
  grdMaterialTypes.SetCol(col);
}

void FrmEditMaterialTypes::GridKeyDown(int& key, int shift) {
  if (key != kKeyTab && key != kKeyEnter && (key < kKeyLeft || key > kKeyDown)) return;
  Grid& g = grdMaterialTypes;
  // If the key turns out not to move the cursor, this mark stays and further typing appends to the
  // cell. If it does move, CellSelected sets the mark anew.
  editRow_ = g.Row();
  editCol_ = g.Col();
  if (g.Col() == 2 && count_ > 0) Normalise(g.Row(), g.Col());
  bool handled = false;
  int row = g.Row(), col = g.Col();
  MoveGridCursorByKey(key, shift, handled, row, col, count_, 2, 0);
  if (!handled) return;
  // The move has been worked out here, so the key is cleared to keep the grid from acting on it as
  // well.
  key = 0;
  KeepInRange(row, col);
  SetCell(row, col);
  CellSelected();
}

void FrmEditMaterialTypes::BoxKeyPress(int ascii) {
  (void)ascii;
  changed_ = true;
  Grid& g = grdMaterialTypes;
  if (g.Col() == 2 && txtEditData.Text().size() > kMaxDensityLength) {
    txtEditData.SetText(txtEditData.Text().substr(0, kMaxDensityLength));
    txtEditData.SetSelStart(kMaxDensityLength);
  }
  g.SetText(txtEditData.Text());
}

void FrmEditMaterialTypes::BoxKeyDown(int& key, int shift) {
  changed_ = true;
  // Left and Right are not taken, so they still move the caret within the box. The keys that are
  // taken finish the entry and go on to another cell.
  if (key != kKeyDown && key != kKeyEnter && key != kKeyTab && key != kKeyUp) return;
  Grid& g = grdMaterialTypes;
  // Must come before the move, since selecting the next cell replaces the box's text.
  g.SetText(g.Col() == 2 ? NormalDensity(txtEditData.Text()) : txtEditData.Text());
  bool handled = false;
  int row = g.Row(), col = g.Col();
  MoveGridCursorByKey(key, shift, handled, row, col, g.Rows() - 1, 2, 1);
  key = 0;
  KeepInRange(row, col);
  SetCell(row, col);
  CellSelected();
  g.SetFocus();
}

// Checks neither for duplicates nor for a full table: the dialog calls HasCode first, and Add
// tests the limit before opening the dialog. The new type starts with an empty description and
// density 0.
void FrmEditMaterialTypes::AppendType(const std::string& code) {
  ++count_;
  grdMaterialTypes.AddItem(code + "\t\t0", count_);
  changed_ = true;
  // For the first type, the blank row that stood in for the empty list has been pushed down to row
  // 2 and goes.
  if (count_ == 1) grdMaterialTypes.RemoveItem(2);
}

bool FrmEditMaterialTypes::HasCode(const std::string& code) const {
  for (int r = 1; r <= count_; ++r) {
    if (UpperAnsi(grdMaterialTypes.TextMatrix(r, 0)) == UpperAnsi(code)) return true;
  }
  return false;
}

void FrmEditMaterialTypes::Add() {
  if (count_ >= static_cast<int>(tables::kMaxMaterialTypes)) {
    // Stays disabled until Delete has made room.
    cmdAdd.SetEnabled(false);
    Beep();
    MsgBox("No memory space to add", kMsgOkOnly | kMsgExclamation, "Error in adding");
    return;
  }
  {
    FrmAddMaterialTypes dialog(*this);
    dialog.Load();
    CentreForm(dialog);
    dialog.Show(kModal);
    if (dialog.Loaded()) dialog.Unload();
  }
  // Selects the new last row; after a cancelled dialog this is the last row already there.
  SetCell(grdMaterialTypes.Rows() - 1, 1);
  CellSelected();
}

void FrmEditMaterialTypes::Delete() {
  Grid& g = grdMaterialTypes;
  const int row = g.Row();
  if (count_ == 0 || row < 1 || row > count_) return;
  const int col = g.Col();
  g.SetCol(0);
  const std::string code = g.Text();
  const std::string question = "    Delete Material Type Code : \r\r" + std::string(19, ' ') + code +
                               "\r\r      If you delete this material, any \rReference to this will become INVALID"
                               "\r\r                Are you Sure ?";
  if (MsgBox(question, kMsgYesNo, "Deleting Material Type") != kAnswerYes) return;
  // Deleting the only type first adds a blank row below it, so the grid keeps a row under its
  // heading, as FillGrid leaves it for an empty table.
  if (count_ == 1) g.AddItem("", 2);
  g.RemoveItem(row);
  changed_ = true;
  --count_;
  cmdAdd.SetEnabled(true);
  cmdDelete.SetEnabled(false);
  g.SetCol(col);
  CellSelected();
}

// Answering No drops the edits: they exist only in the grid, and app_.materialTypes still holds
// the table as read.
void FrmEditMaterialTypes::Close() {
  if (!changed_) {
    Unload();
    return;
  }
  int answer = MsgBox("       Save Changes ?", kMsgYesNo, "Material Types Save");
  // Hidden rather than unloaded, because the rows are still read from the grid below.
  Hide();
  if (answer == kAnswerYes) {
    Grid& g = grdMaterialTypes;
    std::vector<tables::MaterialTypeRecord> types(static_cast<std::size_t>(count_));
    for (int i = 1; i <= count_; ++i) {
      tables::MaterialTypeRecord& t = types[static_cast<std::size_t>(i - 1)];
      t.Code = g.TextMatrix(i, 0).substr(0, tables::kMaterialTypeCodeWidth);
      t.Description = g.TextMatrix(i, 1).substr(0, tables::kMaterialTypeDescriptionWidth);
      // Takes the leading number of the cell, so a density that was typed but never normalised can
      // still be read.
      t.Density = static_cast<float>(tables::LeadingNumber(g.TextMatrix(i, 2)));
    }
    // The table as read when the editor opened is what another user's
    // changes since are told from.
    std::string error;
    const std::string file = MaterialTypesFile(app_.settings);
    const bool saved =
        SaveEditedTable(file, HostPath(file), tables::MaterialTypesKind(), app_.materialTypes, types, &error);
    // Only after the save, which needs the old table for its comparison. The edited list replaces
    // it in memory even when saving failed.
    app_.materialTypes = std::move(types);
    if (!saved) {
      Beep();
      MsgBox("Error during Saving file MATTYPES.DAT\rin " + app_.settings.HomeDrive + app_.settings.RootDir +
                 "\r" + error,
             kMsgOkOnly | kMsgExclamation, "Error in Saving file");
    }
  }
  Unload();
}

FrmAddMaterialTypes::FrmAddMaterialTypes(FrmEditMaterialTypes& editor)
    : Form("frmAddMaterialTypes"), editor_(editor) {
  SetFixedBorder(true);
  SetCaption("Add Material Type");
  Move(0, 0, 4600, 1900);
  lblCode.SetCaption("   Enter  New Material Code  ?");
  lblCode.Move(120, 120, 4200, 255);
  txtAddMaterial.Move(120, 480, 4200, 315);
  cmdOk.SetCaption("&OK");
  cmdOk.Move(1000, 960, 1215, 375);
  cmdCancel.SetCaption("&Cancel");
  cmdCancel.Cancel = true;
  cmdCancel.Move(2400, 960, 1215, 375);
  txtAddMaterial.OnGotFocus = [this] {
    txtAddMaterial.SetSelStart(0);
    txtAddMaterial.SetSelLength(static_cast<int>(txtAddMaterial.Text().size()));
  };
  txtAddMaterial.OnKeyPress = [this](int& ascii) {
    if (txtAddMaterial.Text().size() > kMaxCodeLength) {
      Beep();
      txtAddMaterial.SetText(txtAddMaterial.Text().substr(0, kMaxCodeLength));
      txtAddMaterial.SetSelStart(kMaxCodeLength);
    }
    // Enter works as OK; the key is cleared so the box does not also process it.
    if (ascii == kKeyEnter) {
      ascii = 0;
      txtAddMaterial.SetText(TrimApiBuffer(txtAddMaterial.Text()));
      txtAddMaterial.SetSelStart(static_cast<int>(txtAddMaterial.Text().size()));
      Ok();
    }
  };
  cmdOk.OnClick = [this] { Ok(); };
  cmdCancel.OnClick = [this] { Unload(); };
}

void FrmAddMaterialTypes::Ok() {
  // Capitals are applied before the checks, so "al5" is stored as "AL5" and is refused if a row
  // already holds "Al5". After either error the dialog stays open for another try.
  const std::string code = UpperAnsi(TrimApiBuffer(txtAddMaterial.Text()));
  if (code.empty()) {
    Beep();
    MsgBox("No Material Code Entered.", kMsgOkOnly | kMsgExclamation, "Error in Adding New Material");
    txtAddMaterial.SetSelStart(static_cast<int>(txtAddMaterial.Text().size()));
    txtAddMaterial.SetFocus();
    return;
  }
  if (editor_.HasCode(code)) {
    Beep();
    MsgBox("Material Code " + code + " already exist!", kMsgOkOnly | kMsgExclamation, "Error in Material Code");
    txtAddMaterial.SetFocus();
    return;
  }
  editor_.AppendType(code);
  Unload();
}

}  // namespace korv

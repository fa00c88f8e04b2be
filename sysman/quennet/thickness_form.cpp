/*
 * Edits the thickness rows of one process in a grid, with a text box that mirrors the current
 * cell. Start() copies the rows into the grid, typing in either place updates the other, and
 * Close() parses the cells back into the record if the changed flag is up. Key moves from both
 * places go through MoveGridCursorByKey() and ClampCell(), then ClickRule(). The record's
 * ThicknessCount follows each added or deleted row immediately, but the values wait for Close().
 */
#include <algorithm>
#include <cmath>

#include "tables/table_text.h"
#include "formshared/centre_form.h"
#include "formshared/text_procedures.h"
#include "platform/forms/app.h"
#include "sysman/quennet/process_form.h"

namespace korv {
namespace {

constexpr std::size_t kMaxCellText = 13;

std::string CellText(float value) { return AddLeadingZero(tables::ShortDecimal(value)); }
float ValueOf(const std::string& text) { return static_cast<float>(tables::LeadingNumber(text)); }

void SelectAll(TextBox& box) {
  box.SetSelStart(0);
  box.SetSelLength(static_cast<int>(box.Text().size()));
}

}  // namespace

FrmThicknessData::FrmThicknessData(SysManApp& app) : Form("frmThicknessData"), app_(app) {
  SetFixedBorder(true);
  SetCaption("Thickness Data");
  Move(0, 0, 9900, 5400);
  grdThicknessData.Move(120, 120, 9540, 3600);
  grdThicknessData.TabBehavior = 1;
  Frame1.SetCaption("Edit Data");
  Frame1.Move(120, 3840, 3600, 780);
  txtEditData.Move(120, 300, 3300, 315);
  cmdThkAdd.SetCaption("&Add ");
  cmdThkAdd.Move(4200, 4080, 1215, 375);
  cmdThkDel.SetCaption("&Delete");
  cmdThkDel.Move(5640, 4080, 1215, 375);
  cmdThkClose.SetCaption("&Close");
  cmdThkClose.Move(7080, 4080, 1215, 375);

  OnLoad = [this] { Start(); };
  Grid& g = grdThicknessData;
  g.OnClick = [this] { ClickRule(); };
  // The only place that enables Delete. The row is marked from column 1 to 4, as column 0 is
  // fixed, and the button is enabled before it is given the focus.
  g.OnDblClick = [this] {
    if (Process().ThicknessCount < 1) return;
    cmdThkDel.SetEnabled(true);
    cmdThkDel.SetFocus();
    grdThicknessData.SetHighLight(1);
    grdThicknessData.SetCol(1);
    grdThicknessData.SetRowSel(grdThicknessData.Row());
    grdThicknessData.SetColSel(4);
  };
  g.OnMouseDown = [this](int, int, double, double) { grdThicknessData.SetHighLight(0); };
  g.OnKeyUp = [this](int&, int) { grdThicknessData.SetHighLight(1); };
  g.OnKeyDown = [this](int& key, int shift) { GridKeyDown(key, shift); };
  g.OnKeyPress = [this](int& ascii) { GridKeyPress(ascii & 0xFF); };
  g.OnRowColChange = [this] { CellChanged(); };
  txtEditData.OnChange = [this] {
    // Without thicknesses the grid holds just a blank placeholder row, which must not take text.
    if (Process().ThicknessCount > 0) grdThicknessData.SetText(txtEditData.Text());
  };
  txtEditData.OnGotFocus = [this] { SelectAll(txtEditData); };
  txtEditData.OnKeyPress = [this](int&) {
    changed_ = true;
    if (txtEditData.Text().size() > kMaxCellText) {
      txtEditData.SetText(txtEditData.Text().substr(0, kMaxCellText));
      txtEditData.SetSelStart(kMaxCellText);
    }
  };
  txtEditData.OnKeyDown = [this](int& key, int shift) { BoxKeyDown(key, shift); };
  cmdThkAdd.OnClick = [this] { Add(); };
  cmdThkDel.OnClick = [this] { Delete(); };
  // Leaving the button turns it off again, so each deletion needs its own double-click.
  cmdThkDel.OnLostFocus = [this] {
    // Giving the grid the focus takes it from the button a second time.
    if (leavingDelete_) return;
    leavingDelete_ = true;
    cmdThkDel.SetEnabled(false);
    // Close() hides the window before unloading it, and a hidden window should not be handed the
    // focus.
    if (Loaded() && Visible()) {
      grdThicknessData.SetFocus();
      ClickRule();
    }
    leavingDelete_ = false;
  };
  cmdThkClose.OnClick = [this] { Close(); };
}

tables::ProcessRecord& FrmThicknessData::Process() {
  return app_.processTable[static_cast<std::size_t>(app_.CurrentProcess - 1)];
}

void FrmThicknessData::Start() {
  cmdThkDel.SetEnabled(false);
  FillGrid();
  grdThicknessData.SetRow(1);
  grdThicknessData.SetCol(1);
  ClickRule();
  CellChanged();
  // 0, 0 is no data cell, so the first digit typed into the starting cell replaces its text
  // instead of extending it.
  rememberedRow_ = rememberedCol_ = 0;
  changed_ = false;
}

void FrmThicknessData::FillGrid() {
  tables::ProcessRecord& p = Process();
  SetCaption("Thickness Data for Process " + p.Name);
  Grid& g = grdThicknessData;
  // One heading row and one blank row; each AddItem() below inserts at its own row and pushes the
  // blank one down.
  g.SetRows(2);
  g.SetCols(5);
  g.SetFixedRows(1);
  g.SetFixedCols(1);
  g.SetRowHeight(0, std::round(g.Height() / 6));
  for (int c = 0; c < 5; ++c) g.SetColWidth(c, std::round((g.Width() - 400) / 5));
  const char* headers[] = {"Thickness         (mm)", "Pierce Time (secs)", "Feed Rate (mm/min)",
                           "Leadin Length (mm)", "Nozzle Size (mm)"};
  for (int c = 0; c < 5; ++c) g.SetTextMatrix(0, c, headers[c]);
  for (int r = 1; r <= p.ThicknessCount; ++r) {
    const tables::ThicknessRow& row = p.Rows[static_cast<std::size_t>(r - 1)];
    g.AddItem(CellText(row.Thickness) + "\t" + CellText(row.PierceTime) + "\t" + CellText(row.FeedRate) + "\t" +
                  CellText(row.LeadinLength) + "\t" + CellText(row.NozzleSize),
              r);
  }
  // Removes the blank row from under the inserted ones: with three thicknesses it stands at row 4.
  // With none it stays as the placeholder.
  if (p.ThicknessCount >= 1) g.RemoveItem(p.ThicknessCount + 1);
}

// Moves the cursor out of the headings and shrinks the selection to the current cell, which also
// undoes the row marked by a double-click.
void FrmThicknessData::ClickRule() {
  Grid& g = grdThicknessData;
  if (g.Row() < 1) g.SetRow(1);
  if (g.Col() < 1) g.SetCol(1);
  g.SetHighLight(1);
  g.SetRowSel(g.Row());
  g.SetColSel(g.Col());
}

void FrmThicknessData::CellChanged() {
  Grid& g = grdThicknessData;
  // The single row is only the placeholder here, so there is nothing to edit and the box is
  // locked.
  if (g.Row() == 1 && Process().ThicknessCount == 0) {
    txtEditData.SetText("");
    txtEditData.SetEnabled(false);
    return;
  }
  txtEditData.SetText(g.Text());
  txtEditData.SetEnabled(true);
  // Keeps the cursor row in view, counting seven data rows as visible. With top row 1, row 7 needs
  // no scrolling, since 1 <= 0 fails, but row 8 does, since 1 <= 1 holds.
  if (g.Rows() >= 8) {
    const int row = g.Row();
    if (g.TopRow() > row) {
      g.SetTopRow(row);
    } else if (g.TopRow() <= row - 7) {
      // Tries the cursor row as top row and goes one row up after each non-zero result, so for row
      // 8 it tries 8, 7, 6 and so on, at most down to 1.
      for (int k = 0; row - k >= 1 && g.SetTopRow(row - k) != 0; ++k) {
      }
    }
  }
  g.Refresh();
}

void FrmThicknessData::ClampCell(int& row, int& col) const {
  if (grdThicknessData.Rows() < 2) return;
  col = std::clamp(col, 1, 4);
  const int count = app_.processTable[static_cast<std::size_t>(app_.CurrentProcess - 1)].ThicknessCount;
  // The order matters: with no thicknesses the row first drops to 0 and is then lifted to 1, the
  // placeholder.
  if (row > count) row = count;
  if (row < 1) row = 1;
}

void FrmThicknessData::GridKeyDown(int key, int shift) {
  if (Process().ThicknessCount < 1) return;
  Grid& g = grdThicknessData;
  if (key == kKeyTab || key == kKeyEnter || (key >= kKeyLeft && key <= kKeyDown)) {
    // Records the cell being left. After a move from column 1 to column 2 the cells differ, so
    // GridKeyPress() starts a new text there.
    rememberedRow_ = g.Row();
    rememberedCol_ = g.Col();
  }
  bool handled = false;
  int row = g.Row(), col = g.Col();
  MoveGridCursorByKey(key, shift, handled, row, col, Process().ThicknessCount, 4, 0);
  if (!handled) return;
  ClampCell(row, col);
  g.SetRow(row);
  g.SetCol(col);
  ClickRule();
}

// The first accepted key in a cell starts its text anew and later ones extend it. In a cell
// showing 12.5, typing . and then 5 gives "0." and then "0.5". A Backspace (8) as first key
// empties the cell.
void FrmThicknessData::GridKeyPress(int k) {
  Grid& g = grdThicknessData;
  if (Process().ThicknessCount == 0 && g.Rows() == 2) return;
  if (!((k >= '0' && k <= '9') || k == '.' || k == 8)) return;
  bool fresh = false;
  if (g.Row() != rememberedRow_ || g.Col() != rememberedCol_) {
    rememberedRow_ = g.Row();
    rememberedCol_ = g.Col();
    fresh = true;
  }
  g.SetHighLight(1);
  g.SetRowSel(g.Row());
  g.SetColSel(g.Col());
  std::string text = fresh ? std::string() : g.Text();
  if (fresh) g.SetText("");
  if (k != 8) {
    // Twelve characters may still take one more, which makes 13, the length of kMaxCellText.
    if (text.size() > 12) return;
    if (k == '.') {
      if (text.find('.') != std::string::npos) return;
      if (text.empty()) text = "0";
    }
    // Keeps repeated zeros from piling up: a second 0 replaces the first.
    if (text == "0" && k == '0') text.clear();
    text += static_cast<char>(k);
  } else if (!fresh && !text.empty()) {
    text.pop_back();
  }
  g.SetText(text);
  changed_ = true;
  txtEditData.SetText(text);
}

// Finishes the entry on Enter, Tab, Up or Down: the text is parsed, a negative value becomes 0,
// and cell and box get the same tidy text before the cursor moves on.
void FrmThicknessData::BoxKeyDown(int& key, int shift) {
  if (key != kKeyDown && key != kKeyEnter && key != kKeyTab && key != kKeyUp) return;
  // The code is kept for the move below, because key is zeroed to stop the box from handling it
  // too.
  const int k = key;
  key = 0;
  Grid& g = grdThicknessData;
  float v = ValueOf(txtEditData.Text());
  if (v < 0) v = 0;
  const std::string s = CellText(v);
  g.SetText(s);
  txtEditData.SetText(s);
  changed_ = true;
  g.SetFocus();
  bool handled = false;
  int row = g.Row(), col = g.Col();
  MoveGridCursorByKey(k, shift, handled, row, col, g.Rows() - 1, g.Cols() - 1, 1);
  ClampCell(row, col);
  g.SetRow(row);
  g.SetCol(col);
  ClickRule();
}

bool FrmThicknessData::InsertThickness(const std::string& text, std::string* error) {
  const float t = ValueOf(text);
  // Negated so that a NaN is refused along with zero and negative values.
  if (!(t > 0)) {
    *error = "Thickness must bigger than 0.";
    return false;
  }
  tables::ProcessRecord& p = Process();
  Grid& g = grdThicknessData;
  int position = p.ThicknessCount + 1;
  // A thickness already in the table is refused wherever it stands, so an
  // unsorted table gets no second row of it either.
  for (int r = 1; r <= p.ThicknessCount; ++r) {
    // Compares with the grid, not with Rows, since values edited in this window are not in Rows
    // yet.
    if (ValueOf(g.TextMatrix(r, 0)) == t) {
      *error = "Thickness" + tables::ShortDecimalRaw(t) + " already exist.";
      return false;
    }
  }
  // Goes in before the first larger value, which keeps an ascending table ascending: among 3, 6
  // and 10 an 8 takes row 3, while a 12 finds nothing larger and takes row 4.
  for (int r = 1; r <= p.ThicknessCount; ++r) {
    if (ValueOf(g.TextMatrix(r, 0)) > t) {
      position = r;
      break;
    }
  }
  ++p.ThicknessCount;
  g.AddItem(CellText(t) + "\t0\t0\t0\t0", position);
  // The first thickness was inserted above the placeholder, which now stands at row 2 and is no
  // longer needed.
  if (p.ThicknessCount == 1) g.RemoveItem(2);
  g.SetRow(position);
  g.SetCol(1);
  app_.ProcessTableChanged = true;
  return true;
}

void FrmThicknessData::Add() {
  // InsertThickness() doesn't check the row limit, so it has to be kept here.
  if (Process().ThicknessCount < static_cast<int>(tables::kMaxThicknessRows)) {
    {
      FrmAddThickness dialog(*this);
      dialog.Load();
      CentreForm(dialog);
      dialog.Show(kModal);
      if (dialog.Loaded()) dialog.Unload();
    }
    if (Process().ThicknessCount >= static_cast<int>(tables::kMaxThicknessRows)) cmdThkAdd.SetEnabled(false);
    changed_ = true;
  }
  CellChanged();
  grdThicknessData.SetFocus();
}

void FrmThicknessData::Delete() {
  Grid& g = grdThicknessData;
  tables::ProcessRecord& p = Process();
  if (p.ThicknessCount < 1) return;
  const int row = g.Row();
  // Keeps one row below the headings: deleting the only thickness goes from 2 rows to 3 and back
  // to 2, the blank one remaining as placeholder.
  if (g.Rows() == 2) g.AddItem("", 2);
  g.RemoveItem(row);
  cmdThkDel.SetEnabled(false);
  g.SetHighLight(0);
  --p.ThicknessCount;
  cmdThkAdd.SetEnabled(true);
  // The rows below have moved up in the grid but not in the record, so Close() must copy them
  // back.
  changed_ = true;
  CellChanged();
}

void FrmThicknessData::Close() {
  Hide();
  if (changed_) {
    tables::ProcessRecord& p = Process();
    for (int r = 1; r <= p.ThicknessCount; ++r) {
      tables::ThicknessRow& row = p.Rows[static_cast<std::size_t>(r - 1)];
      float* fields[] = {&row.Thickness, &row.PierceTime, &row.FeedRate, &row.LeadinLength, &row.NozzleSize};
      // Every cell is copied, not just the edited ones, as insertions and deletions may have
      // shifted rows. Entries of Rows beyond ThicknessCount keep their old values.
      for (int c = 0; c < 5; ++c) *fields[c] = ValueOf(grdThicknessData.TextMatrix(r, c));
    }
    app_.ProcessTableChanged = true;
  }
  Unload();
}

FrmAddThickness::FrmAddThickness(FrmThicknessData& editor) : Form("frmAddThickness"), editor_(editor) {
  SetFixedBorder(true);
  SetCaption("Add New Thickness");
  Move(0, 0, 4200, 1800);
  lblThickness.SetCaption("Enter New Thickness ?");
  lblThickness.Move(120, 180, 2060, 255);
  txtNewThickness.Move(2200, 120, 1600, 315);
  cmdAddNewThicknessOK.SetCaption("&Ok");
  cmdAddNewThicknessOK.Move(600, 780, 1215, 375);
  cmdANTCancel.SetCaption("&Cancel");
  cmdANTCancel.Move(2100, 780, 1215, 375);
  OnLoad = [this] { txtNewThickness.SetText(""); };
  txtNewThickness.OnGotFocus = [this] { SelectAll(txtNewThickness); };
  txtNewThickness.OnKeyPress = [this](int& ascii) {
    if (txtNewThickness.Text().size() > kMaxCellText) {
      txtNewThickness.SetText(txtNewThickness.Text().substr(0, kMaxCellText));
      txtNewThickness.SetSelStart(kMaxCellText);
    }
    if (ascii != kKeyEnter) return;
    ascii = 0;
    cmdAddNewThicknessOK.SetFocus();
    Ok();
  };
  cmdAddNewThicknessOK.OnClick = [this] { Ok(); };
  cmdANTCancel.OnClick = [this] { Unload(); };
}

// A refused entry stays in the box, selected for retyping. On success the row is already in the
// grid, so only unloading remains.
void FrmAddThickness::Ok() {
  std::string error;
  if (!editor_.InsertThickness(txtNewThickness.Text(), &error)) {
    MsgBox(error, kMsgOkOnly | kMsgExclamation, "Error in Thickness Entry");
    SelectAll(txtNewThickness);
    txtNewThickness.SetFocus();
    return;
  }
  Unload();
}

}  // namespace korv

#pragma once
// The grid control of the system manager's table editors: fixed header rows
// and columns, cell texts, a current cell and a selected range with a
// highlight, rows added from TAB-separated texts and removed, and a first
// visible row the program can set where the grid can scroll. Sizes are in
// twips. The grid edits nothing itself: the program types into its cells
// through the key events; plain arrow keys move the current cell unless
// the KeyDown handler cancels them.
#include <string>
#include <vector>

#include "platform/forms/control.h"

namespace korv {

class Grid : public Control {
 public:
  Grid(Form& form, std::string name, Frame* container = nullptr);

  int Rows() const { return static_cast<int>(cells_.size()); }
  void SetRows(int rows);
  int Cols() const { return cols_; }
  void SetCols(int cols);
  void SetFixedRows(int rows);
  void SetFixedCols(int cols);
  double ColWidth(int col) const;
  void SetColWidth(int col, double twips);
  double RowHeight(int row) const;
  void SetRowHeight(int row, double twips);

  // The current cell. Setting Row or Col collapses the selection onto the
  // new current cell and raises OnRowColChange when the cell changed; a
  // row or column outside the grid is refused with error 30009 or 30010.
  int Row() const { return row_; }
  int SetRow(int row);
  int Col() const { return col_; }
  int SetCol(int col);
  // The other corner of the selected range.
  int SetRowSel(int row);
  int SetColSel(int col);
  // Whether the selected range is shown highlighted (0 never, 1 always,
  // 2 while the grid has the focus).
  void SetHighLight(int mode);
  // Tab: 0 moves the focus to the next control, 1 reaches the grid's key
  // events.
  int TabBehavior = 0;

  std::string Text() const { return TextMatrix(row_, col_); }
  void SetText(const std::string& text) { SetTextMatrix(row_, col_, text); }
  std::string TextMatrix(int row, int col) const;
  void SetTextMatrix(int row, int col, const std::string& text);

  // Inserts a row made of `tabText` (cells split at TAB, from column 0) at
  // `index` (-1: the end).
  int AddItem(const std::string& tabText, int index = -1);
  // Removes a row; the last row below the fixed ones cannot go (error
  // 30015), nor can a fixed row.
  int RemoveItem(int index);

  // The first visible row below the fixed ones. Setting it is refused
  // (error 30009) when the grid cannot scroll there: below the fixed rows
  // or so far that the last row would leave the bottom empty.
  int TopRow() const { return topRow_; }
  int SetTopRow(int row);
  bool Redraw = true;
  void Refresh();

  FormEvent OnClick;
  FormEvent OnDblClick;
  FormEvent OnRowColChange;
  FormEvent OnSelChange;

  // The cell at a point of the client area in twips (row and col -1 when
  // outside the cells).
  void CellAt(double x, double y, int* row, int* col) const;
  // Where a cell lies on the grid, in twips, when it is visible.
  bool CellRect(int row, int col, double* x, double* y, double* width, double* height) const;

  bool WantsTab() const override { return TabBehavior == 1; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled) override;

 protected:
  HWND MakeWindow(HWND formWindow, const RECT& rect) override;
  void ApplyToWindow() override;
  LRESULT OwnProcedure(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  int MaxTopRow() const;
  int ClientHeightPx() const;
  void Paint();
  void Invalidate();
  void MoveCurrent(int row, int col, bool collapse);
  void EnsureVisible(int row);
  void UpdateScrollBar();

  std::vector<std::vector<std::string>> cells_;
  std::vector<double> rowHeights_;
  std::vector<double> colWidths_;
  int cols_ = 2;
  int fixedRows_ = 1;
  int fixedCols_ = 1;
  int row_ = 1, col_ = 1;
  int rowSel_ = 1, colSel_ = 1;
  int highLight_ = 1;
  int topRow_ = 1;
  int leftCol_ = 1;
  HWND scrollBar_ = nullptr;
  bool mouseDown_ = false;
};

}  // namespace korv

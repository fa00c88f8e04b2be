/*
 * Draws a text grid and handles its mouse, keys and scrolling, with fixed rows and columns that
 * stay put while the rows below scroll. Cells, row heights and column widths sit in parallel
 * vectors that are resized together; sizes are kept in twips and turned into pixels for layout.
 * Changes go to the stored state first and then ask for a repaint, which Paint serves from that
 * state. Plain clicks, plain arrow keys, SetRow and SetCol all meet in MoveCurrent, which scrolls
 * the row into view and then tells the program.
 */
#include "platform/forms/grid.h"

#include <algorithm>
#include <cmath>

#include "platform/forms/form.h"
#include "platform/forms/forms_state.h"
#include "platform/forms/runtime/runtime_errors.h"
#include "platform/win/gdi.h"
#include "platform/win/window.h"

namespace korv {

namespace {

constexpr double kDefaultColWidth = 960;
constexpr double kDefaultRowHeight = 240;
constexpr int kScrollWidth = 16;

// Rounds to the nearest pixel: 240 twips give 16, 250 give 17. Paint, CellAt and CellRect all
// round each row and column by itself before adding, so a click lands on the cell drawn there.
int Px(double twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }

}  // namespace

Grid::Grid(Form& form, std::string name, Frame* container) : Control(form, std::move(name), container) {
  // The grid starts with 2 rows; cells_ and rowHeights_ hold one entry per row, and colWidths_ and
  // each inner vector one per column, a match the range checks elsewhere rely on.
  cells_.assign(2, std::vector<std::string>(static_cast<std::size_t>(cols_)));
  rowHeights_.assign(2, kDefaultRowHeight);
  colWidths_.assign(static_cast<std::size_t>(cols_), kDefaultColWidth);
}

HWND Grid::MakeWindow(HWND formWindow, const RECT& rect) {
  HWND w = MakeOwn(formWindow, rect, kControlClass, WS_TABSTOP | WS_BORDER);
  if (!w) return nullptr;
  RECT client;
  GetClientRect(w, &client);
  // Created without WS_VISIBLE, so it stays hidden until UpdateScrollBar finds more rows than fit.
  scrollBar_ = CreateWindowEx(0, "SCROLLBAR", "", WS_CHILD | SBS_VERT, client.right - kScrollWidth, 0, kScrollWidth,
                              client.bottom, w, nullptr, nullptr, nullptr);
  return w;
}

void Grid::ApplyToWindow() {
  UpdateScrollBar();
  Invalidate();
}

void Grid::SetRows(int rows) {
  rows = std::max(rows, 0);
  cells_.resize(static_cast<std::size_t>(rows), std::vector<std::string>(static_cast<std::size_t>(cols_)));
  rowHeights_.resize(static_cast<std::size_t>(rows), kDefaultRowHeight);
  // fixedRows_ is cut first because the lines below use it as their lower bound; unless the grid
  // is empty, one row that can scroll remains. Going from 10 rows to 3 with one fixed row and row_
  // at 7 gives row_ 2, without OnRowColChange.
  fixedRows_ = std::min(fixedRows_, std::max(0, rows - 1));
  if (row_ >= rows) row_ = std::max(fixedRows_, rows - 1);
  if (rowSel_ >= rows) rowSel_ = row_;
  topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, rows - 1));
  UpdateScrollBar();
  Invalidate();
}

void Grid::SetCols(int cols) {
  cols_ = std::max(cols, 0);
  for (auto& row : cells_) row.resize(static_cast<std::size_t>(cols_));
  colWidths_.resize(static_cast<std::size_t>(cols_), kDefaultColWidth);
  fixedCols_ = std::min(fixedCols_, std::max(0, cols_ - 1));
  if (col_ >= cols_) col_ = std::max(fixedCols_, cols_ - 1);
  if (colSel_ >= cols_) colSel_ = col_;
  Invalidate();
}

void Grid::SetFixedRows(int rows) {
  fixedRows_ = std::clamp(rows, 0, std::max(0, Rows() - 1));
  if (row_ < fixedRows_) row_ = rowSel_ = fixedRows_;
  topRow_ = std::max(topRow_, fixedRows_);
  Invalidate();
}

void Grid::SetFixedCols(int cols) {
  fixedCols_ = std::clamp(cols, 0, std::max(0, cols_ - 1));
  if (col_ < fixedCols_) col_ = colSel_ = fixedCols_;
  leftCol_ = std::max(leftCol_, fixedCols_);
  Invalidate();
}

double Grid::ColWidth(int col) const {
  if (col < 0 || col >= cols_) return 0;
  return colWidths_[static_cast<std::size_t>(col)];
}

void Grid::SetColWidth(int col, double twips) {
  if (col < 0 || col >= cols_) return;
  colWidths_[static_cast<std::size_t>(col)] = std::max(0.0, twips);
  Invalidate();
}

double Grid::RowHeight(int row) const {
  if (row < 0 || row >= Rows()) return 0;
  return rowHeights_[static_cast<std::size_t>(row)];
}

void Grid::SetRowHeight(int row, double twips) {
  if (row < 0 || row >= Rows()) return;
  rowHeights_[static_cast<std::size_t>(row)] = std::max(0.0, twips);
  UpdateScrollBar();
  Invalidate();
}

std::string Grid::TextMatrix(int row, int col) const {
  if (row < 0 || row >= Rows() || col < 0 || col >= cols_) return {};
  return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void Grid::SetTextMatrix(int row, int col, const std::string& text) {
  if (row < 0 || row >= Rows() || col < 0 || col >= cols_) return;
  cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = text;
  Invalidate();
}

// Does no range check of its own; SetRow, SetCol and the mouse and key code check or clamp first.
// The event comes last, so its handler sees the new cell already current, and it is raised only
// when the cell differs. OnSelChange is not raised, even if the selection collapses.
void Grid::MoveCurrent(int row, int col, bool collapse) {
  bool changed = row != row_ || col != col_;
  row_ = row;
  col_ = col;
  if (collapse) {
    rowSel_ = row;
    colSel_ = col;
  }
  EnsureVisible(row);
  Invalidate();
  if (changed && OnRowColChange) OnRowColChange();
}

int Grid::SetRow(int row) {
  if (row < 0 || row >= Rows()) return kErrGridInvalidRow;
  MoveCurrent(row, col_, true);
  return 0;
}

int Grid::SetCol(int col) {
  if (col < 0 || col >= cols_) return kErrGridInvalidCol;
  MoveCurrent(row_, col, true);
  return 0;
}

int Grid::SetRowSel(int row) {
  if (row < 0 || row >= Rows()) return kErrGridInvalidRow;
  rowSel_ = row;
  Invalidate();
  if (OnSelChange) OnSelChange();
  return 0;
}

int Grid::SetColSel(int col) {
  if (col < 0 || col >= cols_) return kErrGridInvalidCol;
  colSel_ = col;
  Invalidate();
  if (OnSelChange) OnSelChange();
  return 0;
}

void Grid::SetHighLight(int mode) {
  highLight_ = std::clamp(mode, 0, 2);
  Invalidate();
}

int Grid::AddItem(const std::string& tabText, int index) {
  if (index < 0) index = Rows();
  if (index > Rows()) return kErrGridInvalidRow;
  std::vector<std::string> row(static_cast<std::size_t>(cols_));
  std::size_t start = 0;
  // With 3 columns, the text a, tab, b fills the first two cells and leaves the third empty;
  // fields beyond the last column are dropped. A tab at the end sets start to the text's size,
  // where substr still gives an empty string.
  for (int c = 0; c < cols_ && start <= tabText.size(); ++c) {
    std::size_t tab = tabText.find('\t', start);
    row[static_cast<std::size_t>(c)] = tabText.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  cells_.insert(cells_.begin() + index, std::move(row));
  rowHeights_.insert(rowHeights_.begin() + index, kDefaultRowHeight);
  UpdateScrollBar();
  Invalidate();
  return 0;
}

int Grid::RemoveItem(int index) {
  if (index < 0 || index >= Rows()) return kErrGridInvalidRow;
  if (index < fixedRows_) return kErrGridInvalidRow;
  // At least one row below the fixed ones must remain: with one fixed row, 3 rows may drop to 2,
  // but the next removal is refused.
  if (Rows() - fixedRows_ <= 1) return kErrGridCannotRemoveLastRow;
  cells_.erase(cells_.begin() + index);
  rowHeights_.erase(rowHeights_.begin() + index);
  int last = Rows() - 1;
  if (row_ > last) row_ = last;
  if (rowSel_ > last) rowSel_ = last;
  topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, MaxTopRow()));
  UpdateScrollBar();
  Invalidate();
  return 0;
}

int Grid::ClientHeightPx() const {
  if (Window()) {
    RECT r;
    GetClientRect(Window(), &r);
    return r.bottom - r.top;
  }
  // Without a window the height is worked out from the Height property, so a Height of 1500 twips
  // gives 100 - 2 = 98 pixels.
  return Px(Height()) - 2;
}

// The highest first row that still fills the grid: from it, the rows down
// to the last one fit below the fixed rows.
int Grid::MaxTopRow() const {
  int room = ClientHeightPx();
  for (int r = 0; r < fixedRows_; ++r) room -= Px(RowHeight(r));
  int top = Rows() - 1;
  int used = Px(RowHeight(top));
  // Walks up from the last row while the sum still fits. With 98 pixels, ten rows of 16 and one of
  // them fixed, the room is 82; rows 9 to 5 take 80 and row 4 would make 96, so the result is 5.
  // The last row is counted even if it alone is too tall.
  while (top - 1 >= fixedRows_ && used + Px(RowHeight(top - 1)) <= room) {
    --top;
    used += Px(RowHeight(top));
  }
  return std::max(fixedRows_, top);
}

int Grid::SetTopRow(int row) {
  if (row < fixedRows_ || row >= Rows() || row > MaxTopRow()) return kErrGridInvalidRow;
  topRow_ = row;
  UpdateScrollBar();
  Invalidate();
  return 0;
}

void Grid::EnsureVisible(int row) {
  if (row < fixedRows_) return;
  if (row < topRow_) {
    topRow_ = row;
  } else {
    int room = ClientHeightPx();
    for (int r = 0; r < fixedRows_; ++r) room -= Px(RowHeight(r));
    int used = 0;
    for (int r = topRow_; r <= row; ++r) used += Px(RowHeight(r));
    // Drops rows from the top until the wanted one fits. With room 82, rows of 16 pixels, topRow_
    // 1 and row 7, the sum is 112; dropping rows 1 and 2 leaves 80 and topRow_ 3. Stopping at the
    // row itself ends the loop for one taller than the room.
    while (used > room && topRow_ < row) {
      used -= Px(RowHeight(topRow_));
      ++topRow_;
    }
  }
  topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, MaxTopRow()));
  UpdateScrollBar();
}

void Grid::UpdateScrollBar() {
  if (!scrollBar_ || !IsWindow(scrollBar_)) return;
  int maxTop = MaxTopRow();
  // The range runs over values of topRow_, so the thumb position that WM_VSCROLL reads back is a
  // row number as it stands.
  SendMessage(scrollBar_, SBM_SETRANGE, static_cast<WPARAM>(fixedRows_), maxTop);
  SendMessage(scrollBar_, SBM_SETPOS, static_cast<WPARAM>(topRow_), 1);
  ShowWindow(scrollBar_, maxTop > fixedRows_ ? SW_SHOWNA : SW_HIDE);
}

void Grid::Refresh() {
  if (Window()) {
    InvalidateRect(Window(), nullptr, true);
    UpdateWindow(Window());
  }
}

void Grid::Invalidate() {
  if (Window() && Redraw) InvalidateRect(Window(), nullptr, true);
}

void Grid::CellAt(double x, double y, int* row, int* col) const {
  // Row and column are found apart from each other, so either may stay -1 past the last one.
  // Scrolled-off rows take no space: with a fixed row of 16 pixels and topRow_ 3, a y of 300 twips
  // is pixel 20 and hits row 3.
  int px = Px(x), py = Px(y);
  *row = -1;
  *col = -1;
  int top = 0;
  for (int r = 0; r < Rows(); ++r) {
    if (r >= fixedRows_ && r < topRow_) continue;
    int h = Px(RowHeight(r));
    if (py >= top && py < top + h) {
      *row = r;
      break;
    }
    top += h;
  }
  int left = 0;
  for (int c = 0; c < cols_; ++c) {
    if (c >= fixedCols_ && c < leftCol_) continue;
    int w = Px(ColWidth(c));
    if (px >= left && px < left + w) {
      *col = c;
      break;
    }
    left += w;
  }
}

bool Grid::CellRect(int row, int col, double* x, double* y, double* width, double* height) const {
  // On false the outputs are left untouched. The position is summed in rounded pixels and turned
  // back into twips, while width and height are the stored twips.
  if (row < 0 || row >= Rows() || col < 0 || col >= cols_) return false;
  if (row >= fixedRows_ && row < topRow_) return false;
  int top = 0;
  for (int r = 0; r < row; ++r) {
    if (r >= fixedRows_ && r < topRow_) continue;
    top += Px(RowHeight(r));
  }
  int left = 0;
  for (int c = 0; c < col; ++c) {
    if (c >= fixedCols_ && c < leftCol_) continue;
    left += Px(ColWidth(c));
  }
  if (top >= ClientHeightPx()) return false;
  *x = left * static_cast<double>(kTwipsPerPixel);
  *y = top * static_cast<double>(kTwipsPerPixel);
  *width = ColWidth(col);
  *height = RowHeight(row);
  return true;
}

void Grid::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(Window(), &ps);
  RECT client;
  GetClientRect(Window(), &client);
  if (scrollBar_ && IsWindowVisible(scrollBar_)) client.right -= kScrollWidth;
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  HPEN linePen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ oldPen = SelectObject(dc, linePen);
  // Mode 1 shows the selection always, mode 2 only with the focus and mode 0 never; hence the
  // repaint on WM_SETFOCUS and WM_KILLFOCUS.
  bool showSelection = highLight_ == 1 || (highLight_ == 2 && HasFocus());
  int r0 = std::min(row_, rowSel_), r1 = std::max(row_, rowSel_);
  int c0 = std::min(col_, colSel_), c1 = std::max(col_, colSel_);
  int top = 0;
  for (int r = 0; r < Rows() && top < client.bottom; ++r) {
    if (r >= fixedRows_ && r < topRow_) continue;
    int h = Px(RowHeight(r));
    int left = 0;
    for (int c = 0; c < cols_ && left < client.right; ++c) {
      if (c >= fixedCols_ && c < leftCol_) continue;
      int w = Px(ColWidth(c));
      RECT cell{left, top, left + w, top + h};
      bool fixed = r < fixedRows_ || c < fixedCols_;
      bool selected = !fixed && showSelection && r >= r0 && r <= r1 && c >= c0 && c <= c1;
      if (fixed) FillRect(dc, &cell, GetSysColorBrush(COLOR_BTNFACE));
      if (selected) FillRect(dc, &cell, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, selected ? GetSysColor(COLOR_WINDOW) : GetSysColor(COLOR_WINDOWTEXT));
      const std::string& text = cells_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      RECT inside{cell.left + 2, cell.top + 1, cell.right - 2, cell.bottom - 1};
      DrawText(dc, text.c_str(), static_cast<int>(text.size()), &inside, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
      // Each cell draws only its right and bottom lines. LineTo leaves out its end point, so the
      // last one aims one pixel past the left edge.
      MoveToEx(dc, cell.right - 1, cell.top, nullptr);
      LineTo(dc, cell.right - 1, cell.bottom - 1);
      LineTo(dc, cell.left - 1, cell.bottom - 1);
      left += w;
    }
    top += h;
  }
  SelectObject(dc, oldPen);
  DeleteObject(linePen);
  SelectObject(dc, oldFont);
  EndPaint(Window(), &ps);
}

LRESULT Grid::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
  if (message == WM_PAINT) {
    *handled = true;
    Paint();
    return 0;
  }
  if (message == WM_GETDLGCODE) {
    *handled = true;
    // Asks for the arrow keys, which dialog-style navigation could otherwise use to move the
    // focus; Tab is asked for only when TabBehavior is 1.
    return DLGC_WANTARROWS | DLGC_WANTCHARS | (TabBehavior == 1 ? DLGC_WANTTAB : 0);
  }
  LRESULT r = Control::HandleMessage(message, wParam, lParam, handled);
  if (*handled) return r;
  switch (message) {
    case WM_LBUTTONDOWN: {
      *handled = true;
      korv::SetFocus(Window());
      int row, col;
      CellAt(GET_X_LPARAM(lParam) * kTwipsPerPixel, GET_Y_LPARAM(lParam) * kTwipsPerPixel, &row, &col);
      mouseDown_ = true;
      SetCapture(Window());
      // CellAt's -1 fails this test because the fixed counts are clamped to 0 or more, so a click
      // on a fixed cell or beyond the last leaves the current cell alone, though OnClick still
      // follows on release.
      if (row >= fixedRows_ && col >= fixedCols_) {
        if (wParam & MK_SHIFT) {
          rowSel_ = row;
          colSel_ = col;
          Invalidate();
          if (OnSelChange) OnSelChange();
        } else {
          MoveCurrent(row, col, true);
        }
      }
      return 0;
    }
    case WM_LBUTTONUP:
      *handled = true;
      if (GetCapture() == Window()) ReleaseCapture();
      if (mouseDown_) {
        mouseDown_ = false;
        if (OnClick) OnClick();
      }
      return 0;
    case WM_LBUTTONDBLCLK:
      *handled = true;
      // mouseDown_ is not set here, so the release after a double click raises no further OnClick.
      if (OnDblClick) OnDblClick();
      return 0;
    case WM_VSCROLL: {
      *handled = true;
      unsigned code = LOWORD(wParam);
      int top = topRow_;
      if (code == SB_LINEUP) --top;
      if (code == SB_LINEDOWN) ++top;
      if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) top = static_cast<int>(HIWORD(wParam));
      SetTopRow(std::clamp(top, fixedRows_, MaxTopRow()));
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Invalidate();
      return 0;
    case WM_SIZE:
      if (scrollBar_ && IsWindow(scrollBar_)) {
        RECT client;
        GetClientRect(Window(), &client);
        MoveWindow(scrollBar_, client.right - kScrollWidth, 0, kScrollWidth, client.bottom, true);
      }
      UpdateScrollBar();
      return 0;
    default:
      return 0;
  }
}

// The grid's own keys, after the program's KeyDown let them through: the
// plain arrows move the current cell one place; Shift with an arrow moves
// the selection's corner.
LRESULT Grid::OwnProcedure(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN) {
    int dr = 0, dc = 0;
    switch (wParam) {
      case VK_UP:
        dr = -1;
        break;
      case VK_DOWN:
        dr = 1;
        break;
      case VK_LEFT:
        dc = -1;
        break;
      case VK_RIGHT:
        dc = 1;
        break;
      default:
        return 0;
    }
    int shift = CurrentShift();
    if (shift & kCtrlKey) return 0;
    if (shift & kShiftKey) {
      rowSel_ = std::clamp(rowSel_ + dr, fixedRows_, Rows() - 1);
      colSel_ = std::clamp(colSel_ + dc, fixedCols_, cols_ - 1);
      Invalidate();
      if (OnSelChange) OnSelChange();
      return 0;
    }
    // At an edge the clamp yields the same cell, so MoveCurrent collapses the selection but raises
    // no OnRowColChange.
    int row = std::clamp(row_ + dr, fixedRows_, std::max(fixedRows_, Rows() - 1));
    int col = std::clamp(col_ + dc, fixedCols_, std::max(fixedCols_, cols_ - 1));
    MoveCurrent(row, col, true);
    return 0;
  }
  return DefWindowProc(Window(), message, wParam, lParam);
}

}  // namespace korv

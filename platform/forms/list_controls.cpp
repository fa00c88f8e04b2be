#include "platform/forms/list_controls.h"

#include <algorithm>

#include "platform/clock/clock.h"
#include "platform/forms/form.h"
#include "platform/forms/forms_state.h"
#include "platform/forms/runtime/runtime_errors.h"
#include "platform/fs/drive_map.h"
#include "platform/text/ansi_case.h"
#include "platform/text/blanks.h"
#include "platform/win/gdi.h"
#include "platform/win/window.h"

namespace korv {

namespace {

constexpr int kScrollWidth = 16;
// Characters typed within this time of each other make one search text, as
// a person types a name; a longer pause starts a new one.
constexpr std::int64_t kTypeAheadPauseMs = 2000;
// What a list's reader does not see at the start of an item: blanks and the
// no-break spaces that bracket a job's name.
constexpr std::string_view kLeadingBlanks = " \xA0";

// The place a sorted list gives a new text: before the first item that
// comes after it.
template <class Items>
int SortedPlace(const Items& items, const std::string& text) {
  int index = 0;
  while (index < static_cast<int>(items.size()) &&
         CompareListOrder(items[static_cast<std::size_t>(index)].text, text) <= 0) {
    ++index;
  }
  return index;
}

bool ComesBefore(const std::string& a, const std::string& b) { return CompareListOrder(a, b) < 0; }

// The same place in items that are in order: after every item that does not
// come after the text, found by halving, not item by item.
template <class Items>
int OrderedPlace(const Items& items, const std::string& text) {
  auto after = std::upper_bound(items.begin(), items.end(), text,
                                [](const std::string& t, const auto& item) { return ComesBefore(t, item.text); });
  return static_cast<int>(after - items.begin());
}

// `text` at `index` keeps items that are in order in order.
template <class Items>
bool FitsInOrder(const Items& items, int index, const std::string& text) {
  const std::size_t at = static_cast<std::size_t>(index);
  return (at == 0 || !ComesBefore(text, items[at - 1].text)) && (at >= items.size() || !ComesBefore(items[at].text, text));
}

}  // namespace

// ListBox ------------------------------------------------------------------

HWND ListBox::MakeWindow(HWND formWindow, const RECT& rect) {
  HWND w = MakeOwn(formWindow, rect, kControlClass, WS_TABSTOP | WS_BORDER);
  if (!w) return nullptr;
  RECT client;
  GetClientRect(w, &client);
  scrollBar_ = CreateWindowEx(0, "SCROLLBAR", "", WS_CHILD | SBS_VERT, client.right - kScrollWidth, 0, kScrollWidth,
                              client.bottom, w, nullptr, nullptr, nullptr);
  return w;
}

void ListBox::ApplyToWindow() {
  UpdateScrollBar();
  Redraw();
}

int ListBox::RowHeight() const { return 16; }

int ListBox::VisibleRows() const {
  if (!Window()) return std::max(1, static_cast<int>(Height() / kTwipsPerPixel) / RowHeight());
  RECT client;
  GetClientRect(Window(), &client);
  return std::max(1, (client.bottom - client.top) / RowHeight());
}

void ListBox::UpdateScrollBar() {
  if (!scrollBar_ || !IsWindow(scrollBar_)) return;
  int maxTop = std::max(0, ListCount() - VisibleRows());
  SendMessage(scrollBar_, SBM_SETRANGE, 0, maxTop);
  SendMessage(scrollBar_, SBM_SETPOS, static_cast<WPARAM>(topIndex_), 1);
  ShowWindow(scrollBar_, maxTop > 0 ? SW_SHOWNA : SW_HIDE);
}

void ListBox::Redraw() {
  if (Window()) InvalidateRect(Window(), nullptr, true);
}

void ListBox::AddItem(const std::string& text, int index) {
  Insert(text, index);
  UpdateScrollBar();
  Redraw();
}

void ListBox::Insert(const std::string& text, int index) {
  if (Sorted && index < 0) {
    index = inOrder_ ? OrderedPlace(items_, text) : SortedPlace(items_, text);
  } else {
    if (index < 0 || index > ListCount()) index = ListCount();
    inOrder_ = inOrder_ && FitsInOrder(items_, index, text);
  }
  items_.insert(items_.begin() + index, Item{text, 0, false});
  newIndex_ = index;
  if (listIndex_ >= index) ++listIndex_;
  if (anchor_ >= index) ++anchor_;
}

void ListBox::AddItems(const std::vector<std::string>& texts) {
  if (texts.empty()) return;
  if (!Sorted || !inOrder_) {
    for (const std::string& text : texts) Insert(text, -1);
  } else {
    // Each text after every item that does not come after it, as AddItem
    // one by one puts them: the new texts in a stable order of their own,
    // merged behind the equal items already there.
    std::vector<std::string> added(texts);
    std::stable_sort(added.begin(), added.end(), ComesBefore);
    auto shifted = [&](int index) {
      if (index < 0 || index >= ListCount()) return index;
      const std::string& text = items_[static_cast<std::size_t>(index)].text;
      return index + static_cast<int>(std::lower_bound(added.begin(), added.end(), text, ComesBefore) - added.begin());
    };
    listIndex_ = shifted(listIndex_);
    anchor_ = shifted(anchor_);
    const std::size_t old = items_.size();
    items_.reserve(old + added.size());
    for (std::string& text : added) items_.push_back(Item{std::move(text), 0, false});
    std::inplace_merge(items_.begin(), items_.begin() + static_cast<long>(old), items_.end(),
                       [](const Item& a, const Item& b) { return ComesBefore(a.text, b.text); });
    newIndex_ = OrderedPlace(items_, texts.back()) - 1;
  }
  UpdateScrollBar();
  Redraw();
}

void ListBox::RemoveItem(int index) {
  if (index < 0 || index >= ListCount()) return;
  items_.erase(items_.begin() + index);
  if (listIndex_ == index) {
    listIndex_ = -1;
  } else if (listIndex_ > index) {
    --listIndex_;
  }
  if (anchor_ >= ListCount()) anchor_ = -1;
  topIndex_ = std::clamp(topIndex_, 0, std::max(0, ListCount() - 1));
  UpdateScrollBar();
  Redraw();
}

void ListBox::Clear() {
  items_.clear();
  inOrder_ = true;
  listIndex_ = -1;
  anchor_ = -1;
  topIndex_ = 0;
  newIndex_ = -1;
  UpdateScrollBar();
  Redraw();
}

std::string ListBox::List(int index) const {
  if (index < 0 || index >= ListCount()) return {};
  return items_[static_cast<std::size_t>(index)].text;
}

void ListBox::SetList(int index, const std::string& text) {
  if (index < 0 || index >= ListCount()) return;
  items_[static_cast<std::size_t>(index)].text = text;
  const std::size_t at = static_cast<std::size_t>(index);
  inOrder_ = inOrder_ && (at == 0 || !ComesBefore(text, items_[at - 1].text)) &&
             (at + 1 >= items_.size() || !ComesBefore(items_[at + 1].text, text));
  Redraw();
}

long ListBox::ItemData(int index) const {
  if (index < 0 || index >= ListCount()) return 0;
  return items_[static_cast<std::size_t>(index)].data;
}

void ListBox::SetItemData(int index, long data) {
  if (index >= 0 && index < ListCount()) items_[static_cast<std::size_t>(index)].data = data;
}

std::string ListBox::Text() const { return List(listIndex_); }

bool ListBox::Selected(int index) const {
  if (index < 0 || index >= ListCount()) return false;
  return items_[static_cast<std::size_t>(index)].selected;
}

int ListBox::SelCount() const {
  int n = 0;
  for (const Item& item : items_) n += item.selected ? 1 : 0;
  return n;
}

void ListBox::SetListIndex(int index) {
  if (index < -1 || index >= ListCount()) return;
  bool changed = index != listIndex_;
  SetCaretIndex(index);
  if (changed && index >= 0 && OnClick) OnClick();
}

void ListBox::SetSelected(int index, bool selected) {
  if (index < 0 || index >= ListCount()) return;
  if (MultiSelect == 0) {
    if (selected) {
      SetListIndex(index);
    } else if (index == listIndex_) {
      items_[static_cast<std::size_t>(index)].selected = false;
      listIndex_ = -1;
      Redraw();
    }
    return;
  }
  bool changed = items_[static_cast<std::size_t>(index)].selected != selected;
  items_[static_cast<std::size_t>(index)].selected = selected;
  listIndex_ = index;
  Redraw();
  if (changed && OnClick) OnClick();
}

void ListBox::SetCaretIndex(int index) {
  if (index < -1 || index >= ListCount()) return;
  listIndex_ = index;
  if (MultiSelect == 0) {
    for (std::size_t i = 0; i < items_.size(); ++i) items_[i].selected = static_cast<int>(i) == index;
  }
  if (index >= 0) {
    anchor_ = index;
    EnsureVisible(index);
  }
  Redraw();
}

void ListBox::SetTopIndex(int index) {
  int maxTop = std::max(0, ListCount() - VisibleRows());
  topIndex_ = std::clamp(index, 0, std::max(0, std::min(maxTop, ListCount() - 1)));
  UpdateScrollBar();
  Redraw();
}

void ListBox::EnsureVisible(int index) {
  int rows = VisibleRows();
  if (index < topIndex_) {
    SetTopIndex(index);
  } else if (index >= topIndex_ + rows) {
    SetTopIndex(index - rows + 1);
  }
}

int ListBox::ItemAt(int y) const {
  int index = topIndex_ + y / RowHeight();
  return index < ListCount() ? index : -1;
}

// A click (or Space) on an item, as the selection mode has it.
void ListBox::UserPick(int index, int shift) {
  if (index < 0) return;
  if (MultiSelect == 0) {
    SetListIndex(index);
    return;
  }
  if (MultiSelect == 1) {
    SetSelected(index, !Selected(index));
    return;
  }
  if (shift & kShiftKey) {
    int from = anchor_ < 0 ? index : anchor_;
    int lo = std::min(from, index), hi = std::max(from, index);
    if (!(shift & kCtrlKey)) {
      for (auto& item : items_) item.selected = false;
    }
    for (int i = lo; i <= hi; ++i) items_[static_cast<std::size_t>(i)].selected = true;
    listIndex_ = index;
    Redraw();
    if (OnClick) OnClick();
    return;
  }
  if (shift & kCtrlKey) {
    anchor_ = index;
    SetSelected(index, !Selected(index));
    return;
  }
  for (auto& item : items_) item.selected = false;
  items_[static_cast<std::size_t>(index)].selected = true;
  listIndex_ = index;
  anchor_ = index;
  EnsureVisible(index);
  Redraw();
  if (OnClick) OnClick();
}

// The caret moved by a key.
void ListBox::UserMove(int index, int shift) {
  if (ListCount() == 0) return;
  index = std::clamp(index, 0, ListCount() - 1);
  if (MultiSelect == 1) {
    listIndex_ = index;
    EnsureVisible(index);
    Redraw();
    return;
  }
  UserPick(index, MultiSelect == 2 ? (shift & kShiftKey) : 0);
  EnsureVisible(index);
}

// A character typed: the search text grows by it, or starts again with it
// after a pause, and the first item from the current one on (after it, for
// a first character, so that one letter typed again steps through the
// items it starts) whose text, its leading blanks left aside, begins with
// the search text is picked as the arrow keys pick.
void ListBox::TypeAhead(char typed) {
  if (ListCount() == 0) return;
  const std::int64_t now = SteadyNowMs();
  if (now - typedAtMs_ > kTypeAheadPauseMs) typed_.clear();
  typedAtMs_ = now;
  typed_ += typed;
  const int count = ListCount();
  int from = listIndex_ < 0 ? 0 : listIndex_;
  if (typed_.size() == 1 && listIndex_ >= 0) from = (listIndex_ + 1) % count;
  for (int n = 0; n < count; ++n) {
    const int index = (from + n) % count;
    const std::string_view seen = TrimLeadingBlanks(items_[static_cast<std::size_t>(index)].text, kLeadingBlanks);
    if (seen.size() >= typed_.size() && EqualsNoCase(seen.substr(0, typed_.size()), typed_)) {
      UserMove(index, 0);
      return;
    }
  }
}

void ListBox::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(Window(), &ps);
  RECT client;
  GetClientRect(Window(), &client);
  bool scroll = scrollBar_ && IsWindowVisible(scrollBar_);
  if (scroll) client.right -= kScrollWidth;
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(FixedPitchFont ? ANSI_FIXED_FONT : DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  int rows = VisibleRows() + 1;
  for (int i = 0; i < rows && topIndex_ + i < ListCount(); ++i) {
    const Item& item = items_[static_cast<std::size_t>(topIndex_ + i)];
    RECT row{client.left, i * RowHeight(), client.right, (i + 1) * RowHeight()};
    if (item.selected) FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, item.selected ? GetSysColor(COLOR_WINDOW) : GetSysColor(COLOR_WINDOWTEXT));
    TextOut(dc, row.left + 2, row.top + 1, item.text.c_str(), static_cast<int>(item.text.size()));
    if (topIndex_ + i == listIndex_ && HasFocus()) {
      HPEN pen = CreatePen(PS_DOT, 1, GetSysColor(COLOR_WINDOWTEXT));
      HGDIOBJ oldPen = SelectObject(dc, pen);
      POINT box[5] = {{row.left, row.top}, {row.right - 1, row.top}, {row.right - 1, row.bottom - 1},
                      {row.left, row.bottom - 1}, {row.left, row.top}};
      Polyline(dc, box, 5);
      SelectObject(dc, oldPen);
      DeleteObject(pen);
    }
  }
  SelectObject(dc, oldFont);
  EndPaint(Window(), &ps);
}

LRESULT ListBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
  if (message == WM_PAINT) {
    *handled = true;
    Paint();
    return 0;
  }
  LRESULT r = Control::HandleMessage(message, wParam, lParam, handled);
  if (*handled) return r;
  switch (message) {
    case WM_LBUTTONDOWN:
      *handled = true;
      korv::SetFocus(Window());
      UserPick(ItemAt(GET_Y_LPARAM(lParam)),
               ((wParam & MK_SHIFT) ? kShiftKey : 0) | ((wParam & MK_CONTROL) ? kCtrlKey : 0));
      return 0;
    case WM_LBUTTONDBLCLK:
      *handled = true;
      if (OnDblClick) OnDblClick();
      return 0;
    case WM_VSCROLL: {
      *handled = true;
      unsigned code = LOWORD(wParam);
      int top = topIndex_;
      if (code == SB_LINEUP) --top;
      if (code == SB_LINEDOWN) ++top;
      if (code == SB_PAGEUP) top -= VisibleRows();
      if (code == SB_PAGEDOWN) top += VisibleRows();
      if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) top = static_cast<int>(HIWORD(wParam));
      SetTopIndex(top);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Redraw();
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

// Keys reach the list after its key events (OwnProcedure).
LRESULT ListBox::OwnProcedure(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN) {
    int shift = CurrentShift();
    int at = listIndex_ < 0 ? 0 : listIndex_;
    switch (wParam) {
      case VK_UP:
        UserMove(listIndex_ < 0 ? 0 : at - 1, shift);
        return 0;
      case VK_DOWN:
        UserMove(listIndex_ < 0 ? 0 : at + 1, shift);
        return 0;
      case VK_HOME:
        UserMove(0, shift);
        return 0;
      case VK_END:
        UserMove(ListCount() - 1, shift);
        return 0;
      case VK_PRIOR:
        UserMove(at - VisibleRows(), shift);
        return 0;
      case VK_NEXT:
        UserMove(at + VisibleRows(), shift);
        return 0;
      case VK_SPACE:
        if (MultiSelect != 0 && listIndex_ >= 0) UserPick(listIndex_, MultiSelect == 2 ? kCtrlKey : 0);
        return 0;
      default:
        return 0;
    }
  }
  if (message == WM_CHAR) {
    // Control characters and the blank, which picks with Space, find nothing.
    const auto typed = static_cast<unsigned char>(wParam);
    if (typed > ' ' && typed != 0x7F) TypeAhead(static_cast<char>(typed));
    return 0;
  }
  return DefWindowProc(Window(), message, wParam, lParam);
}

// ComboBox -----------------------------------------------------------------

HWND ComboBox::MakeWindow(HWND formWindow, const RECT& rect) {
  std::uint32_t kind = Style == 2 ? CBS_DROPDOWNLIST : CBS_DROPDOWN;
  return MakeBuiltIn(formWindow, rect, "COMBOBOX", "", WS_TABSTOP | kind | CBS_AUTOHSCROLL | WS_VSCROLL);
}

void ComboBox::ApplyToWindow() {
  ++programmatic_;
  SendMessage(Window(), CB_RESETCONTENT, 0, 0);
  for (const Item& item : items_) SendMessage(Window(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.text.c_str()));
  SendMessage(Window(), CB_SETCURSEL, static_cast<WPARAM>(listIndex_), 0);
  if (Style != 2) SetWindowText(Window(), text_.c_str());
  --programmatic_;
}

void ComboBox::AddItem(const std::string& text, int index) {
  if (Sorted && index < 0) {
    index = SortedPlace(items_, text);
  } else if (index < 0 || index > ListCount()) {
    index = ListCount();
  }
  items_.insert(items_.begin() + index, Item{text, 0});
  newIndex_ = index;
  if (listIndex_ >= index) ++listIndex_;
  if (Window()) {
    ++programmatic_;
    SendMessage(Window(), CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str()));
    --programmatic_;
  }
}

void ComboBox::RemoveItem(int index) {
  if (index < 0 || index >= ListCount()) return;
  items_.erase(items_.begin() + index);
  if (listIndex_ == index) {
    listIndex_ = -1;
    if (Style == 2) text_.clear();
  } else if (listIndex_ > index) {
    --listIndex_;
  }
  if (Window()) {
    ++programmatic_;
    SendMessage(Window(), CB_DELETESTRING, static_cast<WPARAM>(index), 0);
    --programmatic_;
  }
}

void ComboBox::Clear() {
  items_.clear();
  listIndex_ = -1;
  newIndex_ = -1;
  if (Style == 2) text_.clear();
  if (Window()) {
    ++programmatic_;
    SendMessage(Window(), CB_RESETCONTENT, 0, 0);
    if (Style != 2) SetWindowText(Window(), text_.c_str());
    --programmatic_;
  }
}

std::string ComboBox::List(int index) const {
  if (index < 0 || index >= ListCount()) return {};
  return items_[static_cast<std::size_t>(index)].text;
}

long ComboBox::ItemData(int index) const {
  if (index < 0 || index >= ListCount()) return 0;
  return items_[static_cast<std::size_t>(index)].data;
}

void ComboBox::SetItemData(int index, long data) {
  if (index >= 0 && index < ListCount()) items_[static_cast<std::size_t>(index)].data = data;
}

void ComboBox::SetListIndex(int index) {
  if (index < -1 || index >= ListCount()) return;
  listIndex_ = index;
  std::string before = text_;
  if (index >= 0) {
    text_ = items_[static_cast<std::size_t>(index)].text;
  } else if (Style == 2) {
    text_.clear();
  }
  if (Window()) {
    ++programmatic_;
    SendMessage(Window(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    if (Style != 2) SetWindowText(Window(), text_.c_str());
    --programmatic_;
  }
  if (Style != 2 && text_ != before && OnChange) OnChange();
  if (index >= 0 && OnClick) OnClick();
}

void ComboBox::SetText(const std::string& text) {
  if (Style == 2) {
    for (int i = 0; i < ListCount(); ++i) {
      if (EqualsNoCase(List(i), text)) {
        SetListIndex(i);
        return;
      }
    }
    return;
  }
  bool changed = text != text_;
  text_ = text;
  // A text that is an item makes that item the chosen one.
  listIndex_ = -1;
  for (int i = 0; i < ListCount(); ++i) {
    if (List(i) == text) {
      listIndex_ = i;
      break;
    }
  }
  if (Window()) {
    ++programmatic_;
    SendMessage(Window(), CB_SETCURSEL, static_cast<WPARAM>(listIndex_), 0);
    SetWindowText(Window(), text.c_str());
    --programmatic_;
  }
  if (changed && OnChange) OnChange();
}

int ComboBox::SelStart() const { return selStart_; }

void ComboBox::SetSelStart(int start) {
  selStart_ = std::clamp(start, 0, static_cast<int>(text_.size()));
  selLength_ = 0;
}

int ComboBox::SelLength() const { return selLength_; }

void ComboBox::SetSelLength(int length) {
  selLength_ = std::clamp(length, 0, static_cast<int>(text_.size()) - selStart_);
}

void ComboBox::DropDown() {
  if (OnDropDown) OnDropDown();
}

void ComboBox::ChooseFromWindow() {
  int index = static_cast<int>(SendMessage(Window(), CB_GETCURSEL, 0, 0));
  if (index < 0 || index >= ListCount()) return;
  std::string before = text_;
  listIndex_ = index;
  text_ = items_[static_cast<std::size_t>(index)].text;
  if (Style != 2 && text_ != before && OnChange) OnChange();
  if (OnClick) OnClick();
}

void ComboBox::HandleCommand(unsigned code) {
  if (programmatic_) return;
  if (code == CBN_SELCHANGE) {
    ChooseFromWindow();
  } else if (code == CBN_EDITCHANGE) {
    std::string now = GetWindowTextBytes(Window());
    if (now == text_) return;
    text_ = now;
    listIndex_ = -1;
    if (OnChange) OnChange();
  }
}

LRESULT ComboBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
  // The list is about to drop: the program may fill it first.
  if (message == WM_LBUTTONDOWN || (message == WM_KEYDOWN && wParam == VK_F4)) DropDown();
  return Control::HandleMessage(message, wParam, lParam, handled);
}

// DriveListBox -------------------------------------------------------------

std::vector<std::string> DriveListBox::Drives() const {
  std::vector<std::string> drives;
  for (char letter : GetLogicalDriveLetters()) {
    drives.push_back(std::string(1, LowerAnsiChar(letter)) + ":");
  }
  return drives;
}

HWND DriveListBox::MakeWindow(HWND formWindow, const RECT& rect) {
  return MakeBuiltIn(formWindow, rect, "COMBOBOX", "", WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL);
}

void DriveListBox::ApplyToWindow() {
  ++programmatic_;
  SendMessage(Window(), CB_RESETCONTENT, 0, 0);
  int chosen = -1, i = 0;
  for (const std::string& d : Drives()) {
    SendMessage(Window(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(d.c_str()));
    if (d == drive_) chosen = i;
    ++i;
  }
  SendMessage(Window(), CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
  --programmatic_;
}

int DriveListBox::SetDrive(const std::string& drive) {
  if (drive.empty()) return kErrDeviceUnavailable;
  std::string wanted = std::string(1, LowerAnsiChar(drive[0])) + ":";
  std::vector<std::string> drives = Drives();
  auto it = std::find(drives.begin(), drives.end(), wanted);
  if (it == drives.end()) return kErrDeviceUnavailable;
  bool changed = wanted != drive_;
  drive_ = wanted;
  if (Window()) {
    ++programmatic_;
    SendMessage(Window(), CB_SETCURSEL, static_cast<WPARAM>(it - drives.begin()), 0);
    --programmatic_;
  }
  if (changed && OnChange) OnChange();
  return 0;
}

void DriveListBox::HandleCommand(unsigned code) {
  if (programmatic_ || code != CBN_SELCHANGE) return;
  int index = static_cast<int>(SendMessage(Window(), CB_GETCURSEL, 0, 0));
  std::vector<std::string> drives = Drives();
  if (index < 0 || index >= static_cast<int>(drives.size()) || drives[static_cast<std::size_t>(index)] == drive_) return;
  drive_ = drives[static_cast<std::size_t>(index)];
  if (OnChange) OnChange();
}

}  // namespace korv

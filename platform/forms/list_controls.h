#pragma once
// The list box, the combo box and the drive list. Items are Windows-1252
// texts kept as given (never trimmed or folded: job lists bracket names
// with character 160); a sorted list orders them without regard to case.
// Characters typed into a list box find the item that starts with them as
// it is seen, the blanks at the start of its text left aside.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/forms/control.h"

namespace korv {

class ListBox : public Control {
 public:
  using Control::Control;
  // Sorted lists put each added item in its place.
  bool Sorted = false;
  // 0 one item at a time, 1 simple (a click toggles), 2 extended (Shift
  // and Ctrl extend the selection).
  int MultiSelect = 0;
  // Rows drawn in a fixed-pitch font, so columns of text line up.
  bool FixedPitchFont = false;

  // Adds at `index` (-1: the end, or its sorted place); the new item's
  // index is NewIndex().
  void AddItem(const std::string& text, int index = -1);
  // Adds each text as AddItem(text) would, one after the other, with one
  // repaint: a list of thousands of lines is filled at once.
  void AddItems(const std::vector<std::string>& texts);
  void RemoveItem(int index);
  void Clear();
  int ListCount() const { return static_cast<int>(items_.size()); }
  std::string List(int index) const;
  void SetList(int index, const std::string& text);
  int NewIndex() const { return newIndex_; }
  long ItemData(int index) const;
  void SetItemData(int index, long data);
  // The current item (-1: none). Setting it selects the item (and only it,
  // in a single-selection list) and raises OnClick.
  int ListIndex() const { return listIndex_; }
  void SetListIndex(int index);
  // The current item's text ("" when none).
  std::string Text() const;
  bool Selected(int index) const;
  // Selects or deselects an item; a multi-selection list raises OnClick.
  void SetSelected(int index, bool selected);
  // Puts the current item (the focus rectangle, where the arrow keys go on
  // from) on `index` without changing the selection or raising OnClick;
  // -1 leaves none. In a single-selection list the current item is the
  // selected one, so there it selects the item as well.
  void SetCaretIndex(int index);
  int SelCount() const;
  int TopIndex() const { return topIndex_; }
  void SetTopIndex(int index);
  FormEvent OnClick;
  FormEvent OnDblClick;

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled) override;

 protected:
  HWND MakeWindow(HWND formWindow, const RECT& rect) override;
  void ApplyToWindow() override;
  LRESULT OwnProcedure(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  struct Item {
    std::string text;
    long data = 0;
    bool selected = false;
  };
  void Paint();
  void Redraw();
  int RowHeight() const;
  int VisibleRows() const;
  void EnsureVisible(int index);
  void UpdateScrollBar();
  int ItemAt(int y) const;
  void UserPick(int index, int shift);
  void UserMove(int index, int shift);
  void TypeAhead(char typed);
  void Insert(const std::string& text, int index);
  std::vector<Item> items_;
  // The items stand in list order (as every sorted addition leaves them), so
  // a sorted place is found by halving the list.
  bool inOrder_ = true;
  int listIndex_ = -1;
  int anchor_ = -1;
  int newIndex_ = -1;
  int topIndex_ = 0;
  HWND scrollBar_ = nullptr;
  // What has been typed into the list so far, and when its last character
  // came: a pause starts a new search.
  std::string typed_;
  std::int64_t typedAtMs_ = 0;
};

class ComboBox : public Control {
 public:
  using Control::Control;
  // 0 drop-down combo (a text field and a list), 2 drop-down list (choose
  // only). Set before the form is loaded.
  int Style = 0;
  bool Sorted = false;

  void AddItem(const std::string& text, int index = -1);
  void RemoveItem(int index);
  void Clear();
  int ListCount() const { return static_cast<int>(items_.size()); }
  std::string List(int index) const;
  int NewIndex() const { return newIndex_; }
  long ItemData(int index) const;
  void SetItemData(int index, long data);
  // The chosen item (-1: none); setting it shows its text and raises
  // OnClick.
  int ListIndex() const { return listIndex_; }
  void SetListIndex(int index);
  // The text field (the chosen item's text in a drop-down list). Setting
  // it in a drop-down combo raises OnChange; in a drop-down list it chooses
  // the item of that text.
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);
  int SelStart() const;
  void SetSelStart(int start);
  int SelLength() const;
  void SetSelLength(int length);
  FormEvent OnClick;
  FormEvent OnChange;
  // Raised before the list drops down, so a handler can fill it.
  FormEvent OnDropDown;
  // What the user does when opening the list (the mouse on the arrow or
  // F4): OnDropDown, then the list.
  void DropDown();
  void HandleCommand(unsigned code) override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled) override;

 protected:
  HWND MakeWindow(HWND formWindow, const RECT& rect) override;
  void ApplyToWindow() override;

 private:
  struct Item {
    std::string text;
    long data = 0;
  };
  void ChooseFromWindow();
  std::vector<Item> items_;
  std::string text_;
  int listIndex_ = -1;
  int newIndex_ = -1;
  int programmatic_ = 0;
  int selStart_ = 0;
  int selLength_ = 0;
};

// The drive list: one line per configured drive, "c: [label]". Drive is the
// current line's text; setting it takes the line of that drive letter
// (anything after the letter is ignored) and raises OnChange; a letter that
// is no configured drive is refused with error 68.
class DriveListBox : public Control {
 public:
  using Control::Control;
  const std::string& Drive() const { return drive_; }
  // 0 on success, else the runtime error number.
  int SetDrive(const std::string& drive);
  // The drives offered, "c:" first.
  std::vector<std::string> Drives() const;
  FormEvent OnChange;
  void HandleCommand(unsigned code) override;

 protected:
  HWND MakeWindow(HWND formWindow, const RECT& rect) override;
  void ApplyToWindow() override;

 private:
  std::string drive_ = "c:";
  int programmatic_ = 0;
};

}  // namespace korv

#include "platform/forms/standard_controls.h"

#include "platform/forms/form.h"
#include "platform/forms/forms_state.h"
#include "platform/win/window.h"

namespace korv {

// Label ------------------------------------------------------------------

HWND Label::MakeWindow(HWND formWindow, const RECT& rect) {
  std::uint32_t align = Alignment == 1 ? SS_RIGHT : Alignment == 2 ? SS_CENTER : SS_LEFT;
  return MakeBuiltIn(formWindow, rect, "STATIC", caption_, align | SS_NOTIFY);
}

void Label::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (Window()) SetWindowText(Window(), caption.c_str());
}

LRESULT Label::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
  LRESULT r = Control::HandleMessage(message, wParam, lParam, handled);
  if (message == WM_LBUTTONUP && OnClick) OnClick();
  if (message == WM_LBUTTONDBLCLK && OnDblClick) OnDblClick();
  return r;
}

// TextBox ------------------------------------------------------------------

HWND TextBox::MakeWindow(HWND formWindow, const RECT& rect) {
  std::uint32_t style = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
  if (MultiLine) style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL;
  ++settingText_;
  HWND w = MakeBuiltIn(formWindow, rect, "EDIT", text_, style);
  --settingText_;
  return w;
}

void TextBox::ApplyToWindow() {
  ++settingText_;
  SetWindowText(Window(), text_.c_str());
  --settingText_;
  if (locked_) SendMessage(Window(), EM_SETREADONLY, 1, 0);
  SendMessage(Window(), EM_SETSEL, static_cast<WPARAM>(selStart_), selStart_ + selLength_);
}

void TextBox::SetText(const std::string& text) {
  bool changed = text != text_;
  text_ = text;
  if (Window()) {
    ++settingText_;
    SetWindowText(Window(), text.c_str());
    --settingText_;
    // The caret goes to the start, as after any assignment.
    SendMessage(Window(), EM_SETSEL, 0, 0);
  }
  selStart_ = 0;
  selLength_ = 0;
  if (changed && OnChange) OnChange();
}

void TextBox::TakeTextFromWindow() {
  if (!Window()) return;
  std::string now = GetWindowTextBytes(Window());
  if (now == text_) return;
  text_ = now;
  if (OnChange) OnChange();
}

void TextBox::HandleCommand(unsigned code) {
  if (code == EN_CHANGE && settingText_ == 0) TakeTextFromWindow();
}

bool TextBox::AcceptsChar(int ascii) {
  // MaxLength stops typing, not the program.
  if (maxLength_ == 0 || ascii < 32 || locked_) return true;
  return static_cast<int>(text_.size()) - SelLength() < maxLength_;
}

void TextBox::SetMaxLength(int length) { maxLength_ = length < 0 ? 0 : length; }

void TextBox::SetLocked(bool locked) {
  locked_ = locked;
  if (Window()) SendMessage(Window(), EM_SETREADONLY, locked ? 1 : 0, 0);
}

int TextBox::SelStart() const {
  if (!Window()) return selStart_;
  std::uint32_t start = 0, end = 0;
  SendMessage(Window(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(start);
}

int TextBox::SelLength() const {
  if (!Window()) return selLength_;
  std::uint32_t start = 0, end = 0;
  SendMessage(Window(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(end - start);
}

void TextBox::SetSelStart(int start) {
  if (start < 0) start = 0;
  if (start > static_cast<int>(text_.size())) start = static_cast<int>(text_.size());
  selStart_ = start;
  selLength_ = 0;
  if (Window()) SendMessage(Window(), EM_SETSEL, static_cast<WPARAM>(start), start);
}

void TextBox::SetSelLength(int length) {
  int start = SelStart();
  if (length < 0) length = 0;
  if (start + length > static_cast<int>(text_.size())) length = static_cast<int>(text_.size()) - start;
  selStart_ = start;
  selLength_ = length;
  if (Window()) SendMessage(Window(), EM_SETSEL, static_cast<WPARAM>(start), start + length);
}

std::string TextBox::SelText() const {
  int start = SelStart();
  int length = SelLength();
  if (start >= static_cast<int>(text_.size())) return {};
  return text_.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
}

// CommandButton ------------------------------------------------------------

HWND CommandButton::MakeWindow(HWND formWindow, const RECT& rect) {
  return MakeBuiltIn(formWindow, rect, "BUTTON", caption_, WS_TABSTOP | (default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON));
}

void CommandButton::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (Window()) SetWindowText(Window(), caption.c_str());
}

void CommandButton::SetDefault(bool isDefault) {
  // One default button per form.
  if (isDefault) {
    for (Control* c : Parent().Controls()) {
      if (c != this && c->IsCommandButton()) {
        auto* other = static_cast<CommandButton*>(c);
        if (other->default_) other->SetDefault(false);
      }
    }
  }
  default_ = isDefault;
  if (Window()) SendMessage(Window(), BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, 1);
}

void CommandButton::Press() {
  if (OnClick) OnClick();
}

void CommandButton::HandleCommand(unsigned code) {
  if (code == BN_CLICKED && OnClick) OnClick();
}

// CheckBox -----------------------------------------------------------------

HWND CheckBox::MakeWindow(HWND formWindow, const RECT& rect) {
  return MakeBuiltIn(formWindow, rect, "BUTTON", caption_, WS_TABSTOP | BS_3STATE);
}

void CheckBox::ApplyToWindow() { SendMessage(Window(), BM_SETCHECK, static_cast<WPARAM>(value_), 0); }

void CheckBox::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (Window()) SetWindowText(Window(), caption.c_str());
}

void CheckBox::SetValue(int value) {
  if (value < 0 || value > 2) value = 0;
  if (value == value_) return;
  value_ = value;
  if (Window()) SendMessage(Window(), BM_SETCHECK, static_cast<WPARAM>(value), 0);
  if (OnClick) OnClick();
}

void CheckBox::HandleCommand(unsigned code) {
  // A click toggles between checked and unchecked (grayed goes to
  // unchecked), and raises Click through SetValue.
  if (code == BN_CLICKED) SetValue(value_ == 1 ? 0 : 1);
}

// OptionButton -------------------------------------------------------------

HWND OptionButton::MakeWindow(HWND formWindow, const RECT& rect) {
  return MakeBuiltIn(formWindow, rect, "BUTTON", caption_, WS_TABSTOP | BS_RADIOBUTTON);
}

void OptionButton::ApplyToWindow() { ShowValue(); }

void OptionButton::ShowValue() {
  if (Window()) SendMessage(Window(), BM_SETCHECK, value_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

void OptionButton::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (Window()) SetWindowText(Window(), caption.c_str());
}

void OptionButton::SetValue(bool value) {
  if (!value) {
    value_ = false;
    ShowValue();
    return;
  }
  bool changed = !value_;
  for (Control* c : Parent().Controls()) {
    if (c != this && c->IsOptionButton() && c->Container() == Container()) {
      auto* other = static_cast<OptionButton*>(c);
      if (other->value_) {
        other->value_ = false;
        other->ShowValue();
      }
    }
  }
  value_ = true;
  ShowValue();
  if (changed && OnClick) OnClick();
}

void OptionButton::HandleCommand(unsigned code) {
  if (code == BN_CLICKED) SetValue(true);
}

// Frame --------------------------------------------------------------------

HWND Frame::MakeWindow(HWND formWindow, const RECT& rect) {
  return MakeBuiltIn(formWindow, rect, "BUTTON", caption_, BS_GROUPBOX);
}

void Frame::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (Window()) SetWindowText(Window(), caption.c_str());
}

}  // namespace korv

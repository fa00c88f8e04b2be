#pragma once
// The standard controls of the form programs: label, text box, command
// button, check box, option button, frame, list box, combo box and drive
// list. Setting a value from code raises the event a user's change would
// (Text raises Change, Value raises Click, ListIndex raises Click, Drive
// raises Change), because the programs rely on it.
#include <string>
#include <vector>

#include "platform/forms/control.h"

namespace korv {

class Label : public Control {
 public:
  using Control::Control;
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  // Alignment: 0 left, 1 right, 2 centre.
  int Alignment = 0;
  FormEvent OnClick;
  FormEvent OnDblClick;
  bool CanTakeFocus() const override { return false; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled) override;

 protected:
  HWND MakeWindow(HWND formWindow, const RECT& rect) override;

 private:
  std::string caption_;
};

class TextBox : public Control {
 public:
  using Control::Control;
  const std::string& Text() const { return text_; }
  // Raises OnChange when the text changes.
  void SetText(const std::string& text);
  // 0: no limit. Typing stops at the limit; code may set longer texts.
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int length);
  bool Locked() const { return locked_; }
  void SetLocked(bool locked);
  bool MultiLine = false;
  // The caret and the selection.
  int SelStart() const;
  void SetSelStart(int start);
  int SelLength() const;
  void SetSelLength(int length);
  std::string SelText() const;
  FormEvent OnChange;
  FormEvent OnClick;
  FormEvent OnDblClick;
  void HandleCommand(unsigned code) override;

 protected:
  HWND MakeWindow(HWND formWindow, const RECT& rect) override;
  void ApplyToWindow() override;
  bool AcceptsChar(int ascii) override;

 private:
  void TakeTextFromWindow();
  std::string text_;
  int maxLength_ = 0;
  bool locked_ = false;
  int selStart_ = 0;
  int selLength_ = 0;
  int settingText_ = 0;
};

class CommandButton : public Control {
 public:
  using Control::Control;
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  // Enter presses the default button, Esc the cancel button.
  bool Default() const { return default_; }
  void SetDefault(bool isDefault);
  bool Cancel = false;
  FormEvent OnClick;
  // Runs OnClick as a click would (Value = True).
  void Press();
  bool IsCommandButton() const override { return true; }
  void HandleCommand(unsigned code) override;

 protected:
  HWND MakeWindow(HWND formWindow, const RECT& rect) override;

 private:
  std::string caption_;
  bool default_ = false;
};

class CheckBox : public Control {
 public:
  using Control::Control;
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  // 0 unchecked, 1 checked, 2 grayed. Setting a different value raises
  // OnClick.
  int Value() const { return value_; }
  void SetValue(int value);
  FormEvent OnClick;
  void HandleCommand(unsigned code) override;

 protected:
  HWND MakeWindow(HWND formWindow, const RECT& rect) override;
  void ApplyToWindow() override;

 private:
  std::string caption_;
  int value_ = 0;
};

class OptionButton : public Control {
 public:
  using Control::Control;
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  // Setting True clears the other option buttons of the same container and
  // raises OnClick; setting False only clears this one.
  bool Value() const { return value_; }
  void SetValue(bool value);
  FormEvent OnClick;
  bool IsOptionButton() const override { return true; }
  void HandleCommand(unsigned code) override;

 protected:
  HWND MakeWindow(HWND formWindow, const RECT& rect) override;
  void ApplyToWindow() override;

 private:
  void ShowValue();
  std::string caption_;
  bool value_ = false;
};

// A frame groups controls: option buttons inside one frame form one group,
// and hiding or disabling the frame hides or disables what it holds.
class Frame : public Control {
 public:
  using Control::Control;
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  bool CanTakeFocus() const override { return false; }

 protected:
  HWND MakeWindow(HWND formWindow, const RECT& rect) override;

 private:
  std::string caption_;
};

}  // namespace korv

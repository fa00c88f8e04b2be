#pragma once
// Menu items of a form: a top item of the menu bar holds sub-items; a
// caption "-" is a separator; "&" marks the access key. A top item that is
// not Visible is left out of the bar and can serve as a pop-up menu.
#include <string>
#include <vector>

#include "platform/forms/form_types.h"

namespace korv {

class Form;

class MenuItem {
 public:
  // `parent` nullptr: a top item of the form's menu bar.
  MenuItem(Form& form, std::string name, std::string caption, MenuItem* parent = nullptr);
  MenuItem(const MenuItem&) = delete;
  MenuItem& operator=(const MenuItem&) = delete;

  const std::string& Name() const { return name_; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Checked() const { return checked_; }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool IsSeparator() const { return caption_ == "-"; }
  MenuItem* ParentItem() const { return parent_; }
  const std::vector<MenuItem*>& Items() const { return items_; }
  FormEvent OnClick;

  // Inside the runtime: the command the item sends.
  unsigned Command() const { return command_; }

 private:
  Form& form_;
  std::string name_;
  std::string caption_;
  MenuItem* parent_;
  std::vector<MenuItem*> items_;
  bool enabled_ = true;
  bool checked_ = false;
  bool visible_ = true;
  unsigned command_;
};

}  // namespace korv

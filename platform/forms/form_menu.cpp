/*
 * Builds a form's menu tree, where each new item takes the next process-wide command number, joins
 * its parent and registers with the form, and each setter stores its value before having the form
 * rebuild its menus.
 */
#include "platform/forms/form_menu.h"

#include "platform/forms/form.h"
#include "platform/forms/forms_state.h"

namespace korv {

MenuItem::MenuItem(Form& form, std::string name, std::string caption, MenuItem* parent)
    : form_(form), name_(std::move(name)), caption_(std::move(caption)), parent_(parent) {
  EnsureForms();
  command_ = ++FormsRt().nextMenuCommand;
  if (parent_) parent_->items_.push_back(this);
  form_.Register(*this);
}

void MenuItem::SetCaption(const std::string& caption) {
  caption_ = caption;
  form_.RebuildMenus();
}

void MenuItem::SetEnabled(bool enabled) {
  enabled_ = enabled;
  form_.RebuildMenus();
}

void MenuItem::SetVisible(bool visible) {
  visible_ = visible;
  form_.RebuildMenus();
}

}  // namespace korv

#include "common/settings/settings_ui.h"

#include <iostream>
#include <utility>

namespace korv {
namespace {

SettingsUi& Hooks() {
  static SettingsUi ui;
  return ui;
}

}  // namespace

void SetSettingsUi(SettingsUi ui) { Hooks() = std::move(ui); }

const SettingsUi& GetSettingsUi() { return Hooks(); }

void ShowSettingsWarning(HWND owner, std::string_view text) {
  if (Hooks().warning) {
    Hooks().warning(owner, text);
  } else {
    std::cerr << text << '\n';
  }
}

}  // namespace korv

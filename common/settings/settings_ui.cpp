/*
 * Holds the running program's window hooks as one shared object that warnings look up at each
 * call.
 */
#include "common/settings/settings_ui.h"

#include <iostream>
#include <utility>

#include "common/program/program_state.h"

namespace korv {
namespace {

SettingsUi& Hooks() { return ProgramMember<SettingsUi>(); }

}  // namespace

SettingsUi SetSettingsUi(SettingsUi ui) {
  // Moved out before the new hooks go in, so a caller can reinstall them later.
  SettingsUi previous = std::move(Hooks());
  Hooks() = std::move(ui);
  return previous;
}

const SettingsUi& GetSettingsUi() { return Hooks(); }

void ShowSettingsWarning(HWND owner, std::string_view text) {
  if (Hooks().warning) {
    Hooks().warning(owner, text);
  } else {
    std::cerr << text << '\n';
  }
}

}  // namespace korv

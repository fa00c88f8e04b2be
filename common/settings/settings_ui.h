#pragma once
// What the settings code needs from the windows of the running program: a
// warning box and a way to keep windows alive while it waits for a shared
// file. The program's frame installs the real ones at start-up; until then
// warnings go to the standard error stream.
#include <functional>
#include <string_view>

#include "common/program/program_state.h"
#include "platform/win/win_types.h"

namespace korv {

struct SettingsUi {
  // A warning box owned by `owner` (none: the main window), the program's
  // title as caption and an exclamation icon.
  std::function<void(HWND owner, std::string_view text)> warning;
  // Dispatches the waiting messages, dropping those addressed to `owner`.
  std::function<void(HWND owner)> pumpMessages;
};

// Installs the program's answers and returns the ones they replace.
SettingsUi SetSettingsUi(SettingsUi ui);
const SettingsUi& GetSettingsUi();

void ShowSettingsWarning(HWND owner, std::string_view text);

}  // namespace korv

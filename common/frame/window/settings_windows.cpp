#include "common/frame/window/settings_windows.h"

#include <string>

#include "common/frame/window/frame_state.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"

namespace korv {

SettingsUi WindowSettingsUi() {
  SettingsUi ui;
  ui.warning = [](HWND owner, std::string_view text) {
    const InteractionState& interaction = Interaction();
    MessageBox(owner != nullptr ? owner : interaction.mainWindow, std::string(text).c_str(),
               interaction.programTitle.c_str(), MB_OK | MB_ICONEXCLAMATION);
  };
  ui.pumpMessages = [](HWND owner) {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // What is meant for the waiting window waits with it.
      if (owner != nullptr && msg.hwnd == owner) continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  };
  return ui;
}

}  // namespace korv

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
      // Input meant for the waiting window is dropped: it takes none while
      // it waits. Its paint is drawn: a paint left undrawn is handed out
      // again at once, so the pump would never end and the wait never try
      // the file again.
      if (owner != nullptr && msg.hwnd == owner && msg.message != WM_PAINT) continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  };
  return ui;
}

}  // namespace korv

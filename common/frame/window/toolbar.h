#pragma once
// The row of picture buttons along the top of the drawing area, one per
// frequent command, and the yellow tip that names a button's command once
// the mouse has rested on it for a second. The design program shows the
// file buttons and its design set, the nesting program the file buttons
// and its nesting set.
#include <cstdint>
#include <map>
#include <string>

#include "common/model/design_database.h"
#include "platform/win/win_types.h"

namespace korv {

inline constexpr const char* kToolbarClassName = "KVX_Toolbar";
inline constexpr const char* kTooltipClassName = "KVX_Tooltips";
inline constexpr unsigned kTipDelayMs = 1000;
inline constexpr unsigned kTipTimerId = 1;
inline constexpr unsigned kTipStopTimer = 1;
inline constexpr unsigned kTipForgetPending = 2;

enum class ButtonSet { kFile, kDesign, kNesting };

struct ToolbarButtonSpec {
  ButtonSet set;
  int command;
  const char* bitmap;
  int states;
  const char* tip;
};
// Every button in layout order.
const ToolbarButtonSpec* ToolbarButtons(std::size_t* count);
const ToolbarButtonSpec* FindToolbarButton(int command);
// The tip of a command ("" for a command without one).
std::string TooltipText(int command, bool incompleteProfileActive);

struct ToolbarState {
  HWND toolbar = nullptr;
  HWND tips = nullptr;
  std::map<int, HWND> buttons;  // by command
  int width = 0;
  int height = 0;
  int caption = 0;
  bool nestOpenAtLayout = false;
  std::map<int, bool> available;  // three-state buttons, by command
  // Tips.
  char tipText[255] = {};
  bool tipShown = false;
  bool hiddenOnce = false;       // a tip has been hidden in this run
  std::uint32_t lastHidden = 0;  // ms
  int pending = 0;
  std::uint32_t delayStart = 0;  // ms
  bool timerRunning = false;
};
ToolbarState& Toolbar();

// The toolbar-shown and tips flags of the user settings.
bool& ToolbarShown();
bool& TooltipsOn();

int RegisterToolbarClass(HINSTANCE instance);
void UnregisterToolbarClass(HINSTANCE instance);
int RegisterTooltipClass(HINSTANCE instance);
void UnregisterTooltipClass(HINSTANCE instance);
int CreateToolbarButtons(HWND mainWindow);
void LayoutToolbar(int width, int height, int caption);
void UpdateToolbarButtons(DesignDatabase& document);
void SyncCommandButtons();
void PressCommandButton(int command);
void ReleaseCommandButton(int command);
void RelayTooltip(int command);
void HideTooltip();
void TrackTooltip(const MSG& msg);
// Options/Toolbar (16260) and Options/Tooltips (16270).
void ToggleToolbar(HWND mainWindow);
void ToggleTooltips(HWND mainWindow);
int ButtonState(int command);

}  // namespace korv

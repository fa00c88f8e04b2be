#pragma once
// The one-line status window along the bottom of the main window: the
// menu and command that run, the prompt of the command's step, and an error
// text on yellow. Commands talk to it by string identifier: string N
// describes command N, N + 5, N + 10 ... are the prompts of its steps, and
// errors are strings of their own.
#include <string>

#include "common/frame/window/feedback.h"
#include "common/model/services.h"
#include "common/resource_ids/command_ids.h"
#include "platform/win/win_types.h"

namespace korv {

inline constexpr const char* kStatusClassName = "Harbisol_Status";
inline constexpr unsigned kStatusOperationError = 10;
inline constexpr unsigned kStatusOperationPrompt = 20;
// Prompt identifier of a literal text.
inline constexpr unsigned kLiteralPromptId = 65535;
inline constexpr const char* kIdleStatusText = "Select element(s) or operation";
inline constexpr const char* kIdleMenuText = "Select";
inline constexpr const char* kOpenFileStatusText = "Open file ";
struct StatusMessage {
  char errorText[256] = {};
  char promptText[256] = {};
  unsigned short errorId = 0;
  unsigned short promptId = 0;
  int invalidations = 0;  // repaint requests made, for the protocol's tests
};
StatusMessage& StatusState();

// What the three panels and the error line show for the current state.
struct StatusPanels {
  std::string menu;
  std::string command;
  std::string prompt;
  std::string error;
};
StatusPanels ComputeStatusPanels();

// Where the panels lie on a status window `width` pixels wide, measured with
// the font selected into `dc`: the panels' edges, the rectangle each text is
// drawn in (left and right; the painter sets top and bottom) and where an
// error text starts.
struct StatusLayout {
  int edges[4] = {};
  RECT textRects[3] = {};
  int errorX = 0;
};
StatusLayout LayoutStatusPanels(HDC dc, int width, const StatusPanels& panels);

int RegisterStatusClass(HINSTANCE instance);
void UnregisterStatusClass(HINSTANCE instance);
HWND CreateStatusBar(HWND parent);
HWND StatusWindow();

// The three buttons right of the status window (line type, circle type and
// the ortho mode), made on the main window; 1 when all exist.
int CreateStatusLineButtons(HWND mainWindow);
// Places the status window and its buttons along the bottom of a client
// area of the given size: height of one caption, the buttons in three
// squares at the right.
void LayoutStatusLine(int clientWidth, int clientHeight);
HWND StatusLineButton(int command);

void ShowPrompt(unsigned id);
void ShowStatusText(const char* text);
void ShowError(unsigned short id);
int WarningBox(const char* text);
int WarningBoxById(unsigned id);
void RepaintStatusBar();
// Removes the first marker ("&") and ends the text at its first tab.
void StripMenuAccelerator(std::string& text, char marker);

// The model's status sink over this window.
class StatusWindowSink : public StatusSink {
 public:
  void ShowPrompt(int id) override;
  void ShowError(int id) override;
  void SetWaitCursor(bool on) override;
  void ShowStatusText(const std::string& text) override;

 private:
  HCURSOR previous_ = nullptr;
};

}  // namespace korv

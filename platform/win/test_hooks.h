#pragma once
// Test support: scripted answers for message boxes and pop-up menus (an
// unexpected one is a failure the test can read), dialog drivers, input
// sent to windows as the mouse and keyboard would, and window grabs. The
// clock timers run on is the process's clock: a test steps it with a
// TestClock (platform/clock/clock.h).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/print.h"
#include "platform/win/win_types.h"

namespace korv {

struct ShownMessageBox {
  HWND owner = nullptr;
  std::string text;     // Windows-1252
  std::string caption;  // as shown: "Error" when none was given
  UINT type = 0;
  int answer = 0;
};

// From BeginUiScript on, message boxes and pop-up menus never show: each
// takes the next scripted answer. One that has none is recorded as a
// failure and answers as closed (Cancel, or the only button; no command).
void BeginUiScript();
void EndUiScript();
bool UiScriptActive();
void ScriptMessageBoxAnswer(int answer);
// The same, with `whileShown` run while the box is up, before the user
// answers: what another program does meanwhile.
void ScriptMessageBoxAnswer(int answer, std::function<void()> whileShown);
void ScriptPopupMenuChoice(UINT command);  // 0: dismissed
// Answers the next print dialog: confirmed or cancelled, the flags the
// user leaves (PD_SELECTION for "Selection"), and the PDF file the job
// writes instead of a printer; without a file the user leaves the printer
// the dialog opened on (the record's device names; none when it names
// none). The page stays as the dialog opened it, or the user sets it up as
// `page` says: paper, orientation and margins.
void ScriptPrintDialog(bool confirm, std::uint32_t resultFlags, const std::string& pdfPath);
void ScriptPrintDialog(bool confirm, std::uint32_t resultFlags, const std::string& pdfPath, const DEVMODE& page);
// The page a user sets up in the print dialog: a paper of the system's
// numbering, its orientation and the margins.
DEVMODE SetUpPage(short paper, short orientation, const PageMargins& margins);
// Answers the next open or save-as dialog with a Windows-style path (or
// as cancelled), the user choosing the file type `filterIndex` (1-based;
// 0 keeps the one offered). A chosen file that the file type in use would
// not list is a failure.
void ScriptFileDialog(bool confirm, const std::string& winPath, UINT filterIndex = 0);

// An open or save-as dialog as it was offered.
struct ShownFileDialog {
  bool save = false;
  HWND owner = nullptr;
  std::string title;
  std::string filter;  // description and pattern pairs, each ended by '|'
  UINT filterIndex = 0;
  std::string initialDir;
  std::string fileName;  // the name proposed
  std::string defaultExtension;
  UINT flags = 0;
};
std::vector<ShownFileDialog> ShownFileDialogs();
// Runs `driver` when the next dialog of that template has been initialised
// (modal ones inside their own loop).
void ScriptDialog(const std::string& templateName, std::function<void(HWND dialog)> driver);
std::vector<ShownMessageBox> ShownMessageBoxes();
std::vector<std::string> UiScriptFailures();
// Scripted answers and drivers left over (not consumed).
int UnusedScriptEntries();

// Dialog driving: a button of the dialog pressed as the user would (a
// click; a command with that identifier when the dialog has no such
// control), an item's text set as if typed over.
void PressDialogButton(HWND dialog, int id);
void SetDialogItemText(HWND dialog, int id, const std::string& text);

// Input as the devices send it: queued messages, key state updated as they
// are taken from the queue.
void SendMouseInput(HWND window, UINT message, int x, int y, unsigned keys);
// Posts key-down/up of `virtualKey` to the focus window, with Shift, Ctrl
// and Alt held around it as `modifiers` (MK_SHIFT, MK_CONTROL, and
// kAltModifier) say.
inline constexpr unsigned kAltModifier = 0x100;
void SendKeyInput(unsigned virtualKey, unsigned modifiers = 0);
// Types each character (Windows-1252) as WM_CHAR to the focus window.
void SendCharInput(const std::string& text);
// Takes, translates and dispatches every queued message, painting included.
void PumpMessages();
unsigned BeepCount();
// How many toolkit fonts the device contexts have made so far.
unsigned FontsMadeCount();
// How many texts have been kept as stamps to draw them again.
unsigned TextStampsMadeCount();
// How many lines, ellipses and arcs have been kept as stamps.
unsigned ShapeStampsMadeCount();

// Where a list box draws its line `index`: each tab-separated field (the
// whole line when it has none) with the rectangle its text takes, and the
// part of the list box that shows lines, inside its border and scroll bars;
// both in the list box's own pixels, as GrabWindowToPng shows it. No fields
// for a line the list does not have.
struct ListLineField {
  std::string text;  // Windows-1252
  RECT rect{};
};
std::vector<ListLineField> ListLineFields(HWND list, int index);
RECT ListLinesArea(HWND list);

// The window's client area as the user sees it, children included.
bool GrabWindowToPng(HWND window, const std::string& path);
// The window's own backing image as 0xAARRGGBB pixels.
std::vector<std::uint32_t> BackingPixels(HWND window, int* width, int* height);
// The decoded pixels of a PNG file as 0xAARRGGBB, row by row; false when the
// file cannot be read as a picture. Pictures are compared by these, never by
// the bytes of the file, which differ between encoders.
bool ReadPngPixels(const std::string& path, std::vector<std::uint32_t>* pixels, int* width, int* height);

}  // namespace korv

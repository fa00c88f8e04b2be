#pragma once
// Inside the forms runtime: the process-wide state behind app.h (the forms
// that exist, the application, the screen pointer, the clock bookkeeping of
// the timers, the scripted forms of tests) and the helpers the runtime's
// sources share. Only the runtime's own sources include this header.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/app.h"
#include "platform/forms/printer.h"
#include "platform/win/win_types.h"

namespace korv {

class Control;
class FormsLoop;
class TrayIcon;

struct FormsState {
  std::vector<Form*> forms;   // every form object, in order of construction
  std::vector<Form*> loaded;  // loading order
  AppInfo app;
  std::string command;
  bool initialised = false;
  bool ended = false;
  // The program was started to show its first window maximized and active
  // (kStartWindowVariable); cleared once that window is shown.
  bool startMaximized = false;
  int screenPointer = kPointerDefault;
  unsigned nextMenuCommand = 0x6000;
  std::uintptr_t nextTimerId = 0x5000;
  std::unique_ptr<FormsLoop> loop;
  std::vector<TrayIcon*> trayIcons;
  PrinterObject printer;
  // Armed timers of forms and of the event loop: when each falls due next
  // (clock milliseconds), so a test can step the clock from one to the next.
  std::map<std::uint64_t, std::pair<std::int64_t, int>> timerDue;  // key -> (due, interval)
  std::int64_t clockHigh = 0;
  std::uint32_t lastTick = 0;
  // Test scripting of modal forms: drivers by form name.
  std::map<std::string, std::deque<std::function<void(Form&)>>> formDrivers;
  std::vector<std::string> failures;
};

FormsState& FormsRt();
void EnsureForms();

// The forms loop's clock: the windowing layer's tick count, unwrapped.
std::int64_t FormsNowMs();
void NoteTimerArmed(std::uint64_t key, int intervalMs);
void NoteTimerDisarmed(std::uint64_t key);

// Keyboard navigation of forms, then translation and dispatch.
void DispatchFormsMessage(MSG& msg);
// The form a window belongs to (its own window, a control's or an MDI
// child's).
Form* FormOfWindow(HWND window);
// The shift state (kShiftKey, kCtrlKey, kAltKey) of the keyboard now.
int CurrentShift();
// The toolkit's cursor for a pointer value (nullptr: leave it).
void* CursorForPointer(int pointer, void* customIcon);
// Registers the runtime's window classes once.
void RegisterFormsClasses();
inline constexpr const char* kFormClass = "KorvForm";
inline constexpr const char* kControlClass = "KorvFormsControl";
// Keeps the instance record (previous instance, window search) up to date.
void PublishInstanceTitles();
// Runs `show` (a box or dialog with a loop of the toolkit's own) while the
// timers, serial and socket events of the program go on.
int RunWhileModal(const std::function<int()>& show);
// Gives up the record the previous-instance test and the window search of
// other programs read.
void ReleaseInstanceRecord();
// Runs the driver a test scripted for a form shown modally; true when one
// ran.
bool RunFormDriver(Form& form);

}  // namespace korv

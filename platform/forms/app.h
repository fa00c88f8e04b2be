#pragma once
// The program-wide services of the forms runtime: the application (title,
// command line, previous instance), the screen (size, the mouse pointer
// over every form), message boxes, beeps, letting pending events run,
// ending the program, and the main loop.
#include <string>
#include <vector>

#include "platform/forms/form_types.h"

namespace korv {

class Form;
class EventLoop;

// Starts the runtime: the toolkit, the program's name (for the previous-
// instance test and the window search) and its command line, the text
// after the program's name.
void InitForms(int argc, char** argv, const std::string& exeName);

struct AppInfo {
  // The application title: the caption of the program's hidden top-level
  // window, and the default caption of message boxes.
  std::string Title;
  std::string ExeName;
  // The folder the program was started from (host path).
  std::string Path;
};
AppInfo& App();
void SetAppTitle(const std::string& title);
// The command line after the program's name (arguments joined by blanks).
const std::string& Command();
// Whether another instance of this program runs for this user.
bool PrevInstance();

// Screen size in twips.
double ScreenWidth();
double ScreenHeight();
// The pointer over every form of the program (kPointerHourglass while
// busy); kPointerDefault lets each form's own pointer show.
int ScreenMousePointer();
void SetScreenMousePointer(int pointer);

// The box of an event whose handler ran out of memory.
inline constexpr char kNotEnoughMemoryText[] = "Not enough memory";

// A message box owned by the active form; no caption gives the
// application title. Returns the button pressed (MsgBoxAnswer).
int MsgBox(const std::string& text, unsigned style = kMsgOkOnly, const std::string& caption = std::string());
void Beep();

// Lets every pending event run (input, paints, timers, serial and socket
// events), without waiting.
void DoEvents();
// Repaints every window that waits for it, without waiting. Input that
// arrived meanwhile stays queued, in order, for the loop to hand out later:
// a list being filled shows its progress while keys typed ahead wait for
// the new items instead of acting on the old ones.
void PaintPending();
// Ends the program: every form is closed without its unload events, the
// tray icons go, and the main loop returns. Code after End in the calling
// procedure still runs to its end, so a handler returns right after it.
void End();
bool Ended();
// Runs the program's message loop until End or until no form is loaded;
// returns the exit code.
int RunForms();

// The forms that are loaded, in loading order.
std::vector<Form*> LoadedForms();
// The active form (nullptr when none).
Form* ActiveForm();

// The event loop serial lines, sockets and protocol timers run on in a form
// program: it shares the forms' message loop and clock.
EventLoop& FormsEventLoop();

}  // namespace korv

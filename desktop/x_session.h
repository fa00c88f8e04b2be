#pragma once
// A private X desktop for the desktop tests: an Xvfb server on a display
// number of its own and the openbox window manager on it, both ended with
// the session. Tests see the programs as a person does: framed by the
// window manager, stacked by it, and driven through the server's own input
// (XTest), never through the programs' window procedures.
#include <X11/Xlib.h>
#include <sys/types.h>

#include <string>

namespace korv::desktop {

class XSession {
 public:
  XSession();
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  // False when the server or the window manager could not be started; the
  // reason is in Failure().
  bool Ready() const { return display_ != nullptr && failure_.empty(); }
  const std::string& Failure() const { return failure_; }
  Display* display() const { return display_; }
  // ":N", for the DISPLAY of the programs started on this desktop.
  const std::string& Name() const { return name_; }
  int ScreenWidth() const;
  int ScreenHeight() const;

 private:
  bool StartServer();
  bool StartWindowManager();
  bool WindowManagerRunning();

  pid_t server_ = -1;
  pid_t windowManager_ = -1;
  Display* display_ = nullptr;
  std::string name_;
  std::string failure_;
};

}  // namespace korv::desktop

#pragma once
// The one interface every program's message boxes go through where code
// below the windows shows or asks something: the CAD programs' element
// model and dialogs, their post-processors and device output, the form
// programs' shared procedures, the job queue store, the DNC server core and
// the tape directory library. The programs supply real boxes, tests the
// scripted sink of platform/testing/scripted_message_sink.h.
#include <string>

#include "platform/win/win_types.h"

namespace korv {

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // Shows `text` in a box captioned `caption` with the buttons and icon of
  // `style` (the message box values); returns the button pressed.
  virtual int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) = 0;
  // A warning: a box with the program's title, an exclamation icon and OK.
  // By default a box without a caption, which the form programs' sink
  // captions with the program's title.
  virtual void ShowWarning(const std::string& text) { ShowMessageBox(text, "", MB_OK | MB_ICONEXCLAMATION); }
  // A short sound; a sink without one makes none.
  virtual void Beep() {}
};

}  // namespace korv

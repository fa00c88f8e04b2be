/*
 * Passes message boxes and beeps on to the forms runtime.
 */
#include "formshared/forms_message_sink.h"

#include "platform/forms/app.h"

namespace korv {

int FormRuntimeMessageSink::ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) {
  return MsgBox(text, style, caption.empty() ? caption_ : caption);
}

// The qualifier is needed: a plain Beep() would call this method again without end.
void FormRuntimeMessageSink::Beep() { korv::Beep(); }

}  // namespace korv

#include "formshared/forms_message_sink.h"

#include "platform/forms/app.h"

namespace korv {

int FormsMessageSink::ShowMessage(const std::string& text, const std::string& caption, unsigned style) {
  return MsgBox(text, style, caption.empty() ? caption_ : caption);
}

void FormsMessageSink::Beep() { korv::Beep(); }

}  // namespace korv

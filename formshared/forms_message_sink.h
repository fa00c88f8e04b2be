#pragma once
// The message sink of a form program: real message boxes of the forms
// runtime and its beep. A box without a caption of its own gets `caption`
// (the program's window title).
#include <string>

#include "formshared/message_sink.h"

namespace korv {

class FormRuntimeMessageSink : public MessageSink {
 public:
  explicit FormRuntimeMessageSink(std::string caption = std::string()) : caption_(std::move(caption)) {}
  void SetCaption(const std::string& caption) { caption_ = caption; }
  int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) override;
  void Beep() override;

 private:
  std::string caption_;
};

}  // namespace korv

#include "jobqueue/store/avl_library.h"

#include "platform/module/module.h"
#include "formshared/message_sink.h"

namespace korv {
namespace {

int ForwardToSink(void* context, const char* text, const char* caption, int style) {
  auto* sink = static_cast<MessageSink*>(context);
  return sink->ShowMessageBox(text ? text : "", caption ? caption : "", static_cast<unsigned>(style));
}

}  // namespace

AvlLibrary::~AvlLibrary() {
  if (!module_) return;
  if (setHandler_) setHandler_(nullptr, nullptr);
  FreeLibrary(module_);
}

GetAvlTapeNamesFn AvlLibrary::Bind(MessageSink* messages) {
  if (!module_) {
    module_ = LoadLibrary(name_);
    if (!module_) return nullptr;
    getNames_ = reinterpret_cast<GetAvlTapeNamesFn>(GetProcAddress(module_, "GetAvlTapeNames"));
    setHandler_ = reinterpret_cast<void (*)(AvlMessageHandler, void*)>(GetProcAddress(module_, "SetAvlMessageHandler"));
  }
  if (setHandler_) setHandler_(messages ? &ForwardToSink : nullptr, messages);
  return getNames_;
}

}  // namespace korv

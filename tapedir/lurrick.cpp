// The exports of liblurrick.so.
#include "tapedir/avl_key_file.h"
#include "tapedir/avl_messages.h"
#include "tapedir/avl_tape_names.h"

namespace {

// Forwards the library's boxes to the handler the host program installed.
class HandlerSink : public korv::MessageSink {
 public:
  int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) override {
    // Until a handler is installed, or after a null one is set, boxes go to ShowAvlMessage
    // instead; either way the returned number is passed back to the library.
    if (!handler) return korv::ShowAvlMessage(nullptr, text, caption, style);
    return handler(context, text.c_str(), caption.c_str(), static_cast<int>(style));
  }
  AvlMessageHandler handler = nullptr;
  void* context = nullptr;
};

HandlerSink& Sink() {
  // Built on first use and kept until the process ends, so the pointer given to the engine stays
  // valid between calls and both exports see the same handler.
  static HandlerSink sink;
  return sink;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void SetAvlMessageHandler(AvlMessageHandler handler,
                                                                           void* context) {
  Sink().handler = handler;
  Sink().context = context;
}

extern "C" __attribute__((visibility("default"))) int32_t GetAvlTapeNames(int32_t* error, int32_t maxNames,
                                                                         const char* drive, const char* directory,
                                                                         char* names, int32_t* numbers) {
  korv::AvlKeyEngine& engine = korv::ProcessAvlKeyEngine();
  // The engine belongs to the whole process and may hold another sink, so this one is set before
  // the listing runs.
  engine.SetMessageSink(&Sink());
  return korv::GetAvlTapeNamesWith(engine, &Sink(), error, maxNames, drive, directory, names, numbers);
}

#pragma once
// The tape directory library as the job queue programs use it: loaded by
// name from the install folder when a tape list first needs it, with its
// message boxes shown through the program's message sink.
#include <string>

#include "tapedir/avl_tape_names.h"

namespace korv {

class MessageSink;
struct LoadedModule;

inline constexpr const char* kTapeDirectoryLibrary = "LURRICK.DLL";

class AvlLibrary {
 public:
  explicit AvlLibrary(std::string configuredName = kTapeDirectoryLibrary) : name_(std::move(configuredName)) {}
  ~AvlLibrary();
  AvlLibrary(const AvlLibrary&) = delete;
  AvlLibrary& operator=(const AvlLibrary&) = delete;

  // GetAvlTapeNames, loading the library on the first call; null when the
  // library or the export is missing (the callers' error path). The
  // library's boxes go to `messages` (none: not shown).
  GetAvlTapeNamesFn Bind(MessageSink* messages);

 private:
  std::string name_;
  LoadedModule* module_ = nullptr;
  GetAvlTapeNamesFn getNames_ = nullptr;
  void (*setHandler_)(AvlMessageHandler, void*) = nullptr;
};

}  // namespace korv

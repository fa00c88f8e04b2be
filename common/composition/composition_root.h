// The one place where a CAD program puts its services in place: the message
// and status sinks and the program hooks of its documents, the instance
// refresh's hooks, the frame, snap and cutting-sequence services, the
// settings code's windows and the model's listeners. Every one is installed
// through a guard that puts back what was there, in the reverse order, when
// the root goes; nothing is left pointing at a service that is gone.
//
// A service left null (empty) is not installed: what is there stays. So a
// program installs what it has at start-up, and what needs its main window
// (the frame's and the snaps' services) through a second root once the
// window exists; that root goes first.
//
// CompositionRoot covers the shared logic; CadCompositionRoot
// (cad_program.h) adds the services of the windows around it.
#pragma once

#include <optional>

#include "common/model/services.h"
#include "common/program/scoped_install.h"
#include "common/settings/settings_ui.h"

namespace korv {

class FrameServices;
class SequenceServices;
class SnapServices;

// What a program supplies; null (empty) leaves what is installed (in a
// fresh program state: the stand-in of each service).
struct ProgramServices {
  MessageSink* messages = nullptr;
  StatusSink* status = nullptr;
  // The program's hooks, for its documents and for the instance refresh
  // (null: the design program's answers).
  ProgramHooks* hooks = nullptr;
  FrameServices* frame = nullptr;        // null: the headless frame
  SnapServices* snap = nullptr;          // null: snaps ask nothing of a window
  SequenceServices* sequence = nullptr;  // null: none (Sequence() throws)
  SettingsUi settingsUi;                 // empty: warnings to the error stream
};

class CompositionRoot {
 public:
  // Installs the services into the current program state; documents made
  // without a context of their own reach them through the program's context.
  explicit CompositionRoot(const ProgramServices& services);
  CompositionRoot(const CompositionRoot&) = delete;
  CompositionRoot& operator=(const CompositionRoot&) = delete;

 private:
  // Declared in the order installed; destroyed, and so put back, in the
  // reverse order.
  std::optional<ScopedValue<MessageSink*>> messages_;
  std::optional<ScopedValue<StatusSink*>> status_;
  std::optional<ScopedValue<ProgramHooks*>> hooks_;
  std::optional<ScopedInstall<ProgramHooks*>> refreshHooks_;
  std::optional<ScopedInstall<FrameServices*>> frame_;
  std::optional<ScopedInstall<SnapServices*>> snap_;
  std::optional<ScopedInstall<SequenceServices*>> sequence_;
  std::optional<ScopedInstall<SettingsUi>> settingsUi_;
  ScopedInstall<DefinitionFreedListener> definitionFreed_;
};

}  // namespace korv

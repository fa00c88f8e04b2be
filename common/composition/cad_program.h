// A running CAD program (the design program, the nesting program): its
// program state, made current for the run, and its composition root, which
// installs the shared logic's services and those of the windows around it
// (the shell's answers to the frame, the file manager's, the drawing's
// listener). A program's start-up builds one CadProgram before it makes a
// window, and keeps it until the message loop has ended; the services that
// need the main window are installed once it exists:
//
//   CadServices services;
//   services.messages = &messages;    // the program's own sinks and hooks
//   services.frameHooks = &shellAnswers;
//   ...
//   CadProgram program(services);
//   HWND main = CreateMainWindow(...);
//   WindowFrameServices frame(main);
//   CadServices window;
//   window.frame = &frame;
//   window.snap = &snaps;
//   program.InstallWindowServices(window);
//   return RunMessageLoop();
//
// Tests build one per test the same way.
#pragma once

#include <optional>

#include "common/composition/composition_root.h"
#include "common/program/program_state.h"

namespace korv {

class FileManagerServices;
class FrameHooks;

struct CadServices : ProgramServices {
  FrameHooks* frameHooks = nullptr;            // in a fresh state, null: the frame's defaults
  FileManagerServices* fileManager = nullptr;  // in a fresh state, null: the file manager's defaults
};

// The composition root of a CAD program: the shared logic's services, then
// the windows'; put back in the reverse order.
class CadCompositionRoot {
 public:
  explicit CadCompositionRoot(const CadServices& services);
  CadCompositionRoot(const CadCompositionRoot&) = delete;
  CadCompositionRoot& operator=(const CadCompositionRoot&) = delete;

 private:
  CompositionRoot logic_;
  std::optional<ScopedInstall<FrameHooks*>> frameHooks_;
  std::optional<ScopedInstall<FileManagerServices*>> fileManager_;
  ScopedInstall<DesignDestroyedListener> designDestroyed_;
};

// The services every CAD program must supply: the start-up's hooks, shell
// answers, file manager, cutting sequence and settings windows, and the
// window's frame and snaps. A
// missing one throws std::logic_error naming it, so forgotten wiring stops
// the program's start-up (and its tests) instead of leaving a behaviour
// silently out. Each returns its argument.
const CadServices& RequireStartUpServices(const CadServices& services);
const CadServices& RequireWindowServices(const CadServices& services);

class CadProgram {
 public:
  // Throws std::logic_error when a start-up service is missing.
  explicit CadProgram(const CadServices& services);
  CadProgram(const CadProgram&) = delete;
  CadProgram& operator=(const CadProgram&) = delete;

  ProgramState& state() { return state_; }

  // Installs the services that need the main window (the frame and the
  // snaps are required; other null ones: left as they are); they are put
  // back before the start-up's own, and a second call puts back those of
  // the first.
  void InstallWindowServices(const CadServices& services);

 private:
  // Declared in the order built; the roots go first, while their state is
  // still current.
  ProgramState state_;
  ProgramStateScope current_;
  CadCompositionRoot root_;
  std::optional<CadCompositionRoot> windowRoot_;
};

}  // namespace korv

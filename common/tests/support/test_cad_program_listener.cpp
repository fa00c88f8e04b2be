#include <iostream>
#include <string_view>

#include "common/composition/cad_program.h"
#include "common/filemgr/component_dialog.h"
#include "common/frame/window/frame_state.h"
#include "common/sequence/cutting_sequence_ends.h"
#include "common/tests/support/program_listener.h"

namespace korv::testing {
namespace {

// The stand-in services of a CAD program, with its listeners: the bare
// model's hooks, a frame without a shell, a file manager without windows,
// the real cutting sequence and settings warnings to the error stream. Each test installs what its behaviour needs over them.
struct StandInServices {
  BareModelHooks hooks;
  StandInFrameHooks frameHooks;
  HeadlessFileManagerServices fileManager;
  CuttingSequenceServices sequence;

  CadServices StartUp() {
    CadServices services;
    services.hooks = &hooks;
    services.frameHooks = &frameHooks;
    services.fileManager = &fileManager;
    services.sequence = &sequence;
    // Warnings to the error stream, nothing to pump.
    services.settingsUi.warning = [](HWND, std::string_view text) { std::cerr << text << '\n'; };
    services.settingsUi.pumpMessages = [](HWND) {};
    return services;
  }
};

class TestCadProgram : private StandInServices, public CadProgram {
 public:
  TestCadProgram() : CadProgram(StartUp()) {}
};

const bool listening = ListenForTests<TestCadProgram>();

}  // namespace
}  // namespace korv::testing

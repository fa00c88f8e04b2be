#pragma once
// The nesting program started through its own start-up on a fresh copy of
// the demo installation (common/tests/support/cad_program_test.h), with
// stand-ins for the work of other parts when a test gives them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/frame/window/frame_state.h"
#include "common/settings/settings.h"
#include "common/tests/support/cad_program_test.h"
#include "nest/shell/nest_services.h"
#include "nest/shell/nest_shell.h"
#include "nest/shell/startup.h"
#include "platform/testing/test_files.h"
#include "platform/win/dialog.h"
#include "platform/win/resources.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace korv::testing {

class NestProgramTest : public CadProgramTest<NestShell> {
 protected:
  void BeforeStart() override { shell_.extraServices = services_; }
  // Answers the New Nest dialogs: the name, then a 3000 x 1500 plate.
  static void ScriptNewNest(const char* name = "plate1.nst") {
    ScriptDialog("SAVEAS", [name](HWND dialog) {
      SetDialogItemText(dialog, 140, name);
      PressDialogButton(dialog, IDOK);
    });
    ScriptDialog("NEWNEST", [](HWND dialog) {
      SetDialogItemText(dialog, 157, "3000");
      SetDialogItemText(dialog, 158, "1500");
      PressDialogButton(dialog, IDOK);
    });
  }

  // Stand-ins for the work of other parts, installed at start-up.
  std::function<void(NestServices&)> services_;
};

// The nest's placed instances in list order.
inline std::vector<Element*> Placed(const Element* header) {
  std::vector<Element*> parts;
  for (Element* e = header->nest.first; e != nullptr; e = e->next) {
    if (e->kind == kNestElemKind) parts.push_back(e);
  }
  return parts;
}

}  // namespace korv::testing

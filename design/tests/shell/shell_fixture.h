#pragma once
// The design program started through its own start-up on a fresh copy of
// the demo installation (common/tests/support/cad_program_test.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/frame/window/frame_state.h"
#include "common/settings/settings.h"
#include "common/tests/support/cad_program_test.h"
#include "design/shell/design_shell.h"
#include "design/shell/startup.h"
#include "platform/testing/test_files.h"
#include "platform/win/dialog.h"
#include "platform/win/resources.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace korv::testing {

class DesignProgramTest : public CadProgramTest<DesignShell> {};

// How many elements of the kind the design's list holds.
inline int CountKind(const DesignDatabase& design, int kind) {
  int n = 0;
  for (const Element* e = design.first; e != nullptr; e = e->next) n += e->kind == kind;
  return n;
}

}  // namespace korv::testing

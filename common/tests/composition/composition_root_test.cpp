/*
 * Checks that a composition root puts the services it is given into the program-wide slots while
 * it lives, and puts the earlier contents back when it is destroyed. Each test first opens a scope
 * on its own ProgramState, then lets a root live in an inner block, so that the checks after the
 * block see the restored slots. The fakes add nothing to their base classes and are told apart by
 * address.
 */
#include "common/composition/composition_root.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/annot_core/frame_services.h"
#include "common/frame/pick/snap.h"
#include "common/instances/refresh.h"
#include "common/instances/sequence_services.h"
#include "common/model/design_database.h"
#include "common/program/program_state.h"
#include "common/sequence/cutting_sequence_ends.h"
#include "common/settings/settings_ui.h"
#include "common/tests/support/sink_fakes.h"

namespace korv {
namespace {

class CountingFrame : public FrameServices {};
class CountingSequence : public CuttingSequenceServices {};
class CountingHooks : public BareModelHooks {};
void RecordFreed(const Element*) {}

TEST(CompositionRoot, InstallsEveryServiceAndPutsBackWhatWasThere) {
  ProgramState state;
  ProgramStateScope scope(state);
  CountingFrame earlierFrame;
  SetFrameServices(&earlierFrame);
  // With a frame and a listener already in place, the checks after the block can tell restoring
  // from mere clearing.
  SetDefinitionFreedListener(&RecordFreed);

  CountingFrame frame;
  CountingSequence sequence;
  CountingHooks hooks;
  testing::ScriptedMessageSink messages;
  std::vector<std::string> warnings;
  {
    ProgramServices services;
    services.frame = &frame;
    services.sequence = &sequence;
    services.hooks = &hooks;
    services.messages = &messages;
    services.settingsUi.warning = [&](HWND, std::string_view text) { warnings.emplace_back(text); };
    CompositionRoot root(services);

    EXPECT_EQ(&Frame(), &frame);
    EXPECT_EQ(&Sequence(), &sequence);
    EXPECT_EQ(DefaultProgramContext().hooks, &hooks);
    EXPECT_EQ(DefaultProgramContext().messages, &messages);
    DesignDatabase design;  // made without a context: the program's
    EXPECT_EQ(&Hooks(design), &hooks);
    ShowSettingsWarning(nullptr, "shared file busy");
    EXPECT_EQ(warnings, std::vector<std::string>{"shared file busy"});
    // The refresh's hooks are the documents' hooks.
    EXPECT_EQ(SetRefreshHooks(nullptr), &hooks);
    // The check above reads the slot by swapping null into it, so the hooks go back before the
    // root is destroyed.
    SetRefreshHooks(&hooks);
  }
  EXPECT_EQ(&Frame(), &earlierFrame);
  EXPECT_THROW(Sequence(), std::logic_error);  // nothing installed: a wiring fault
  EXPECT_EQ(DefaultProgramContext().hooks, nullptr);
  EXPECT_EQ(DefaultProgramContext().messages, nullptr);
  EXPECT_EQ(SetRefreshHooks(nullptr), nullptr);
  EXPECT_FALSE(GetSettingsUi().warning);
  EXPECT_EQ(SetDefinitionFreedListener(nullptr), &RecordFreed);
  // earlierFrame is destroyed before the scope is, so its slot is emptied by hand.
  SetFrameServices(nullptr);
}

TEST(CompositionRoot, ASecondRootInstallsOnlyWhatItIsGivenAndGoesFirst) {
  ProgramState state;
  ProgramStateScope scope(state);
  CountingFrame frame;
  CountingSequence sequence;
  ProgramServices startUp;
  startUp.frame = &frame;
  CompositionRoot first(startUp);
  {
    ProgramServices later;
    later.sequence = &sequence;
    CompositionRoot second(later);
    EXPECT_EQ(&Frame(), &frame);
    EXPECT_EQ(&Sequence(), &sequence);
  }
  EXPECT_EQ(&Frame(), &frame);
  // The setter returns the previous value, which reads an empty slot without the throw that
  // Sequence() gives.
  EXPECT_EQ(SetSequenceServices(nullptr), nullptr);
}

}  // namespace
}  // namespace korv

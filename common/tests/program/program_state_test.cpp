#include "common/program/program_state.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/annot/frame_services.h"
#include "common/frame/pick/snap.h"
#include "common/instances/refresh.h"
#include "common/instances/sequence_services.h"
#include "common/model/design_database.h"
#include "common/program/composition_root.h"
#include "common/sequence/cutting_sequence_ends.h"
#include "common/settings/settings_ui.h"

namespace korv {
namespace {

std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

struct First {
  int value = 1;
  ~First() { Log().push_back("first"); }
};

struct Second {
  int value = 2;
  ~Second() { Log().push_back("second"); }
};

// A member whose destructor reaches another member that is already gone.
struct Late {
  ~Late() { ProgramMember<First>().value = 99; }
};

TEST(ProgramState, MembersAreMadeOnFirstUseAndDroppedByReset) {
  ProgramState state;
  ProgramStateScope scope(state);
  Log().clear();
  ProgramMember<First>().value = 10;
  ProgramMember<Second>().value = 20;
  EXPECT_EQ(&ProgramMember<First>(), &state.Get<First>());
  EXPECT_EQ(ProgramMember<First>().value, 10);

  ResetProgramState();
  EXPECT_EQ(Log(), (std::vector<std::string>{"second", "first"}));
  EXPECT_EQ(ProgramMember<First>().value, 1);
  EXPECT_EQ(ProgramMember<Second>().value, 2);
}

TEST(ProgramState, ResetEndsWithNothingLeftWhenADestructorMakesAMemberAgain) {
  Log().clear();
  {
    ProgramState state;
    ProgramStateScope scope(state);
    state.Get<Late>();
    state.Get<First>();
    state.Reset();
    // First went before Late, whose destructor made it again; that one is
    // gone too.
    EXPECT_EQ(Log(), (std::vector<std::string>{"first", "first"}));
    Log().clear();
  }
  EXPECT_TRUE(Log().empty());
}

TEST(ProgramState, ScopesMakeAStateCurrentAndPutTheOldOneBack) {
  ProgramState outer;
  ProgramState inner;
  ProgramStateScope outerScope(outer);
  ProgramDisplay().showDimensions = false;
  {
    ProgramStateScope innerScope(inner);
    EXPECT_EQ(&CurrentProgramState(), &inner);
    EXPECT_TRUE(ProgramDisplay().showDimensions);
    ProgramDisplay().showDimensions = true;
  }
  EXPECT_EQ(&CurrentProgramState(), &outer);
  EXPECT_FALSE(ProgramDisplay().showDimensions);
}

class CountingFrame : public FrameServices {};
class CountingSequence : public CuttingSequenceServices {};
class CountingHooks : public BareModelHooks {};
class CountingMessages : public MessageSink {
 public:
  int ShowMessageBox(const std::string&, const std::string&, unsigned) override { return 1; }
};

void RecordFreed(const Element*) {}

TEST(CompositionRoot, InstallsEveryServiceAndPutsBackWhatWasThere) {
  ProgramState state;
  ProgramStateScope scope(state);
  CountingFrame earlierFrame;
  SetFrameServices(&earlierFrame);
  SetDefinitionFreedListener(&RecordFreed);

  CountingFrame frame;
  CountingSequence sequence;
  CountingHooks hooks;
  CountingMessages messages;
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
    SetRefreshHooks(&hooks);
  }
  EXPECT_EQ(&Frame(), &earlierFrame);
  EXPECT_THROW(Sequence(), std::logic_error);  // nothing installed: a wiring fault
  EXPECT_EQ(DefaultProgramContext().hooks, nullptr);
  EXPECT_EQ(DefaultProgramContext().messages, nullptr);
  EXPECT_EQ(SetRefreshHooks(nullptr), nullptr);
  EXPECT_FALSE(GetSettingsUi().warning);
  EXPECT_EQ(SetDefinitionFreedListener(nullptr), &RecordFreed);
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
  EXPECT_EQ(SetSequenceServices(nullptr), nullptr);
}

}  // namespace
}  // namespace korv

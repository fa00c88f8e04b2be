/*
 * Checks that a ProgramState makes its members by type on first use and destroys them in reverse
 * order of making, and that a ProgramStateScope decides which state ProgramMember and
 * ProgramDisplay reach. The destructors of First and Second write to one shared log, which is how
 * the tests see the order. A test must clear the log before reading it, since the states of
 * earlier tests write to it too.
 */
#include "common/program/program_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/model/services.h"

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
  // Goes through the current state, so a scope must be in force on the state being reset.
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
    // Emptied here so that a First still left in the state would show when its destructor runs at
    // the closing brace.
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

}  // namespace
}  // namespace korv

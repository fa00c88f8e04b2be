// The state of one running program: every piece of program-wide state of
// the shared CAD code (the view mapping, the draw and snap states, the
// toolbar, the status window's handles, the running command, the copy,
// drag and value-entry states, the remembered dialog places, the installed
// services...) is a member of one ProgramState.
//
// A program's start-up builds its state and makes it current; a test
// fixture does the same for each test. The accessors each subsystem offers
// (View(), Interaction(), UiResources()...) reach the member of the current
// state, so the state is reset in one step (Reset) and nothing survives
// from one program run or one test into the next.
//
// Members are found by type; a subsystem that keeps a plain value (a flag,
// a counter) wraps it in a small struct of its own, so two values of one
// type never share a member. A member is value-initialised on first use.
#pragma once

#include <cstddef>
#include <vector>

namespace korv {

class ProgramState {
 public:
  ProgramState() = default;
  ~ProgramState();
  ProgramState(const ProgramState&) = delete;
  ProgramState& operator=(const ProgramState&) = delete;

  // The state's one T, made on first use.
  template <typename T>
  T& Get() {
    const std::size_t index = MemberIndex<T>();
    if (index < members_.size() && members_[index].object != nullptr) {
      return *static_cast<T*>(members_[index].object);
    }
    T* object = new T();
    Adopt(index, object, [](void* p) { delete static_cast<T*>(p); });
    return *object;
  }

  // Drops every member, the last made first; the next use of each makes it
  // afresh.
  void Reset();

 private:
  struct Member {
    void* object = nullptr;
    void (*destroy)(void*) = nullptr;
  };

  // Numbers the member types as they are first used in this process; the
  // numbering holds no state of any program.
  template <typename T>
  static std::size_t MemberIndex() {
    static const std::size_t index = NextMemberIndex();
    return index;
  }
  static std::size_t NextMemberIndex();
  void Adopt(std::size_t index, void* object, void (*destroy)(void*));

  std::vector<Member> members_;     // by member index
  std::vector<std::size_t> made_;   // member indexes in the order made
};

// The current program's state. Before a program's start-up (or a test
// fixture) makes one current, the process has a state of its own.
ProgramState& CurrentProgramState();

// The one reset of program-wide state: every member of the current state is
// dropped.
void ResetProgramState();

// The current program's T.
template <typename T>
T& ProgramMember() {
  return CurrentProgramState().Get<T>();
}

// Makes a state current for its lifetime and puts back the one that was
// current before.
class ProgramStateScope {
 public:
  explicit ProgramStateScope(ProgramState& state);
  ~ProgramStateScope();
  ProgramStateScope(const ProgramStateScope&) = delete;
  ProgramStateScope& operator=(const ProgramStateScope&) = delete;

 private:
  ProgramState* previous_;
};

}  // namespace korv

/*
 * Keeps program-wide state in numbered slots, filled on demand and torn down in reverse order. One
 * static pointer names the current state, and a null pointer selects a process-wide fallback.
 * Scopes swap that pointer and put the old one back, so nested scopes must end in reverse order.
 */
#include "common/program/program_state.h"

#include <atomic>

namespace korv {

namespace {

ProgramState*& Current() {
  static ProgramState* current = nullptr;
  return current;
}

ProgramState& ProcessState() {
  static ProgramState state;
  return state;
}

}  // namespace

ProgramState::~ProgramState() { Reset(); }

std::size_t ProgramState::NextMemberIndex() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

void ProgramState::Adopt(std::size_t index, void* object, void (*destroy)(void*)) {
  if (index >= members_.size()) members_.resize(index + 1);
  members_[index] = Member{object, destroy};
  made_.push_back(index);
}

void ProgramState::Reset() {
  // A member's destructor may reach another member (and so make it again):
  // the loop runs until nothing is left.
  while (!made_.empty()) {
    const std::size_t index = made_.back();
    made_.pop_back();
    // A copy, because destroy may make a member of a new type and resize members_. Emptying the
    // slot first lets that code make this type afresh.
    const Member member = members_[index];
    members_[index] = Member{};
    if (member.object != nullptr) member.destroy(member.object);
  }
}

ProgramState& CurrentProgramState() {
  ProgramState* current = Current();
  return current != nullptr ? *current : ProcessState();
}

void ResetProgramState() { CurrentProgramState().Reset(); }

ProgramStateScope::ProgramStateScope(ProgramState& state) : previous_(Current()) {
  Current() = &state;
}

ProgramStateScope::~ProgramStateScope() { Current() = previous_; }

}  // namespace korv

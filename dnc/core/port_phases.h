#pragma once
// A port's phase as its record keeps it: a number, as the dialogues, the
// log and the trace know it, whose every change is a transition that one
// table (port_phases.cpp) allows or not. The tests' builds check each
// transition and stop at the first the table does not allow.
#include <cstdint>

namespace korv {

// True when a port in phase `from` may go to phase `to`.
bool PhaseTransitionAllowed(int16_t from, int16_t to);
// Stops the program, naming both phases.
[[noreturn]] void FailPhaseTransition(int16_t from, int16_t to);

class PortPhaseField {
 public:
  PortPhaseField() = default;
  // Copying a record is no transition.
  PortPhaseField(const PortPhaseField&) = default;
  PortPhaseField& operator=(const PortPhaseField&) = default;

  // A transition to `next`.
  PortPhaseField& operator=(int16_t next) {
#ifdef KORV_CHECK_PORT_PHASES
    if (!PhaseTransitionAllowed(value_, next)) FailPhaseTransition(value_, next);
#endif
    value_ = next;
    return *this;
  }
  operator int16_t() const { return value_; }

  // Puts the port in `phase` without a transition: a record set up at
  // start-up or by the configuration, or placed in a phase by a test.
  void Reset(int16_t phase) { value_ = phase; }

 private:
  int16_t value_ = 1;  // idle
};

}  // namespace korv

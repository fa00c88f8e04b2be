#pragma once
// A port's phase as its record keeps it: a number, as the dialogues, the
// log and the trace know it, whose every change is a transition that one
// table (port_phases.cpp) allows or not. A transition the table does not
// allow is a fault of the server, in every build: the port stays in the
// phase it was in, the field keeps the transition refused, and the
// scheduler ends the port's transfer on it (logged, ended as a time-out
// would end it, the port released) while every other port goes on.
#include <cstdint>
#include <optional>
#include <string>

namespace korv {

// True when a port in phase `from` may go to phase `to`.
bool PhaseTransitionAllowed(int16_t from, int16_t to);

// A transition the table refused.
struct PhaseFault {
  int16_t from = 0;
  int16_t to = 0;
};

// The log's line for a refused transition of a port of machine type
// `typeName`, which begins with kPhaseFaultMark.
std::string PhaseFaultText(const PhaseFault& fault, const std::string& typeName);
inline constexpr char kPhaseFaultMark[] = "**** Unexpected Phase Change: ";

class PortPhaseField {
 public:
  PortPhaseField() = default;
  // Copying a record is no transition.
  PortPhaseField(const PortPhaseField&) = default;
  PortPhaseField& operator=(const PortPhaseField&) = default;

  // A transition to `next`; one the table refuses leaves the phase as it
  // was and is kept (the first since it was last taken) for the scheduler.
  PortPhaseField& operator=(int16_t next) {
    if (PhaseTransitionAllowed(value_, next)) {
      value_ = next;
    } else if (!fault_) {
      fault_ = PhaseFault{value_, next};
    }
    return *this;
  }
  operator int16_t() const { return value_; }

  // The transition refused since the last call, taken.
  std::optional<PhaseFault> TakeFault() {
    std::optional<PhaseFault> fault = fault_;
    fault_.reset();
    return fault;
  }

  // Puts the port in `phase` without a transition: a record set up at
  // start-up or by the configuration, or placed in a phase by a test.
  void Reset(int16_t phase) {
    value_ = phase;
    fault_.reset();
  }

 private:
  int16_t value_ = 1;  // idle
  std::optional<PhaseFault> fault_;
};

}  // namespace korv

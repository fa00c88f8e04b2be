#pragma once
// Add Kerf to Nest: with kerf programming allowed, every placed component
// can be shown, and cut, as its profiles grown by half the nozzle size
// (holes shrunk), with its leads moved to match. Each component keeps a
// second member list, its kerf set, built once from the nozzle size; it is
// shown by exchanging the two lists, and each placed instance remembers
// whether it shows the kerf set. Both lists are exchanged only while the
// component is held at angle 0, not mirrored, so each list keeps that
// orientation while it is put away.
#include "common/model/design_database.h"

namespace korv {

// Rewrites the stored start and end of each line and arc of a profile so
// that they follow the profile's order, arcs in the given direction; a
// profile that is one circle is left alone.
void OrientProfileElements(Element* profile, int direction);

// Kerf programming is active: a nest is open and AllowKerfProg is on.
int KerfProgrammingActive(const DesignDatabase& design);
// Builds the kerf set of every placed component that has none; 0 when
// kerf programming is not active.
int BuildKerfGeometry(DesignDatabase& design);
int BuildInstanceKerf(DesignDatabase& design, Element* instance, double halfNozzle);
int BuildComponentKerfSet(DesignDatabase& design, Element* instance, double halfNozzle);
// Exchanges a component's member list with its kerf set; 1 when both
// existed and were exchanged.
int SwapComponentGeometry(DesignDatabase& design, Element* component);
// Shows (add kerf 1) or hides (add kerf 0) the kerf sets of the nest.
int ApplyKerfToNest(DesignDatabase& design);
int ApplyKerfToInstance(DesignDatabase& design, Element* instance);
int RemoveKerfFromNest(DesignDatabase& design);
int RemoveKerfFromInstance(DesignDatabase& design, Element* instance);
void ApplyKerfState(DesignDatabase& design);
// Frees every kerf set (shown ones exchanged back first).
int FreeKerfGeometry(DesignDatabase& design);
// After the nozzle size changed: the old kerf display removed, the old
// sets freed, new ones built.
int ChangeNozzleSize(DesignDatabase& design, double oldSize);

// While it lives, a nest shown with kerf is shown with its nominal
// geometry (add kerf 0); the kerf comes back when it goes.
class NestKerfPause {
 public:
  explicit NestKerfPause(DesignDatabase& design);
  ~NestKerfPause();
  NestKerfPause(const NestKerfPause&) = delete;
  NestKerfPause& operator=(const NestKerfPause&) = delete;

 private:
  DesignDatabase& design_;
  bool paused_ = false;
};

}  // namespace korv

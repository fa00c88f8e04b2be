#pragma once
// The editor of a group's own flame path: on a placed group the user clicks
// rapid nodes in empty space, a lead-in point on a member's profile, the
// points the torch cuts to along the profiles, and empty space again for
// the lead-out. Segments are kept relative to the group's origin, in the
// group definition's path list, and go with the group's file.
#include <cstdint>

#include "common/model/design_database.h"
#include "common/model/tolerances.h"

namespace korv {

// The steps of the editor; each shows the prompt 1930 + (step + 1) * 5.
enum GroupPathStep : int {
  kPathFirstLeadIn = 0,  // "Pick first leadin position"
  kPathNodeOrLeadIn = 1,  // "Pick new leadin or ICM node position"
  kPathNextCut = 2,       // "Pick next cutting destination point"
};

// The torch over the path being drawn.
enum TorchState : int { kTorchStart = 0, kTorchOff = 1, kTorchOn = 2 };

struct GroupPathEditor {
  Element* placed = nullptr;  // the placed group being edited
  int step = kPathFirstLeadIn;
  Point pen{};                // the last point picked, on the plate
  int torch = kTorchStart;
  int kerfSide = 0;           // of the last lead-in
  bool pierceAtPen = false;   // the next lead-in pierces at the pen itself
};
GroupPathEditor& PathEditor();

// Starts editing the placed group (its path continued when it has one);
// the step.
int BeginEditGroupPath(DrawSink* dc, DesignDatabase& design, Element* placedGroup);
// One click at `point` (on the plate); the new step.
int EditGroupPathPick(DrawSink* dc, DesignDatabase& design, const Point& point, double tolerance);
// Backspace: the last segment goes, with a lead-in left without its cut.
void RemoveLastPathSegment(DrawSink* dc, DesignDatabase& design);
// Frees the whole path of the placed group; the group is marked changed.
void DeleteGroupPath(DrawSink* dc, DesignDatabase& design, Element* placedGroup);
void EndEditGroupPath();

// Draws every placed instance of the same group (erased, or by state after
// bringing the moves next to each up to date).
void RedrawGroupInstances(DrawSink* dc, DesignDatabase& design, Element* placedGroup, bool erase);

// Sign of the way along the profile from `a` to `b` that is shorter, as
// the profile's orientation sign or its negation.
int ShorterWayDirection(const Element* profile, const Point& a, const Point& b);
// Length along the profile from its start to a point on it.
double ProfileLengthToPoint(const Element* profile, const Point& point);

}  // namespace korv

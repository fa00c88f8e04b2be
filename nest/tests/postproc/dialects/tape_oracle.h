// One check for every tape the post tests write. The tape is read back
// through the tape viewer's own reader of its dialect and put in plate
// coordinates across every reclamp: plate x = tape x + the clamp travel
// times the reclamp blocks before it, as the dialect writes them; a tape
// that marks no reclamp names places on the plate, and the clamp windows
// tell which clamp position each of its moves is made in. It is then
// held against the nest it was written from, read from the nest's own
// elements, every placed part turned, mirrored and moved by the check's
// own arithmetic (PartShapes): each profile cut whole and once (its overrun twice), nothing
// else cut but leads, feed moves and skeleton pieces that keep their
// clearance from every part's steel, every skeleton piece the clearances
// leave cut, every move inside the clamp window of its pass, every pierce
// followed by a cut, and no cut stopped on a clamp line pierced again there
// in the same pass.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "common/model/element.h"
#include "common/model/point.h"
#include "tapetools/tape/tape_loader.h"

namespace korv::testing {

// A straight or circular stretch in plate coordinates. An arc whose start
// is its end is a whole circle.
struct Stroke {
  bool arc = false;
  Point start;
  Point end;
  Point centre;
  int direction = 0;  // arcs: +1 counter-clockwise, -1 clockwise
};

struct OracleProfile {
  std::string name;
  std::vector<Stroke> strokes;
  double overrun = 0;  // how much of it the lead-out cuts a second time
};

// What a nest asks of a tape, in plate coordinates.
struct NestCuts {
  double plateX = 0;
  double plateY = 0;
  double clampIncrement = 0;  // the machine's PlateClampIncX; 0: no reclamping
  Point origin;               // where the tool starts
  std::vector<OracleProfile> profiles;     // each cut whole, and once
  std::vector<Stroke> allowed;             // may be cut: leads and feed moves
  std::vector<Point> stops;                // stop markers
  std::vector<std::vector<Stroke>> steel;  // every part's cut contours, one list per part
  bool skeleton = false;
  SkeletonParameters skeletonParameters{};
  double chordHeight = 0;  // how far a chord may lie inside the arc it stands for
};

// A part as it lies in its own orientation (angle 0, not mirrored): a
// component's profiles with their roles and leads, a group's members (as
// placed in the group) and its own cutting path.
struct ShapeProfile {
  int role = 0;
  std::vector<Stroke> strokes;
  LeadInRecord leadIn{};
  LeadOutRecord leadOut{};
};
struct GroupMemberShape {
  const Element* definition = nullptr;
  Point position;
  double angle = 0;
  bool mirrored = false;
  LeadInRecord leadIn{};  // the member's own leads, in the group's coordinates
  LeadOutRecord leadOut{};
};
struct PartShape {
  std::vector<ShapeProfile> profiles;
  std::vector<GroupMemberShape> members;
  bool ownPath = false;
  std::vector<GroupPathData> path;
};

// The parts a nest places, read in their own orientation. The check turns,
// mirrors and moves every placed copy itself, from the placed part's
// position, angle and mirror byte, and never with the placement code the
// posts use, which holds a shared definition turned to the copy it placed
// last: a fault there shows as a part cut where it does not lie.
class PartShapes {
 public:
  // Reads `definition` (a group with its members' components) as it lies
  // now, which must be its own orientation: a test keeps a part before it
  // places it turned or mirrored. A part kept once is kept as it was.
  void Keep(const Element* definition);
  // Keeps every part placed on the nest under `header`.
  void KeepPlaced(const Element* header);
  const PartShape* Find(const Element* definition) const;

 private:
  std::map<const Element*, PartShape> shapes_;
};

// The nest under `header` as its elements give it: the plate, the profiles
// and leads of the parts it cuts (a group with its own path cut along it),
// its feed moves and stop markers, the steel of every placed part, and the
// skeleton when skeleton cutting is on and the nest has parameters. The
// tool starts at `origin`. A looping tape cuts its last part by repeating
// the loop on the control, so `loopRepeatsLast` leaves that part to it.
// The parts come from `kept`, and a part not kept there is read as it lies
// now (it must lie in its own orientation).
NestCuts NestCutsOf(Element* header, const PartShapes& kept, double clampIncrement, const Point& origin,
                    bool loopRepeatsLast = false);
NestCuts NestCutsOf(Element* header, double clampIncrement, const Point& origin, bool loopRepeatsLast = false);

// The entities the viewer's `reader` makes of `tape`, its header line left
// out as the viewer leaves it.
TapeEntityList ReadTapeEntities(const std::string& tape, void (*reader)(TapeLoad&));

// Whether the viewer's reader of the dialect can put `tape`, written by a
// class of `kind` in `cutMode`, in plate coordinates: the word-address
// readers start absolute, so an incremental tape must say G91 (the
// laser's default start code has no coordinate-mode word), and an
// incremental tape of a class that marks no reclamp cannot say where a
// clamp position begins.
bool OracleReads(const std::string& tape, int kind, int cutMode, double clampIncrement);

// The ways `tape`, written by a class of `kind` in `cutMode`, fails to cut
// `nest`; empty when it cuts it.
std::vector<std::string> TapeFaults(const std::string& tape, int kind, int cutMode, const NestCuts& nest);

// A test failure for each fault.
void ExpectTapeCutsNest(const std::string& tape, int kind, int cutMode, const NestCuts& nest);

}  // namespace korv::testing

// Drill hole sets: the parameter block of a SET element, the generation of
// its holes (SETELEM elements linked only into the set's own list), the
// exclusion list of regular sets, the grouping of selected points and
// circles into random sets, and the entry points through which the part
// file readers rebuild sets.
//
// Angles in the parameter block are degrees held as floats; positions are
// millimetres. A hole's index is its 1-based position in the set's list.
#pragma once

#include <cstdint>
#include <string>

#include "common/model/design_database.h"
#include "common/model/hole_sets.h"

namespace korv {

// Set kinds besides the random kind (kRandomSet) of the record operations;
// hole kinds are kPointHoles, kRoundHole, kSlotHole and kRectangleHole there.
inline constexpr std::int8_t kRectangularSet = 0;
inline constexpr std::int8_t kCircularSet = 1;
inline constexpr std::int8_t kLinearSet = 2;
inline constexpr std::int8_t kGridSet = 3;

enum CornerKindCode : std::uint8_t {
  kSquareCorner = 0,
  kRadiusCorner = 1,
  kChamferCorner = 2,
};

// Where a hole came from.
enum HoleSourceCode : std::uint8_t {
  kGeneratedHole = 0,
  kPointSourceHole = 1,
  kCircleSourceHole = 3,
};

// The parameter block copied between a set, the dialogs and the readers.
struct HoleSet {
  Point base{};                 // origin; 0, 0 for random sets
  std::uint8_t showExcluded = 0;
  HoleSetParams params{};       // set kind, its parameters, hole kind, its parameters
};

// Half sizes of a hole's outline along X and Y for a hole at `angleDegrees`.
Point HoleOutlineHalfSize(const HoleSetParams& params, double angleDegrees);

// What a hole of the block is, in words, for a box or a printout: its kind,
// sizes, depth (or through) and thread, e.g. "threaded hole 17.5 mm, 8 mm
// deep" or "countersunk hole 24 mm, through, countersink 36 mm x 6 mm deep".
std::string DescribeHole(const HoleSetParams& params);

// The hole kind's own angle in degrees (slots and rectangles; 0 otherwise).
double HoleKindAngle(const HoleSetParams& params);

// The block of a set element.
HoleSet GetHoleSetBlock(const Element* set);

// Whether two hole centres are one place (within kSameHoleTolerance): two
// holes of one size there are one hole.
bool IsSameHolePlace(const Point& a, const Point& b);
// The first hole of the set at that place, or null.
const Element* FindSetHoleAt(const Element* set, const Point& at);

// What a hole set pick did, for the status line: whether the set was taken
// into the component or taken out, its holes in words (DescribeHole) and
// how many of them are drilled.
inline constexpr char kHoleSetTakenFormat[] = "Hole set taken: %s, %d %s.";
inline constexpr char kHoleSetTakenOutFormat[] = "Hole set taken out: %s, %d %s.";
std::string HoleSetPickText(const Element* set, bool takenOut);

// Number of holes in the set's list.
int CountSetHoles(const Element* set);
// The hole at a 1-based index, or null.
Element* GetSetHole(const Element* set, int index);
// The 1-based index of a hole of the set, or 0 when it is not the set's.
int GetSetHoleIndex(const Element* set, const Element* hole);

// 1 when `index` is in the excluded list (the scan stops at the first 0 or
// the first larger index).
int IsHoleExcluded(const Element* set, int index);

// Trims the excluded list of a regular set to a hole count of `count`: the
// first slot that is 0, holds an index above `count`, or lies at position
// count - 1 or later is cleared with every slot after it, so at least one
// hole stays included.
void TrimExcludedList(Element* set, int count);

// One generated or absorbed hole (index 0 for random sets). `source`, when
// given to a random set, is a POINT or CIRCLE that the hole takes over: its
// data are copied and the element is erased (when `dc` is given) and
// released. Returns the new hole.
Element* AddSetHole(DesignDatabase& design, DrawSink* dc, Element* set, int index, Point position,
                    double setAngleDegrees, Element* source);

// (Re)builds the holes of a set from its parameters. Regular sets: the old
// holes are freed, the excluded list trimmed to the new count and the holes
// generated in order. Random sets: the excluded list is cleared and every
// selected POINT and full CIRCLE of the design, walked from the last element
// to the first, becomes a hole. Returns the number of holes made.
int GenerateSetHoles(DesignDatabase& design, Element* set, DrawSink* dc = nullptr);

// Copies `block` into a random set and recomputes its holes' angles and
// outlines and the set's extents; the excluded list is cleared. With the
// set's own block it rebuilds a random set read from a design file, whose
// holes are stored without angles or boxes.
void ApplyRandomSetParameters(Element* set, const HoleSet& block);

// The component file reader's hooks: CreateHoleSetEntity, CreateHoleElement
// and FindDrillProfileRecord are the record operations of hole_sets.h.
// Ties a component to a set by a component element of role -3, placed in
// the component's chain by the component element constructor (before the
// minor profiles); raises the set's users and the component's count.
Element* AddDrillProfileRecord(DesignDatabase& design, Element* component, Element* set);
// Outcome of a pick of the include/exclude tool.
enum class ExclusionToggle {
  Included,      // an excluded hole of a regular set is included again
  Excluded,      // a hole of a regular set is excluded
  LimitReached,  // nothing changed: the exclude limit (error 50740)
  Absorbed,      // a point or circle became a hole of a random set
  Released,      // a hole of a random set became its point or circle again
  NotInSet,      // nothing changed
};

// "Exclude limit reached", shown on the error line when a hole cannot be
// excluded.
inline constexpr int kExcludeLimitError = 50740;

// One pick of the include/exclude tool on a set.
// Regular set: includes an excluded hole, or excludes an included one unless
// the limit is reached: fewer than 2 holes; 2 to 17 holes of which all but
// one are already excluded; more than 17 holes and all 16 slots used (error
// 50740 on the status sink).
// Random set: a picked POINT or CIRCLE is absorbed as a new hole; a picked
// hole of the set is turned back into its point or circle while the set has
// more than one hole.
// Every change marks the design modified and is drawn when `dc` is given.
ExclusionToggle ToggleHoleExclusion(DesignDatabase& design, DrawSink* dc, Element* set, Element* picked);

// A selected POINT or full CIRCLE: what a random set is made of.
bool IsHoleSource(const Element* element);

// Groups the selected POINTs and full CIRCLEs into random sets of like
// elements: one set of mark-only points (diameter 0), one per circle radius
// (diameter twice the radius, circles within 0.0005 of the group's first
// radius). Other selected elements stay selected and untouched. Returns the
// number of sets made.
int GroupSelectionIntoRandomSets(DesignDatabase& design, DrawSink* dc);

}  // namespace korv

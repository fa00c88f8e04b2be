// Profiles: chains of profile elements lying on lines, circles and points,
// built by picking construction elements one after another.
//
// Flags of a profile: 0 being built, 1 closed (complete), 2 open with one
// end fixed (the start), 3 complete open (both ends fixed on points).
// Every operation takes the document; those that draw take a DrawSink first,
// which may be null. Refusals are shown on the status window by string
// identifier and leave the profile as it was.
#pragma once

#include <cstdint>

#include "common/model/design_database.h"

namespace korv {

// A new empty profile at the end of the element list, extents reset.
Element* CreateProfile(DesignDatabase& design);

// Appends a profile element at the tail; the old tail then ends at `start`.
Element* AddProfileElement(DesignDatabase& design, Element* profile, Element* base,
                           const Point& start, const Point& end, std::uint8_t kind,
                           std::uint32_t preCut);

// 1 or -1: the direction of a profile element running from `start` to its
// end point (arcs always run the shorter way).
int ElementDirectionFrom(const Point& start, const Element* element);

// Where a profile element starts: the previous element's end point, the
// profile's start point for the first element of a profile being built or
// open, the last element's end point for a closed one.
Point ElementStartPoint(const Element* profile, const Element* element);

// Adds a line or circle trimmed at its crossing with the tail's base, nearest
// `point`. Null when they do not cross (nothing changes).
Element* JoinElementToProfile(DrawSink* dc, DesignDatabase& design, Element* profile,
                              Element* element, Point& point, bool setDirections);

// Closes the profile when its last element meets its first; 1 when the
// profile is now complete. `reference` null: the origin.
int CloseProfile(DrawSink* dc, DesignDatabase& design, Element* profile, const Point* reference,
                 double tolerance);
int CompleteOpenProfile(DrawSink* dc, DesignDatabase& design, Element* profile, const Point& end);

// Removes the last element. Returns 0 when the profile was dissolved
// (a one-element profile, or an open one of two elements or fewer), else 1.
int RetraceProfile(DrawSink* dc, DesignDatabase& design, Element* profile);

// Reverses order and direction. A complete profile only with `force` and
// only when it is complete open. Pre-cut marks and file words are dropped.
void ReverseProfile(DesignDatabase& design, Element* profile, bool force);

// Appends `other`'s chain at the crossing of this tail and its head; the
// other record is released. 0 (and 50130) when they do not cross.
int JoinProfiles(DesignDatabase& design, Element* profile, Element* other);

int FixProfileEndPoint(DrawSink* dc, DesignDatabase& design, Element* profile, const Point& pick,
                       double pickTolerance);
// Frees the fixed end at the pick, or every fixed end with `freeAll`.
// 0 when the profile is no open profile with elements or the pick lies on
// neither fixed end (the profile is then left as it was).
int FreeProfileEndPoint(DesignDatabase& design, Element* profile, const Point& pick, bool freeAll);

int CountProfileElements(Element* profile);
int LinesCoincide(const Element* line1, const Element* line2);
int CirclesCoincide(const Element* circle1, const Element* circle2, double tolerance);

// The box of all elements (the extents code keeps its own full version;
// profile building needs only this); a one-element profile on a circle gets the
// circle's box.
void UpdateProfileBox(Element* profile);
// Area (complete closed profiles only), perimeter and extents.
void RecomputeProfileMeasures(Element* profile);

// Shows or hides a profile element's base as "Erase construction lines" says.
void HideBaseAsOption(Element* element);

}  // namespace korv

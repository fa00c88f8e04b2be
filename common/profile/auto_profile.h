// Automatic profiling: turns the selected line segments and arcs into
// profiles by following chains whose ends meet within the profile options'
// tolerance, mending small gaps on the way.
#pragma once

#include <string>

#include "common/model/design_database.h"

namespace korv {

// The progress window of a long run. Step returns false when the user
// pressed Cancel.
class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual void Open(const std::string& title) = 0;
  virtual bool Step(int percent) = 0;
  virtual void Close() = 0;
};

inline constexpr char kAutoProfileProgressTitle[] = "Constructing Profiles";
inline constexpr char kNoProfilesConstructed[] = "No profiles constructed.";

// The end points of a line segment or arc in traversal order: end 1 gives
// (start, end), end 2 (end, start). A full circle starts and ends at its
// rightmost point.
void GetTraversalEnds(const Element* element, int end, Point& start, Point& finish);

// The summary shown at the end of a run.
std::string AutoProfileSummary(int closed, int completedOpen, int incompleteOpen);

// Builds profiles from the active set; elements taken leave the set. Shows
// the progress window (when more than 50 elements are active) and, at the
// end, the summary in an information box with `caption`. Returns 0 when
// the user cancelled (profiles made so far stay), else 1.
int AutoProfile(DrawSink* dc, DesignDatabase& design, ProgressSink* progress, const std::string& caption);

}  // namespace korv

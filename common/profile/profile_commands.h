// The interactive profile commands on top of the profile operations: one
// pick of "Construct a profile", break, pre-cut toggle and the fix and free
// end point commands. The shell keeps the running command; these take the
// snapped pick and the pick tolerance (gravity field / view scale).
#pragma once

#include "common/model/design_database.h"

namespace korv {

// One step of "Construct a profile": adds the line or arc under the point,
// or joins another open profile. Returns 1 when the profile being built
// was empty and was replaced by the picked profile, which is then the only
// active element (the shell goes on with "Continue adding elements").
int ExtendProfileAtPoint(DrawSink* dc, DesignDatabase& design, Element* profile, const Point& point,
                         double pickTolerance);

// Splits the active profile under the point at a corner or inside an
// element. 1 on success.
int BreakProfile(DrawSink* dc, DesignDatabase& design, const Point& point, double pickTolerance);

// Inverts the pre-cut mark of the element of the first active profile under
// the point; a run of overcut elements is toggled as one. 1 on success.
int TogglePreCutAtPoint(DrawSink* dc, DesignDatabase& design, const Point& point, double pickTolerance);

// Command 7570 on the first active profile. Returns the profile's flags
// afterwards (3: complete, the previous command comes back), or -1 when
// nothing was fixed.
int FixEndPointCommand(DrawSink* dc, DesignDatabase& design, const Point& point, double pickTolerance);

// Command 7580 on the first active profile; `doubleClick` frees both ends.
// Returns the profile's flags afterwards, or -1 after a refusal.
int FreeEndPointCommand(DrawSink* dc, DesignDatabase& design, const Point& point, bool doubleClick);

// Close, Reverse and Retrace on every profile of the active set. Close
// shows "Profile completed" or "Can't find an intersection" per profile.
void CloseActiveProfiles(DrawSink* dc, DesignDatabase& design);
void ReverseActiveProfiles(DrawSink* dc, DesignDatabase& design);
void RetraceActiveProfiles(DrawSink* dc, DesignDatabase& design);

}  // namespace korv

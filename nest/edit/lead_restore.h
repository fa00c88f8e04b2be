#pragma once
// Own lead-ins and lead-outs of a placed component restored from saved
// records (the nest file): the saved lead point must lie on the instance's
// major profile within a millimetre, and the lead geometry is then built
// there again. The interactive lead-in tools build on the same records.
#include "common/model/design_database.h"

namespace korv {

inline constexpr double kRestoreLeadTolerance = 1.0;
inline constexpr const char kPointNotOnMajorText[] = "Point not on major profile";

// 1 when the saved lead-in became the instance's own; 0 (with a beep and
// the status text) when its point is not on the major profile.
int RestoreInstanceLeadIn(Element* instance, DesignDatabase& design, const LeadInRecord& saved);
// The same for the lead-out, led from the instance's own lead-in point.
int RestoreInstanceLeadOut(Element* instance, DesignDatabase& design, const LeadOutRecord& saved);

// The profile element of the instance's major profile under `point`
// (relative to the instance, held at its orientation), or none.
Element* MajorProfileElementAt(Element* instance, DesignDatabase& design, Point& point, int side, bool extension,
                               double tolerance);

// Whether the lead point a placed component cuts from lies on its major
// profile within the tolerance.
bool InstanceLeadPointOnProfile(Element* instance, DesignDatabase& design, double tolerance);

}  // namespace korv

// Holes of the design that lie on a component's plate but in no hole set a
// component takes: the drilling tape would leave them out without a word,
// so the post says them before the tape is written.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/model/design_database.h"

namespace korv {

// The places of the design's holes that lie on the component's outline
// (its closed major profile, its minor profiles' openings taken out) and
// belong to no set that any component takes; holes their set excludes are
// left out on purpose and not counted. Empty for a component without
// a closed outline.
std::vector<Point> HolesLeftOut(const DesignDatabase& design, const Element* component);

// How many holes are left out of the component's tape and where, the first
// `named` places given; empty when none are.
inline constexpr char kHolesLeftOutFormat[] = "%zu %s of the design on %s %s in no hole set and will not be drilled:";
inline constexpr char kMoreHolesLeftOutFormat[] = "and %zu more.";
std::string HolesLeftOutText(const std::vector<Point>& holes, const std::string& componentName, std::size_t named);
// Where the box names each place; the status line names fewer.
inline constexpr std::size_t kLeftOutHolesNamed = 10;
inline constexpr std::size_t kLeftOutHolesNamedOnStatus = 3;

}  // namespace korv

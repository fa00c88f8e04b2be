#pragma once
// Parts placed in an opening of another part are cut before it. Cutting an
// opening frees its slug, which drops out of the plate with whatever still
// stands on it: a part inside, not yet cut, is lost with the scrap. The
// cutting order is the nest list's, so the list itself keeps every such
// part ahead of the part whose opening holds it, at any depth (a disc in a
// ring in a frame's window is cut before the ring, the ring before the
// frame); the screen's numbers, the analysis and every tape follow it.
#include <vector>

#include "common/model/design_database.h"

namespace korv {

// The order of entities 0 to n-1, given for each the entities whose
// openings it lies in (`hostsOf[i]`, n rows): each one ahead of its hosts,
// everything else as given. Only what has to move moves, and it moves
// forward: an inner part goes just ahead of its host. Where the relation
// runs in a circle (parts lying on each other) the given order decides.
std::vector<std::size_t> InnerPartsFirstOrder(const std::vector<std::vector<std::size_t>>& hostsOf);

// Puts every cut part that lies in an opening of another cut part ahead of
// it in the nest list (moves mended, chains marked and numbers renewed as a
// reorder does); true when the order changed. A nest with no part in
// another's opening is left exactly as it was.
bool KeepInnerPartsFirst(DesignDatabase& design);

}  // namespace korv

#pragma once
// What a nest file the nesting program saved places, read from its bytes
// through the file's one layout: a test sees what was written, not what the
// program holds.
#include <string>
#include <utility>
#include <vector>

namespace korv::desktop {

// The positions of the parts a saved nest file places, in file order.
std::vector<std::pair<double, double>> PlacedPositions(const std::string& bytes);

}  // namespace korv::desktop

#pragma once
// The value of a job's line in the job queue file, as every program that
// writes one writes it (the job queue manager, the DNC server stamping a
// tape it sent, the CAD programs' post-processors queueing a new tape):
// the tape's path, the transmissions, then the time stamp and the AVL
// library's name when there are ones, joined by commas.
#include <optional>
#include <string>
#include <string_view>

namespace korv {

// The transmissions are written as the runtime's Str writes a number, with
// a blank before a count that is not negative (" 0", " 3", "-1"). Without
// a stamp the value ends after the count; the library name follows the
// stamp. The texts go in as they are.
std::string JobLineValue(std::string_view tapePath, long transmissions, std::optional<std::string_view> stamp,
                         std::optional<std::string_view> libraryName = std::nullopt);

}  // namespace korv

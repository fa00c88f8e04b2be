#pragma once
// A shop's large design for the design program's benchmarks: closed
// profiles, texts, dimensions, circles, arcs, points and lines in small
// cells over a 1000 x 1600 mm sheet, written as large.des into the parts
// folder of a copy of the demo installation.
#include <filesystem>

namespace korv::testing {

// The design's path as the program's command line names it, and its host
// path in the installation.
inline constexpr const char* kLargeDesignPath = "c:\\nest\\user\\design\\parts\\geometry\\large.des";
std::filesystem::path LargeDesignFile(const std::filesystem::path& folder);

// The installation with a design of about `elements` elements.
bool WriteLargeDesignInstallation(const std::filesystem::path& folder, long elements);

}  // namespace korv::testing

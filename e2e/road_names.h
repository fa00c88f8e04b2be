#pragma once
// What the road makes, under the names it gives them: the design and its
// component, the nest, the tape and the queue the tape is entered in.
#include <filesystem>
#include <string>
#include <vector>

namespace korv::e2e {

inline constexpr const char* kDesignFolder = "parts";
inline constexpr const char* kProdFolder = "job1";
inline constexpr const char* kDesignName = "hanger";
inline constexpr const char* kComponentName = "hanger";
inline constexpr const char* kNestName = "hangers";
inline constexpr const char* kTapeName = "HANGERS.TAP";
inline constexpr const char* kQueueName = "Burny";

// A production folder and a nest whose names hold letters outside ASCII, as
// the host names them (UTF-8): "Bügel" and "Øresund"; the road's nest and
// component are copied there, and the nest's tape takes its name.
inline constexpr const char* kAccentedProdFolder = "B\xC3\xBCgel";
inline constexpr const char* kAccentedNestName = "\xC3\x98resund.NST";
inline constexpr const char* kAccentedTapeName = "\xC3\x98RESUND.TAP";

// The part: a 200 x 100 plate around the origin with a 40 mm hole in its
// middle.
inline constexpr double kPartLeft = -100, kPartBottom = -50, kPartRight = 100, kPartTop = 50;
inline constexpr double kHoleRadius = 20;

// The plate, and where the part is let go on it (its lower left corner).
inline constexpr double kPlateX = 1000, kPlateY = 500;
inline constexpr double kPlacedX = 300, kPlacedY = 200;

// The job queue file as the job queue manager leaves it on its first run.
inline constexpr const char* kVersionOneQueue = "[System]\r\nFileVersion=1\r\n";

// The host files of the products below the installation's root folder,
// whatever the letter case the programs gave their names.
std::vector<std::filesystem::path> RoadProducts(const std::filesystem::path& root);
// The file of that name in `folder` ignoring letter case; empty when none.
std::filesystem::path FindNoCase(const std::filesystem::path& folder, const std::string& name);

}  // namespace korv::e2e

/*
 * Finds the files the road makes by listing folders and comparing names without regard to case,
 * since the host's file system may tell "HANGERS.TAP" from "hangers.tap".
 */
#include "e2e/road_names.h"

#include <algorithm>
#include <cctype>

#include "platform/text/ansi_case.h"

namespace korv::e2e {

namespace {

}  // namespace

std::filesystem::path FindNoCase(const std::filesystem::path& folder, const std::string& name) {
  std::error_code ec;
  // With the error code, a folder that can't be opened gives an empty listing instead of an
  // exception, so the result is an empty path.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (EqualsNoCase(entry.path().filename().string(), name)) return entry.path();
  }
  return {};
}

std::vector<std::filesystem::path> RoadProducts(const std::filesystem::path& root) {
  const std::filesystem::path prod = root / "user" / "prod" / kProdFolder;
  const std::pair<std::filesystem::path, std::string> wanted[] = {
      {root / "user" / "design" / kDesignFolder / "geometry", std::string(kDesignName) + ".des"},
      {prod / "comp", std::string(kComponentName) + ".cmp"},
      {prod / "nest", std::string(kNestName) + ".nst"},
      {prod / "tape", kTapeName},
      // The program-number counter the post-processing reserves from.
      {root / "system", "vodozed.ini"},
  };
  std::vector<std::filesystem::path> found;
  for (const auto& [folder, name] : wanted) {
    std::filesystem::path path = FindNoCase(folder, name);
    // Products not made yet are left out, so callers can remove or copy each returned path.
    if (!path.empty()) found.push_back(path);
  }
  return found;
}

}  // namespace korv::e2e

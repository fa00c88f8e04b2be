#pragma once
// A scratch installation for tests: a temporary folder holding the Windows
// directory ("windows") the programs find through KORVALINE_WINDIR, and a
// folder for each drive the test asks for ("c" for C:), named in the drive
// map. The variable is put back as it was and the folder removed when the
// object goes, so one installation may live inside another's lifetime.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/testing/test_files.h"

namespace korv::testing {

class ScratchInstall {
 public:
  // Maps each letter of `drives` ("CD") to a folder of its own, made empty;
  // with no letters there is no drive map until Map adds a line.
  explicit ScratchInstall(std::string_view drives = "C");
  ~ScratchInstall();
  ScratchInstall(const ScratchInstall&) = delete;
  ScratchInstall& operator=(const ScratchInstall&) = delete;

  // The scratch folder, for whatever else the test keeps there.
  const std::filesystem::path& path() const { return dir_.path(); }
  std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }
  // The Windows directory: the drive map, the configuration file and the
  // job queue settings are there.
  std::filesystem::path windowsDir() const { return dir_ / "windows"; }
  // The folder of drive `letter` (either case): <scratch>/<small letter>.
  std::filesystem::path Drive(char letter) const;

  // Maps a drive ("A:") or a device ("COM1") to a host path, in place of
  // what the name was mapped to before, and writes the map again.
  void Map(std::string_view name, const std::string& host);
  // Maps drive `letter` to a folder that is not there, as a network drive
  // that is not mounted leaves it; returns that folder.
  std::filesystem::path MapMissingDrive(char letter);

 private:
  void WriteMap() const;

  TempDir dir_;
  std::vector<std::pair<std::string, std::string>> map_;
  std::optional<std::string> savedWindir_;
};

}  // namespace korv::testing

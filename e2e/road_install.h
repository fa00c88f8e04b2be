#pragma once
// One installation for the whole road: a copy of the demo installation
// (configuration, tables, settings of every program) in a private folder
// whose Windows directory the programs find through KORVALINE_WINDIR. The
// samples the road makes again are taken out of the copy first, so each
// program meets the state a site has before the part is drawn: no design,
// component, nest or tape of that name and an empty version-1 job queue
// file.
#include <filesystem>
#include <string>

#include "platform/testing/test_files.h"

namespace korv::e2e {

// The installation's folders, below the folder that holds its Windows
// directory ("windows") and its drive C ("c").
class RoadPaths {
 public:
  explicit RoadPaths(std::filesystem::path base) : base_(std::move(base)) {}
  // The installation the Windows directory of this process belongs to.
  static RoadPaths OfThisProcess();

  std::filesystem::path windowsDir() const { return base_ / "windows"; }
  std::filesystem::path driveC() const { return base_ / "c"; }
  std::filesystem::path root() const { return driveC() / "nest"; }
  std::filesystem::path prodFolder(const std::string& folder) const { return root() / "user" / "prod" / folder; }
  std::filesystem::path designFolder(const std::string& folder) const {
    return root() / "user" / "design" / folder / "geometry";
  }
  std::filesystem::path jobQueueFile() const { return root() / "system" / "jobqueue.dat"; }
  std::filesystem::path logFile() const { return root() / "YARLOW.LOG"; }

 private:
  std::filesystem::path base_;
};

class RoadInstall {
 public:
  RoadInstall();
  ~RoadInstall();
  RoadInstall(const RoadInstall&) = delete;
  RoadInstall& operator=(const RoadInstall&) = delete;

  const RoadPaths& paths() const { return paths_; }
  // Maps COM1 to a host device in drives.map, beside drive C.
  void MapCom1(const std::string& device);

 private:
  void WriteDriveMap();

  testing::TempDir dir_;
  RoadPaths paths_{dir_.path()};
  std::string com1_;
  bool hadWindir_ = false;
  std::string oldWindir_;
};

}  // namespace korv::e2e

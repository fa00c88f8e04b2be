#include "e2e/road_install.h"

#include <cstdlib>

#include "e2e/road_names.h"

namespace korv::e2e {

RoadPaths RoadPaths::OfThisProcess() {
  const char* windows = std::getenv("KORVALINE_WINDIR");
  return RoadPaths(std::filesystem::path(windows ? windows : ".").parent_path());
}

RoadInstall::RoadInstall() {
  std::filesystem::copy(testing::TestDataPath("demo"), dir_.path(), std::filesystem::copy_options::recursive);
  for (const std::filesystem::path& made : RoadProducts(paths_.root())) std::filesystem::remove(made);
  testing::WriteFileBytes(paths_.jobQueueFile(), kVersionOneQueue);
  WriteDriveMap();
  if (const char* old = std::getenv("KORVALINE_WINDIR")) {
    hadWindir_ = true;
    oldWindir_ = old;
  }
  setenv("KORVALINE_WINDIR", paths_.windowsDir().c_str(), 1);
}

RoadInstall::~RoadInstall() {
  if (hadWindir_) {
    setenv("KORVALINE_WINDIR", oldWindir_.c_str(), 1);
  } else {
    unsetenv("KORVALINE_WINDIR");
  }
}

void RoadInstall::MapCom1(const std::string& device) {
  com1_ = device;
  WriteDriveMap();
}

void RoadInstall::WriteDriveMap() {
  std::string map = "C:=" + paths_.driveC().string() + "\r\n";
  // Without a device of its own, COM1 names a file that is not there, so
  // no serial line of the machine running the test is ever opened.
  map += "COM1=" + (com1_.empty() ? (dir_.path() / "no-com1").string() : com1_) + "\r\n";
  testing::WriteFileBytes(paths_.windowsDir() / "drives.map", map);
}

}  // namespace korv::e2e

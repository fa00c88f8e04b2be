#include "platform/testing/scratch_install.h"

#include <cctype>
#include <cstdlib>

#include "platform/fs/drive_map.h"

namespace korv::testing {
namespace {

constexpr const char* kWindowsDirVariable = "KORVALINE_WINDIR";

// The map's names are ASCII and read without regard to case: kept in
// capitals, one line a name.
std::string MapName(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

}  // namespace

ScratchInstall::ScratchInstall(std::string_view drives) {
  if (const char* old = std::getenv(kWindowsDirVariable)) savedWindir_ = old;
  std::filesystem::create_directories(windowsDir());
  setenv(kWindowsDirVariable, windowsDir().c_str(), 1);
  for (char letter : drives) {
    std::filesystem::create_directories(Drive(letter));
    map_.emplace_back(MapName(std::string{letter, ':'}), Drive(letter).string());
  }
  if (!map_.empty()) WriteMap();
}

ScratchInstall::~ScratchInstall() {
  if (savedWindir_) {
    setenv(kWindowsDirVariable, savedWindir_->c_str(), 1);
  } else {
    unsetenv(kWindowsDirVariable);
  }
}

std::filesystem::path ScratchInstall::Drive(char letter) const {
  return dir_ / std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(letter))));
}

void ScratchInstall::Map(std::string_view name, const std::string& host) {
  const std::string upper = MapName(name);
  for (auto& [mapped, target] : map_) {
    if (mapped == upper) {
      target = host;
      WriteMap();
      return;
    }
  }
  map_.emplace_back(upper, host);
  WriteMap();
}

std::filesystem::path ScratchInstall::MapMissingDrive(char letter) {
  const std::filesystem::path gone = dir_ / (std::string(1, letter) + "-not-mounted");
  Map(std::string(1, letter) + ":", gone.string());
  return gone;
}

void ScratchInstall::WriteMap() const {
  std::string text;
  for (const auto& [name, host] : map_) text += name + "=" + host + "\n";
  WriteFileBytes(windowsDir() / kDriveMapFileName, text);
}

}  // namespace korv::testing

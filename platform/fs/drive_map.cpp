#include "platform/fs/drive_map.h"

#include "platform/clock/clock.h"
#include "platform/fs/whole_file_read.h"
#include "platform/fs/windows_dir.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>

#include "platform/text/ansi_case.h"
#include "platform/text/blanks.h"

namespace korv {
namespace {

bool IsDriveName(std::string_view name) {
  return name.size() == 2 && name[0] >= 'A' && name[0] <= 'Z' && name[1] == ':';
}

// Upper-cased name -> value, the first line for a name winning; the map
// file's lines only, without the default drive C.
using MapEntries = std::map<std::string, std::string>;

MapEntries ParseMap(const std::string& bytes) {
  MapEntries entries;
  std::istringstream in(bytes);
  std::string raw;
  while (std::getline(in, raw)) {
    std::string_view line = TrimBlanks(raw, kWhiteSpace);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string name = UpperAnsi(TrimBlanks(line.substr(0, eq), kWhiteSpace));
    std::string_view value = TrimBlanks(line.substr(eq + 1), kWhiteSpace);
    if (name.empty() || value.empty()) continue;
    if (value.front() != '/') continue;  // only absolute host paths
    entries.emplace(std::move(name), std::string(value));
  }
  return entries;
}

// What tells one state of the map file from another without reading it.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
  bool operator==(const FileIdentity& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
  }
};

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// A file changed within this long before it was read may change again
// within the file system's coarse clock tick and keep its size and times:
// its parse is not kept.
constexpr std::int64_t kSettledMs = 1000;

std::int64_t Milliseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

bool SettledBy(const FileIdentity& identity, std::int64_t nowMs) {
  return std::max(Milliseconds(identity.changed), Milliseconds(identity.modified)) + kSettledMs < nowMs;
}

// The server resolves paths through the map several times for every
// transfer and every log line; reading and parsing the file each time cost
// nine system calls a look-up. The parse is kept while the file at the map's
// path is the same file with the same size and times (one stat a look-up),
// so a changed map still takes effect at once.
class MapCache {
 public:
  MapEntries Entries() {
    const std::filesystem::path path = WindowsDirectory() / kDriveMapFileName;
    const std::optional<FileIdentity> identity = IdentityOf(path);
    const std::int64_t now = HostCalendarMs();
    {
      std::lock_guard<std::mutex> hold(mutex_);
      if (identity && kept_ && path == keptPath_ && *identity == keptIdentity_) return keptEntries_;
    }
    // All of the map or none of it: a map read in part would send a drive's
    // paths to the default folder.
    std::string bytes;
    ReadWholeFile(path, bytes);
    MapEntries entries = ParseMap(bytes);
    std::lock_guard<std::mutex> hold(mutex_);
    kept_ = identity && SettledBy(*identity, now);
    if (kept_) {
      keptPath_ = path;
      keptIdentity_ = *identity;
      keptEntries_ = entries;
    }
    return entries;
  }

 private:
  std::mutex mutex_;
  bool kept_ = false;
  std::filesystem::path keptPath_;
  FileIdentity keptIdentity_;
  MapEntries keptEntries_;
};

MapEntries ReadMap() {
  static MapCache cache;
  MapEntries entries = cache.Entries();
  if (!entries.count("C:")) entries.emplace("C:", (HomeDirectory() / "korvaline" / "c").string());
  return entries;
}

}  // namespace

std::optional<std::filesystem::path> DriveRootFor(char letter) {
  letter = UpperAnsiChar(letter);
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  auto entries = ReadMap();
  auto it = entries.find(std::string{letter, ':'});
  if (it == entries.end()) return std::nullopt;
  return std::filesystem::path(it->second);
}

std::vector<char> GetLogicalDriveLetters() {
  std::vector<char> letters;
  for (const auto& [name, value] : ReadMap())
    if (IsDriveName(name)) letters.push_back(name[0]);
  return letters;
}

DriveType GetDriveType(char letter) {
  auto root = DriveRootFor(letter);
  std::error_code ec;
  if (!root || !std::filesystem::is_directory(*root, ec)) return DriveType::NoRootDir;
  return DriveType::Fixed;
}

std::optional<std::string> LookupDeviceMapping(std::string_view device) {
  std::string name = UpperAnsi(TrimBlanks(device, kWhiteSpace));
  if (name.empty() || IsDriveName(name)) return std::nullopt;
  auto entries = ReadMap();
  auto it = entries.find(name);
  if (it == entries.end()) return std::nullopt;
  return it->second;
}

}  // namespace korv

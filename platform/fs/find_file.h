#pragma once
// Searching a folder for the entries that match a pattern, one entry at a
// time, as the programs' file lists and file search walk folders.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

// Attribute bits with the values of the system's file attributes.
enum FileAttribute : std::uint32_t {
  kFileAttributeReadOnly = 0x01,
  kFileAttributeHidden = 0x02,   // host names starting with '.'
  kFileAttributeSystem = 0x04,   // anything neither a file nor a folder (devices, sockets, broken links)
  kFileAttributeDirectory = 0x10,
  kFileAttributeNormal = 0x80,   // a plain file with no other attribute
};

struct FindData {
  std::string name;  // as the host spells it
  std::uint32_t attributes = 0;
  std::uint64_t size = 0;
  std::time_t lastWriteTime = 0;
};

// Attributes of a host path: read-only when its owner may not write it.
// Zero when the path does not exist.
std::uint32_t GetFileAttributesOf(const std::filesystem::path& hostPath, FindData* data = nullptr);

class FileFinder {
 public:
  // Starts a search for `winPattern`, a Windows path whose last component
  // may hold '*' and '?' (e.g. "c:\NEST\USER\PROD\*.*", "*.des"). Entries
  // come in name order, letters compared without regard to case; "." and
  // ".." are listed for every folder but a drive root, as the system does.
  // False when the folder is missing or nothing matches.
  bool FindFirst(std::string_view winPattern, FindData* data);
  // The next matching entry; false when there is none.
  bool FindNext(FindData* data);
  void Close();

 private:
  std::vector<FindData> entries_;
  size_t next_ = 0;
};

}  // namespace korv

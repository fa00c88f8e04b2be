#pragma once
// Which file a name or an open file is, known by the file itself (its
// device and inode) rather than by a name: a file put in place of another
// under the same name is another file, and an open file stays the file it
// was when its name has since been given to another.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace korv {

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The file `file` has open; none when the system cannot say.
std::optional<FileIdentity> IdentityOfOpenFile(std::FILE* file);
// The file `path` names now, links followed; none when it names none.
std::optional<FileIdentity> IdentityOfFile(const std::filesystem::path& path);

}  // namespace korv

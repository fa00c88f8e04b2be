/*
 * Asks the system for device and inode, by descriptor for an open stream and by name for a path,
 * so that the two answers can be compared.
 */
#include "platform/fs/file_identity.h"

#include <sys/stat.h>

namespace korv {
namespace {

FileIdentity IdentityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace

std::optional<FileIdentity> IdentityOfOpenFile(std::FILE* file) {
  struct stat st;
  // The null test must come first, since fileno needs a stream.
  if (file == nullptr || ::fstat(::fileno(file), &st) != 0) return std::nullopt;
  return IdentityOf(st);
}

std::optional<FileIdentity> IdentityOfFile(const std::filesystem::path& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return IdentityOf(st);
}

}  // namespace korv

#include "platform/fs/write_protection.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korv {

bool IsWriteProtected(const std::filesystem::path& file) {
  struct stat st;
  if (::stat(file.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  if ((st.st_mode & S_IWUSR) == 0) return true;
  // The superuser passes this test whatever the mode; everyone else is held
  // to the file's permissions.
  return ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

}  // namespace korv

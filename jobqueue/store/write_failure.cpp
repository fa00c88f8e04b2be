/*
 * Words the reason a file was not written, looking at what stands at its path before falling back
 * on the error number.
 */
#include "jobqueue/store/write_failure.h"

#include <cstring>

#include "platform/fs/regular_file.h"
#include "platform/fs/write_protection.h"

namespace korv {

std::string WriteFailureText(std::string_view file, std::string_view cause) {
  return std::string(file) + ": " + std::string(cause);
}

std::string WriteFailureCause(const std::filesystem::path& host, int err) {
  // Tested ahead of the read-only mark, so a path that is both is told as a link.
  if (IsLinkOrNotAFile(host)) return LinkOrNotAFileCause(host);
  if (IsWriteProtected(host)) return kFileReadOnlyCause;
  return std::strerror(err);
}

}  // namespace korv

#include "common/settings/job_queue_value.h"

#include <optional>
#include <system_error>

#include "platform/clock/clock.h"
#include "platform/forms/runtime/date_time.h"
#include "platform/forms/runtime/job_line.h"
#include "platform/profile/profile.h"

namespace korv {

std::string NewJobQueueValue(std::string_view tapePath, const std::filesystem::path& file) {
  std::error_code ec;
  const bool missing = std::filesystem::symlink_status(file, ec).type() == std::filesystem::file_type::not_found;
  const int version = missing ? 1 : GetPrivateProfileInt("System", "FileVersion", 0, file);
  std::optional<std::string> stamp;
  // The stamp follows a blank, as every post-processor has written it.
  if (version != 0) stamp = " " + JobStamp(LocalNow());
  return JobLineValue(tapePath, 0, stamp);
}

}  // namespace korv

#include "common/settings/job_queue_value.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "common/settings/own_ini.h"
#include "platform/clock/clock.h"
#include "platform/forms/runtime/date_time.h"
#include "platform/forms/runtime/job_line.h"
#include "platform/fs/whole_file_read.h"
#include "platform/profile/profile.h"
#include "platform/text/ansi_case.h"
#include "platform/text/blanks.h"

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

std::vector<std::string> QueuesNamingTape(const std::filesystem::path& file, std::string_view tapePath,
                                          std::string_view ownQueue) {
  std::vector<std::string> queues;
  std::string text;
  if (file.empty() || tapePath.empty() || !ReadWholeFile(file, text)) return queues;
  for (const IniKeyLine& job : ReadIniKeyLines(text)) {
    // A line the job list takes for a comment is no job.
    if (job.key.front() == ';' || EqualsAsciiNoCase(job.section, ownQueue)) continue;
    const std::string_view tape = TrimBlanks(std::string_view(job.value).substr(0, job.value.find(',')));
    if (!EqualsAsciiNoCase(tape, tapePath)) continue;
    const bool named = std::any_of(queues.begin(), queues.end(),
                                   [&](const std::string& queue) { return EqualsAsciiNoCase(queue, job.section); });
    if (!named) queues.push_back(job.section);
  }
  return queues;
}

std::string TapeQueuedElsewhereQuestion(std::string_view tapePath, const std::vector<std::string>& queues) {
  const std::size_t slash = tapePath.find_last_of("\\/:");
  std::string text(slash == std::string_view::npos ? tapePath : tapePath.substr(slash + 1));
  text += " is queued for ";
  for (std::size_t i = 0; i < queues.size(); ++i) {
    if (i > 0) text += i + 1 == queues.size() ? " and " : ", ";
    text += queues[i];
  }
  text += ". Replace it?";
  return text;
}

}  // namespace korv

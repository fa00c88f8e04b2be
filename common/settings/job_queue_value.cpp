#include "common/settings/job_queue_value.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>

#include "common/settings/own_ini.h"
#include "platform/clock/clock.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/file_lock.h"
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

namespace {

// The queues of the text holding a job whose tape is `tapePath`, each named
// once as the text spells it, in text order; the jobs `left` picks are
// left out.
std::vector<std::string> QueuesNamingTapeIn(std::string_view text, std::string_view tapePath,
                                            const std::function<bool(const IniKeyLine&)>& left) {
  std::vector<std::string> queues;
  if (tapePath.empty()) return queues;
  for (const IniKeyLine& job : ReadIniKeyLines(text)) {
    // A line the job list takes for a comment is no job.
    if (job.key.front() == ';' || left(job)) continue;
    const std::string_view tape = TrimBlanks(std::string_view(job.value).substr(0, job.value.find(',')));
    if (!EqualsAsciiNoCase(tape, tapePath)) continue;
    const bool named = std::any_of(queues.begin(), queues.end(),
                                   [&](const std::string& queue) { return EqualsAsciiNoCase(queue, job.section); });
    if (!named) queues.push_back(job.section);
  }
  return queues;
}

}  // namespace

std::vector<std::string> QueuesNamingTape(const std::filesystem::path& file, std::string_view tapePath,
                                          std::string_view ownQueue) {
  std::string text;
  if (file.empty() || !ReadWholeFile(file, text)) return {};
  return QueuesNamingTapeIn(text, tapePath,
                            [&](const IniKeyLine& job) { return EqualsAsciiNoCase(job.section, ownQueue); });
}

std::vector<std::string> QueuesNamingTapeForOtherJobs(std::string_view text, std::string_view tapePath,
                                                      std::string_view ownQueue, std::string_view ownJob) {
  return QueuesNamingTapeIn(text, tapePath, [&](const IniKeyLine& job) {
    return EqualsAsciiNoCase(job.section, ownQueue) && EqualsAsciiNoCase(StoredIniKey(job.key), StoredIniKey(ownJob));
  });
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

TapeWithJobOutcome WriteTapeWithJob(const TapeWithJob& post, const std::function<bool(const std::string&)>& confirm,
                                    const std::function<void()>& whileWaiting) {
  TapeWithJobOutcome outcome;
  FileLock lock;
  std::string text;
  if (!post.queueFile.empty()) {
    // A lock file that cannot be made leaves the queue file as unwritable
    // to every other post as to this one: it is read unlocked, and the job
    // write below tells why it failed.
    if (lock.AcquireWithin(post.queueFile, kSharedFileLockWaitMs, whileWaiting, &outcome.error) ==
        LockState::kBusy) {
      outcome.result = TapeWithJobResult::kQueueBusy;
      return outcome;
    }
    // A queue file that cannot be read names no tape; its job write fails.
    if (!ReadWholeFile(post.queueFile, text)) text.clear();
  }
  const std::vector<std::string> queues = QueuesNamingTapeForOtherJobs(text, post.tapePath, post.queue, post.job);
  if (!queues.empty() && !confirm(TapeQueuedElsewhereQuestion(post.tapePath, queues))) {
    outcome.result = TapeWithJobResult::kDeclined;
    return outcome;
  }
  if (!WriteFileAtomically(post.tapeFile, post.tapeBytes, &outcome.error)) {
    outcome.cause = errno;
    outcome.result = TapeWithJobResult::kTapeFailed;
    return outcome;
  }
  outcome.result = TapeWithJobResult::kWritten;
  if (!post.queueJob) return outcome;
  outcome.result = TapeWithJobResult::kJobFailed;
  if (post.queueFile.empty()) {
    outcome.error = "The job queue file cannot be reached.";
    return outcome;
  }
  const std::string value = NewJobQueueValue(post.tapePath, post.queueFile);
  if (!IsStorableJobValue(value)) {
    outcome.error = "The tape path is too long for the job queue file.";
    return outcome;
  }
  outcome.error.clear();
  if (WriteIniValueHoldingLock(post.queue, post.job, value, post.queueFile, &outcome.error, kNewJobQueueFileText) ==
      1) {
    outcome.result = TapeWithJobResult::kWritten;
  }
  return outcome;
}

}  // namespace korv

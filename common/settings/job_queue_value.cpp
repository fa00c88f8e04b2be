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

// Whether the job is the post's own: its program id in its own queue.
bool IsPostsOwnJob(const IniKeyLine& job, std::string_view ownQueue, std::string_view ownJob) {
  return EqualsAsciiNoCase(job.section, ownQueue) && EqualsAsciiNoCase(StoredIniKey(job.key), StoredIniKey(ownJob));
}

// The jobs of the text whose tape is `tapePath`, in text order; the jobs
// `left` picks are left out.
std::vector<IniKeyLine> JobsNamingTapeIn(std::string_view text, std::string_view tapePath,
                                         const std::function<bool(const IniKeyLine&)>& left) {
  std::vector<IniKeyLine> jobs;
  if (tapePath.empty()) return jobs;
  for (IniKeyLine& job : ReadIniKeyLines(text)) {
    // A line the job list takes for a comment is no job.
    if (job.key.front() == ';' || left(job)) continue;
    const std::string_view tape = TrimBlanks(std::string_view(job.value).substr(0, job.value.find(',')));
    if (EqualsAsciiNoCase(tape, tapePath)) jobs.push_back(std::move(job));
  }
  return jobs;
}

// The queues of those jobs, each named once as the text spells it.
std::vector<std::string> QueuesNamingTapeIn(std::string_view text, std::string_view tapePath,
                                            const std::function<bool(const IniKeyLine&)>& left) {
  std::vector<std::string> queues;
  for (const IniKeyLine& job : JobsNamingTapeIn(text, tapePath, left)) {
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
  return QueuesNamingTapeIn(text, tapePath,
                            [&](const IniKeyLine& job) { return IsPostsOwnJob(job, ownQueue, ownJob); });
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

namespace {

// The job lines of the text, other than the post's own, that name its tape:
// what the user is asked about. Kept whole, so that a question answered
// for one set of jobs is not taken for another.
std::vector<std::string> OtherJobsNamingTape(std::string_view text, const TapeWithJob& post) {
  std::vector<std::string> jobs;
  const auto own = [&](const IniKeyLine& job) { return IsPostsOwnJob(job, post.queue, post.job); };
  for (const IniKeyLine& job : JobsNamingTapeIn(text, post.tapePath, own)) {
    jobs.push_back(job.section + '\n' + job.key + '\n' + job.value);
  }
  return jobs;
}

}  // namespace

TapeWithJobOutcome WriteTapeWithJob(const TapeWithJob& post, const std::function<bool(const std::string&)>& confirm,
                                    const std::function<void()>& whileWaiting) {
  TapeWithJobOutcome outcome;
  FileLock lock;
  // The jobs naming the tape that the user agreed to replace. The question
  // is asked with the lock let go, so a box left open stops neither the DNC
  // server's job updates nor other posts; the tape and job are written only
  // under the lock, once the jobs found there are the ones agreed to. A job
  // another post queued meanwhile is asked about again.
  std::vector<std::string> agreed;
  for (;;) {
    std::string text;
    if (!post.queueFile.empty()) {
      // Nothing is read for the write, nor written, without the lock: a
      // lock file that cannot be made, opened or locked is a refusal.
      const LockState locked = lock.AcquireWithin(post.queueFile, kSharedFileLockWaitMs, whileWaiting, &outcome.error);
      if (locked != LockState::kAcquired) {
        outcome.result = locked == LockState::kBusy ? TapeWithJobResult::kQueueBusy : TapeWithJobResult::kQueueRefused;
        return outcome;
      }
      // A queue file that cannot be read names no tape; its job write fails.
      if (!ReadWholeFile(post.queueFile, text)) text.clear();
    }
    const std::vector<std::string> others = OtherJobsNamingTape(text, post);
    const bool allAgreed = std::all_of(others.begin(), others.end(), [&](const std::string& job) {
      return std::find(agreed.begin(), agreed.end(), job) != agreed.end();
    });
    if (allAgreed) break;
    lock.Release();
    const std::vector<std::string> queues = QueuesNamingTapeForOtherJobs(text, post.tapePath, post.queue, post.job);
    if (!confirm(TapeQueuedElsewhereQuestion(post.tapePath, queues))) {
      outcome.result = TapeWithJobResult::kDeclined;
      return outcome;
    }
    agreed = others;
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

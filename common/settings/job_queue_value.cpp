#include "common/settings/job_queue_value.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

#include "common/settings/own_ini.h"
#include "common/settings/program_id_counter.h"
#include "common/settings/settings.h"
#include "platform/clock/clock.h"
#include "platform/forms/runtime/date_time.h"
#include "platform/forms/runtime/job_line.h"
#include "platform/forms/runtime/transaction_log.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/file_lock.h"
#include "platform/fs/named_file.h"
#include "platform/fs/whole_file_read.h"
#include "platform/fs/win_path.h"
#include "platform/fs/windows_dir.h"
#include "platform/profile/profile.h"
#include "platform/text/ansi_case.h"
#include "platform/text/blanks.h"
#include "platform/text/c_locale.h"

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

bool JobNamesTape(std::string_view jobValue, std::string_view tapePath) {
  return NameSameFile(TrimBlanks(JobValueTapePath(jobValue)), tapePath);
}

namespace {

// Whether the job is the post's own: its program id in its own queue.
bool IsPostsOwnJob(const IniKeyLine& job, std::string_view ownQueue, std::string_view ownJob) {
  return EqualsAsciiNoCase(job.section, ownQueue) && EqualsAsciiNoCase(StoredIniKey(job.key), StoredIniKey(ownJob));
}

// The job lines of the text, other than the post's own, whose tape (the
// value's first field) is the post's file, however either spells it: what
// the user is asked about. A line the job list takes for a comment is no job.
std::vector<IniKeyLine> OtherJobsNamingTape(std::string_view text, const TapeWithJob& post) {
  std::vector<IniKeyLine> jobs;
  if (post.tapePath.empty()) return jobs;
  NamedFileMatcher tape(post.tapePath);
  for (IniKeyLine& job : ReadIniKeyLines(text)) {
    if (job.key.front() == ';' || IsPostsOwnJob(job, post.queue, post.job)) continue;
    if (tape.Names(TrimBlanks(JobValueTapePath(job.value)))) jobs.push_back(std::move(job));
  }
  return jobs;
}

bool SameJobLines(const std::vector<IniKeyLine>& a, const std::vector<IniKeyLine>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const IniKeyLine& x, const IniKeyLine& y) {
    return x.section == y.section && x.key == y.key && x.value == y.value;
  });
}

// The job queue file as read under its lock.
enum class QueueText { kRead, kMissing, kUnreadable };

QueueText ReadQueueText(const std::filesystem::path& file, std::string& text, std::string* error) {
  text.clear();
  std::error_code ec;
  if (std::filesystem::symlink_status(file, ec).type() == std::filesystem::file_type::not_found) {
    return QueueText::kMissing;
  }
  if (const WholeFileRead read = ReadWholeFileToChange(file, text); !read) {
    text.clear();
    if (error != nullptr) *error = ReadToChangeError(file, read);
    return QueueText::kUnreadable;
  }
  return QueueText::kRead;
}

// Closes and removes the tape's temporary file unless it was put in place.
struct PendingTape {
  TempFile temp;
  ~PendingTape() { DiscardTempFile(temp); }
};

}  // namespace

std::string TapeReplaceQuestion(std::string_view tapePath, const std::vector<QueuedJobName>& jobs) {
  const std::size_t slash = tapePath.find_last_of("\\/:");
  std::string text(slash == std::string_view::npos ? tapePath : tapePath.substr(slash + 1));
  text += " is queued as " + QueuedJobsText(jobs) + ".\n";
  text += jobs.size() == 1 ? "Replace it and remove that job from its queue?"
                           : "Replace it and remove those jobs from their queues?";
  return text;
}

std::string QueueDriveMissingText(std::string_view queueFile, std::string_view tapePath) {
  if (queueFile.empty()) return {};
  const std::string drive = DriveProblemText(queueFile);
  if (drive.empty()) return {};
  return FormatC(kQueueLockFailedText, std::string(queueFile).c_str(), drive.c_str(), std::string(tapePath).c_str());
}

std::string UnconfirmedTapeWithJobText(const TapeWithJobOutcome& outcome, const TapeWithJob& post,
                                       std::string_view queueFile) {
  std::string text = SaidAsWinPath(SaidAsWinPath(outcome.error, post.queueFile, queueFile), post.tapeFile, post.tapePath);
  return text + "\nThe tape " + post.tapePath + (post.queueJob ? " and its job are" : " is") + " in place.";
}

std::filesystem::path PostTransactionLogFile() {
  const std::filesystem::path windows = WindowsDirectory();
  std::optional<std::filesystem::path> settings = ResolveUnder(windows, "jobqueue32.ini");
  std::error_code ec;
  if (!settings || !std::filesystem::is_regular_file(*settings, ec)) settings = ResolveUnder(windows, "jobqueue.ini");
  if (!settings || GetPrivateProfileInt("JobQueue", "TransactionLogging", 0, *settings) != -1) return {};
  const Configuration& config = ProgramConfiguration();
  const std::string log = config.system.NestHomeDrive + config.system.NestRootDir + "\\YARLOW.LOG";
  return HostPathFor(ApplyRemoteDrive(log, config.system.RemoteDrive, config.user.CurrentProdDrive));
}

TapeWithJobOutcome WriteTapeWithJob(const TapeWithJob& post, const std::function<bool(const std::string&)>& confirm,
                                    const std::function<void()>& whileWaiting) {
  TapeWithJobOutcome outcome;
  // The tape's bytes are written and flushed before the lock is taken: the
  // lock is held only for the checks, the tape's rename and the job line.
  PendingTape tape{WriteFlushedTempFile(post.tapeFile, post.tapeBytes, &outcome.error)};
  if (tape.temp.fd < 0) {
    outcome.cause = errno;
    outcome.result = TapeWithJobResult::kTapeFailed;
    return outcome;
  }
  FileLock lock;
  // The jobs naming the tape that the user agreed to replace. The question
  // is asked with the lock let go, so a box left open stops neither the DNC
  // server's job updates nor other posts; the tape and job are written only
  // under the lock, once the jobs found there are the ones agreed to. A job
  // another post queued meanwhile is asked about again.
  std::vector<IniKeyLine> agreed;
  std::vector<IniKeyLine> others;
  std::string text;
  QueueText read = QueueText::kMissing;
  std::string readError;
  for (;;) {
    if (!post.queueFile.empty()) {
      // Nothing is read for the write, nor written, without the lock: a
      // lock file that cannot be made, opened or locked is a refusal.
      const LockState locked = lock.AcquireWithin(post.queueFile, kSharedFileLockWaitMs, whileWaiting, &outcome.error);
      if (locked != LockState::kAcquired) {
        outcome.result = locked == LockState::kBusy ? TapeWithJobResult::kQueueBusy : TapeWithJobResult::kQueueLockFailed;
        return outcome;
      }
      read = ReadQueueText(post.queueFile, text, &readError);
    }
    others = OtherJobsNamingTape(text, post);
    if (others.empty() || SameJobLines(others, agreed)) break;
    lock.Release();
    std::vector<QueuedJobName> named;
    for (const IniKeyLine& job : others) named.push_back({job.section, job.key});
    if (!confirm(TapeReplaceQuestion(post.tapePath, named))) {
      outcome.result = TapeWithJobResult::kDeclined;
      return outcome;
    }
    agreed = others;
  }

  // The queue file first: once the jobs of the tape's old program are gone
  // and the post's job is there, the tape is put in place.
  std::string newText = read == QueueText::kMissing ? std::string(kNewJobQueueFileText) : text;
  for (const IniKeyLine& job : others) {
    newText = RemoveIniKeyText(newText, job.section, job.key);
    outcome.removed.push_back({job.section, job.key});
  }
  std::string jobError;
  const bool updateQueue = post.queueJob || !others.empty();
  if (post.queueJob) {
    const std::string value = NewJobQueueValue(post.tapePath, post.queueFile);
    if (post.queueFile.empty()) {
      jobError = "The job queue file cannot be reached.";
    } else if (!IsStorableJobValue(value)) {
      jobError = "The tape path is too long for the job queue file.";
    } else if (!IsSafeIniText(post.queue) || !IsSafeIniText(post.job) || !IsSafeIniText(value)) {
      jobError = "line breaks or NUL in a section, key or value";
    } else {
      newText = RewriteIniText(newText, post.queue, post.job, value);
    }
  }
  if (jobError.empty() && read == QueueText::kUnreadable && updateQueue) jobError = readError;
  // What the drive reported after it had put a file in place: that file is
  // written, and is not written again.
  std::vector<std::string> reports;
  bool queueUpdated = false;
  if (jobError.empty() && updateQueue) {
    std::string why;
    const FileWrite wrote = WriteFileAtomically(post.queueFile, newText, &why);
    queueUpdated = wrote.NewFileStands();
    if (!queueUpdated) jobError = why;
    if (wrote.Unconfirmed()) reports.push_back(why);
  }
  if (!jobError.empty()) {
    outcome.error = jobError;
    outcome.result = TapeWithJobResult::kJobFailed;
    outcome.removed.clear();
    // A job left naming the tape would be served the new program.
    if (!others.empty()) return outcome;
  }
  // The rename decides which tape the jobs name, so it is made under the
  // lock; the flush of the tape's folder waits until the lock is let go.
  std::string tapeError;
  const FileWrite tapeWrite = RenameFlushedTempFile(tape.temp, post.tapeFile, &tapeError);
  if (!tapeWrite.NewFileStands()) {
    outcome.cause = errno;
    outcome.error = tapeError;
    outcome.result = TapeWithJobResult::kTapeFailed;
    // The queue file is put back as it was, naming the tape as it is.
    if (queueUpdated && read == QueueText::kRead) WriteFileAtomically(post.queueFile, text);
    outcome.removed.clear();
    return outcome;
  }
  outcome.tapeWritten = true;
  lock.Release();
  if (tapeWrite.Unconfirmed()) {
    reports.push_back(tapeError);
  } else if (!SyncFolder(post.tapeFile.parent_path())) {
    // In place, as the queue file says, but it may not survive a power loss.
    reports.push_back(UnconfirmedWriteText(post.tapeFile.string(), errno));
  }
  if (!post.transactionLog.empty()) {
    for (const QueuedJobName& job : outcome.removed) {
      AppendTransactionLogLine(post.transactionLog, kJobQueueLogTag, JobDeletedLogText(job.queue, job.job));
    }
  }
  for (const std::string& report : reports) outcome.error += (outcome.error.empty() ? "" : "\n") + report;
  if (jobError.empty()) outcome.result = reports.empty() ? TapeWithJobResult::kWritten : TapeWithJobResult::kUnconfirmed;
  return outcome;
}

}  // namespace korv

// The count and time stamp a download leaves on its job in the job queue
// file. The file is shared with the job queue manager and the CAD programs,
// so it may be busy; the server must not wait for it while every other
// port waits too. A stamp that could not be written (a busy file, one that
// could not be opened, as when the server is short of descriptors while it
// serves many machines, or a full drive) is tried again on the server's
// loop clock and the lines keep being served in between. After as many
// tries as the queue writer makes by itself, the stamp is logged as not
// stamped and kept: it is tried on until it is written (and logged as
// stamped late) or the server ends, which names it. The stamp says which
// tapes were cut, so none is ever dropped while it could still be written.
// Nor is one written twice: a file put in place before the drive reported
// an error (its close, its folder's flush) holds the stamp, which is then
// told and not tried again.
//
// The job is read, judged and stamped under the file's lock in one step:
// a post may remove the job, or give its number to another tape, while the
// stamp waits. Only a job that still names the very file that was sent is
// stamped, its count taken on from what the file holds then; a job
// removed or changed meanwhile is left as the other program left it.
#include <algorithm>
#include <cerrno>

#include "dnc/core/dnc_server.h"
#include "dnc/core/dnc_text.h"
#include "dnc/core/port_files.h"
#include "jobqueue/store/job_entry.h"
#include "platform/clock/clock.h"
#include "platform/forms/runtime/job_line.h"
#include "platform/forms/runtime/runtime_errors.h"
#include "platform/fs/file_identity.h"
#include "platform/fs/named_file.h"
#include "platform/fs/spare_descriptor.h"
#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {
// The pause between two tries of the job queue file.
constexpr int kStampRetryMs = 200;

// What the job's line, read under the lock, says of the stamp.
enum class SentJobNow { kSame, kRemoved, kNamesAnotherTape, kCannotTell };

// What the job's line `current`, read under the lock, says of the stamp of
// the tape file `sent`.
SentJobNow SentJobNowOf(const std::optional<std::string>& current, const std::optional<FileIdentity>& sent) {
  if (!current) return SentJobNow::kRemoved;
  // The file the job's path names now, found as a tape is found to be sent
  // (however it is spelt), is the very file that was sent, not another put
  // in its place since.
  errno = 0;
  const std::optional<std::filesystem::path> host = ResolveDrivePath(JobValueTapePath(*current));
  const std::optional<FileIdentity> named = host ? IdentityOfFile(*host) : std::nullopt;
  if (!named && SpareDescriptor::OutOfDescriptors(errno)) return SentJobNow::kCannotTell;
  return sent && named == sent ? SentJobNow::kSame : SentJobNow::kNamesAnotherTape;
}

// The job's line with the stamp, built from the line `current` the file
// holds: `sends` more transmissions, stamped `time`.
std::string StampedLine(const std::string& current, long sends, const std::string& time) {
  const ParsedJobValue parsed = ParseJobValue(current);
  std::optional<std::string_view> avlName;
  if (parsed.dirType == kJobDirAvl) avlName = parsed.avlName;
  return JobLineValue(JobValueTapePath(current), parsed.transmissions + sends, time, avlName);
}

}  // namespace

void DncServer::StampJob(const JobStamp& job, int16_t port) {
  LocalDateTime t = LocalNow();
  PendingStamp stampNow{.queue = job.queue,
                        .key = job.key,
                        .time = FormatC("%02d%02d%02d%02d%02d%02d", t.year % 100, t.month, t.day, t.hour, t.minute,
                                        t.second),
                        .sends = 1,
                        .sentTape = job.sentTape,
                        .retriesLeft = kLargeIniRetries,
                        .port = port,
                        .kept = false};
  // The same tape of the same job sent again while its last stamp still
  // waits for the file: the file does not hold that send yet, so the new
  // stamp counts both (and one logged as kept is logged as stamped once it
  // is). A stamp of another tape keeps its own turn.
  for (auto it = pendingStamps_.begin(); it != pendingStamps_.end(); ++it) {
    if (EqualsAsciiNoCase(it->queue, job.queue) && EqualsAsciiNoCase(it->key, job.key) &&
        it->sentTape == job.sentTape) {
      stampNow.sends += it->sends;
      stampNow.kept = it->kept;
      pendingStamps_.erase(it);
      break;
    }
  }
  // Only this stamp is tried now; those already waiting keep their turn.
  if (TryStamp(stampNow) != StampTry::kWaiting) return;
  pendingStamps_.push_back(stampNow);
  if (stampTimer_ == 0) stampTimer_ = loop_.AddTimer(kStampRetryMs, true, [this] { WritePendingStamps(); });
}

std::string DncServer::StampName(const PendingStamp& pending) const { return pending.queue + "/" + pending.key; }

DncServer::StampUpdate DncServer::UpdateStamp(LargeIni& ini, const PendingStamp& pending, int retriesLeft,
                                              bool* busy) {
  std::optional<SentJobNow> now;
  LargeIni::LockedStep step;
  step.decide = [&](const std::optional<std::string>& current, std::string_view) {
    now = SentJobNowOf(current, pending.sentTape);
    return *now == SentJobNow::kSame;
  };
  ini.TryUpdateKeyWithin(
      pending.queue, pending.key,
      [&](const std::optional<std::string>& current) { return StampedLine(*current, pending.sends, pending.time); },
      step, state_.JobQueueFile, retriesLeft, busy);
  if (!now || *now == SentJobNow::kSame) return StampUpdate::kTried;
  if (*now == SentJobNow::kCannotTell) return StampUpdate::kCannotTell;
  LogTransaction(pending.port, std::string(*now == SentJobNow::kRemoved ? "Job Not Stamped, Job Removed.. "
                                                                        : "Job Not Stamped, Job Names Another Tape.. ") +
                                   StampName(pending));
  return StampUpdate::kJobChanged;
}

DncServer::StampTry DncServer::TryStamp(PendingStamp& pending) {
  LargeIni& ini = pending.kept ? quietIni_ : ini_;
  bool busy = false;
  const StampUpdate update = UpdateStamp(ini, pending, pending.kept ? 1 : pending.retriesLeft, &busy);
  if (update == StampUpdate::kJobChanged) {
    ForgetToldKinds("stamp ");
    return StampTry::kJobChanged;
  }
  if (update == StampUpdate::kCannotTell) {
    lastStampError_ = kErrTooManyFiles;
    lastStampFailure_.clear();
    CountStampTry(pending);
    return StampTry::kWaiting;
  }
  if (ini.lastWriteSucceeded()) {
    if (pending.kept) LogTransaction(pending.port, "Job Stamped Late.. " + StampName(pending));
    TellUnconfirmedStamp(ini, pending);
    ForgetToldKinds("stamp ");
    return StampTry::kWritten;
  }
  const int error = ini.lastError();
  if (error == kErrInvalidCall) {
    // A key or value the file cannot hold: no later try would do better.
    LogTransaction(pending.port, "Job Not Stamped.. " + StampName(pending));
    TellStandardError("", pending.port, "Job Not Stamped.. " + StampName(pending));
    return StampTry::kRefused;
  }
  lastStampError_ = error;
  lastStampFailure_ = ini.lastWriteFailure();
  CountStampTry(pending);
  return StampTry::kWaiting;
}

void DncServer::CountStampTry(PendingStamp& pending) {
  if (!pending.kept && pending.retriesLeft-- > 0) return;
  if (!pending.kept) {
    pending.kept = true;
    LogTransaction(pending.port, "Job Not Stamped, Kept to Try Again.. " + StampName(pending));
  }
  // The log may be on the drive that refuses the stamp. What the writer
  // found (the queue file or its lock, what stands there, what to do) says
  // more than the error number.
  const std::string why = lastStampFailure_.empty()
                              ? "Error " + std::to_string(lastStampError_) + ": " + ErrorText(lastStampError_)
                              : lastStampFailure_;
  TellStandardError("stamp " + (lastStampFailure_.empty() ? std::to_string(lastStampError_) : lastStampFailure_),
                    pending.port, "Job Not Stamped, Kept to Try Again.. " + StampName(pending) + " (" + why + ")");
}

void DncServer::TellUnconfirmedStamp(const LargeIni& ini, const PendingStamp& pending) {
  // Stamped, and so never stamped again; the writer logged what the drive
  // reported, and the log may be on that drive.
  if (ini.lastWriteFailure().empty()) return;
  TellStandardError("", pending.port, "Job Stamped.. " + StampName(pending) + " (" + ini.lastWriteFailure() + ")");
}

void DncServer::WritePendingStamps() {
  // In order; what stops one stamp (the file busy or not writable) stops
  // those after it too, so the pass ends there and counts as their try.
  while (!pendingStamps_.empty()) {
    if (TryStamp(pendingStamps_.front()) == StampTry::kWaiting) {
      for (size_t i = 1; i < pendingStamps_.size(); ++i) CountStampTry(pendingStamps_[i]);
      break;
    }
    pendingStamps_.erase(pendingStamps_.begin());
  }
  if (pendingStamps_.empty() && stampTimer_ != 0) {
    loop_.RemoveTimer(stampTimer_);
    stampTimer_ = 0;
  }
}

void DncServer::FlushPendingStamps() {
  if (stampTimer_ != 0) loop_.RemoveTimer(stampTimer_);
  stampTimer_ = 0;
  // At the end nothing else is served: the writer may wait for the file,
  // until the file fails once; the stamps after that get one quiet try each.
  bool writable = true;
  for (const PendingStamp& pending : pendingStamps_) {
    bool busy = false;
    LargeIni& ini = writable ? ini_ : quietIni_;
    const StampUpdate update = UpdateStamp(ini, pending, 0, writable ? nullptr : &busy);
    if (update == StampUpdate::kJobChanged) continue;
    const bool written = update == StampUpdate::kTried && ini.lastWriteSucceeded();
    writable = writable && written;
    if (written) {
      if (pending.kept) LogTransaction(pending.port, "Job Stamped Late.. " + StampName(pending));
      TellUnconfirmedStamp(ini, pending);
      continue;
    }
    const std::string text = "Job Not Stamped, Program Ends.. " + StampName(pending);
    LogTransaction(pending.port, text);
    TellStandardError("", pending.port, text);
  }
  pendingStamps_.clear();
}

}  // namespace korv

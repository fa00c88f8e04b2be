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
#include <algorithm>

#include "dnc/core/dnc_server.h"
#include "dnc/core/dnc_text.h"
#include "dnc/core/port_files.h"
#include "platform/clock/clock.h"
#include "platform/forms/runtime/job_line.h"
#include "platform/forms/runtime/runtime_errors.h"
#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {
// The pause between two tries of the job queue file.
constexpr int kStampRetryMs = 200;
}  // namespace

void DncServer::StampJob(const JobStamp& job, int16_t port) {
  LocalDateTime t = LocalNow();
  std::string stamp = FormatC("%02d%02d%02d%02d%02d%02d", t.year % 100, t.month, t.day, t.hour, t.minute, t.second);
  long count = job.transmissions + 1;
  // The same job sent again while its last stamp still waits for the file:
  // the file does not hold that count yet, so the new stamp builds on it
  // (and one logged as kept is logged as stamped once it is).
  bool kept = false;
  for (auto it = pendingStamps_.begin(); it != pendingStamps_.end(); ++it) {
    if (EqualsAsciiNoCase(it->queue, job.queue) && EqualsAsciiNoCase(it->key, job.key)) {
      count = std::max(count, it->count + 1);
      kept = it->kept;
      pendingStamps_.erase(it);
      break;
    }
  }
  std::string value = JobLineValue(job.tapePath, count, stamp,
                                   job.hasAvlName ? std::optional<std::string_view>(job.avlName) : std::nullopt);
  PendingStamp stampNow{job.queue, job.key, value, count, kLargeIniRetries, port, kept};
  // Only this stamp is tried now; those already waiting keep their turn.
  if (TryStamp(stampNow) != StampTry::kWaiting) return;
  pendingStamps_.push_back(stampNow);
  if (stampTimer_ == 0) stampTimer_ = loop_.AddTimer(kStampRetryMs, true, [this] { WritePendingStamps(); });
}

std::string DncServer::StampName(const PendingStamp& pending) const { return pending.queue + "/" + pending.key; }

DncServer::StampTry DncServer::TryStamp(PendingStamp& pending) {
  LargeIni& ini = pending.kept ? quietIni_ : ini_;
  bool busy = false;
  ini.TryLWPPIni(pending.queue, pending.key, pending.value, state_.JobQueueFile, pending.kept ? 1 : pending.retriesLeft,
                 &busy);
  if (ini.lastWriteSucceeded()) {
    if (pending.kept) LogTransaction(pending.port, "Job Stamped Late.. " + StampName(pending));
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
  CountStampTry(pending);
  return StampTry::kWaiting;
}

void DncServer::CountStampTry(PendingStamp& pending) {
  if (!pending.kept && pending.retriesLeft-- > 0) return;
  if (!pending.kept) {
    pending.kept = true;
    LogTransaction(pending.port, "Job Not Stamped, Kept to Try Again.. " + StampName(pending));
  }
  // The log may be on the drive that refuses the stamp.
  TellStandardError("stamp " + std::to_string(lastStampError_), pending.port,
                    "Job Not Stamped, Kept to Try Again.. " + StampName(pending) + " (Error " +
                        std::to_string(lastStampError_) + ": " + ErrorText(lastStampError_) + ")");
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
    bool written;
    if (writable) {
      ini_.LWPPIni(pending.queue, pending.key, pending.value, state_.JobQueueFile);
      written = writable = ini_.lastWriteSucceeded();
    } else {
      bool busy = false;
      quietIni_.TryLWPPIni(pending.queue, pending.key, pending.value, state_.JobQueueFile, 0, &busy);
      written = quietIni_.lastWriteSucceeded();
    }
    if (written) {
      if (pending.kept) LogTransaction(pending.port, "Job Stamped Late.. " + StampName(pending));
      continue;
    }
    const std::string text = "Job Not Stamped, Program Ends.. " + StampName(pending);
    LogTransaction(pending.port, text);
    TellStandardError("", pending.port, text);
  }
  pendingStamps_.clear();
}

}  // namespace korv

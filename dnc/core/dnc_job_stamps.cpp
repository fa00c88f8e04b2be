// The count and time stamp a download leaves on its job in the job queue
// file. The file is shared with the job queue manager and the CAD programs,
// so it may be busy; the server must not wait for it while every other
// port waits too. A stamp that could not be written (a busy file, or one
// that could not be opened, as when the server is short of descriptors
// while it serves many machines) is tried again on the server's loop
// clock, as often as the queue writer retries a busy file by itself, and
// the lines keep being served in between. A stamp that is given up is
// logged for the port that sent the tape.
#include <algorithm>

#include "dnc/core/dnc_server.h"
#include "dnc/core/dnc_text.h"
#include "dnc/core/port_files.h"
#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {
// The pause between two tries of a busy job queue file.
constexpr int kStampRetryMs = 200;
}  // namespace

void DncServer::StampJob(const JobStamp& job, int16_t port) {
  LocalDateTime t = clock_.Now();
  std::string stamp = FormatC("%02d%02d%02d%02d%02d%02d", t.year % 100, t.month, t.day, t.hour, t.minute, t.second);
  long count = job.transmissions + 1;
  // The same job sent again while its last stamp still waits for the file:
  // the file does not hold that count yet, so the new stamp builds on it.
  for (auto it = pendingStamps_.begin(); it != pendingStamps_.end(); ++it) {
    if (EqualsNoCase(it->queue, job.queue) && EqualsNoCase(it->key, job.key)) {
      count = std::max(count, it->count + 1);
      pendingStamps_.erase(it);
      break;
    }
  }
  std::string value = job.tapePath + "," + NumberText(count) + "," + stamp;
  if (job.hasAvlName) value += "," + job.avlName;
  PendingStamp stampNow{job.queue, job.key, value, count, kLargeIniRetries, port};
  // Only this stamp is tried now; those already waiting keep their turn.
  if (TryStamp(stampNow)) return;
  pendingStamps_.push_back(stampNow);
  if (stampTimer_ == 0) stampTimer_ = loop_.AddTimer(kStampRetryMs, true, [this] { WritePendingStamps(); });
}

bool DncServer::TryStamp(PendingStamp& pending) {
  bool busy = false;
  ini_.TryLWPPIni(pending.queue, pending.key, pending.value, state_.JobQueueFile, pending.retriesLeft, &busy);
  if (ini_.lastWriteSucceeded()) return true;
  if (pending.retriesLeft-- > 0) return false;
  LogStampNotWritten(pending);
  return true;
}

void DncServer::LogStampNotWritten(const PendingStamp& pending) {
  LogTransaction(pending.port, "Job Not Stamped.. " + pending.queue + "/" + pending.key);
}

void DncServer::WritePendingStamps() {
  for (size_t i = 0; i < pendingStamps_.size();) {
    if (TryStamp(pendingStamps_[i])) {
      pendingStamps_.erase(pendingStamps_.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  if (pendingStamps_.empty() && stampTimer_ != 0) {
    loop_.RemoveTimer(stampTimer_);
    stampTimer_ = 0;
  }
}

void DncServer::FlushPendingStamps() {
  if (stampTimer_ != 0) loop_.RemoveTimer(stampTimer_);
  stampTimer_ = 0;
  // At the end nothing else is served: the writer may wait for the file.
  for (const PendingStamp& pending : pendingStamps_) {
    ini_.LWPPIni(pending.queue, pending.key, pending.value, state_.JobQueueFile);
    if (!ini_.lastWriteSucceeded()) LogStampNotWritten(pending);
  }
  pendingStamps_.clear();
}

}  // namespace korv

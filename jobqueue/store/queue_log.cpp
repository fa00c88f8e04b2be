#include "jobqueue/store/queue_log.h"

#include "jobqueue/store/program_path.h"
#include "platform/forms/runtime/transaction_log.h"
#include "platform/fs/regular_file.h"
#include "platform/process/standard_error.h"

namespace korv {

bool QueueLog::LogQueueTransaction(int port, std::string_view message) {
  (void)port;
  if (logging_ != -1) return true;
  std::optional<std::filesystem::path> host = ResolveProgramPath(file_);
  const bool written = host && AppendTransactionLogLine(*host, kJobQueueLogTag, message, &lastDate_);
  // A link or what is no file in the log's place is never written through:
  // said once on standard error, with what to do, until a line is written.
  const bool refused = !written && host && IsLinkOrNotAFile(*host);
  if (refused && !toldRefusal_) {
    WriteStandardErrorLine("(" + std::string(kJobQueueLogTag) + ") Transaction log not written: " + file_ + ": " +
                           LinkOrNotAFileCause(*host));
  }
  toldRefusal_ = refused;
  return written;
}

}  // namespace korv

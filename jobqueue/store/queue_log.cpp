#include "jobqueue/store/queue_log.h"

#include "jobqueue/store/program_path.h"
#include "platform/forms/runtime/transaction_log.h"

namespace korv {

bool QueueLog::LogQueueTransaction(int port, std::string_view message) {
  (void)port;
  if (logging_ != -1) return true;
  std::optional<std::filesystem::path> host = ResolveProgramPath(file_);
  return host && AppendTransactionLogLine(*host, kJobQueueLogTag, message, &lastDate_);
}

}  // namespace korv

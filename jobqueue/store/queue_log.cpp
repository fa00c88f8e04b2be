#include "jobqueue/store/queue_log.h"

#include <unistd.h>

#include <cstdio>

#include "jobqueue/store/program_path.h"
#include "platform/clock/clock.h"
#include "platform/fs/whole_append.h"
#include "platform/text/c_locale.h"

namespace korv {

bool QueueLog::LogQueueTransaction(int port, std::string_view message) {
  (void)port;
  if (logging_ != -1) return true;
  const LocalDateTime now = LocalNow();
  std::string date = FormatC("%04d-%02d-%02d", now.year, now.month, now.day);
  std::string column = date == lastDate_ ? std::string(10, ' ') : date;
  std::string line = column + " " + FormatC("%02d:%02d:%02d", now.hour, now.minute, now.second) + " (JQM) " +
                     std::string(message) + "\r\n";
  std::optional<std::filesystem::path> host = ResolveProgramPath(file_);
  if (!host) return false;
  // One write in append mode under the appenders' lock, so lines of the DNC
  // server and of this program never interleave inside a line, and a line
  // the drive cuts short is taken back rather than glued to the next.
  const RegularDescriptorOpen log = OpenForAppending(*host);
  if (!log) return false;
  bool ok = AppendWhole(log.fd, line);
  ok = ::close(log.fd) == 0 && ok;
  if (ok) lastDate_ = date;
  return ok;
}

}  // namespace korv

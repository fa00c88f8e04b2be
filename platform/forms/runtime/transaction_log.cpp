#include "platform/forms/runtime/transaction_log.h"

#include <unistd.h>

#include "platform/clock/clock.h"
#include "platform/fs/whole_append.h"
#include "platform/text/c_locale.h"

namespace korv {

bool AppendTransactionLogLine(const std::filesystem::path& log, std::string_view tag, std::string_view message,
                              std::string* lastDate) {
  const LocalDateTime now = LocalNow();
  const std::string date = FormatC("%04d-%02d-%02d", now.year, now.month, now.day);
  const std::string column = lastDate != nullptr && date == *lastDate ? std::string(10, ' ') : date;
  const std::string line = column + " " + FormatC("%02d:%02d:%02d", now.hour, now.minute, now.second) + " (" +
                           std::string(tag) + ") " + std::string(message) + "\r\n";
  const RegularDescriptorOpen file = OpenForAppending(log);
  if (!file) return false;
  bool ok = AppendWhole(file.fd, line);
  ok = ::close(file.fd) == 0 && ok;
  if (ok && lastDate != nullptr) *lastDate = date;
  return ok;
}

std::string JobDeletedLogText(std::string_view queue, std::string_view job) {
  return "Delete Queue: " + std::string(queue) + " Job: " + std::string(job);
}

}  // namespace korv

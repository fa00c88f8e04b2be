#include "jobqueue/store/queue_log.h"

#include <cstdio>

#include "jobqueue/store/program_path.h"
#include "platform/text/c_locale.h"

namespace korv {
namespace {

std::tm LocalNow() {
  std::time_t now = std::time(nullptr);
  return *std::localtime(&now);
}

}  // namespace

bool QueueLog::LogQueueTransaction(int port, std::string_view message) {
  (void)port;
  if (logging_ != -1) return true;
  std::tm now = clock_ ? clock_() : LocalNow();
  std::string date = FormatC("%04d-%02d-%02d", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
  std::string column = date == lastDate_ ? std::string(10, ' ') : date;
  std::string line = column + " " + FormatC("%02d:%02d:%02d", now.tm_hour, now.tm_min, now.tm_sec) + " (JQM) " +
                     std::string(message) + "\r\n";
  std::optional<std::filesystem::path> host = ResolveProgramPath(file_);
  if (!host) return false;
  // One write in append mode, so lines of the DNC server and of this
  // program never interleave inside a line.
  std::FILE* f = std::fopen(host->c_str(), "ab");
  if (!f) return false;
  bool ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
  ok = std::fclose(f) == 0 && ok;
  if (ok) lastDate_ = date;
  return ok;
}

}  // namespace korv

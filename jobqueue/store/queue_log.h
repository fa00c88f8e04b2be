#pragma once
// The job queue manager's lines in the transaction log that it shares with
// the DNC server: "yyyy-mm-dd hh:mm:ss (JQM) text", the date left blank
// while it is the same as on this program's previous line; the time is the
// process's clock (platform/clock).
#include <string>
#include <string_view>

namespace korv {

class QueueLog {
 public:
  // `logFile`: the log as the program names it (home drive + root +
  // "\YARLOW.LOG"). `transactionLogging`: the setting; only -1 logs.
  QueueLog(std::string logFile, int transactionLogging) : file_(std::move(logFile)), logging_(transactionLogging) {}

  // Appends "(JQM) " + message as one line. The port is passed by callers
  // and not used. False when logging is on and the line could not be
  // written; a link or what is no file in the log's place is said on
  // standard error, once until a line is written again.
  bool LogQueueTransaction(int port, std::string_view message);

  bool enabled() const { return logging_ == -1; }

 private:
  std::string file_;
  int logging_;
  std::string lastDate_;
  bool toldRefusal_ = false;
};

}  // namespace korv

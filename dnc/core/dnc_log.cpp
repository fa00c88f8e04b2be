// The transaction log YARLOW.LOG and the character trace of the lines.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dnc/core/dnc_server.h"
#include "dnc/core/dnc_text.h"
#include "jobqueue/store/program_path.h"
#include "platform/clock/clock.h"
#include "platform/fs/drive_place.h"
#include "platform/fs/regular_file.h"
#include "platform/fs/whole_append.h"
#include "platform/process/standard_error.h"
#include "platform/text/c_locale.h"

namespace korv {
namespace {

constexpr const char* kServerPrefix = "DNC SERVER 3.07: ";
constexpr size_t kTraceLineLength = 50;
// The key under which standard error is told that a link or something
// other than a file stands in the log's place: the lines wait for a file
// there.
constexpr const char* kLogNotAFile = "log not a file";

}  // namespace

std::string CutLogMessage(const std::string& message) {
  if (message.size() <= kLogMessageLength) return message;
  const size_t cut = message.size() - kLogMessageHead - kLogMessageTail;
  return message.substr(0, kLogMessageHead) + "...(" + std::to_string(cut) + " characters cut)..." +
         message.substr(message.size() - kLogMessageTail);
}

std::string DncServer::LogFilePath() const { return state_.HomeDrive + state_.RootDir + "\\YARLOW.LOG"; }

std::string DncServer::PortPrefix(int16_t port) const {
  const DncHostState& s = state_;
  auto typeName = [&](int16_t n) {
    int16_t t = s.Ports[static_cast<size_t>(n)].MachineType;
    return ValidMachineType(t) ? s.MachineTypeNames[t] : std::string();
  };
  if (port <= 0) return kServerPrefix;
  if (port <= s.PortCount[0]) return "P_Port:" + ZeroPadded(port, 3) + " (" + typeName(port) + ") ";
  if (port <= s.PortCount[0] + s.PortCount[1] && ValidPort(port)) {
    return "S_Port:" + ZeroPadded(port - s.PortCount[0], 3) + " (" + typeName(port) + ") ";
  }
  return "INVALID PORT TRANSACTION:" + ZeroPadded(port, 3);
}

std::string DncServer::FormatLogLine(int16_t port, const std::string& text, std::string& date) const {
  LocalDateTime now = LocalNow();
  date = FormatC("%04d-%02d-%02d", now.year, now.month, now.day);
  std::string column = date;
  if (date == state_.LastLogDate) column = std::string(10, ' ');
  return column + " " + FormatC("%02d:%02d:%02d", now.hour, now.minute, now.second) + " " + PortPrefix(port) +
         EscapeControlChars(CutLogMessage(text)) + "\r\n";
}

bool DncServer::AppendToLog(const std::string& line) {
  // One write in append mode under the appenders' lock, taken back when the
  // drive cuts it short: the job queue manager appends to the same file,
  // and a line is never split by its lines nor glued to the next.
  auto openLog = [this]() {
    std::optional<std::filesystem::path> host = ResolveProgramPath(LogFilePath());
    RegularDescriptorOpen none;
    none.error = ENOENT;
    return host ? OpenForAppending(*host) : none;
  };
  RegularDescriptorOpen log = openLog();
  // Out of descriptors (finding the file takes some too), the line most
  // likely says why: the reserve is lent for it.
  bool borrowed = false;
  if (!log && SpareDescriptor::OutOfDescriptors(log.error) && logSpare_.Release()) {
    borrowed = true;
    log = openLog();
  }
  logNotAFile_ = log.notRegular;
  errno = log.error;
  const bool ok = log && AppendWhole(log.fd, line);
  const int error = errno;
  if (log) ::close(log.fd);
  if (borrowed) logSpare_.Restore();
  errno = error;
  return ok;
}

void DncServer::WriteLogLine(int16_t port, const std::string& text) {
  if (state_.TransactionLogging != kTrue) return;
  std::string date;
  const std::string line = FormatLogLine(port, text, date);
  // Lines the log could not take come first.
  if (WriteHeldLogLines() && AppendToLog(line)) {
    state_.LastLogDate = date;
    return;
  }
  HoldLogLine(line, date);
}

void DncServer::HoldLogLine(const std::string& line, const std::string& date) {
  const int error = errno;
  // A link, a named pipe, a device or a folder in the log's place is
  // refused, never followed, waited on or written into; the lines wait for
  // a file there.
  std::string cause = std::strerror(error);
  if (logNotAFile_) {
    const std::optional<std::filesystem::path> host = ResolveProgramPath(LogFilePath());
    cause = host ? LinkOrNotAFileCause(*host) : std::string(kLinkOrNotAFileCause);
  }
  TellStandardError(logNotAFile_ ? std::string(kLogNotAFile) : "log " + std::to_string(error), -1,
                    "**** Transaction Log Not Written (" + cause + "), Lines Kept Until It Can Be: " + LogFilePath());
  if (heldLog_.size() < kHeldLogLines) {
    heldLog_.push_back({line, date});
  } else {
    ++lostLogLines_;
  }
  if (heldLogTimer_ == 0) heldLogTimer_ = loop_.AddTimer(kHeldLogRetryMs, true, [this] { WriteHeldLogLines(); });
}

bool DncServer::WriteHeldLogLines() {
  if (heldLog_.empty() && lostLogLines_ == 0 && heldLogTimer_ == 0) return true;
  while (!heldLog_.empty()) {
    if (!AppendToLog(heldLog_.front().line)) return false;
    state_.LastLogDate = heldLog_.front().date;
    heldLog_.pop_front();
  }
  if (lostLogLines_ > 0) {
    std::string date;
    const std::string line =
        FormatLogLine(-1, "**** " + std::to_string(lostLogLines_) + " Log Lines Lost While The Log Could Not Be Written", date);
    if (!AppendToLog(line)) return false;
    state_.LastLogDate = date;
    lostLogLines_ = 0;
  }
  if (heldLogTimer_ != 0) {
    loop_.RemoveTimer(heldLogTimer_);
    heldLogTimer_ = 0;
  }
  ForgetToldKinds("log ");
  return true;
}

void DncServer::EndHeldLogLines() {
  if (heldLogTimer_ != 0) loop_.RemoveTimer(heldLogTimer_);
  heldLogTimer_ = 0;
  if (WriteHeldLogLines()) return;
  // The program ends: what the log never took goes to standard error.
  for (const HeldLogLine& held : heldLog_) WriteStandardError(held.line.substr(0, held.line.size() - 2));
  if (lostLogLines_ > 0) {
    WriteStandardError(kServerPrefix + std::string("**** ") + std::to_string(lostLogLines_) +
                       " Log Lines Lost While The Log Could Not Be Written");
  }
  heldLog_.clear();
  lostLogLines_ = 0;
}

void DncServer::TellStandardError(const std::string& kind, int16_t port, const std::string& text) {
  if (!kind.empty() && !toldKinds_.insert(kind).second) return;
  LocalDateTime now = LocalNow();
  WriteStandardError(FormatC("%04d-%02d-%02d %02d:%02d:%02d ", now.year, now.month, now.day, now.hour, now.minute,
                             now.second) +
                     PortPrefix(port) + EscapeControlChars(CutLogMessage(text)));
}

void DncServer::ForgetToldKinds(const std::string& prefix) {
  for (auto it = toldKinds_.lower_bound(prefix); it != toldKinds_.end() && it->compare(0, prefix.size(), prefix) == 0;) {
    it = toldKinds_.erase(it);
  }
}

void DncServer::WriteStandardError(const std::string& text) { WriteStandardErrorLine(text); }

void DncServer::LogTransaction(int16_t port, const std::string& message) {
  for (;;) {
    bool traceFirst = !state_.TraceBuffer.empty() && state_.TraceBuffer != message;
    std::string text = traceFirst ? state_.TraceBuffer : message;
    int16_t linePort = traceFirst ? state_.TracePort : port;
    state_.TraceBuffer.clear();
    WriteLogLine(linePort, text);
    if (!traceFirst) {
      state_.TracePort = -1;
      return;
    }
  }
}

void DncServer::TraceComms(int16_t port, int16_t direction, const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    if (state_.TracePort == -1 || port != state_.TracePort || direction != state_.TraceDirection ||
        state_.TraceBuffer.empty()) {
      if (!state_.TraceBuffer.empty()) LogTransaction(state_.TracePort, state_.TraceBuffer);
      state_.TracePort = port;
      state_.TraceDirection = direction;
      state_.TraceBuffer = direction == 0 ? "RX: " : "TX: ";
    }
    for (; i < text.size(); ++i) {
      unsigned char b = static_cast<unsigned char>(text[i]);
      if (b >= 32 && b <= 126) {
        state_.TraceBuffer.push_back(text[i]);
      } else {
        state_.TraceBuffer += FormatC("<%02X>", b);
      }
      if (state_.TraceBuffer.size() >= kTraceLineLength) {
        ++i;
        LogTransaction(port, state_.TraceBuffer);
        // The line is written; the next one starts afresh.
        break;
      }
    }
  }
}

void DncServer::ClearTransactionLog() {
  if (std::optional<std::filesystem::path> host = ResolveProgramPath(LogFilePath())) {
    std::error_code ec;
    RemoveBeneathDrive(*host, ec);
  }
  state_.LastLogDate.clear();
  LogTransaction(-1, "**** Transaction/Error Log Cleared");
}

}  // namespace korv

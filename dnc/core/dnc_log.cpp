// The transaction log YARLOW.LOG and the character trace of the lines.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "dnc/core/dnc_server.h"
#include "dnc/core/dnc_text.h"
#include "jobqueue/store/program_path.h"
#include "platform/text/c_locale.h"

namespace korv {
namespace {

constexpr const char* kServerPrefix = "DNC SERVER 3.07: ";
constexpr size_t kTraceLineLength = 50;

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

void DncServer::WriteLogLine(int16_t port, const std::string& text) {
  if (state_.TransactionLogging != kTrue) return;
  LocalDateTime now = clock_.Now();
  std::string date = FormatC("%04d-%02d-%02d", now.year, now.month, now.day);
  std::string column = date;
  if (date == state_.LastLogDate) column = std::string(10, ' ');
  std::string line = column + " " + FormatC("%02d:%02d:%02d", now.hour, now.minute, now.second) + " " +
                     PortPrefix(port) + EscapeControlChars(CutLogMessage(text)) + "\r\n";
  // One write in append mode: the job queue manager appends to the same
  // file, and a line written in one piece is never split by its lines.
  auto openLog = [this]() -> int {
    std::optional<std::filesystem::path> host = ResolveProgramPath(LogFilePath());
    return host ? ::open(host->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644) : -1;
  };
  errno = 0;
  int fd = openLog();
  // Out of descriptors (finding the file takes some too), the line most
  // likely says why: the reserve is lent for it.
  bool borrowed = false;
  if (fd < 0 && SpareDescriptor::OutOfDescriptors(errno) && logSpare_.Release()) {
    borrowed = true;
    fd = openLog();
  }
  ssize_t written = fd < 0 ? -1 : ::write(fd, line.data(), line.size());
  if (fd >= 0) ::close(fd);
  if (borrowed) logSpare_.Restore();
  if (written == static_cast<ssize_t>(line.size())) state_.LastLogDate = date;
}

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
    std::filesystem::remove(*host, ec);
  }
  state_.LastLogDate.clear();
  LogTransaction(-1, "**** Transaction/Error Log Cleared");
}

}  // namespace korv
